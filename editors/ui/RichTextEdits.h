#pragma once

// The two ways the record editors place a bound rich-text editor: the full
// editor of a document (both tool bars, every submenu of the context menu and
// the attachment strip beside the text), used for the content of notes and
// diary entries and for the Comment pages of the event and task editors; and
// the small comment box of a first page (no tool bars, no strip), made at once
// because it shows with its window.

#include <QString>

class QWidget;
class TqvDBRichViewEdit;

// A full editor of ADataField, made when first shown.
TqvDBRichViewEdit* CreateFullRichTextEdit(QWidget* AParent, const QString& AName, const QString& ADataField);

// A small comment box of ADataField, made at once.
TqvDBRichViewEdit* CreateCommentBox(QWidget* AParent, const QString& AName, const QString& ADataField);
