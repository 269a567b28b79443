// Builds the template of new data files ("Template.dat" beside the program)
// during the build: a new file of the current format without password, made by
// the program's own creation sequence and marked with its fingerprint.
//
//     MakeTemplateFile <template file>
//
// The program copies the template only while its fingerprint matches what it
// would build itself (schema, first rows, installed services), so the builder
// installs what the program installs at start-up.

#include "XoDBFileBase.h"
#include "XoDBFileServices.h"
#include "RecordsRegistration.h"
#include "XoDataFilesRegistration.h"
#include "qvSole.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <template file>\n", argv[0]);
        return 2;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    // A failed build leaves no template behind.
    QFile::remove(target);
    int result = 0;
    try {
        RegisterXoDataFileUnits();
        // The record kinds and calendar systems a new file stores.
        RegisterRecordUnits();
        std::unique_ptr<TXoDBFileBase> maker = TXoDBFileBase::SoleClass()->Create();
        maker->MakeTemplateFile(target);
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const Exception*>(&e);
        std::fprintf(stderr, "%s: %s\n", argv[0], error ? error->Message().toLocal8Bit().constData() : e.what());
        QFile::remove(target);
        result = 1;
    }
    UnregisterRecordUnits();
    TXoDBFileServices::Clear();
    TXoDBFileBase::RegisterSoleClass(nullptr);
    TSoleRegistry::FreeAll();
    return result;
}
