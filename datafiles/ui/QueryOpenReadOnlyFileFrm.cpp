/*
 * Asks how to go on with a data file that cannot be written and carries out the answer before
 * closing. Execute shows the dialog modally; FFile starts as the given path, and OKClick either
 * lifts the read-only attribute or has CopyFile write a duplicate whose path then replaces FFile.
 * The dialog ends with mrOk only after that work has succeeded, so the caller's path changes only
 * then. The radio buttons steer the rest: UpdateBrowse follows them, and Browse fills the path box
 * that OKClick reads.
 */
#include "QueryOpenReadOnlyFileFrm.h"

#include "ConnectDialogRules.h"
#include "Format.h"
#include "XoDialogFactory.h"
#include "XoMultiLang.h"
#include "qvErrorReport.h"
#include "qvFileUtils.h"
#include "qvMsgBoxUtils.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

TQueryOpenReadOnlyFileForm::TQueryOpenReadOnlyFileForm(QWidget* AOwner, const QString& AFile)
    : TqvBaseForm(AOwner), FFile(AFile)
{
    setObjectName(QStringLiteral("QueryOpenReadOnlyFileForm"));
    setWindowTitle(QStringLiteral("Open Read Only File"));
    FPrompt = new QLabel(this);
    FPrompt->setObjectName(QStringLiteral("lblPrompt"));
    // The prompt contains a file path, and plain text keeps characters in it from being read as
    // rich text.
    FPrompt->setTextFormat(Qt::PlainText);
    FPrompt->setWordWrap(true);
    FPrompt->setFont(TqvMultiLang::SystemMenuFont());
    auto* select = new QLabel(QStringLiteral("Please select:"), this);
    select->setObjectName(QStringLiteral("lblSelect"));
    FClearReadOnly = new QRadioButton(QStringLiteral("&Clear the read-only attribute of the file and reopen it"), this);
    FClearReadOnly->setObjectName(QStringLiteral("rbClearReadOnly"));
    FMakeCopy = new QRadioButton(QStringLiteral("&Make a writable copy of the file and open that file"), this);
    FMakeCopy->setObjectName(QStringLiteral("rbMakeCopy"));
    FCopiedFile = new QLineEdit(this);
    FCopiedFile->setObjectName(QStringLiteral("edtCopiedFile"));
    // The path can only come from Browse, so the text is either empty or a name the save dialog
    // returned.
    FCopiedFile->setReadOnly(true);
    FCopiedFile->setMinimumWidth(320);
    FBrowse = new QAction(QStringLiteral("&..."), this);
    FBrowse->setObjectName(QStringLiteral("actBrowse"));
    auto* browseButton = new QToolButton(this);
    browseButton->setObjectName(QStringLiteral("btnBrowse"));
    browseButton->setDefaultAction(FBrowse);
    FOK = new QPushButton(QStringLiteral("OK"), this);
    FOK->setObjectName(QStringLiteral("btnOK"));
    FOK->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));

    auto* copyRow = new QHBoxLayout;
    copyRow->addSpacing(20);
    copyRow->addWidget(FCopiedFile, 1);
    copyRow->addWidget(browseButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOK);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FPrompt);
    layout->addWidget(select);
    layout->addWidget(FClearReadOnly);
    layout->addWidget(FMakeCopy);
    layout->addLayout(copyRow);
    layout->addLayout(buttons);

    // No signal is connected yet, so these calls run no handler. The two buttons share a parent
    // and exclude each other: checking the copy unchecks the other choice before it is disabled.
    FClearReadOnly->setChecked(true);
    if (!TQueryOpenReadOnlyFileRules::CanClearReadOnly(FFile)) {
        FMakeCopy->setChecked(true);
        FClearReadOnly->setEnabled(false);
    }
    // Wraps a member handler in a callable that passes an exception to HandleException instead of
    // letting it travel on into Qt's event delivery.
    auto guarded = [this](void (TQueryOpenReadOnlyFileForm::*AHandler)()) {
        return [this, AHandler] {
            try {
                (this->*AHandler)();
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
        };
    };
    // One connection covers both directions, because choosing either button toggles this one.
    TUIUtils::ConnectGuarded(FClearReadOnly, &QRadioButton::toggled, this, &TQueryOpenReadOnlyFileForm::UpdateBrowse);
    // Listens to clicked, not toggled: the setChecked call in OKClick must not open the file
    // dialog by itself. A path chosen earlier is kept and not asked for again.
    TUIUtils::ConnectGuarded(FMakeCopy, &QRadioButton::clicked, this, [this, guarded] {
        if (FMakeCopy->isChecked() && FCopiedFile->text().isEmpty())
            guarded (&TQueryOpenReadOnlyFileForm::Browse)();
    });
    TUIUtils::ConnectGuarded(FBrowse, &QAction::triggered, this, guarded(&TQueryOpenReadOnlyFileForm::Browse));
    TUIUtils::ConnectGuarded(FOK, &QPushButton::clicked, this, guarded(&TQueryOpenReadOnlyFileForm::OKClick));
    TUIUtils::ConnectGuarded(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // The radio buttons were set before their signals were connected, so the browse action needs
    // its first state here.
    UpdateBrowse();
    UpdatePrompt();
}

void TQueryOpenReadOnlyFileForm::UpdatePrompt()
{
    FPrompt->setText(Format(TXoRSStore::Sole()->OpenReadOnlyFilePromptFmt(), FFile));
}

// The prompt is put together from a format and the path, so it is filled again after the base
// class has finished.
void TQueryOpenReadOnlyFileForm::EndLocalize()
{
    TqvBaseForm::EndLocalize();
    UpdatePrompt();
}

void TQueryOpenReadOnlyFileForm::UpdateBrowse()
{
    FBrowse->setEnabled(FMakeCopy->isChecked());
}

void TQueryOpenReadOnlyFileForm::Browse()
{
    const QString current = FCopiedFile->text();
    // A second visit starts from the earlier choice; only the first uses the proposed name.
    const QString proposed = current.isEmpty() ? TQueryOpenReadOnlyFileRules::ProposedCopyName(FFile) : current;
    std::unique_ptr<TqvSaveDialog> dialog(
        TXoDialogFactory::CreateSaveXoFileDialog(this, QFileInfo(proposed).absolutePath()));
    dialog->SetFileName(proposed);
    if (dialog->Execute())
        FCopiedFile->setText(dialog->FileName());
}

// An empty cause means success so far; the first failure fills it, which stops the loop and
// prevents the commit.
bool TQueryOpenReadOnlyFileForm::CopyFile(const QString& ACopy)
{
    QString cause;
    QFile source(FFile);
    if (!source.open(QIODevice::ReadOnly)) {
        cause = source.errorString();
    } else {
        // The copy replaces an existing file only once it is whole.
        QSaveFile target(ACopy);
        if (!target.open(QIODevice::WriteOnly)) {
            cause = target.errorString();
        } else {
            while (cause.isEmpty() && !source.atEnd()) {
                // Reads at most 1 << 20 = 1048576 bytes at a time, so memory use does not grow
                // with the file; 2.5 MiB takes blocks of 1, 1 and 0.5 MiB.
                const QByteArray block = source.read(1 << 20);
                if (block.isEmpty() && source.error() != QFileDevice::NoError)
                    cause = source.errorString();
                else if (target.write(block) != block.size())
                    cause = target.errorString();
            }
            // Without a commit QSaveFile discards its temporary file, so a failed read or write
            // leaves no partial copy. The commit can fail too, and then its error is the cause.
            if (cause.isEmpty() && !target.commit())
                cause = target.errorString();
        }
    }
    if (!cause.isEmpty()) {
        TMsgBoxUtils::ShowInfo(Format(TXoRSStore::Sole()->CannotCopyFileFmt(), FFile, ACopy, cause), this);
        return false;
    }
    // A failure here is only reported: the copy is complete and still counts as made.
    if (TFileUtils::IsReadOnlyFile(ACopy) && !TFileUtils::SetFileReadOnly(ACopy, false))
        ReportHandledError(QStringLiteral("clearing the read-only attribute of a copied data file"));
    return true;
}

void TQueryOpenReadOnlyFileForm::OKClick()
{
    if (FClearReadOnly->isChecked()) {
        // The attribute is read back as well, so a call that reports success without effect is
        // treated as a failure.
        if (!TFileUtils::SetFileReadOnly(FFile, false) || TFileUtils::IsReadOnlyFile(FFile)) {
            // Not writable after all: only the copy is left.
            ReportHandledError(QStringLiteral("clearing the read-only attribute of a data file"));
            // The dialog stays open with the copy selected, and the next OK takes the other
            // branch.
            FClearReadOnly->setEnabled(false);
            FMakeCopy->setChecked(true);
            return;
        }
        done(mrOk);
        return;
    }
    // OK without a path asks for one first. If that is cancelled the text is still empty and the
    // dialog stays open.
    if (FCopiedFile->text().isEmpty())
        Browse();
    const QString copy = FCopiedFile->text();
    if (copy.isEmpty() || !CopyFile(copy))
        return;
    // Changed only after the copy is complete, so a failed attempt can be repeated from the
    // original file.
    FFile = copy;
    done(mrOk);
}

bool TQueryOpenReadOnlyFileForm::Execute(QString& AFile, QWidget* AOwner)
{
    std::unique_ptr<TQueryOpenReadOnlyFileForm> form(
        TqvBaseForm::Create<TQueryOpenReadOnlyFileForm>(TUIUtils::GetOwner(AOwner), AFile));
    if (form->ShowModal() != mrOk)
        return false;
    AFile = form->File();
    return true;
}

#include "moc_QueryOpenReadOnlyFileFrm.cpp"
