#pragma once

// A private installation for a benchmark that works on a data file: home,
// data, configuration and Firebird lock folders inside a temporary folder,
// the record model, the options and the record views registered, and the
// template file made for a program of the given name. When it goes, the open
// data file is closed, the registrations are taken back and the singletons
// freed, before its folders are removed.

#include "AppInfo.h"
#include "BenchDataFiles.h"
#include "Options.h"
#include "RecordsRegistration.h"
#include "ViewsRegistration.h"
#include "XoDBFileBase.h"
#include "XoDataFilesRegistration.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

class TBenchInstallation {
public:
    explicit TBenchInstallation(const QString& AProgramName)
    {
        if (!FDir.isValid())
            throw std::runtime_error("no temporary folder");
        QDir().mkpath(File(QStringLiteral("lock")));
        qputenv("FIREBIRD_LOCK", File(QStringLiteral("lock")).toUtf8());
        qputenv("HOME", FDir.path().toUtf8());
        qputenv("XDG_DATA_HOME", File(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", File(QStringLiteral("config")).toUtf8());
        RegisterXoDataFileUnits();
        RegisterRecordUnits();
        TOptions::RegisterOptions();
        RegisterViewUnits();
        TAppInfo::SetProgramFile(File(AProgramName));
        TXoDBFileBase::SoleClass()->Create()->MakeTemplateFile(TAppInfo::TemplateFile());
    }
    ~TBenchInstallation()
    {
        TXoDBFileBase::Sole()->Close({}, false, false);
        UnregisterViewUnits();
        UnregisterRecordUnits();
        EndBenchDataFiles();
    }
    TBenchInstallation(const TBenchInstallation&) = delete;
    TBenchInstallation& operator=(const TBenchInstallation&) = delete;

    QString File(const QString& AName) const { return FDir.filePath(AName); }

private:
    QTemporaryDir FDir;
};
