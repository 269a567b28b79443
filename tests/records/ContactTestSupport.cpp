#include "ContactTestSupport.h"

#include "AbbrArithmetic.h"
#include "CalendarMgr.h"
#include "CalendarRegistry.h"
#include "InfoTypes.h"
#include "LunarCalendar.h"
#include "Options.h"
#include "SurnameManager.h"
#include "XoModificationTrackObject.h"
#include "qvMapperRegistry.h"

#include <QBuffer>
#include <QImage>

void TContactFileTest::SetUp()
{
    // The file gets the calendar rows of the known calendar systems, so that
    // new contacts find the Gregorian one.
    TXoDBFileTest::SetUp();
    QList<TXoCalendarSystemInfo> calendars;
    for (const TGUID& guid : TCalendarRegistry::GetCalendarGUIDs())
        calendars.append({guid.toString(QUuid::WithBraces).toUpper(), TCalendarRegistry::IsGregorianCalendar(guid)});
    FRecordModel->Calendars = calendars;
    TCalendarMgr::Register();
    FKinds = std::make_unique<TTestKindsRegistration>();
    TInfoTypeMgr::Sole();
    DBFile().Open(MakeFile(QStringLiteral("Contacts.cvqw")), QString());
    // Contacts are saved by the row mapper of tracked objects unless a mapper
    // of their own is registered (a class without one answers the default).
    const TDataMapperClass current = TMapperRegistry::GetMapperClass(TContact::ClassType());
    if (current == TMapperRegistry::GetMapperClass(TContactRec::ClassType())) {
        TMapperRegistry::RegisterMapperClass(TContact::ClassType(), TXoModificationTrackObjectMapperBase::ClassType());
        FRegisteredMapper = true;
    }
    TOptions* options = TOptions::Sole();
    options->SetDefaultEngFullNameOrder(TFullNameOrder::fnoFML);
    options->SetDefaultFullNameOrder(TFullNameOrder::fnoLFCompact);
    options->SetDefaultContactTitleOrder(TContactTitleOrder::ctoFullName);
    options->SetEnterContactNameKind(TEnterContactNameKind::ecnkEnterPartialName);
    options->SetAbbrArithmeticGUIDString(TChineseAbbrArithmetic::ClassGUID().toString());
    options->SetSurnameManagerGUIDString(TChineseSurnameManager::ClassGUID().toString());
    options->SetDefaultCountry(QStringLiteral("Elbonia"));
}

void TContactFileTest::TearDown()
{
    if (FRegisteredMapper)
        TMapperRegistry::RegisterMapperClass(TContact::ClassType(), nullptr);
    TRecordModelFileTest::TearDown();
    // The start-up state: the manager and the lunar listener registered.
    TCalendarMgr::Register();
    TLunarCalendarLangChangedListener::Sole();
}

QByteArray PictureBytes(int AWidth, int AHeight, const char* AFormat, QColor AColor)
{
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(AColor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, AFormat);
    return bytes;
}
