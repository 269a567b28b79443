/*
 * Carries out the rules of a contact: column access, tracking of changes since the last load or
 * save, preparation of the row for a save, and composition of names and titles. A change to a name
 * or title column runs handlers registered by TContactFieldRelations. Each goes through a
 * short-lived manager that reads the contact and the user options and writes its result to other
 * columns. Those writes can start further handlers, so pairs that would feed each other are
 * registered as mutually exclusive. The photo list lives beside the row and reaches its column in
 * PrepareForSave.
 */
#include "Contact.h"

#include "AbbrArithmetic.h"
#include "CalendarMgr.h"
#include "CommentColumns.h"
#include "DataSet.h"
#include "Options.h"
#include "SurnameManager.h"
#include "XoMultiLang.h"

#include <array>
#include <cmath>

namespace {

// Used through PhotosField(), so that the column name stands in one place.
const QString PhotosFieldName = QStringLiteral("C_Photos");

// A text field's value; empty when null.
QString TextOf(const TField& AField)
{
    return AField.IsNull() ? QString() : AField.AsString();
}

// The picture of contacts in the shared image lists.
constexpr int ContactImageIndex = 21;

// Bounds of the loops that try one order after another. The loops cast each integer between them
// back to the enum, so a new order must lie inside the bounds to be tried or listed.
constexpr int FirstFullNameOrder = static_cast<int>(TFullNameOrder::fnoFML);
constexpr int LastFullNameOrder = static_cast<int>(TFullNameOrder::fnoFLCompact);
constexpr int FirstTitleOrder = static_cast<int>(TContactTitleOrder::ctoFullName);
constexpr int LastTitleOrder = static_cast<int>(TContactTitleOrder::ctoNickname);

// Dereferences the pointer without a test, so the program options must exist before a contact is
// initialised or composes a name.
TOptions& Opts()
{
    return *TOptions::Sole();
}

// Tests the ASCII ranges only. An accented or Chinese letter answers false, so the compact orders
// put no space beside it.
bool IsAsciiLetterOrDigit(QChar AChar)
{
    const char16_t c = AChar.unicode();
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Appends a part: an empty part is skipped; before a part a space is put when
// the text so far is not empty, in the compact orders only between two ASCII
// letters or digits.
void AppendPart(QString& AText, const QString& APart, bool ACompact)
{
    if (APart.isEmpty())
        return;
    // In a compact order "Ann" and "Lee" meet at n and L and become "Ann Lee", while "Lee," and
    // "Ann" meet at a comma and become "Lee,Ann".
    if (!AText.isEmpty() && (!ACompact || (IsAsciiLetterOrDigit(AText.back()) && IsAsciiLetterOrDigit(APart.front()))))
        AText += QLatin1Char(' ');
    AText += APart;
}

// Two parts joined with ", " when both are non-empty.
QString JoinWithComma(const QString& A1, const QString& A2)
{
    // With both parts empty this returns the empty second part, so a lone comma cannot appear.
    if (A1.isEmpty())
        return A2;
    if (A2.isEmpty())
        return A1;
    return A1 + QStringLiteral(", ") + A2;
}

// Compares two dates by day and ignores the time of day, so that a changed time alone does not
// count as a changed birthday or anniversary.
bool SameDay(TDateTime A1, TDateTime A2)
{
    // An empty date is settled before rounding: two empty dates are the same day, an empty and a
    // filled one are not.
    if (A1 == NullDateTime || A2 == NullDateTime)
        return A1 == A2;
    // The whole part is the day and the fraction the time: 45000.25 and 45000.75 both round down
    // to 45000 and are the same day.
    return std::floor(A1) == std::floor(A2);
}

} // namespace

// ---- TContactRec -------------------------------------------------------------------------------

QString TContactRec::GetStringFieldValue(const QString& AFieldName) const
{
    return TextOf(FieldByName(AFieldName));
}

void TContactRec::SetStringFieldValue(const QString& AFieldName, const QString& AValue)
{
    FieldByName(AFieldName).SetAsString(AValue);
}

bool TContactRec::GetBoolFieldValue(const QString& AFieldName) const
{
    // Any non-zero number counts as true, although SetBoolFieldValue writes only 0 and 1.
    return FieldByName(AFieldName).AsInteger() != 0;
}

void TContactRec::SetBoolFieldValue(const QString& AFieldName, bool AValue)
{
    FieldByName(AFieldName).SetAsInteger(AValue ? 1 : 0);
}

int TContactRec::GetOrdinalFieldValue(const QString& AFieldName) const
{
    const TField& field = FieldByName(AFieldName);
    // The null test gives callers a definite 0, which the enum properties then cast to their type.
    return field.IsNull() ? 0 : field.AsInteger();
}

void TContactRec::SetOrdinalFieldValue(const QString& AFieldName, int AValue)
{
    FieldByName(AFieldName).SetAsInteger(AValue);
}

// ---- TContactInfo ------------------------------------------------------------------------------

TGUID TContactInfo::InfoTypeGUID() const
{
    return TGUID(QStringLiteral("{110E1CE1-5702-4992-8160-FE3E9D078F36}"));
}

QString TContactInfo::InfoTypeName() const
{
    return TXoRSStore::Sole()->Contact();
}

QString TContactInfo::InfoTypePluralName() const
{
    return TXoRSStore::Sole()->Contacts();
}

QString TContactInfo::TitleOfAll() const
{
    return TXoRSStore::Sole()->AllContacts();
}

QString TContactInfo::TitleOfDeleted() const
{
    return TXoRSStore::Sole()->DeletedContacts();
}

QString TContactInfo::TitleOfMyInfos() const
{
    return TXoRSStore::Sole()->MyContacts();
}

int TContactInfo::ImageIndex() const
{
    return ContactImageIndex;
}

int TContactInfo::ImageIndexOfAll() const
{
    return ContactImageIndex;
}

int TContactInfo::SelectedIndexOfAll() const
{
    return ContactImageIndex;
}

QString TContactInfo::GotoShortCut() const
{
    return QStringLiteral("Ctrl+3");
}

QString TContactInfo::NewInfoShortCut() const
{
    return QStringLiteral("Shift+Ctrl+C");
}

TGeneralViewSettingRec TContactInfo::DefaultGeneralViewSetting() const
{
    // Starts from the base class's settings, so whatever is not assigned below keeps the general
    // default.
    TGeneralViewSettingRec result = TInfoClassInfo::DefaultGeneralViewSetting();
    result.ShowDetails = true;
    result.ShowDetailsFieldRange = 1;
    result.ShowComment = true;
    result.CommentWidthPercent = 60.0;
    result.AllowLocateOrFilter = true;
    return result;
}

QStringList TContactInfo::GetAbbrFieldNames() const
{
    // These columns are filled by AutoSetFullNameAbbr and AutoSetTitleAbbr, which put a semicolon
    // before and after each abbreviation.
    return {QStringLiteral("C_FullNameAbbr"), QStringLiteral("C_TitleAbbr")};
}

// ---- TContact ----------------------------------------------------------------------------------

TContact::TContact() = default;
// Defined here, where TContactFieldRelations is a complete type, because the unique_ptr member has
// to delete it.
TContact::~TContact() = default;

// Creates the list on the first call and returns the same object afterwards, until ResetOtherInfo
// drops it. A new contact starts with an empty list and its column is not read.
TContactPhotos* TContact::Photos()
{
    if (!FPhotos) {
        FPhotos = std::make_unique<TContactPhotos>(this);
        // A stored contact's list is read from its "C_Photos" text and is then
        // not modified.
        if (!IsNew()) {
            FPhotos->SetAsString(PhotosField().AsString());
            FPhotos->SetModified(false);
        }
    }
    return FPhotos.get();
}

TField& TContact::PhotosField() const
{
    return FieldByName(PhotosFieldName);
}

bool TContact::PhotosModified() const
{
    // Does not call Photos(), so asking about changes never loads the list. A list that was never
    // made cannot have been changed.
    return FPhotos && FPhotos->Modified();
}

bool TContact::NameModified() const
{
    return FullName() != FOldName;
}

bool TContact::BirthdayModified() const
{
    // Either a different day or a different calendar is a change: the same date moved to another
    // calendar answers true.
    return !(SameDay(Birthday(), FOldBirthday) && BirthdayCalendarID() == FOldBirthdayCalendarID);
}

bool TContact::AnniversaryModified() const
{
    return !(SameDay(Anniversary(), FOldAnniversary) && AnniversaryCalendarID() == FOldAnniversaryCalendarID);
}

bool TContact::RemindBirthdayModified() const
{
    return RemindBirthday() != FOldRemindBirthday;
}

bool TContact::RemindAnniversaryModified() const
{
    return RemindAnniversary() != FOldRemindAnniversary;
}

// Takes a fresh snapshot of the values that the Modified tests compare with. Whatever differed
// before the call no longer counts as changed, so it belongs after a load or a save and not in the
// middle of editing.
void TContact::RememberOriginalValues()
{
    FOldName = FullName();
    FOldBirthday = Birthday();
    FOldBirthdayCalendarID = BirthdayCalendarID();
    FOldAnniversary = Anniversary();
    FOldAnniversaryCalendarID = AnniversaryCalendarID();
    FOldRemindBirthday = RemindBirthday();
    FOldRemindAnniversary = RemindAnniversary();
    // TextOf turns a null column into the empty text, so the remembered value does not tell the
    // two apart.
    FOldPhotos = TextOf(PhotosField());
}

// Brings the row into its stored form just before it is written: first the photos, then the remind
// flags, then the numbered slots.
void TContact::PrepareForSave()
{
    TInherited::PrepareForSave();
    // Modified photos pass this test too, because GetModified includes PhotosModified. An
    // unmodified contact is left as it is, so its slots and flags are not tidied either.
    if (!Modified())
        return;
    if (PhotosModified()) {
        // An emptied list clears the column to null instead of storing the text of an empty list,
        // and the flag is set to match in both branches.
        if (FPhotos->Count() == 0) {
            PhotosField().Clear();
            SetPhotoFlag(false);
        } else {
            PhotosField().SetAsString(FPhotos->AsString());
            SetPhotoFlag(true);
        }
    }
    // A reminder needs a date to fire on. The flag is written only when it is on, so a row that is
    // already right gets no extra write.
    if (Birthday() == NullDateTime && RemindBirthday())
        SetRemindBirthday(false);
    if (Anniversary() == NullDateTime && RemindAnniversary())
        SetRemindAnniversary(false);
    // Each name is the first slot of a group. The C_IM columns are not in this list, so their
    // values stay in the slots where they were entered.
    for (const char* group : {"C_BusinessPhone", "C_HomePhone", "C_Mobile", "C_Email"})
        CompactGroup(QLatin1String(group));
}

// Closes the gaps in one group of four columns while keeping the order of the values. The base
// name is the first slot; the others add 2, 3 and 4, as in C_Email, C_Email2, C_Email3 and
// C_Email4.
void TContact::CompactGroup(const QString& ABaseFieldName)
{
    // The group's four fields, found once.
    std::array<TField*, 4> fields{};
    for (int i = 0; i < 4; ++i)
        fields[i] = &FieldByName(i == 0 ? ABaseFieldName : ABaseFieldName + QString::number(i + 1));
    // Each empty slot takes the nearest filled one behind it. From "", "a", "", "b" the first pass
    // gives "a", "", "", "b" and the second "a", "b", "", "". When nothing filled follows, the
    // slot stays empty.
    for (int i = 0; i < 4; ++i) {
        if (!TextOf(*fields[i]).isEmpty())
            continue;
        for (int j = i + 1; j < 4; ++j) {
            const QString value = TextOf(*fields[j]);
            if (!value.isEmpty()) {
                fields[i]->SetAsString(value);
                // The source is cleared after the move; otherwise the next pass would find the
                // same value again and store it twice.
                fields[j]->Clear();
                break;
            }
        }
    }
}

bool TContact::GetModified() const
{
    // The photo list is kept outside the row, so a change to it alone would go unnoticed by the
    // inherited test.
    return TInherited::GetModified() || PhotosModified();
}

// Passes the state on to the photo list if there is one. Marking the contact as not modified also
// makes its present values the new base of comparison.
void TContact::SetModified(bool AValue)
{
    TInherited::SetModified(AValue);
    if (FPhotos)
        FPhotos->SetModified(AValue);
    // The snapshot reads the columns, so it is taken only for a writable contact that has a data
    // holder and is effective. AfterConstruction and ResetOtherInfo use the same condition.
    if (!AValue && !ReadOnly() && DataHolder() && IsEffective())
        RememberOriginalValues();
}

// Sets the remembered values back to those of a blank contact, so a name, date or reminder that is
// already present then counts as a change.
void TContact::SetAsNew()
{
    TInherited::SetAsNew();
    FOldName.clear();
    FOldBirthday = NullDateTime;
    FOldBirthdayCalendarID = NullID;
    FOldAnniversary = NullDateTime;
    FOldAnniversaryCalendarID = NullID;
    FOldRemindBirthday = false;
    FOldRemindAnniversary = false;
}

void TContact::EnsureLoadOtherInfo()
{
    TInherited::EnsureLoadOtherInfo();
    // Called for its effect: it creates the photo list and, for a stored contact, reads it from
    // the column.
    Photos();
}

// Gives a new contact its starting values. The inherited defaults go first, so the settings made
// here win.
void TContact::InitNewObject()
{
    TInherited::InitNewObject();
    SetPhotoFlag(false);
    // Both dates start in the Gregorian calendar, so their calendar columns hold a usable ID
    // before any date is entered.
    const int32_t gregorian = TCalendarMgr::Sole()->GregorianCalendarID();
    SetBirthdayCalendarID(gregorian);
    SetAnniversaryCalendarID(gregorian);
    SetRemindBirthday(false);
    SetRemindAnniversary(false);
    // fnoOther means that no order is chosen yet. AutoSetFullName takes this as the sign to pick
    // one from the options when the first name part arrives.
    SetFullNameOrder(TFullNameOrder::fnoOther);
    SetTitleOrder(Opts().DefaultContactTitleOrder());
    SetGender(TGenderType::gtUnknown);
    SetMailingAddressType(TMailingAddressType::matBusiness);
    SetHomeCountry(Opts().DefaultCountry());
    SetBusinessCountry(Opts().DefaultCountry());
    FieldByName(CommentIsCompressedField).SetAsInteger(1);
}

void TContact::CopyOtherInfo(TDomainObject* ASource)
{
    TInherited::CopyOtherInfo(ASource);
    // A source of another class fails the cast and brings no photos. For a contact, Photos() on
    // both sides creates the lists where they do not exist yet.
    if (auto* source = dynamic_cast<TContact*>(ASource))
        Photos()->Assign(*source->Photos());
}

void TContact::ResetOtherInfo()
{
    TInherited::ResetOtherInfo();
    // Drops the list and any unsaved change in it; the next Photos() call builds a new one.
    // Pointers obtained from Photos() earlier are invalid from here on.
    FPhotos.reset();
    if (!ReadOnly() && DataHolder() && IsEffective())
        RememberOriginalValues();
}

void TContact::RegisterFieldOnChanges()
{
    TInherited::RegisterFieldOnChanges();
    // The relations object is made once and kept by the contact, because the registered handlers
    // are bound to it and need it for as long as they can be called.
    if (!FFieldRelations)
        FFieldRelations = std::make_unique<TContactFieldRelations>(this);
    FFieldRelations->RegisterFieldOnChanges();
}

void TContact::AfterConstruction()
{
    TInherited::AfterConstruction();
    // The first snapshot, taken when the object is complete, so a freshly loaded contact does not
    // report its stored values as changes.
    if (!ReadOnly() && DataHolder() && IsEffective())
        RememberOriginalValues();
}

// ---- TContactFullNameMgr -----------------------------------------------------------------------

QString TContactFullNameMgr::ComposeFullName(TFullNameOrder AOrder, const QString& AFirstName,
                                             const QString& AMiddleName, const QString& ALastName)
{
    QString result;
    bool compact = false;
    switch (AOrder) {
    case TFullNameOrder::fnoFMLCompact:
        compact = true;
        [[fallthrough]];
    case TFullNameOrder::fnoFML:
        AppendPart(result, AFirstName, compact);
        AppendPart(result, AMiddleName, compact);
        AppendPart(result, ALastName, compact);
        break;
    case TFullNameOrder::fnoLFMCompact:
        compact = true;
        [[fallthrough]];
    case TFullNameOrder::fnoLFM:
        AppendPart(result, ALastName, compact);
        AppendPart(result, AFirstName, compact);
        AppendPart(result, AMiddleName, compact);
        break;
    case TFullNameOrder::fnoLcommaFMCompact:
        compact = true;
        [[fallthrough]];
    case TFullNameOrder::fnoLcommaFM: {
        // The comma needs both a last and a first name. "Lee" and "Ann" give "Lee, Ann"; without a
        // first name, "Lee" and the middle name "May" give "Lee May".
        const bool comma = !ALastName.isEmpty() && !AFirstName.isEmpty();
        AppendPart(result, comma ? ALastName + QLatin1Char(',') : ALastName, compact);
        AppendPart(result, AFirstName, compact);
        AppendPart(result, AMiddleName, compact);
        break;
    }
    // The two-part orders leave the middle name out of the result even when it is filled.
    case TFullNameOrder::fnoLFCompact:
        compact = true;
        [[fallthrough]];
    case TFullNameOrder::fnoLF:
        AppendPart(result, ALastName, compact);
        AppendPart(result, AFirstName, compact);
        break;
    case TFullNameOrder::fnoFLCompact:
        compact = true;
        [[fallthrough]];
    case TFullNameOrder::fnoFL:
        AppendPart(result, AFirstName, compact);
        AppendPart(result, ALastName, compact);
        break;
    default:
        break;
    }
    return result;
}

QString TContactFullNameMgr::ComposeFullName(TFullNameOrder AOrder) const
{
    return ComposeFullName(AOrder, FContact->FirstName(), FContact->MiddleName(), FContact->LastName());
}

bool TContactFullNameMgr::IsLatinText(const QString& AText)
{
    // Control characters such as tabs and accented letters fall outside the range, so one of them
    // is enough to make the text count as not Latin.
    for (QChar c : AText)
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    return true;
}

bool TContactFullNameMgr::IsLastNameFirstOrder(TFullNameOrder AOrder)
{
    switch (AOrder) {
    case TFullNameOrder::fnoLFM:
    case TFullNameOrder::fnoLcommaFM:
    case TFullNameOrder::fnoLF:
    case TFullNameOrder::fnoLFMCompact:
    case TFullNameOrder::fnoLcommaFMCompact:
    case TFullNameOrder::fnoLFCompact:
        return true;
    default:
        return false;
    }
}

// Rebuilds the full name from its parts after a part or the order has changed, and chooses an
// order first if none is set.
void TContactFullNameMgr::AutoSetFullName()
{
    const QString first = FContact->FirstName();
    const QString middle = FContact->MiddleName();
    const QString last = FContact->LastName();
    // With no parts left the full name is emptied before an order is chosen, so the contact keeps
    // the order it has.
    if (first.isEmpty() && middle.isEmpty() && last.isEmpty()) {
        FContact->SetFullName(QString());
        return;
    }
    if (FContact->FullNameOrder() == TFullNameOrder::fnoOther) {
        // Setting the order would itself start AutoSetFullName through its column. The guard
        // covers this block only, so SetFullName below still reaches the handlers of the full
        // name.
        TFieldOnChangeGuard mute(FContact);
        // The joining spaces are in the Latin range, so only the parts decide. A Latin name takes
        // the English default order; if that is fnoOther, or the name is not Latin, the general
        // default is tried.
        const QString probe = first + QLatin1Char(' ') + middle + QLatin1Char(' ') + last;
        if (IsLatinText(probe) && Opts().DefaultEngFullNameOrder() != TFullNameOrder::fnoOther)
            FContact->SetFullNameOrder(Opts().DefaultEngFullNameOrder());
        else if (Opts().DefaultFullNameOrder() != TFullNameOrder::fnoOther)
            FContact->SetFullNameOrder(Opts().DefaultFullNameOrder());
    }
    FContact->SetFullName(ComposeFullName(FContact->FullNameOrder()));
}

// Finds the order that would produce the full name as it now stands, by composing the parts in
// each order and comparing the texts exactly.
void TContactFullNameMgr::AutoSetFullNameOrder()
{
    const QString fullName = FContact->FullName();
    if (fullName.isEmpty())
        return;
    const TFullNameOrder engOrder = Opts().DefaultEngFullNameOrder();
    const TFullNameOrder defaultOrder = Opts().DefaultFullNameOrder();
    // The option orders are tried first because several orders can give one text: "Ann" and "Lee"
    // make "Ann Lee" in both fnoFML and fnoFL. An option of fnoOther composes to the empty text
    // and cannot match, since the full name is not empty here.
    if (IsLatinText(fullName) && fullName == ComposeFullName(engOrder)) {
        FContact->SetFullNameOrder(engOrder);
        return;
    }
    if (fullName == ComposeFullName(defaultOrder)) {
        FContact->SetFullNameOrder(defaultOrder);
        return;
    }
    for (int i = FirstFullNameOrder; i <= LastFullNameOrder; ++i) {
        const auto order = static_cast<TFullNameOrder>(i);
        if (fullName == ComposeFullName(order)) {
            FContact->SetFullNameOrder(order);
            return;
        }
    }
    // Nothing matched, so the text was typed freely and is marked as following no order.
    FContact->SetFullNameOrder(TFullNameOrder::fnoOther);
}

// Derives the parts from the full name, the reverse of AutoSetFullName, and picks the way of
// splitting by the kind of text.
void TContactFullNameMgr::ExtractFullName()
{
    // Runs only when the user has chosen to enter the full name. With another setting the parts
    // are what is typed and must not be overwritten from the full name.
    if (Opts().EnterContactNameKind() != TEnterContactNameKind::ecnkEnterFullName)
        return;
    const QString fullName = FContact->FullName();
    if (fullName.trimmed().isEmpty())
        return;
    // Text that is not Latin and has neither space nor comma shows no boundary between the names,
    // so it is cut by known surnames; other text is cut at its separators.
    if (!IsLatinText(fullName) && !fullName.contains(QLatin1Char(' ')) && !fullName.contains(QLatin1Char(',')))
        SplitBySurname(fullName);
    else
        SplitBySeparators(fullName);
}

// Cuts the name at spaces and commas and hands the pieces out by the order. With fnoLFM, "Lee, Ann
// Mary Jo" gives the last name "Lee", the first name "Ann" and the middle name "Mary Jo".
void TContactFullNameMgr::SplitBySeparators(const QString& AFullName)
{
    TFullNameOrder order = FContact->FullNameOrder();
    // Separated names follow the English default order when the contact has no order or just the
    // general default one; a different order set on the contact is kept. If fnoOther remains, the
    // parts are left untouched.
    if (order == TFullNameOrder::fnoOther || order == Opts().DefaultFullNameOrder())
        order = Opts().DefaultEngFullNameOrder();
    if (order == TFullNameOrder::fnoOther)
        return;
    const bool withMiddle = order == TFullNameOrder::fnoFML || order == TFullNameOrder::fnoLFM ||
                            order == TFullNameOrder::fnoLcommaFM || order == TFullNameOrder::fnoFMLCompact ||
                            order == TFullNameOrder::fnoLFMCompact || order == TFullNameOrder::fnoLcommaFMCompact;
    // Orders without a middle name allow two parts, so with fnoFL "Ann Mary Lee" becomes "Ann" and
    // "Mary Lee".
    const int maxParts = withMiddle ? 3 : 2;
    const auto isSeparator = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char(','); };

    // Cut at every separator; the last part keeps the rest of the text.
    QStringList parts;
    int pos = 0;
    const int length = static_cast<int>(AFullName.size());
    while (pos < length) {
        // Skips a whole run of separators, so the comma and space in "Lee, Ann" do not produce an
        // empty part between them.
        while (pos < length && isSeparator(AFullName[pos]))
            ++pos;
        if (pos >= length)
            break;
        if (parts.size() == maxParts - 1) {
            QString rest = AFullName.mid(pos);
            // The rest may end in separators and keeps those inside it. It begins with another
            // character, so trimming cannot empty it.
            while (!rest.isEmpty() && isSeparator(rest.back()))
                rest.chop(1);
            parts.append(rest);
            break;
        }
        int end = pos;
        while (end < length && !isSeparator(AFullName[end]))
            ++end;
        parts.append(AFullName.mid(pos, end - pos));
        pos = end;
    }

    const bool lastFirst = IsLastNameFirstOrder(order);
    // Three parts arise only in an order with a middle name. That name is the third piece when the
    // last name leads and the second one otherwise.
    if (parts.size() == 3) {
        if (lastFirst) {
            FContact->SetLastName(parts[0]);
            FContact->SetFirstName(parts[1]);
        } else {
            FContact->SetFirstName(parts[0]);
            FContact->SetLastName(parts[2]);
        }
        FContact->SetMiddleName(lastFirst ? parts[2] : parts[1]);
        return;
    }
    // With a single part only the leading name of the order is written, and the other keeps its
    // value. The middle name is emptied below in either case.
    if (lastFirst) {
        if (parts.size() > 0)
            FContact->SetLastName(parts[0]);
        if (parts.size() > 1)
            FContact->SetFirstName(parts[1]);
    } else {
        if (parts.size() > 0)
            FContact->SetFirstName(parts[0]);
        if (parts.size() > 1)
            FContact->SetLastName(parts[1]);
    }
    FContact->SetMiddleName(QString());
}

// Splits a name without separators by looking for a known surname at the end of the text where the
// order puts it. The caller has made sure that the text is not empty.
void TContactFullNameMgr::SplitBySurname(const QString& AFullName)
{
    TFullNameOrder order = FContact->FullNameOrder();
    // The mirror of SplitBySeparators: here a missing order or the English default gives way to
    // the general default.
    if (order == TFullNameOrder::fnoOther || order == Opts().DefaultEngFullNameOrder())
        order = Opts().DefaultFullNameOrder();
    // Without an order it is unknown which end carries the surname, so the parts are emptied
    // instead of guessed.
    if (order == TFullNameOrder::fnoOther) {
        FContact->SetFirstName(QString());
        FContact->SetMiddleName(QString());
        FContact->SetLastName(QString());
        return;
    }
    const std::unique_ptr<TSurnameManager> surnames =
        TSurnameManagerFactory::CreateSurnameManager(Opts().SurnameManagerGUIDString());
    const bool lastFirst = IsLastNameFirstOrder(order);
    const int length = static_cast<int>(AFullName.size());
    int surnameLength = 0;
    if (surnames) {
        // Tries the longest candidate first, so a two-character surname wins over a one-character
        // surname that begins it. For a maximum of 2 and a name of 3 characters, the lengths tried
        // are 2 and then 1.
        for (int n = std::min(surnames->MaxSurnameWideStrLen(), length); n >= 1; --n) {
            const QString piece = lastFirst ? AFullName.left(n) : AFullName.right(n);
            if (surnames->IsSurname(piece)) {
                surnameLength = n;
                break;
            }
        }
    }
    // No surname was recognised, or there is no manager: one character is taken as the surname.
    if (surnameLength == 0)
        surnameLength = 1;
    const QString surname = lastFirst ? AFullName.left(surnameLength) : AFullName.right(surnameLength);
    // The given name is what the surname leaves. From 3 characters with a surname of 1, it is the
    // last 2 when the surname leads and the first 2 otherwise.
    const QString givenName = lastFirst ? AFullName.mid(surnameLength) : AFullName.left(length - surnameLength);
    FContact->SetFirstName(givenName);
    FContact->SetMiddleName(QString());
    FContact->SetLastName(surname);
}

// Builds the search abbreviations of a full name that is not Latin. A surname with several
// abbreviations gives one entry for each.
void TContactFullNameMgr::AutoSetFullNameAbbr()
{
    // Cleared first, so that the early returns below leave no abbreviation of an earlier name
    // behind.
    FContact->SetFullNameAbbr(QString());
    const QString fullName = FContact->FullName();
    if (IsLatinText(fullName))
        return;
    const std::unique_ptr<TAbbrArithmetic> abbr =
        TAbbrArithmeticFactory::CreateAbbrArithmetic(Opts().AbbrArithmeticGUIDString());
    const std::unique_ptr<TSurnameManager> surnames =
        TSurnameManagerFactory::CreateSurnameManager(Opts().SurnameManagerGUIDString());
    if (!abbr && !surnames)
        return;
    const TFullNameOrder order = FContact->FullNameOrder();
    QString result;
    // Splitting into surname and given names needs both a surname manager and a known order;
    // otherwise the full name is abbreviated as one text.
    if (surnames && order != TFullNameOrder::fnoOther) {
        // Without an algorithm the given names have no abbreviation and the
        // surname's abbreviations stand alone.
        const auto abbrOf = [&](const QString& AText) { return abbr ? abbr->GetAbbr(AText) : QString(); };
        const QString first = abbrOf(FContact->FirstName());
        const QString middle = abbrOf(FContact->MiddleName());
        const QString last = FContact->LastName();
        QStringList lastAbbrs = surnames->GetSurnameAbbr(last);
        // Puts one entry, possibly empty, into an empty list, so the loop runs once and the given
        // names still get their abbreviation.
        if (lastAbbrs.isEmpty())
            lastAbbrs.append(abbrOf(last));
        const bool lastFirst = IsLastNameFirstOrder(order);
        // With the surname abbreviations "z" and "c", the given-name abbreviation "w" and the last
        // name first, the result grows to ";zw;cw" and is closed below as ";zw;cw;".
        for (const QString& lastAbbr : lastAbbrs) {
            const QString joined = lastFirst ? lastAbbr + first + middle : first + middle + lastAbbr;
            if (!joined.isEmpty())
                result += QLatin1Char(';') + joined;
        }
    } else if (abbr) {
        const QString whole = abbr->GetAbbr(fullName);
        if (!whole.isEmpty())
            result = QLatin1Char(';') + whole;
    }
    if (!result.isEmpty())
        result += QLatin1Char(';');
    FContact->SetFullNameAbbr(result);
}

void TContactFullNameMgr::FillFullNameList(QStringList& AList) const
{
    AList.clear();
    const auto add = [&](TFullNameOrder AOrder) {
        const QString name = ComposeFullName(AOrder);
        // Different orders often give the same text, for instance when the middle name is empty,
        // so repeats and empty results are dropped here.
        if (!name.isEmpty() && !AList.contains(name))
            AList.append(name);
    };
    add(Opts().DefaultFullNameOrder());
    for (int i = FirstFullNameOrder; i <= LastFullNameOrder; ++i)
        add(static_cast<TFullNameOrder>(i));
}

// The static forms build a manager for the length of one call. It holds nothing but the contact
// pointer, so no state passes between calls.
void TContactFullNameMgr::AutoSetFullName(TContact* AContact)
{
    TContactFullNameMgr(AContact).AutoSetFullName();
}

void TContactFullNameMgr::AutoSetFullNameOrder(TContact* AContact)
{
    TContactFullNameMgr(AContact).AutoSetFullNameOrder();
}

void TContactFullNameMgr::ExtractFullName(TContact* AContact)
{
    TContactFullNameMgr(AContact).ExtractFullName();
}

void TContactFullNameMgr::AutoSetFullNameAbbr(TContact* AContact)
{
    TContactFullNameMgr(AContact).AutoSetFullNameAbbr();
}

void TContactFullNameMgr::FillFullNameList(TContact* AContact, QStringList& AList)
{
    TContactFullNameMgr(AContact).FillFullNameList(AList);
}

// ---- TContactTitleMgr --------------------------------------------------------------------------

QString TContactTitleMgr::ComposeTitle(TContactTitleOrder AOrder, const QString& AFullName, const QString& ACompany,
                                       const QString& ANickname)
{
    switch (AOrder) {
    case TContactTitleOrder::ctoFullName:
        return AFullName;
    case TContactTitleOrder::ctoCompany:
        return ACompany;
    case TContactTitleOrder::ctoFullNameCompany:
        return JoinWithComma(AFullName, ACompany);
    case TContactTitleOrder::ctoCompanyFullName:
        return JoinWithComma(ACompany, AFullName);
    case TContactTitleOrder::ctoNickname:
        return ANickname;
    // ctoOther and values outside the enum come here and give no title.
    default:
        return QString();
    }
}

QString TContactTitleMgr::ComposeTitle(TContactTitleOrder AOrder) const
{
    return ComposeTitle(AOrder, FContact->FullName(), FContact->Company(), FContact->Nickname());
}

void TContactTitleMgr::AutoSetTitle()
{
    const TContactTitleOrder order = FContact->TitleOrder();
    // A title with order ctoOther was typed by hand and is kept when the name, company or nickname
    // changes.
    if (order != TContactTitleOrder::ctoOther)
        FContact->SetTitle(ComposeTitle(order));
}

// Finds the order that explains the present title, trying the user's default first so that it wins
// when several orders give the same text.
void TContactTitleMgr::AutoSetTitleOrder()
{
    const QString title = FContact->Title();
    const TContactTitleOrder defaultOrder = Opts().DefaultContactTitleOrder();
    // Unlike the full name, an empty title is compared too; it matches an order whose parts are
    // all empty.
    if (title == ComposeTitle(defaultOrder)) {
        FContact->SetTitleOrder(defaultOrder);
        return;
    }
    for (int i = FirstTitleOrder; i <= LastTitleOrder; ++i) {
        const auto order = static_cast<TContactTitleOrder>(i);
        if (title == ComposeTitle(order)) {
            FContact->SetTitleOrder(order);
            return;
        }
    }
    FContact->SetTitleOrder(TContactTitleOrder::ctoOther);
}

void TContactTitleMgr::AutoSetTitleAbbr()
{
    // Emptied first, so a Latin title or a missing algorithm leaves no abbreviation behind.
    FContact->SetTitleAbbr(QString());
    const QString title = FContact->Title();
    if (TContactFullNameMgr::IsLatinText(title))
        return;
    const std::unique_ptr<TAbbrArithmetic> abbr =
        TAbbrArithmeticFactory::CreateAbbrArithmetic(Opts().AbbrArithmeticGUIDString());
    if (!abbr)
        return;
    const QString result = abbr->GetAbbr(title);
    // The title is abbreviated as one text, so there is one entry at most, in the same form as the
    // name abbreviations: "ab" is stored as ";ab;".
    if (!result.isEmpty())
        FContact->SetTitleAbbr(QLatin1Char(';') + result + QLatin1Char(';'));
}

void TContactTitleMgr::FillTitleList(QStringList& AList) const
{
    AList.clear();
    const auto add = [&](TContactTitleOrder AOrder) {
        const QString title = ComposeTitle(AOrder);
        if (!title.isEmpty() && !AList.contains(title))
            AList.append(title);
    };
    add(Opts().DefaultContactTitleOrder());
    for (int i = FirstTitleOrder; i <= LastTitleOrder; ++i)
        add(static_cast<TContactTitleOrder>(i));
}

void TContactTitleMgr::AutoSetTitle(TContact* AContact)
{
    TContactTitleMgr(AContact).AutoSetTitle();
}

void TContactTitleMgr::AutoSetTitleOrder(TContact* AContact)
{
    TContactTitleMgr(AContact).AutoSetTitleOrder();
}

void TContactTitleMgr::AutoSetTitleAbbr(TContact* AContact)
{
    TContactTitleMgr(AContact).AutoSetTitleAbbr();
}

void TContactTitleMgr::FillTitleList(TContact* AContact, QStringList& AList)
{
    TContactTitleMgr(AContact).FillTitleList(AList);
}

// ---- TContactFieldRelations --------------------------------------------------------------------

void TContactFieldRelations::RegisterFieldOnChanges()
{
    // One object per handler, because the same object is used both to register it for its fields
    // and to name it in the exclusions at the end.
    const TMethod autoSetFullName(this, &TContactFieldRelations::AutoSetFullName);
    const TMethod autoSetFullNameOrder(this, &TContactFieldRelations::AutoSetFullNameOrder);
    const TMethod extractFullName(this, &TContactFieldRelations::ExtractFullName);
    const TMethod autoSetFullNameAbbr(this, &TContactFieldRelations::AutoSetFullNameAbbr);
    const TMethod autoSetTitle(this, &TContactFieldRelations::AutoSetTitle);
    const TMethod autoSetTitleOrder(this, &TContactFieldRelations::AutoSetTitleOrder);
    const TMethod autoSetTitleAbbr(this, &TContactFieldRelations::AutoSetTitleAbbr);

    // A change to a part or to the order rebuilds the full name.
    for (const char* field : {"C_FirstName", "C_MiddleName", "C_LastName", "C_FullNameOrder"})
        FContact->RegisterFieldOnChange(QLatin1String(field), autoSetFullName);
    // The full name is both a result and an input: the title depends on it, and its order, parts
    // and abbreviations are derived from it.
    const QString fullName = QStringLiteral("C_FullName");
    FContact->RegisterFieldOnChange(fullName, autoSetTitle);
    FContact->RegisterFieldOnChange(fullName, autoSetFullNameOrder);
    FContact->RegisterFieldOnChange(fullName, extractFullName);
    FContact->RegisterFieldOnChange(fullName, autoSetFullNameAbbr);
    for (const char* field : {"C_Company", "C_Nickname", "C_TitleOrder"})
        FContact->RegisterFieldOnChange(QLatin1String(field), autoSetTitle);
    // A title typed by hand gets its order worked out again, and its abbreviation follows in any
    // case.
    const QString title = QStringLiteral("C_Title");
    FContact->RegisterFieldOnChange(title, autoSetTitleOrder);
    FContact->RegisterFieldOnChange(title, autoSetTitleAbbr);

    // In each pair one handler writes a column that starts the other. ExtractFullName sets the
    // parts, which would rebuild the full name, which would be split again. The order handlers
    // likewise write the order columns that start AutoSetFullName and AutoSetTitle.
    FContact->RegisterMutexFieldOnChanges(extractFullName, autoSetFullName);
    FContact->RegisterMutexFieldOnChanges(autoSetFullNameOrder, autoSetFullName);
    FContact->RegisterMutexFieldOnChanges(autoSetTitleOrder, autoSetTitle);
}
