#include "BackupEndToEndStep.h"

#include "BackupFrm.h"
#include "EndToEndRun.h"
#include "MainFrm.h"
#include "Options.h"
#include "XoDBFileBase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <memory>

namespace {

// A copy of the data file as a backup changed at that moment.
void PutBackup(const QString& ADataFile, const QString& ABackup, const QDateTime& AModified)
{
    QFile::remove(ABackup);
    QFile::copy(ADataFile, ABackup);
    QFile file(ABackup);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(AModified, QFileDevice::FileModificationTime);
}

} // namespace

void RegisterBackupEndToEndStep()
{
    // The backup folder holds two backups of the open file, an older one with
    // a date suffix and a newer one under the plain name.
    TEndToEndRun::RegisterStep(QStringLiteral("RestoreDialog"), [](TEndToEndRun& ARun) {
        QString folder = TOptions::Sole()->BackupPath();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        QDir().mkpath(folder);
        const QString dataFile = TXoDBFileBase::Sole()->FilePathName();
        const QString name = QFileInfo(dataFile).completeBaseName();
        PutBackup(dataFile, folder + name + QStringLiteral("-240301.cvqwbak"),
                  QDateTime(QDate(2024, 3, 1), QTime(9, 15)));
        PutBackup(dataFile, folder + name + QStringLiteral(".cvqwbak"), QDateTime(QDate(2024, 3, 2), QTime(18, 30)));
        std::unique_ptr<TRestoreForm> form(
            TqvBaseForm::Create<TRestoreForm>(ARun.MainForm(), ARun.MainForm()->XoDBFileMgr()));
        form->show();
        QCoreApplication::processEvents();
        ARun.Capture(form.get(), QStringLiteral("RestoreDialog"));
    });
    // The Backup dialog over that folder: the plain name exists, so it
    // proposes today's date suffix.
    TEndToEndRun::RegisterStep(QStringLiteral("BackupDialog"), [](TEndToEndRun& ARun) {
        std::unique_ptr<TBackupForm> form(
            TqvBaseForm::Create<TBackupForm>(ARun.MainForm(), ARun.MainForm()->XoDBFileMgr()));
        form->show();
        QCoreApplication::processEvents();
        ARun.Capture(form.get(), QStringLiteral("BackupDialog"));
    });
}
