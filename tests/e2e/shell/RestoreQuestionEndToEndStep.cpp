#include "RestoreQuestionEndToEndStep.h"

#include "BackupFrm.h"
#include "EndToEndRun.h"
#include "MainFrm.h"
#include "Options.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvDialogAnswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

// Lets the restore's question show as the user sees it, captures it once it
// is up and answers No; every other dialog goes to the run's answerer.
class TRestoreQuestionAnswerer : public IqvDialogAnswerer {
public:
    TRestoreQuestionAnswerer(TEndToEndRun& ARun, IqvDialogAnswerer* ARunAnswerer)
        : FRun(ARun), FRunAnswerer(ARunAnswerer)
    {
    }

    bool AnswerMessageBox(const TqvMessageBoxRequest& ARequest, TModalResult& AResult) override
    {
        if (ARequest.Text != TXoRSStore::Sole()->RestoreWarning())
            return FRunAnswerer && FRunAnswerer->AnswerMessageBox(ARequest, AResult);
        // The box shows modally: once it is the active modal window, it is
        // captured and No is pressed.
        auto* watch = new QTimer(qApp);
        QObject::connect(watch, &QTimer::timeout, watch, [this, watch] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            watch->stop();
            watch->deleteLater();
            FRun.Capture(box, QStringLiteral("RestoreQuestion"));
            if (QAbstractButton* no = box->button(QMessageBox::No))
                no->click();
        });
        watch->start(10);
        return false;
    }
    bool AnswerModalForm(QDialog& AForm, TModalResult& AResult) override
    {
        return FRunAnswerer && FRunAnswerer->AnswerModalForm(AForm, AResult);
    }
    bool AnswerCommonDialog(TqvCommonDialog& ADialog, bool& AAccepted) override
    {
        return FRunAnswerer && FRunAnswerer->AnswerCommonDialog(ADialog, AAccepted);
    }
    bool AnswerSelectDirectory(const QString& ACaption, const QString& ARoot, QString& ADirectory,
                               bool& AChosen) override
    {
        return FRunAnswerer && FRunAnswerer->AnswerSelectDirectory(ACaption, ARoot, ADirectory, AChosen);
    }

private:
    TEndToEndRun& FRun;
    IqvDialogAnswerer* FRunAnswerer;
};

} // namespace

void RegisterRestoreQuestionEndToEndStep()
{
    // A backup of the open file in the backup folder, restored from the
    // Restore dialog over the open file: the question comes first; No keeps
    // the file and the dialog.
    TEndToEndRun::RegisterStep(QStringLiteral("RestoreQuestion"), [](TEndToEndRun& ARun) {
        QString folder = TOptions::Sole()->BackupPath();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        QDir().mkpath(folder);
        const QString dataFile = TXoDBFileBase::Sole()->FilePathName();
        const QString backup = folder + QFileInfo(dataFile).completeBaseName() + QStringLiteral(".cvqwbak");
        if (!QFileInfo::exists(backup))
            QFile::copy(dataFile, backup);
        std::unique_ptr<TRestoreForm> form(
            TqvBaseForm::Create<TRestoreForm>(ARun.MainForm(), ARun.MainForm()->XoDBFileMgr()));
        form->show();
        QCoreApplication::processEvents();
        TRestoreQuestionAnswerer answerer(ARun, TqvDialogAnswers::Answerer());
        const TqvScopedDialogAnswerer scope(&answerer);
        form->btnOK()->click();
    });
}
