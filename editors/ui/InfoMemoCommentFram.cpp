/*
 * Moves a field's text between a data link and a plain-text memo. A change in the row arrives in
 * DataChange, which refills the memo. Typing arrives in TextEdited, which only puts the row into
 * edit state, and UpdateRecord writes the text later, called by the link or when the memo loses
 * the focus. FLoading marks the stretches in which the code itself changes memo or field, so that
 * these do not count as typing.
 */
#include "InfoMemoCommentFram.h"
#include "qvUIUtils.h"

#include "ScopeGuards.h"

#include "Options.h"
#include "OptionsForms.h"
#include "qvDBAttachmentsEdit.h"
#include "qvFont.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>

TInfoMemoCommentFrame::TInfoMemoCommentFrame(QWidget* AOwner) : TInfoCommentFrame(AOwner)
{
    setObjectName(QStringLiteral("InfoMemoCommentFrame"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FmmComment = new QPlainTextEdit(this);
    FmmComment->setObjectName(QStringLiteral("mmComment"));
    FmmComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(FmmComment, 1);
    FaeAttachments = new TqvDBAttachmentsEdit(this);
    FaeAttachments->setObjectName(QStringLiteral("aeAttachments"));
    layout->addWidget(FaeAttachments, 0, Qt::AlignRight);
    FDataLink.OnDataChange = [this] { DataChange(); };
    FDataLink.OnUpdateData = [this] { UpdateRecord(); };
    FmmComment->installEventFilter(this);
    TUIUtils::ConnectGuarded(FmmComment, &QPlainTextEdit::textChanged, this, &TInfoMemoCommentFrame::TextEdited);
    if (TOptionsNotificationMgr* mgr = TOptionsNotificationMgr::Sole())
        mgr->AddOnOptionsModifiedEvent(TMethod(this, &TInfoMemoCommentFrame::OptionsModified));
    ApplyFont();
}

TInfoMemoCommentFrame::~TInfoMemoCommentFrame()
{
    if (TOptionsNotificationMgr* mgr = TOptionsNotificationMgr::Sole(false))
        mgr->RemoveOnOptionsModifiedEvent(TMethod(this, &TInfoMemoCommentFrame::OptionsModified));
    // The callbacks are cleared before the source is detached, so that detaching cannot call into
    // a frame that is being destroyed.
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnUpdateData = nullptr;
    FDataLink.SetDataSource(nullptr);
}

void TInfoMemoCommentFrame::SetDataSource(TDataSource* ADataSource)
{
    FDataLink.SetDataSource(ADataSource);
    FaeAttachments->SetDataSource(ADataSource);
    // Fills the memo from the new source at once, or empties it when the link has no field.
    DataChange();
}

void TInfoMemoCommentFrame::SetDataField(const QString& AFieldName)
{
    FDataLink.SetFieldName(AFieldName);
    DataChange();
}

void TInfoMemoCommentFrame::SetReadOnly(bool AReadOnly)
{
    TInfoCommentFrame::SetReadOnly(AReadOnly);
    FmmComment->setReadOnly(AReadOnly);
    FaeAttachments->SetReadOnly(AReadOnly);
}

void TInfoMemoCommentFrame::ApplyFont()
{
    TqvFont font;
    // Starts from the memo's present font, which stays in use when there are no options.
    font.Font = FmmComment->font();
    if (TOptions* options = TOptions::Sole())
        TOptionsForms::GetRecordDetailsFont(*options, font);
    FmmComment->setFont(font.Font);
}

void TInfoMemoCommentFrame::OptionsModified(TOptionsKinds AKinds)
{
    if (AKinds.Contains(TOptionsKind::okFont))
        ApplyFont();
}

void TInfoMemoCommentFrame::DataChange()
{
    TField* field = FDataLink.Field();
    const QString text = field ? field->AsString() : QString();
    // Equal text is skipped because setPlainText would reset the cursor and the undo history.
    if (FmmComment->toPlainText() == text)
        return;
    // setPlainText emits textChanged; with FLoading set, TextEdited ignores it.
    FLoading = true;
    FmmComment->setPlainText(text);
    FLoading = false;
}

void TInfoMemoCommentFrame::TextEdited()
{
    if (FLoading || FmmComment->isReadOnly())
        return;
    // the typed text is written when the edit ends; a letter typed and taken
    // back leaves the row as it was
    TField* field = FDataLink.Field();
    if (field && field->AsString() != FmmComment->toPlainText())
        FDataLink.Edit();
}

void TInfoMemoCommentFrame::UpdateRecord()
{
    if (FLoading || FmmComment->isReadOnly())
        return;
    TUIUtils::MarkEditWritten(FmmComment);
    TField* field = FDataLink.Field();
    // Edit() comes last, so leaving an unchanged memo does not put the row into edit state; if it
    // refuses, nothing is written.
    if (!field || field->AsString() == FmmComment->toPlainText() || !FDataLink.Edit())
        return;
    FLoading = true;
    // Clears FLoading when the scope ends, also if SetAsString throws. Until then an UpdateRecord
    // called again from within the write returns at once.
    const TClosingCall loaded([this] { FLoading = false; }, "ending the writing of a comment");
    field->SetAsString(FmmComment->toPlainText());
}

bool TInfoMemoCommentFrame::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // leaving the memo ends the edit (a menu opened over it does not)
    if (AWatched == FmmComment && AEvent->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(AEvent)->reason() != Qt::PopupFocusReason)
        TUIUtils::RunGuarded([this] { UpdateRecord(); });
    return TInfoCommentFrame::eventFilter(AWatched, AEvent);
}

#include "moc_InfoMemoCommentFram.cpp"
