#include "XoDataMapper.h"

#include "XoDBFileBase.h"
#include "XoUtils.h"
#include "qvDomainBase.h"

#include <deque>
#include <memory>

namespace {

// A domain class known only by name, for registering its mapper before the
// unit of the class is linked in: the registry matches class names.
TDomainClass NamedDomainClass(const char* AClassName)
{
    static std::deque<std::unique_ptr<TDomainClassInfo>> classes;
    const TDomainClassInfo::TClassFunctions noFunctions{};
    classes.push_back(
        std::make_unique<TDomainClassInfo>(QString::fromLatin1(AClassName), nullptr, noFunctions, nullptr));
    return classes.back().get();
}

} // namespace

bool TXoDataMapper::IsCloudLocalClass(TDomainClass AClass)
{
    int depth = 0;
    for (TDomainClass cls = AClass; cls && depth < 64; cls = cls->ClassParent(), ++depth) {
        const QString& name = cls->ClassName();
        if (name.compare(QLatin1String("TInfoType"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("TCalendar"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

TqvConnectionBase* TXoDataMapper::GetConn()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    if (dbFile && dbFile->CloudMode() && IsCloudLocalClass(DomainClass()))
        return dbFile->CloudLocalConn();
    TqvConnectionBase* conn = ::GetConn();
    if (!conn)
        throw EInvalidOperation(QStringLiteral("No data file is open"));
    return conn;
}

void RegisterXoMapperClasses()
{
    TMapperRegistry::RegisterDefaultMapperClass(TXoDataMapper::ClassType());
    TMapperRegistry::RegisterMapperClass(NamedDomainClass("TInfoType"), TInfoTypeMapper::ClassType());
    TMapperRegistry::RegisterMapperClass(NamedDomainClass("TCalendar"), TCalendarMapper::ClassType());
    TMapperRegistry::RegisterMapperClass(NamedDomainClass("TViewSetting"), TViewSettingMapper::ClassType());
}
