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
#include "XoDataFilesRegistration.h"
#include "qvSole.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

// The fixed GUIDs of the record kinds and of the calendar systems, which a new
// file stores. The record model is not built yet; once it registers itself
// at start-up, the builder calls that registration instead.
class TTemplateRecordModel : public IXoRecordModel {
public:
    QStringList InfoTypeGUIDs() override
    {
        return {QStringLiteral("{110E1CE1-5702-4992-8160-FE3E9D078F36}"),  // contact
                QStringLiteral("{F5E19E90-33F6-4115-92E6-075576E1DC86}"),  // event
                QStringLiteral("{47666590-780C-470F-B438-15A3C1AA6DCD}"),  // task
                QStringLiteral("{79217745-85A5-4CE2-8D49-4B258413DF85}"),  // diary
                QStringLiteral("{F0E23D57-9C71-416C-ACF2-188CD6A1F961}"),  // note
                QStringLiteral("{47B7F892-2151-4845-91AE-DFC602E2250A}"),  // sticky note
                QStringLiteral("{A1120A99-F390-4D3A-A399-873D53A42E07}"),  // password
                QStringLiteral("{EB6503F3-D358-4BA4-A870-65608EEEDFBB}"),  // software registration code
                QStringLiteral("{522D427E-5C2E-4062-9801-F8527A965D6D}"),  // e-mail account
                QStringLiteral("{51D66487-9855-47B3-9A37-F50D1C048641}"),  // FTP account
                QStringLiteral("{B3DF3288-F6F2-40F3-A0A9-6A03386083AB}")}; // favourite URL
    }
    QList<TXoCalendarSystemInfo> CalendarSystems() override
    {
        return {{QStringLiteral("{18BDB340-2564-4BF5-8C92-B18201693949}"), true},   // Gregorian
                {QStringLiteral("{F4507597-E5E4-434A-AF5A-7507613FEF82}"), false}}; // Chinese lunar
    }
    QList<TXoPasswordKindInfo> PasswordKinds() override { return {}; }
    QList<TXoInfoTypeInfo> InfoTypes() override { return {}; }
    TDomainObjectPtr<> CreateRecentlyVisitedViewSetting(int32_t) override { return nullptr; }
};

} // namespace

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
        TXoDBFileServices::SetRecordModel(std::make_shared<TTemplateRecordModel>());
        std::unique_ptr<TXoDBFileBase> maker = TXoDBFileBase::SoleClass()->Create();
        maker->MakeTemplateFile(target);
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const Exception*>(&e);
        std::fprintf(stderr, "%s: %s\n", argv[0], error ? error->Message().toLocal8Bit().constData() : e.what());
        QFile::remove(target);
        result = 1;
    }
    TXoDBFileServices::Clear();
    TXoDBFileBase::RegisterSoleClass(nullptr);
    TSoleRegistry::FreeAll();
    return result;
}
