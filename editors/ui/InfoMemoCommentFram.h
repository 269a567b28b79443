#pragma once

// The comment pane of the desktop notes' page: the note's plain text in a
// memo beside the attachment strip, in the record-details font of the
// options. The first change puts the row into edit state; the typed text is
// written when the edit ends (the memo is left, the row posts or changes).

#include "InfoCommentFram.h"
#include "OptionsNotificationMgr.h"
#include "qvDateEdit.h"

class QPlainTextEdit;
class TqvDBAttachmentsEdit;

class TInfoMemoCommentFrame : public TInfoCommentFrame {
    Q_OBJECT
public:
    explicit TInfoMemoCommentFrame(QWidget* AOwner = nullptr);
    ~TInfoMemoCommentFrame() override;

    QPlainTextEdit* mmComment() const { return FmmComment; }
    TqvDBAttachmentsEdit* aeAttachments() const { return FaeAttachments; }

    // Binds the memo and the attachment strip to the source.
    void SetDataSource(TDataSource* ADataSource) override;
    // The memo's column.
    void SetDataField(const QString& AFieldName) override;
    void SetReadOnly(bool AReadOnly) override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void ApplyFont();
    void OptionsModified(TOptionsKinds AKinds);
    void DataChange();
    void TextEdited();
    void UpdateRecord();

    QPlainTextEdit* FmmComment = nullptr;
    TqvDBAttachmentsEdit* FaeAttachments = nullptr;
    TqvFieldDataLink FDataLink;
    bool FLoading = false;
};
