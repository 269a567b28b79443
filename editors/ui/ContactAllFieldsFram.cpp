/*
 * Builds the row list of a contact's all-fields pane and decides which rows each display range
 * lets through. The constructor adds the rows once; when the contact options change, the name and
 * address rows are moved within the list instead of being built again. Rows are found again by
 * name, which is the shared prefix followed by the field name. The default country, the middle
 * name support and the name entry kind are kept in members that the visibility test reads, so they
 * must be renewed before RefreshFieldsVisibleProp is called.
 */
#include "ContactAllFieldsFram.h"

#include "Contact.h"
#include "ContactTypes.h"
#include "ContactUtils.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "Local.h"
#include "Options.h"
#include "XoMultiLang.h"
#include "StringList.h"

#include <algorithm>

namespace {

// Joined with a field name this gives the name a row is looked up by, as in grdAllFieldsC_Gender.
const QString RowPrefix = QStringLiteral("grdAllFields");

// Compares the whole field name, ignoring case, so C_IM does not match the row of C_IM2.
bool IsRow(const TInfoFieldRow& ARow, const char* AField)
{
    return ARow.FieldName.compare(QLatin1String(AField), Qt::CaseInsensitive) == 0;
}

} // namespace

// The order of the Add calls is the order in which the rows first stand. The two Order methods
// later rely on the name rows being present and on each address group standing together.
TContactAllFieldsFrame::TContactAllFieldsFrame(QWidget* AOwner) : TInfoAllFieldsFrame(AOwner)
{
    setObjectName(QStringLiteral("ContactAllFieldsFrame"));
    const TOptions* options = TOptions::Sole();
    FDefaultCountry = options->DefaultCountry();
    // Without a TLocal object the member keeps its initial true, and the middle name row stays
    // available until RefreshLocalizedItems finds one.
    if (TLocal* local = TLocal::Sole(false))
        FSupportsMiddleName = local->SupportsMiddleName();
    FNamesMarked = options->EnterContactNameKind() == TEnterContactNameKind::ecnkEnterFullName;

    AddCategoryRow(QStringLiteral("grdAllFieldsContactCategory"), TContact::InfoClass()->InfoTypeName());
    // Names: the first name before the last one unless the options put the last first.
    const bool lastFirst = options->EnterPartialNameOrder() == TEnterPartialNameOrder::epnoLastNameFirstName;
    // The middle name directly follows the first name in both orders, so OrderNameRows can switch
    // between them by moving the last name alone.
    if (lastFirst) {
        AddEditorRow(QStringLiteral("C_LastName"), QStringLiteral("Last Name"));
        AddEditorRow(QStringLiteral("C_FirstName"), QStringLiteral("First Name"));
        AddEditorRow(QStringLiteral("C_MiddleName"), QStringLiteral("Middle Name"));
    } else {
        AddEditorRow(QStringLiteral("C_FirstName"), QStringLiteral("First Name"));
        AddEditorRow(QStringLiteral("C_MiddleName"), QStringLiteral("Middle Name"));
        AddEditorRow(QStringLiteral("C_LastName"), QStringLiteral("Last Name"));
    }
    AddEditorRow(QStringLiteral("C_FullName"), QStringLiteral("Full Name"));
    AddEditorRow(QStringLiteral("C_Company"), QStringLiteral("Company"));
    AddEditorRow(QStringLiteral("C_Department"), QStringLiteral("Department"));
    AddEditorRow(QStringLiteral("C_JobTitle"), QStringLiteral("Job Title"));

    const TEnterAddressOrder order(options->EnterAddressOrder());
    // AKind goes into both the field name and the caption: "Business" with the street part gives
    // C_BusinessStreet and "Street (Business)". The range test looks for the same word in the row
    // name, so it must stay part of it.
    auto addAddress = [&](const QString& AKind) {
        // A part the order did not name would get no row, and OrderAddressRows gives up when one
        // of the five is missing.
        for (int position = 0; position < 5; ++position) {
            switch (order.GetPart(position)) {
            case TContactAddressPart::capStreet:
                AddEditorRow(QStringLiteral("C_%1Street").arg(AKind), QStringLiteral("Street (%1)").arg(AKind));
                break;
            case TContactAddressPart::capCity:
                AddEditorRow(QStringLiteral("C_%1City").arg(AKind), QStringLiteral("City (%1)").arg(AKind));
                break;
            case TContactAddressPart::capState:
                AddEditorRow(QStringLiteral("C_%1State").arg(AKind), QStringLiteral("State (%1)").arg(AKind));
                break;
            case TContactAddressPart::capZipcode:
                AddEditorRow(QStringLiteral("C_%1Zipcode").arg(AKind), QStringLiteral("ZIP Code (%1)").arg(AKind));
                break;
            case TContactAddressPart::capCountry:
                AddEditorRow(QStringLiteral("C_%1Country").arg(AKind),
                             QStringLiteral("Country/Region (%1)").arg(AKind));
                break;
            }
        }
    };
    addAddress(QStringLiteral("Business"));
    AddEditorRow(QStringLiteral("C_BusinessPhone"), QStringLiteral("Business Phone"));
    // The first phone field carries no number, so the numbered ones run from C_BusinessPhone2 to
    // C_BusinessPhone4. The other repeated fields below are named the same way.
    for (int i = 2; i <= 4; ++i)
        AddEditorRow(QStringLiteral("C_BusinessPhone%1").arg(i), QStringLiteral("Business Phone %1").arg(i));
    AddEditorRow(QStringLiteral("C_BusinessFax"), QStringLiteral("Business Fax"));
    AddEditorRow(QStringLiteral("C_BusinessWebPage"), QStringLiteral("Business Web Page"));
    addAddress(QStringLiteral("Home"));
    AddEditorRow(QStringLiteral("C_HomePhone"), QStringLiteral("Home Phone"));
    for (int i = 2; i <= 4; ++i)
        AddEditorRow(QStringLiteral("C_HomePhone%1").arg(i), QStringLiteral("Home Phone %1").arg(i));
    AddEditorRow(QStringLiteral("C_HomeFax"), QStringLiteral("Home Fax"));
    AddEditorRow(QStringLiteral("C_PersonalWebPage"), QStringLiteral("Personal Web Page"));
    AddEditorRow(QStringLiteral("C_Mobile"), QStringLiteral("Mobile Phone"));
    for (int i = 2; i <= 4; ++i)
        AddEditorRow(QStringLiteral("C_Mobile%1").arg(i), QStringLiteral("Mobile Phone %1").arg(i));
    AddEditorRow(QStringLiteral("C_Email"), QStringLiteral("E-mail"));
    for (int i = 2; i <= 4; ++i)
        AddEditorRow(QStringLiteral("C_Email%1").arg(i), QStringLiteral("E-mail %1").arg(i));
    AddEditorRow(QStringLiteral("C_IM"), QStringLiteral("IM"));
    for (int i = 2; i <= 4; ++i)
        AddEditorRow(QStringLiteral("C_IM%1").arg(i), QStringLiteral("IM %1").arg(i));
    AddEditorRow(QStringLiteral("C_Office"), QStringLiteral("Office"));
    AddEditorRow(QStringLiteral("C_Supervisor"), QStringLiteral("Supervisor"));
    AddEditorRow(QStringLiteral("C_Assistant"), QStringLiteral("Assistant"));
    AddEditorRow(QStringLiteral("C_Salutation"), QStringLiteral("Salutation"));
    AddEditorRow(QStringLiteral("C_Nickname"), QStringLiteral("Nickname"));
    AddEditorRow(QStringLiteral("C_Birthday"), QStringLiteral("Birthday"), TInfoFieldEditorKind::fekDate);
    AddEditorRow(QStringLiteral("C_Anniversary"), QStringLiteral("Anniversary"), TInfoFieldEditorKind::fekDate);
    // The returned index gives access to the new row, whose combo list has to be filled
    // separately.
    const int gender = AddEditorRow(QStringLiteral("C_Gender"), QStringLiteral("Gender"),
                                    TInfoFieldEditorKind::fekImageCombo);
    TContactUtils::FillGenderList(Rows().Row(gender).ComboItems);
    AddEditorRow(QStringLiteral("C_Spouse"), QStringLiteral("Spouse"));
    AddEditorRow(QStringLiteral("C_Family"), QStringLiteral("Family"));
    AddEditorRow(QStringLiteral("C_Hobby"), QStringLiteral("Hobbies"));
    AddEditorRow(QStringLiteral("C_Specialty"), QStringLiteral("Specialty"));
    AddEditorRow(QStringLiteral("C_Strength"), QStringLiteral("Strengths"));
    AddEditorRow(QStringLiteral("C_Personality"), QStringLiteral("Personality"));
    AddEditorRow(QStringLiteral("C_Categories"), QStringLiteral("Categories"));
    AddEditorRow(QStringLiteral("C_Priority"), QStringLiteral("Importance"));
    AddEditorRow(QStringLiteral("C_CreationTime"), QStringLiteral("Creation Time"), TInfoFieldEditorKind::fekDateTime);
    AddEditorRow(QStringLiteral("C_LastModificationTime"), QStringLiteral("Last Modification Time"),
                 TInfoFieldEditorKind::fekDateTime);
    // Must come after the IM rows are added, because it finds them by name.
    SetIMCaptions();
}

TDomainClass TContactAllFieldsFrame::ClassGetInfoClass()
{
    return TContact::ClassType();
}

// Replaces the captions of the four IM rows with the titles from the file options. Without file
// options, or with an empty title, the row keeps the caption it has.
void TContactAllFieldsFrame::SetIMCaptions()
{
    TGlobalFileOptions* fileOptions = TGlobalFileOptions::Sole(false);
    TGlobalGeneralFileOptions* general = fileOptions ? fileOptions->GeneralFileOptionsObj() : nullptr;
    for (int i = 1; i <= 4; ++i) {
        // The first field has no number: 1 gives C_IM, 2 gives C_IM2.
        const QString field = i == 1 ? QStringLiteral("C_IM") : QStringLiteral("C_IM%1").arg(i);
        TInfoFieldRow* row = Rows().FindRow(RowPrefix + field);
        const QString title = general ? general->IMTitle(i) : QString();
        if (row && !title.isEmpty())
            row->Caption = title;
    }
}

// Adds the two contact ranges after those of the base. The number stored with each title is the
// one IsRowInShowFieldRange compares ShowFieldRange() with, so both must use the same enum.
void TContactAllFieldsFrame::GetShowInfoFieldRangeTypes(TStringList& ARangeTypes) const
{
    TInfoAllFieldsFrame::GetShowInfoFieldRangeTypes(ARangeTypes);
    ARangeTypes.AddObject(TXoRSStore::Sole()->ContactBusinessFields(), ShowBusinessFields);
    ARangeTypes.AddObject(TXoRSStore::Sole()->ContactHomeFields(), ShowHomeFields);
}

void TContactAllFieldsFrame::RefreshLocalizedItems()
{
    TInfoAllFieldsFrame::RefreshLocalizedItems();
    if (TInfoFieldRow* row = Rows().FindRow(RowPrefix + QStringLiteral("C_Gender"))) {
        // The list is filled from empty, so that no gender text of the former language remains.
        row->ComboItems = {};
        TContactUtils::FillGenderList(row->ComboItems);
    }
    // The rows' visibility is worked out again only when the new language differs in its middle
    // name support, since that is the one cached value taken from TLocal.
    if (TLocal* local = TLocal::Sole(false))
        if (local->SupportsMiddleName() != FSupportsMiddleName) {
            FSupportsMiddleName = local->SupportsMiddleName();
            RefreshFieldsVisibleProp();
        }
}

// Brings the cached options, the row order and the captions up to date first, then tells the model
// once that the rows changed, and last works out the visibility from the new values.
void TContactAllFieldsFrame::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    TInfoAllFieldsFrame::OptionsModified(AModifiedOptionsKinds);
    // Options of other kinds affect nothing that this class keeps; the base has already handled
    // them.
    if (!AModifiedOptionsKinds.Contains(TOptionsKind::okContact))
        return;
    const TOptions* options = TOptions::Sole();
    FDefaultCountry = options->DefaultCountry();
    FNamesMarked = options->EnterContactNameKind() == TEnterContactNameKind::ecnkEnterFullName;
    OrderNameRows();
    OrderAddressRows();
    SetIMCaptions();
    RowModel()->RowsChanged();
    RefreshFieldsVisibleProp();
}

// Moves the last name row to the side of the first name that the options ask for. Rows already in
// the right order are not touched.
void TContactAllFieldsFrame::OrderNameRows()
{
    const bool lastFirst =
        TOptions::Sole()->EnterPartialNameOrder() == TEnterPartialNameOrder::epnoLastNameFirstName;
    const int first = Rows().IndexOfName(RowPrefix + QStringLiteral("C_FirstName"));
    const int middle = Rows().IndexOfName(RowPrefix + QStringLiteral("C_MiddleName"));
    const int last = Rows().IndexOfName(RowPrefix + QStringLiteral("C_LastName"));
    // A lookup gives a negative index for a missing row; the order is then left as it is.
    if (first < 0 || middle < 0 || last < 0)
        return;
    // With last, first and middle at 1, 2 and 3, Move(1, 3) puts the last name behind the middle
    // one. The way back, from first, middle and last at 1, 2 and 3, is Move(3, 1).
    if (!lastFirst && last < first)
        Rows().Move(last, middle);
    else if (lastFirst && first < last)
        Rows().Move(last, first);
}

void TContactAllFieldsFrame::OrderAddressRows()
{
    const TEnterAddressOrder order(TOptions::Sole()->EnterAddressOrder());
    for (const char* kind : {"Business", "Home"}) {
        auto rowName = [kind](TContactAddressPart APart) {
            // Indexed by the enum's value, so these names must stand in the order of
            // TContactAddressPart, from street as 0 to country as 4.
            static const char* const parts[] = {"Street", "City", "State", "Zipcode", "Country"};
            return RowPrefix + QStringLiteral("C_") + QLatin1String(kind) +
                   QLatin1String(parts[static_cast<int>(APart)]);
        };
        // The row count lies above every index, so the minimum below ends as the place of the
        // group's topmost row.
        int start = Rows().Count();
        // All five rows must be found before the first one moves, so a group is never left half
        // sorted. A missing row ends the method, for the groups after it too.
        for (int part = 0; part < 5; ++part) {
            const int index = Rows().IndexOfName(rowName(static_cast<TContactAddressPart>(part)));
            if (index < 0)
                return;
            start = std::min(start, index);
        }
        // Each row is looked up anew because the move before it shifted the others. With street,
        // city, state, ZIP and country at 10 to 14 and the order ZIP, state, city, street,
        // country, the ZIP row goes from 13 to 10; the state row has by then slid to 13 and goes
        // to 11.
        for (int position = 0; position < 5; ++position)
            Rows().Move(Rows().IndexOfName(rowName(order.GetPart(position))), start + position);
    }
}

// The tests run from the strictest to the most general: what the language lacks, what the name
// entry kind hides, the two contact ranges, the special meaning of "filled", and then the base's
// rule.
bool TContactAllFieldsFrame::IsRowInShowFieldRange(const TInfoFieldRow& ARow, const TField* AField) const
{
    if (ARow.IsCategory)
        return TInfoAllFieldsFrame::IsRowInShowFieldRange(ARow, AField);
    // This comes before any range is looked at, so the row is hidden even when all fields are
    // shown.
    if (IsRow(ARow, "C_MiddleName") && !FSupportsMiddleName)
        return false;
    const int range = ShowFieldRange();
    // When names are entered as one full name, the three partial rows appear only in the range of
    // all fields; the full name row is not affected.
    if (FNamesMarked && range != ShowAllFields &&
        (IsRow(ARow, "C_FirstName") || IsRow(ARow, "C_MiddleName") || IsRow(ARow, "C_LastName")))
        return false;
    // Both contact ranges go by the row's name alone, whether the field holds a value or not. The
    // name includes the prefix, which contains neither word, so only the field part can match.
    if (range == ShowBusinessFields)
        return ARow.Name.contains(QLatin1String("Business"));
    if (range == ShowHomeFields)
        return ARow.Name.contains(QLatin1String("Home"));
    // With France as the default country, a contact in France does not count as filled here, one
    // in Spain does, and an empty value does not. In other ranges the row falls through to the
    // base's rule.
    if (AField && (IsRow(ARow, "C_BusinessCountry") || IsRow(ARow, "C_HomeCountry")) && range == ShowFilledFields) {
        const QString value = AField->AsString();
        return !value.isEmpty() && QString::localeAwareCompare(value, FDefaultCountry) != 0;
    }
    if (AField && IsRow(ARow, "C_Gender")) {
        // Null and 2 both count as unknown: a field holding 2 appears among the empty fields, one
        // holding 1 among the filled ones. Ranges other than these two go on to the base.
        const bool unknown = AField->IsNull() || AField->AsInteger() == 2;
        if (range == ShowFilledFields)
            return !unknown;
        if (range == ShowEmptyFields)
            return unknown;
    }
    return TInfoAllFieldsFrame::IsRowInShowFieldRange(ARow, AField);
}

void RegisterContactAllFieldsFrame()
{
    TInfoDetailsFrame::RegisterInfoDetailsFrame(TContact::ClassType(),
                                                TInfoDetailsFrameClassOf<TContactAllFieldsFrame>::Class());
}

// Removes the registration only while it still names this frame, so a different frame registered
// for contacts since then stays in place.
void UnregisterContactAllFieldsFrame()
{
    if (TInfoDetailsFrame::GetInfoDetailsFrameClass(TContact::ClassType()) ==
        TInfoDetailsFrameClassOf<TContactAllFieldsFrame>::Class())
        TInfoDetailsFrame::UnRegisterInfoDetailsFrame(TContact::ClassType());
}

#include "moc_ContactAllFieldsFram.cpp"
