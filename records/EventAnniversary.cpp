// The yearly events that keep a contact's birthday and anniversary in the
// calendar, each linked to its contact by a T_ContactEvent row of its kind.

#include "Contact.h"
#include "Event.h"
#include "EventGateway.h"
#include "EventMapper.h"
#include "Format.h"
#include "InfoTypes.h"
#include "RecurrencePattern.h"
#include "XoMultiLang.h"
#include "qvConnection.h"

namespace {

// The built-in labels of the two kinds.
constexpr int32_t BirthdayLabelID = 9;
constexpr int32_t AnniversaryLabelID = 10;
// The series runs this many years.
constexpr int32_t AnniversaryRecurrenceTimes = 100;
constexpr int64_t MinutesPerDay = 1440;
// The room of the subject column, in characters.
constexpr int MaxContentLength = 256;

// The subject of the event, cut to the room of its column (never inside a
// surrogate pair): a long name must not make the contact's save fail.
QString AnniversaryContent(TAnniversaryType AAnniversaryType, const QString& AName)
{
    const QString key = AAnniversaryType == TAnniversaryType::atBirthday
                            ? QStringLiteral("RemindingBirthdayEventContentFmt")
                            : QStringLiteral("RemindingAnniversaryEventContentFmt");
    QString result = TXoRSStore::Sole()->FormatText(key, {AName});
    if (result.size() > MaxContentLength) {
        int length = MaxContentLength;
        if (result.at(length - 1).isHighSurrogate())
            --length;
        result.truncate(length);
    }
    return result;
}

} // namespace

// ---- TEvent --------------------------------------------------------------------------------------------------

TDomainObjectPtr<TEvent> TEvent::Create(int32_t AAnniversaryContactID, TAnniversaryType AAnniversaryType, bool AOnline)
{
    IDataSetSourcePtr rows = TEventGateway::FindRemindingAnniversaryEvent(
        AAnniversaryContactID, AAnniversaryType, AOnline ? TqvDataSetType::dstOnline : TqvDataSetType::dstOffline,
        true);
    rows->First();
    TDomainObjectPtr<TEvent> result = rows->Eof() ? Create(NullID, AOnline) : Create(rows, true, AOnline, true, false);
    result->SetModified(false);
    return result;
}

TDomainObjectPtr<TEvent> TEvent::CreateRemindingAnniversaryEvent(TContact* AContact, TAnniversaryType AAnniversaryType,
                                                                 int64_t ARemindBeforeMinutes, bool AOnline)
{
    TDomainObjectPtr<TEvent> result = Create(AContact->Key(), AAnniversaryType, AOnline);
    result->EnsureEditMode();
    if (result->IsNew()) {
        const TDefaultFolderInfo folder = TInfoTypeMgr::Sole()->GetDefaultFolder(result->InfoTypeID());
        if (folder.ID != NullID)
            result->Folders()->Add(folder.ID, folder.Name, true);
    } else if (result->DeletedFlag()) {
        result->SetDeletedFlag(false);
    }
    result->SetAsRemindingAnniversaryEvent(AContact, AAnniversaryType, ARemindBeforeMinutes);
    return result;
}

void TEvent::SetAsRemindingAnniversaryEvent(TContact* AContact, TAnniversaryType AAnniversaryType,
                                            int64_t ARemindBeforeMinutes)
{
    EnsureEditMode();
    switch (AAnniversaryType) {
    case TAnniversaryType::atBirthday:
        SetContent(AnniversaryContent(AAnniversaryType, AContact->Name()));
        SetLabelID(BirthdayLabelID);
        SetCalendarID(AContact->BirthdayCalendarID());
        SetRecurrenceStartDate(AContact->Birthday());
        break;
    case TAnniversaryType::atAnniversary:
        SetContent(AnniversaryContent(AAnniversaryType, AContact->Name()));
        SetLabelID(AnniversaryLabelID);
        SetCalendarID(AContact->AnniversaryCalendarID());
        SetRecurrenceStartDate(AContact->Anniversary());
        break;
    default:
        break;
    }
    SetRemindType(TRemindType::rtBeforeStartTime);
    SetRemindBeforeMinutes(ARemindBeforeMinutes);
    SetRecurrencePattern(TRecurrencePattern::rpAnnually);
    SetAnnuallyPattern(TRecurrenceAnnuallyPattern::rapOneDayOfMonth);
    SetRecurrenceFrequency(1);
    SetRecurrenceTimes(AnniversaryRecurrenceTimes);
    SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
    const TRecurrencePatternBase* pattern = RecurrencePatternObj();
    SetRecurrenceEndDate(
        pattern ? pattern->GetRecurrenceEndDateAfterTimes(AnniversaryRecurrenceTimes, RecurrenceStartDate())
                : NullDateTime);
    SetDurationMinutes(MinutesPerDay);
    SetBeginTime(0);
}

// ---- TEventMapper --------------------------------------------------------------------------------------------

void TEventMapper::InsertAnniversaryEvent(TContact* AContact, TAnniversaryType AAnniversaryType,
                                          int64_t ARemindBeforeMinutes)
{
    UpdateAnniversaryEvent(AContact, AAnniversaryType, ARemindBeforeMinutes);
}

void TEventMapper::UpdateAnniversaryEvent(TContact* AContact, TAnniversaryType AAnniversaryType,
                                          int64_t ARemindBeforeMinutes)
{
    TDomainObjectPtr<TEvent> event =
        TEvent::CreateRemindingAnniversaryEvent(AContact, AAnniversaryType, ARemindBeforeMinutes, true);
    event->SetIsPrivate(AContact->IsPrivate());
    event->Save();
    const int32_t contactID = AContact->Key();
    const int32_t eventID = event->Key();
    const int type = static_cast<int>(AAnniversaryType);
    IDataSetSourcePtr link =
        ExecuteQuery(Format(QStringLiteral("SELECT * FROM %s WHERE C_ContactID=%d AND C_EventID=%d AND "
                                           "C_AnniversaryType=%d"),
                            TEventGateway::ContactEventTableName(), contactID, eventID, type),
                     TqvDataSetType::dstReader);
    link->First();
    if (link->Eof())
        ExecuteNonQuery(Format(QStringLiteral("INSERT INTO %s(C_ContactID,C_EventID,C_AnniversaryType) "
                                              "Values(%d,%d,%d)"),
                               TEventGateway::ContactEventTableName(), contactID, eventID, type));
}

void TEventMapper::DeleteAnniversaryEvent(TContact* AContact, TAnniversaryType AAnniversaryType)
{
    IDataSetSourcePtr rows = TEventGateway::FindRemindingAnniversaryEvent(AContact->Key(), AAnniversaryType,
                                                                          TqvDataSetType::dstOnline, true);
    rows->First();
    if (rows->Eof())
        return;
    TDomainObjectPtr<TEvent> event = TEvent::Create(rows, true, true, true, false);
    const int32_t eventID = event->Key();
    event->EnsureEditMode();
    // Marked deleted first, so that its mapper removes it for good.
    event->SetDeletedFlag(true);
    event->Delete();
    // The link goes only together with the event: a delete that the user's
    // rights refused keeps both, so that switching the reminder on again
    // finds this event instead of making a second one.
    if (!TXoDataGateway::ContainsDomainObject(TEvent::ClassType(), eventID))
        ExecuteNonQuery(Format(QStringLiteral("DELETE FROM %s WHERE C_ContactID=%d AND C_EventID=%d AND "
                                              "C_AnniversaryType=%d"),
                               TEventGateway::ContactEventTableName(), AContact->Key(), eventID,
                               static_cast<int>(AAnniversaryType)));
}
