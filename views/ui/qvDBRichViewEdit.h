#pragma once

// The rich-text editor that record editors and record lists place wherever a
// record has a rich-text document: a borderless panel that makes its editing
// frame (TqvDBRichViewEditFrame: the bound text control, tool bars, menus and
// the attachment strip) when it is first shown or the document is first asked
// for, unless lazy creation is off. A panel that shows with its window makes
// the frame when the window is readied for showing, before the window is laid
// out and sized, so the window opens at the size the frame needs; a panel on
// a page not shown waits until that page is. Its properties are kept until
// the frame exists and handed on to it afterwards.

#include "qvEditorServices.h"
#include "qvFont.h"

#include <QColor>
#include <QWidget>

class QTextDocument;
class TDataSource;
class TDBRichViewEditDx;
class TqvDBRichViewEditFrame;

class TqvDBRichViewEdit : public QWidget, public IqvDBRichViewEdit {
    Q_OBJECT
    // The document's text; empty before the frame exists.
    Q_PROPERTY(QString plainText READ PlainText)
public:
    explicit TqvDBRichViewEdit(QWidget* AParent = nullptr);
    ~TqvDBRichViewEdit() override;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* AValue);
    const QString& DataField() const { return FDataField; }
    void SetDataField(const QString& AValue);
    // The user's wish; the text control is also read-only without a column
    // and while it shows a document it cannot read.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);
    bool AllowEditAttachment() const { return FAllowEditAttachment; }
    void SetAllowEditAttachment(bool AValue);
    const QString& AttachmentsDataField() const { return FAttachmentsDataField; }
    void SetAttachmentsDataField(const QString& AValue);
    // Where the attachment strip reads and writes the attachment list;
    // nullptr (the default): the document's data source.
    TDataSource* AttachmentsDataSource() const { return FAttachmentsDataSource; }
    void SetAttachmentsDataSource(TDataSource* AValue);
    // The strip takes no changes while the document stays editable. A
    // read-only editor's strip is read-only whatever this says.
    bool AttachmentsReadOnly() const { return FAttachmentsReadOnly; }
    void SetAttachmentsReadOnly(bool AValue);
    // Full editing mode: tool bars and every submenu of the context menu.
    bool AdvancedEdit() const { return FAdvancedEdit; }
    void SetAdvancedEdit(bool AValue);
    // Tool bars wanted; they show only in full editing mode when not read-only.
    bool ToolbarVisible() const { return FToolbarVisible; }
    void SetToolbarVisible(bool AValue);
    // False: the frame is made at once.
    bool LazyLoad() const { return FLazyLoad; }
    void SetLazyLoad(bool AValue);
    // Kept and handed on; words are not marked while typing.
    bool LiveSpelling() const { return FLiveSpelling; }
    void SetLiveSpelling(bool AValue);

    // The text control, the frame made first when needed.
    TDBRichViewEditDx* GetRichView();
    // The frame, nullptr before it is made.
    TqvDBRichViewEditFrame* Frame() const { return FFrame; }

    void PageSetup();
    void Print();
    void PrintPreview();
    void SpellCheck();
    void CloseFindDialog();
    void CloseSpellCheckDialog();
    void CloseDialogs();

    // The font of the template's styles; an empty name is never applied.
    void SetDefaultFont(const QString& AFontName, int AFontSize, const QColor& AFontColor);
    void SetDefaultFont(const TqvFont& AFont);
    void SetDefaultParaAttributes() { FDefaultParaPending = !FFrame; }
    bool DefaultParaAttributesPending() const { return FDefaultParaPending; }

    // The text control's document and text (the frame made first).
    QTextDocument* document();
    QString toPlainText();
    void insertPlainText(const QString& AText);
    bool isReadOnly();
    QString PlainText() const;
    bool DocumentReadable();
    bool Modified();

    // IqvDBRichViewEdit
    QWidget* RichViewEditWidget() override { return this; }
    void EditingFinished() override;

protected:
    bool event(QEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;

private:
    void CreateFrame(bool AFromWindow);
    void ApplyReadOnly();
    void ApplyToolbars();
    void BindDataSource();

    TDataSource* FDataSource = nullptr;
    TDataSource* FAttachmentsDataSource = nullptr;
    QString FDataField;
    QString FAttachmentsDataField;
    bool FReadOnly = false;
    bool FAllowEditAttachment = true;
    bool FAttachmentsReadOnly = false;
    bool FAdvancedEdit = false;
    bool FToolbarVisible = true;
    bool FLazyLoad = true;
    bool FLiveSpelling = true;
    QString FDefaultFontName;
    int FDefaultFontSize = 0;
    QColor FDefaultFontColor;
    bool FDefaultParaPending = false;
    TqvDBRichViewEditFrame* FFrame = nullptr;
    bool FFrameCreated = false;
};
