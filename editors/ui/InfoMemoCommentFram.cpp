#include "InfoMemoCommentFram.h"
#include "qvUIUtils.h"

#include "Options.h"
#include "OptionsForms.h"
#include "qvDBAttachmentsEdit.h"
#include "qvFont.h"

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
    TUIUtils::ConnectGuarded(FmmComment, &QPlainTextEdit::textChanged, this, &TInfoMemoCommentFrame::TextEdited);
    if (TOptionsNotificationMgr* mgr = TOptionsNotificationMgr::Sole())
        mgr->AddOnOptionsModifiedEvent(TMethod(this, &TInfoMemoCommentFrame::OptionsModified));
    ApplyFont();
}

TInfoMemoCommentFrame::~TInfoMemoCommentFrame()
{
    if (TOptionsNotificationMgr* mgr = TOptionsNotificationMgr::Sole(false))
        mgr->RemoveOnOptionsModifiedEvent(TMethod(this, &TInfoMemoCommentFrame::OptionsModified));
    FDataLink.OnDataChange = nullptr;
    FDataLink.SetDataSource(nullptr);
}

void TInfoMemoCommentFrame::SetDataSource(TDataSource* ADataSource)
{
    FDataLink.SetDataSource(ADataSource);
    FaeAttachments->SetDataSource(ADataSource);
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
    if (FmmComment->toPlainText() == text)
        return;
    FLoading = true;
    FmmComment->setPlainText(text);
    FLoading = false;
}

void TInfoMemoCommentFrame::TextEdited()
{
    if (FLoading || FmmComment->isReadOnly())
        return;
    TField* field = FDataLink.Field();
    if (!field || field->AsString() == FmmComment->toPlainText() || !FDataLink.Edit())
        return;
    FLoading = true;
    FDataLink.Field()->SetAsString(FmmComment->toPlainText());
    FLoading = false;
}

#include "moc_InfoMemoCommentFram.cpp"
