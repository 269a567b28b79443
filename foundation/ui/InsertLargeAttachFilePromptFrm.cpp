/*
 * Asks whether a large file should be added as a link or still as an attachment. Execute is the
 * whole round trip: it builds the form with the caller's present choice, shows it modally and
 * hands the new choice back only after OK. The form does not measure the file; the size limit it
 * receives is shown in the text, and deciding when to ask is left to the caller.
 */
#include "InsertLargeAttachFilePromptFrm.h"

#include "Format.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"
#include "qvUtils.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

TInsertLargeAttachFilePromptForm::TInsertLargeAttachFilePromptForm(QWidget* AOwner, const QString& AAttachFile,
                                                                   int32_t ALargeAttachFileMinSizeMBytes,
                                                                   bool AInsertAsAttach)
    : TqvBaseForm(AOwner), FAttachFile(AAttachFile), FLargeAttachFileMinSizeMBytes(ALargeAttachFileMinSizeMBytes)
{
    setObjectName(QStringLiteral("InsertLargeAttachFilePromptForm"));
    setWindowTitle(TqvUtils::GetProductNameFromAppTitle());
    FlblInfo = new QLabel(this);
    FlblInfo->setObjectName(QStringLiteral("lblInfo"));
    FlblInfo->setWordWrap(true);
    // Plain text keeps a file name that contains markup, such as <b>a</b>.txt, from being rendered
    // as formatting.
    FlblInfo->setTextFormat(Qt::PlainText);
    // Only the last part of the path is shown, so /data/films/trip.avi appears as trip.avi.
    FlblInfo->setText(Format(TqvRSStore::Sole()->InsertLargeAttachFilePromptFmt(), QFileInfo(AAttachFile).fileName(),
                             ALargeAttachFileMinSizeMBytes));
    FrbFileLink = new QRadioButton(QStringLiteral("Add as a file &link (recommended)"), this);
    FrbFileLink->setObjectName(QStringLiteral("rbFileLink"));
    FrbAttach = new QRadioButton(QStringLiteral("Still add as an &attachment (not recommended)"), this);
    // Radio buttons with the same parent exclude each other, so checking one is enough and
    // InsertAsAttach needs to read only one of them.
    FrbAttach->setObjectName(QStringLiteral("rbAttach"));
    (AInsertAsAttach ? FrbAttach : FrbFileLink)->setChecked(true);
    FbtnOK = new QPushButton(QStringLiteral("OK"), this);
    FbtnOK->setObjectName(QStringLiteral("btnOK"));
    FbtnOK->setDefault(true);
    FbtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FbtnCancel->setObjectName(QStringLiteral("btnCancel"));
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FbtnOK);
    buttons->addWidget(FbtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FlblInfo);
    layout->addSpacing(6);
    layout->addWidget(FrbFileLink);
    layout->addWidget(FrbAttach);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

bool TInsertLargeAttachFilePromptForm::InsertAsAttach() const
{
    return FrbAttach->isChecked();
}

// AInsertAsAttach works both ways: it preselects a button on entry and receives the answer on OK.
// With any other result it keeps its value and the function returns false, so callers must test
// the result before acting on it.
bool TInsertLargeAttachFilePromptForm::Execute(const QString& AAttachFile, int32_t ALargeAttachFileMinSizeMBytes,
                                               QWidget* AOwner, bool& AInsertAsAttach)
{
    // The smart pointer deletes the form on both return paths, even though it may also have an
    // owner; a deleted object leaves its owner's list, so it is not deleted twice.
    std::unique_ptr<TInsertLargeAttachFilePromptForm> form(TqvBaseForm::Create<TInsertLargeAttachFilePromptForm>(
        TUIUtils::GetOwner(AOwner), AAttachFile, ALargeAttachFileMinSizeMBytes, AInsertAsAttach));
    if (form->ShowModal() != mrOk)
        return false;
    AInsertAsAttach = form->InsertAsAttach();
    return true;
}

#include "moc_InsertLargeAttachFilePromptFrm.cpp"
