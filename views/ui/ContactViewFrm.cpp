/*
 * Builds the contact list page. The constructor creates the grid columns from a static table and
 * then fills in what depends on outside state: the gender names and the messenger captions. Both
 * steps find their columns again by name, so the columns have to exist first. They run again
 * later, the gender names after a language change and the captions after a change of the contact
 * options. The page is made known to the program through one static class-info object, whose
 * address also tells whether the registration is still its own.
 */
#include "ContactViewFrm.h"
#include "qvCxGridExtender.h"
#include <QMenu>

#include "Contact.h"
#include "ContactUtils.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "XoTypes.h"
#include "qvCxGrid.h"
#include "qvMultiLang.h"

#include <QHash>

namespace {

// Lets the registration code create the page and ask for its record kind without knowing the
// form's type. Create calls EnsureCreated before it hands the page out, so callers get it after
// that step.
class TContactViewFormClass : public TInfoViewFormClassInfo {
public:
    QString ClassName() const override { return QStringLiteral("TContactViewForm"); }
    TInfoClass GetInfoClass() const override { return TContact::InfoClass(); }
    TInfoViewBaseForm* Create(QWidget* AOwner) const override
    {
        TContactViewForm* page = TqvBaseForm::Create<TContactViewForm>(AOwner);
        page->EnsureCreated();
        return page;
    }
};

struct TColumnDef {
    // Serves twice: with the view's name in front it names the grid item, and when Field is
    // nullptr it is also the data field, taken exactly as written here.
    const char* Name;
    // nullptr: "C_" and the name
    const char* Field;
    // Left empty for the four messenger columns, because SetIMCaptions gives them their captions
    // after the table has been read.
    const char* Caption;
    bool Visible;
    int Width;
};

// In design order.
const TColumnDef ContactColumns[] = {
    {"C_FirstName", nullptr, "First Name", false, 90},
    {"C_MiddleName", nullptr, "Middle Name", false, 90},
    {"C_LastName", nullptr, "Last Name", false, 90},
    {"C_FullName", nullptr, "Full Name", true, 150},
    {"C_Company", nullptr, "Company", true, 140},
    {"C_Department", nullptr, "Department", false, 100},
    {"C_WorkPosition", "C_JobTitle", "Job Title", false, 100},
    {"C_BusinessStreet", nullptr, "Street (b.)", false, 120},
    {"C_BusinessCity", nullptr, "City (b.)", false, 90},
    {"C_BusinessState", nullptr, "State (b.)", false, 80},
    {"C_BusinessZipcode", nullptr, "ZIP Code (b.)", false, 80},
    {"C_BusinessCountry", nullptr, "Country/Region (b.)", false, 100},
    {"C_BusinessPhone", nullptr, "Business Phone", true, 110},
    {"C_BusinessPhone2", nullptr, "Business Phone 2", false, 110},
    {"C_BusinessPhone3", nullptr, "Business Phone 3", false, 110},
    {"C_BusinessPhone4", nullptr, "Business Phone 4", false, 110},
    {"C_BusinessFax", nullptr, "Business Fax", false, 110},
    {"C_BusinessWebPage", nullptr, "Business Web Page", false, 140},
    {"C_HomeStreet", nullptr, "Street (h.)", false, 120},
    {"C_HomeCity", nullptr, "City (h.)", false, 90},
    {"C_HomeState", nullptr, "State (h.)", false, 80},
    {"C_HomeZipcode", nullptr, "ZIP Code (h.)", false, 80},
    {"C_HomeCountry", nullptr, "Country/Region (h.)", false, 100},
    {"C_HomePhone", nullptr, "Home Phone", true, 110},
    {"C_HomePhone2", nullptr, "Home Phone 2", false, 110},
    {"C_HomePhone3", nullptr, "Home Phone 3", false, 110},
    {"C_HomePhone4", nullptr, "Home Phone 4", false, 110},
    {"C_HomeFax", nullptr, "Home Fax", false, 110},
    {"C_PersonalWebPage", nullptr, "Personal Web Page", false, 140},
    {"C_Mobile", nullptr, "Mobile Phone", true, 110},
    {"C_Mobile2", nullptr, "Mobile Phone 2", false, 110},
    {"C_Mobile3", nullptr, "Mobile Phone 3", false, 110},
    {"C_Mobile4", nullptr, "Mobile Phone 4", false, 110},
    {"C_Email", nullptr, "E-mail", true, 160},
    {"C_Email2", nullptr, "E-mail 2", false, 160},
    {"C_Email3", nullptr, "E-mail 3", false, 160},
    {"C_Email4", nullptr, "E-mail 4", false, 160},
    {"C_IM", nullptr, "", false, 110},
    {"C_IM2", nullptr, "", false, 110},
    {"C_IM3", nullptr, "", false, 110},
    {"C_IM4", nullptr, "", false, 110},
    {"C_Office", nullptr, "Office", false, 90},
    {"C_Chief", "C_Supervisor", "Supervisor", false, 100},
    {"C_Assistant", nullptr, "Assistant", false, 100},
    {"C_Salutation", nullptr, "Salutation", false, 80},
    {"C_Nickname", nullptr, "Nickname", false, 90},
    {"C_Gender", nullptr, "Gender", false, 70},
    {"C_Spouse", nullptr, "Spouse", false, 90},
    {"C_Birthday", nullptr, "Birthday", false, 90},
    {"C_Anniversary", nullptr, "Anniversary", false, 90},
    {"C_Family", nullptr, "Family", false, 120},
    {"C_Hobby", nullptr, "Hobbies", false, 120},
    {"C_Specialty", nullptr, "Specialty", false, 120},
    {"C_Strength", nullptr, "Strengths", false, 120},
    {"C_Personality", nullptr, "Personality", false, 120},
    {"C_Categories", nullptr, "Categories", false, 120},
    {"C_Creator", nullptr, "Creator", false, 100},
};

// The titles belong to the options of the open data file, so without an active file the result is
// an empty string and the options are not asked. AIndex starts at 1, as SetIMCaptions passes it.
QString IMTitle(int AIndex)
{
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    if (!file || !file->Active())
        return QString();
    return TGlobalFileOptions::Sole()->GeneralFileOptionsObj()->IMTitle(AIndex);
}

// Turns the stored gender number into a name for display and gives the same names to the item as
// its lookup list. A null item is accepted, so callers can pass the result of a failed search by
// name straight on.
void SetGenderTexts(TqvGridItem* AItem)
{
    if (!AItem)
        return;
    TXoImageComboItems items;
    TContactUtils::FillGenderList(items);
    QHash<int64_t, QString> names;
    for (const TXoImageComboItem& item : items.Items)
        names.insert(item.Value, item.Description);
    // The lambda keeps its own copy of the names, since it runs long after this function has
    // returned. For the same reason a language change does not reach it: the function has to run
    // again to install new names.
    AItem->OnGetDisplayText = [names](const QVariant& AValue) -> QString {
        // An empty value and a number without a name both show as blank text.
        return AValue.isNull() ? QString() : names.value(AValue.toLongLong(), QString());
    };
    AItem->SetLookupItems(TInfoViewBaseForm::LookupItemsOf(items));
}

} // namespace

TContactViewForm::TContactViewForm(QWidget* AOwner) : TInfoViewBaseForm(AOwner)
{
    setObjectName(QStringLiteral("ContactViewForm"));
    AddContactColumns();
    FillGenderLists();
    SetIMCaptions();
}

TContactViewForm::~TContactViewForm() = default;

// Item names start with the view's name, so every later search has to build the name the same way,
// for instance view name plus "C_Gender". The icon, attachment and priority columns are created by
// hand because they need settings the table has no place for, or come before its rows.
void TContactViewForm::AddContactColumns()
{
    TqvGridView* view = grdListMainView();
    // The guard lives until the method returns, so it spans the creation of all the columns and
    // the sort order set at the end.
    TqvGridViewUpdate update(view);
    const QString prefix = view->Name();
    // The icon column is bound to C_ID only to have a field; its display text is forced to blank
    // below, so the identifier itself does not appear beside the picture.
    TqvGridItem* icon = view->CreateItem(prefix + QStringLiteral("Icon"), QStringLiteral("C_ID"));
    icon->SetCaption(QString());
    icon->SetWidth(24);
    icon->SetEditing(false);
    icon->SetAllowSorting(false);
    // One picture index for the whole column: it comes from the contact kind, not from the single
    // record.
    icon->Properties().insert(QStringLiteral("ImageIndex"), TContact::InfoClass()->ImageIndex());
    icon->OnGetDisplayText = [](const QVariant&) { return QString(); };
    TqvGridItem* attachment = view->CreateItem(prefix + QStringLiteral("C_AttachmentFlag"),
                                               QStringLiteral("C_AttachmentFlag"));
    attachment->SetCaption(QString());
    attachment->SetWidth(24);
    attachment->SetEditing(false);
    ShowAttachmentFlagAsPicture(attachment);
    TqvGridItem* priority = view->CreateItem(prefix + QStringLiteral("C_Priority"), QStringLiteral("C_Priority"));
    priority->SetCaption(QStringLiteral("Importance"));
    priority->SetVisible(false);
    priority->SetWidth(70);
    for (const TColumnDef& def : ContactColumns) {
        const QString name = QString::fromLatin1(def.Name);
        // C_FirstName has no field of its own, so item and field share that name. C_WorkPosition
        // has one, so its item is called C_WorkPosition but reads C_JobTitle; searches by item
        // name must use the first.
        const QString field = def.Field ? QString::fromLatin1(def.Field) : name;
        TqvGridItem* item = view->CreateItem(prefix + name, field);
        item->SetCaption(QString::fromUtf8(def.Caption));
        item->SetVisible(def.Visible);
        item->SetWidth(def.Width);
    }
    // The list starts sorted by full name. The search result is used directly, so this line
    // depends on the C_FullName row of ContactColumns: rename or remove the two together.
    view->FindItemByName(prefix + QStringLiteral("C_FullName"))->SetSortOrder(TqvGridSortOrder::soAscending);
}

TInfoClass TContactViewForm::GetInfoClass() const
{
    return TContact::InfoClass();
}

TInfoViewFormClass TContactViewForm::ClassType()
{
    // Created on the first call and kept for the life of the program, so each call returns the
    // same address. Unregister depends on that when it compares.
    static const TContactViewFormClass info;
    return &info;
}

void TContactViewForm::Register()
{
    RegisterInfoViewForm(ClassType());
}

void TContactViewForm::Unregister()
{
    // Removes the entry only while it is still this page's. If another page has been registered
    // for contacts since then, that one stays.
    if (GetInfoViewForm(TContact::InfoClass()) == ClassType())
        UnRegisterInfoViewForm(TContact::InfoClass());
}

void TContactViewForm::FillGenderLists()
{
    SetGenderTexts(grdListMainView()->FindItemByName(grdListMainView()->Name() + QStringLiteral("C_Gender")));
    // The card view may not exist. Its gender row carries the card view's own name as prefix, so
    // the main view's item name would not find it.
    if (TqvGridView* card = grdListCardView())
        SetGenderTexts(card->FindItemByName(card->Name() + QStringLiteral("C_Gender")));
}

void TContactViewForm::SetIMCaptions()
{
    TqvGridView* view = grdListMainView();
    const QString prefix = view->Name();
    // The position in this array gives the title number: C_IM gets title 1 and C_IM4 gets title 4.
    // A column that is not found is skipped, and without an open data file the captions become
    // empty.
    const char* names[] = {"C_IM", "C_IM2", "C_IM3", "C_IM4"};
    for (int i = 0; i < 4; ++i)
        if (TqvGridItem* item = view->FindItemByName(prefix + QLatin1String(names[i])))
            item->SetCaption(IMTitle(i + 1));
}

void TContactViewForm::AppLanguageChanged()
{
    TInfoViewBaseForm::AppLanguageChanged();
    // The gender column holds copies of the names in the former language, so they are fetched and
    // installed again.
    FillGenderLists();
}

void TContactViewForm::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    TInfoViewBaseForm::OptionsModified(AModifiedOptionsKinds);
    // Several kinds of options can be reported at once; the captions are read again only if the
    // contact options are among them.
    if (AModifiedOptionsKinds.Contains(TOptionsKind::okContact))
        SetIMCaptions();
}

void TContactViewForm::GetImportableFields(TFieldNameDisplayNamePairDynArray& AFields)
{
    // The base class fills the list first, and the contact's extra fields are added after its own.
    TInfoViewBaseForm::GetImportableFields(AFields);
    const TXoRSStore* texts = TXoRSStore::Sole();
    AddFieldNameDisplayNamePair(AFields, QStringLiteral("C_RemindBirthday"), texts->BirthdayReminderOnOff());
    AddFieldNameDisplayNamePair(AFields, QStringLiteral("C_RemindAnniversary"), texts->AnniversaryReminderOnOff());
    // These two field names are spelled the same in GetExportableFieldInfos and under the same
    // condition; change both places together so that exported columns can be matched on import.
    if (TqvMultiLang::Sole()->CurrIsChineseLanguage()) {
        AddFieldNameDisplayNamePair(AFields, QStringLiteral("BirthdayLunarFlag"), texts->BirthdayLunarFlag());
        AddFieldNameDisplayNamePair(AFields, QStringLiteral("AnniversaryLunarFlag"), texts->AnniversaryLunarFlag());
    }
}

void TContactViewForm::GetExportableFieldInfos(TGridViewSetting* AGridViewSetting, TExportableFieldInfoDynArray& AInfos)
{
    TInfoViewBaseForm::GetExportableFieldInfos(AGridViewSetting, AInfos);
    const TXoRSStore* texts = TXoRSStore::Sole();
    AddExportableFieldInfo(AInfos, QStringLiteral("C_RemindBirthday"), texts->BirthdayReminderOnOff(), QString(), 0);
    AddExportableFieldInfo(AInfos, QStringLiteral("C_RemindAnniversary"), texts->AnniversaryReminderOnOff(), QString(),
                           0);
    if (TqvMultiLang::Sole()->CurrIsChineseLanguage()) {
        AddExportableFieldInfo(AInfos, QStringLiteral("BirthdayLunarFlag"), texts->BirthdayLunarFlag(), QString(), 0);
        AddExportableFieldInfo(AInfos, QStringLiteral("AnniversaryLunarFlag"), texts->AnniversaryLunarFlag(), QString(),
                               0);
    }
}

#include "moc_ContactViewFrm.cpp"
