#pragma once

// A rich-text editor bound to a document column of a data set's current row,
// used by the comment pane of record lists. It loads the row's stored
// document when the cursor moves or the column is written, puts the set into
// edit state when the user types, and writes the document (and its plain-text
// column, "<column>PlainText", when the set has one) when the row is posted.
// A column holding a document it cannot read shows the row's plain text and
// stays read-only, so the stored document is never replaced unseen.

#include "qvDateEdit.h"
#include "qvFont.h"

#include <QTextEdit>

class TDataSource;

class TqvDBRichViewEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TqvDBRichViewEdit(QWidget* AParent = nullptr);
    ~TqvDBRichViewEdit() override;

    TDataSource* DataSource() const { return FLink.DataSource(); }
    void SetDataSource(TDataSource* AValue);
    const QString& DataField() const { return FLink.FieldName(); }
    void SetDataField(const QString& AValue);
    // The user's wish; the editor is also read-only without a column to show
    // and while it shows a document it cannot read.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);
    // Full formatting mode (tool bars and the whole context menu of the full
    // editor); kept for the hosts that set it.
    bool AdvancedEdit() const { return FAdvancedEdit; }
    void SetAdvancedEdit(bool AValue) { FAdvancedEdit = AValue; }
    // The font of new text (and of documents that name none).
    void SetDefaultFont(const TqvFont& AFont);
    // Closes the editor's open find and replace dialogs; this editor opens none.
    void CloseDialogs() {}

    // The shown document could be read (or the column is empty).
    bool DocumentReadable() const { return FReadable; }
    // The user changed the document since it was loaded or written.
    bool Modified() const { return FModified; }

private:
    void LoadFromField();
    void WriteToField();
    void UserChanged();
    void UpdateReadOnly();

    TqvFieldDataLink FLink;
    bool FReadOnly = false;
    bool FAdvancedEdit = false;
    bool FReadable = true;
    bool FModified = false;
    bool FLoading = false;
    bool FWriting = false;
};
