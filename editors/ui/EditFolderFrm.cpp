/*
 * Lets the user rename a group in a small fixed-size dialog. The folder is loaded by ID in the
 * constructor and its present name fills both the label and the edit box. OK writes the cleaned
 * text into the folder object, checks that object and saves it, and the dialog closes with mrOk
 * only when all three steps succeed. Execute wraps the whole run and reports whether that
 * happened.
 */
#include "EditFolderFrm.h"

#include "Folder.h"
#include "FolderDialogSupport.h"
#include "qvDataChecker.h"
#include "qvUIUtils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TEditFolderForm::TEditFolderForm(QWidget* AOwner, int32_t AFolderID) : TDataEditorBaseForm(AOwner)
{
    setObjectName(QStringLiteral("EditFolderForm"));
    setWindowTitle(QStringLiteral("Rename Group"));
    // Loaded before the controls are made, because both name boxes take their first text from it.
    FFolder = TFolder::Create(AFolderID, true);

    auto* lblOldNameTitle = new QLabel(QStringLiteral("Old name:"), this);
    lblOldNameTitle->setObjectName(QStringLiteral("lblOldNameTitle"));
    FstOldName = new QLabel(FFolder->Name(), this);
    FstOldName->setObjectName(QStringLiteral("stOldName"));
    // Plain text shows a name such as <b>A</b> literally; a QLabel left to guess the format could
    // render it as markup.
    FstOldName->setTextFormat(Qt::PlainText);
    auto* lblNewNameTitle = new QLabel(QStringLiteral("&New name:"), this);
    lblNewNameTitle->setObjectName(QStringLiteral("lblNewNameTitle"));
    FedtNewName = new QLineEdit(FFolder->Name(), this);
    FedtNewName->setObjectName(QStringLiteral("edtNewName"));
    FedtNewName->setMinimumWidth(260);
    // The buddy makes Alt+N, from the ampersand in the caption, move the focus to the edit box.
    lblNewNameTitle->setBuddy(FedtNewName);
    const TUIUtils::TOKCancelRow buttons = TUIUtils::MakeOKCancelRow(this);
    FbtnOK = buttons.OK;
    FbtnCancel = buttons.Cancel;

    auto* fields = new QGridLayout;
    fields->addWidget(lblOldNameTitle, 0, 0);
    fields->addWidget(FstOldName, 0, 1);
    fields->addWidget(lblNewNameTitle, 1, 0);
    fields->addWidget(FedtNewName, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons.Row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &TEditFolderForm::OKClicked);
    FedtNewName->selectAll();
    FedtNewName->setFocus();
}

TEditFolderForm::~TEditFolderForm() = default;

bool TEditFolderForm::Execute(int32_t AFolderID, QWidget* AOwner)
{
    std::unique_ptr<TEditFolderForm> form(
        TqvBaseForm::Create<TEditFolderForm>(TUIUtils::GetOwner(AOwner), AFolderID));
    // A result other than mrOk counts as not renamed.
    return form->ShowModal() == mrOk;
}

TDataCheckOptions TEditFolderForm::GetCheckOptions()
{
    return {TDataCheckOption::dcoMapFirst};
}

void TEditFolderForm::FillCtrlFieldMap(TCtrlFieldMap& AMap)
{
    AMap.Add(FedtNewName, QStringLiteral("C_Name"));
}

void TEditFolderForm::OKClicked()
{
    try {
        FFolder->EnsureEditMode();
        // The name goes into the folder before the check, because CheckForSave looks at the object
        // and not at the box. If the check fails, nothing is saved, the dialog stays open, and the
        // next click overwrites the name.
        FFolder->SetName(FolderDialogSupport::CleanFolderName(FedtNewName->text()));
        TFolder* folder = FFolder.get();
        if (!TqvDataChecker::Check([folder] { folder->CheckForSave(); }, this))
            return;
        FFolder->Save();
        done(mrOk);
    } catch (...) {
        // An exception skips done, so the dialog stays open with the typed text.
        TUIUtils::HandleException(std::current_exception());
    }
}

#include "moc_EditFolderFrm.cpp"
