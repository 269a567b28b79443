/*
 * Models an address-book entry as classes stacked over one data row. The column properties keep no
 * copies: each call goes to the row by column name, so a getter sees the latest write. Writing a
 * name or title column can therefore start the handlers that recompute related columns. Two things
 * live in memory beside the row, the remembered old values and the photo list, and TContact keeps
 * them in step when it is loaded, reset, saved or marked as not modified. The managers and the
 * relations object hold a bare pointer to the contact and must not outlive it.
 */
#pragma once

// The contact: the record kind of the address book. TContactRec gives every
// column of the contact row a typed property; TContact adds the kind's
// identity, the defaults of a new contact, the compaction of phone and e-mail
// columns before a save, the values remembered as loaded (the storage compares
// them to keep birthday and anniversary events in step), the photo list, and
// the automatic composition of the full name and the title ("file as" text)
// with their orders and search abbreviations. The composition lives in
// TContactFullNameMgr and TContactTitleMgr, wired to field changes by
// TContactFieldRelations.

#include "ContactPhotos.h"
#include "ContactTypes.h"
#include "InfoObject.h"

#include <QStringList>

#include <memory>

class TField;

// The typed columns of the contact row. Text reads an empty column as the
// empty text; dates read an empty column as NullDateTime.
class TContactRec : public TInfoObject {
    QV_DOMAIN_CLASS(TContactRec, TInfoObject)
public:
    // The answer does not depend on the class passed in, so the parameter has no name.
    static QString ClassGetTableNameWithoutPrefix(TDomainClass) { return QStringLiteral("Contact"); }
    // A contact is named by its full name, not by its title.
    static QString ClassGetNameFieldName(TDomainClass) { return QStringLiteral("C_FullName"); }

    // Tells whether photos are stored without reading the list. PrepareForSave sets it from a
    // modified list, so it can lag behind the list until then.
    bool PhotoFlag() const { return GetBoolFieldValue(QStringLiteral("C_PhotoFlag")); }
    void SetPhotoFlag(bool AValue) { SetBoolFieldValue(QStringLiteral("C_PhotoFlag"), AValue); }
    // The column's number is cast without a range check. A number outside the enum reaches
    // ComposeFullName, which answers the empty text for it.
    TFullNameOrder FullNameOrder() const
    {
        return static_cast<TFullNameOrder>(GetOrdinalFieldValue(QStringLiteral("C_FullNameOrder")));
    }
    // The column is watched, so setting a new order also rebuilds the full name in that order.
    void SetFullNameOrder(TFullNameOrder AValue)
    {
        SetOrdinalFieldValue(QStringLiteral("C_FullNameOrder"), static_cast<int>(AValue));
    }
    TContactTitleOrder TitleOrder() const
    {
        return static_cast<TContactTitleOrder>(GetOrdinalFieldValue(QStringLiteral("C_TitleOrder")));
    }
    // Choosing an order rebuilds the title through the change handler; ctoOther leaves the title
    // as it is.
    void SetTitleOrder(TContactTitleOrder AValue)
    {
        SetOrdinalFieldValue(QStringLiteral("C_TitleOrder"), static_cast<int>(AValue));
    }
    // An empty column reads as the enum value numbered 0; the number is not checked against the
    // enum.
    TGenderType Gender() const { return static_cast<TGenderType>(GetOrdinalFieldValue(QStringLiteral("C_Gender"))); }
    void SetGender(TGenderType AValue) { SetOrdinalFieldValue(QStringLiteral("C_Gender"), static_cast<int>(AValue)); }
    // A new contact starts with the business address. An empty column reads as the value numbered
    // 0.
    TMailingAddressType MailingAddressType() const
    {
        return static_cast<TMailingAddressType>(GetOrdinalFieldValue(QStringLiteral("C_MailingAddressType")));
    }
    void SetMailingAddressType(TMailingAddressType AValue)
    {
        SetOrdinalFieldValue(QStringLiteral("C_MailingAddressType"), static_cast<int>(AValue));
    }
    // May carry a time of day, but change detection looks only at the day.
    TDateTime Birthday() const { return GetDateTimeFieldValue(QStringLiteral("C_Birthday")); }
    void SetBirthday(TDateTime AValue) { SetDateTimeFieldValue(QStringLiteral("C_Birthday"), AValue); }
    // Says which calendar the birthday is kept in. Changing it alone makes BirthdayModified answer
    // true, even when the date stays the same.
    int32_t BirthdayCalendarID() const { return GetIntegerFieldValue(QStringLiteral("C_BirthdayCalendarID")); }
    void SetBirthdayCalendarID(int32_t AValue) { SetIntegerFieldValue(QStringLiteral("C_BirthdayCalendarID"), AValue); }
    // Has a meaning only together with a date: saving a modified contact without a birthday
    // switches it off.
    bool RemindBirthday() const { return GetBoolFieldValue(QStringLiteral("C_RemindBirthday")); }
    void SetRemindBirthday(bool AValue) { SetBoolFieldValue(QStringLiteral("C_RemindBirthday"), AValue); }
    // Follows the same rules as the birthday: day-only comparison, a calendar of its own and a
    // remind flag that needs a date.
    TDateTime Anniversary() const { return GetDateTimeFieldValue(QStringLiteral("C_Anniversary")); }
    void SetAnniversary(TDateTime AValue) { SetDateTimeFieldValue(QStringLiteral("C_Anniversary"), AValue); }
    int32_t AnniversaryCalendarID() const { return GetIntegerFieldValue(QStringLiteral("C_AnniversaryCalendarID")); }
    void SetAnniversaryCalendarID(int32_t AValue)
    {
        SetIntegerFieldValue(QStringLiteral("C_AnniversaryCalendarID"), AValue);
    }
    bool RemindAnniversary() const { return GetBoolFieldValue(QStringLiteral("C_RemindAnniversary")); }
    void SetRemindAnniversary(bool AValue) { SetBoolFieldValue(QStringLiteral("C_RemindAnniversary"), AValue); }

    // Not part of the composed full name or title; changing it starts none of the handlers in
    // TContactFieldRelations.
    QString Salutation() const { return GetStringFieldValue(QStringLiteral("C_Salutation")); }
    void SetSalutation(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Salutation"), AValue); }
    QString FirstName() const { return GetStringFieldValue(QStringLiteral("C_FirstName")); }
    // Setting the first, middle or last name rebuilds the full name through the handlers, so code
    // that sets several parts causes several rebuilds.
    void SetFirstName(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_FirstName"), AValue); }
    QString MiddleName() const { return GetStringFieldValue(QStringLiteral("C_MiddleName")); }
    void SetMiddleName(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_MiddleName"), AValue); }
    QString LastName() const { return GetStringFieldValue(QStringLiteral("C_LastName")); }
    void SetLastName(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_LastName"), AValue); }
    // Can be composed from the parts or typed as a whole. Which of the two is the source depends
    // on the order and on the user's setting for entering names.
    QString FullName() const { return GetStringFieldValue(QStringLiteral("C_FullName")); }
    // Starts a chain: the title, the matching order, the split into parts and the search
    // abbreviations are all brought up to date from the new text.
    void SetFullName(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_FullName"), AValue); }
    // Empty, or entries enclosed in semicolons such as ";zw;cw;". The value is derived, so one set
    // by hand is replaced when the full name changes.
    QString FullNameAbbr() const { return GetStringFieldValue(QStringLiteral("C_FullNameAbbr")); }
    void SetFullNameAbbr(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_FullNameAbbr"), AValue); }
    QString Title() const { return GetStringFieldValue(QStringLiteral("C_Title")); }
    // Setting a title by hand also works out its order again; a text that no order produces gets
    // ctoOther and is then kept.
    void SetTitle(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Title"), AValue); }
    // Empty for a Latin title, otherwise one abbreviation between semicolons.
    QString TitleAbbr() const { return GetStringFieldValue(QStringLiteral("C_TitleAbbr")); }
    void SetTitleAbbr(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_TitleAbbr"), AValue); }
    // Feeds the title only in the order ctoNickname; the full name does not use it.
    QString Nickname() const { return GetStringFieldValue(QStringLiteral("C_Nickname")); }
    void SetNickname(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Nickname"), AValue); }
    QString Spouse() const { return GetStringFieldValue(QStringLiteral("C_Spouse")); }
    void SetSpouse(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Spouse"), AValue); }
    QString Family() const { return GetStringFieldValue(QStringLiteral("C_Family")); }
    void SetFamily(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Family"), AValue); }
    QString Hobby() const { return GetStringFieldValue(QStringLiteral("C_Hobby")); }
    void SetHobby(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Hobby"), AValue); }
    QString Specialty() const { return GetStringFieldValue(QStringLiteral("C_Specialty")); }
    void SetSpecialty(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Specialty"), AValue); }
    QString Strength() const { return GetStringFieldValue(QStringLiteral("C_Strength")); }
    void SetStrength(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Strength"), AValue); }
    QString Personality() const { return GetStringFieldValue(QStringLiteral("C_Personality")); }
    void SetPersonality(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Personality"), AValue); }
    QString HomeStreet() const { return GetStringFieldValue(QStringLiteral("C_HomeStreet")); }
    void SetHomeStreet(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_HomeStreet"), AValue); }
    QString HomeCity() const { return GetStringFieldValue(QStringLiteral("C_HomeCity")); }
    void SetHomeCity(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_HomeCity"), AValue); }
    QString HomeState() const { return GetStringFieldValue(QStringLiteral("C_HomeState")); }
    void SetHomeState(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_HomeState"), AValue); }
    QString HomeZipcode() const { return GetStringFieldValue(QStringLiteral("C_HomeZipcode")); }
    void SetHomeZipcode(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_HomeZipcode"), AValue); }
    // A new contact gets the user's default country here and in the business address.
    QString HomeCountry() const { return GetStringFieldValue(QStringLiteral("C_HomeCountry")); }
    void SetHomeCountry(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_HomeCountry"), AValue); }
    // The first of four slots. A save moves filled numbers forward, so a number entered in
    // HomePhone3 can come back in HomePhone; code must not rely on the slot of a number.
    QString HomePhone() const { return GetStringFieldValue(QStringLiteral("C_HomePhone")); }
    void SetHomePhone(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_HomePhone"), AValue); }
    QString HomePhone2() const { return GetStringFieldValue(QStringLiteral("C_HomePhone2")); }
    void SetHomePhone2(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_HomePhone2"), AValue); }
    QString HomePhone3() const { return GetStringFieldValue(QStringLiteral("C_HomePhone3")); }
    void SetHomePhone3(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_HomePhone3"), AValue); }
    QString HomePhone4() const { return GetStringFieldValue(QStringLiteral("C_HomePhone4")); }
    void SetHomePhone4(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_HomePhone4"), AValue); }
    // A single column outside the group of phone slots, so it is never moved.
    QString HomeFax() const { return GetStringFieldValue(QStringLiteral("C_HomeFax")); }
    void SetHomeFax(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_HomeFax"), AValue); }
    QString PersonalWebPage() const { return GetStringFieldValue(QStringLiteral("C_PersonalWebPage")); }
    void SetPersonalWebPage(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_PersonalWebPage"), AValue); }
    // Part of the title in the orders that contain the company; setting it recomposes the title.
    QString Company() const { return GetStringFieldValue(QStringLiteral("C_Company")); }
    void SetCompany(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Company"), AValue); }
    // Stored in C_JobTitle, which has nothing to do with C_Title, the composed title of the
    // contact.
    QString WorkPosition() const { return GetStringFieldValue(QStringLiteral("C_JobTitle")); }
    void SetWorkPosition(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_JobTitle"), AValue); }
    QString Department() const { return GetStringFieldValue(QStringLiteral("C_Department")); }
    void SetDepartment(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Department"), AValue); }
    QString Office() const { return GetStringFieldValue(QStringLiteral("C_Office")); }
    void SetOffice(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Office"), AValue); }
    // The property and the column differ in name: the value is stored in C_Supervisor.
    QString Chief() const { return GetStringFieldValue(QStringLiteral("C_Supervisor")); }
    void SetChief(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Supervisor"), AValue); }
    QString Assistant() const { return GetStringFieldValue(QStringLiteral("C_Assistant")); }
    void SetAssistant(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Assistant"), AValue); }
    QString BusinessStreet() const { return GetStringFieldValue(QStringLiteral("C_BusinessStreet")); }
    void SetBusinessStreet(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_BusinessStreet"), AValue); }
    QString BusinessCity() const { return GetStringFieldValue(QStringLiteral("C_BusinessCity")); }
    void SetBusinessCity(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_BusinessCity"), AValue); }
    QString BusinessState() const { return GetStringFieldValue(QStringLiteral("C_BusinessState")); }
    void SetBusinessState(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_BusinessState"), AValue); }
    QString BusinessZipcode() const { return GetStringFieldValue(QStringLiteral("C_BusinessZipcode")); }
    void SetBusinessZipcode(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_BusinessZipcode"), AValue); }
    QString BusinessCountry() const { return GetStringFieldValue(QStringLiteral("C_BusinessCountry")); }
    void SetBusinessCountry(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_BusinessCountry"), AValue); }
    // CompactGroup builds the names of the further slots from this one by adding 2, 3 and 4, so
    // the four columns must keep that naming.
    QString BusinessPhone() const { return GetStringFieldValue(QStringLiteral("C_BusinessPhone")); }
    void SetBusinessPhone(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_BusinessPhone"), AValue); }
    QString BusinessPhone2() const { return GetStringFieldValue(QStringLiteral("C_BusinessPhone2")); }
    void SetBusinessPhone2(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_BusinessPhone2"), AValue); }
    QString BusinessPhone3() const { return GetStringFieldValue(QStringLiteral("C_BusinessPhone3")); }
    void SetBusinessPhone3(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_BusinessPhone3"), AValue); }
    QString BusinessPhone4() const { return GetStringFieldValue(QStringLiteral("C_BusinessPhone4")); }
    void SetBusinessPhone4(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_BusinessPhone4"), AValue); }
    QString BusinessFax() const { return GetStringFieldValue(QStringLiteral("C_BusinessFax")); }
    void SetBusinessFax(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_BusinessFax"), AValue); }
    QString BusinessWebPage() const { return GetStringFieldValue(QStringLiteral("C_BusinessWebPage")); }
    void SetBusinessWebPage(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_BusinessWebPage"), AValue); }
    // The first filled address after a save: if only Email2 was entered, saving moves it here and
    // clears Email2.
    QString Email() const { return GetStringFieldValue(QStringLiteral("C_Email")); }
    void SetEmail(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Email"), AValue); }
    QString Email2() const { return GetStringFieldValue(QStringLiteral("C_Email2")); }
    void SetEmail2(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Email2"), AValue); }
    QString Email3() const { return GetStringFieldValue(QStringLiteral("C_Email3")); }
    void SetEmail3(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Email3"), AValue); }
    QString Email4() const { return GetStringFieldValue(QStringLiteral("C_Email4")); }
    void SetEmail4(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Email4"), AValue); }
    // Compacted on save like the phones, as a group of its own; values never move between groups.
    QString Mobile() const { return GetStringFieldValue(QStringLiteral("C_Mobile")); }
    void SetMobile(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Mobile"), AValue); }
    QString Mobile2() const { return GetStringFieldValue(QStringLiteral("C_Mobile2")); }
    void SetMobile2(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Mobile2"), AValue); }
    QString Mobile3() const { return GetStringFieldValue(QStringLiteral("C_Mobile3")); }
    void SetMobile3(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Mobile3"), AValue); }
    QString Mobile4() const { return GetStringFieldValue(QStringLiteral("C_Mobile4")); }
    void SetMobile4(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_Mobile4"), AValue); }
    // Numbered like the phones but not compacted on save, so an empty slot may stand before a
    // filled one.
    QString IM() const { return GetStringFieldValue(QStringLiteral("C_IM")); }
    void SetIM(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_IM"), AValue); }
    QString IM2() const { return GetStringFieldValue(QStringLiteral("C_IM2")); }
    void SetIM2(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_IM2"), AValue); }
    QString IM3() const { return GetStringFieldValue(QStringLiteral("C_IM3")); }
    void SetIM3(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_IM3"), AValue); }
    QString IM4() const { return GetStringFieldValue(QStringLiteral("C_IM4")); }
    void SetIM4(const QString& AValue) { SetStringFieldValue(QStringLiteral("C_IM4"), AValue); }

protected:
    // A null column and an empty text cannot be told apart through this call.
    QString GetStringFieldValue(const QString& AFieldName) const;
    // Writes the text as given; an empty value is stored as an empty text and does not clear the
    // column to null.
    void SetStringFieldValue(const QString& AFieldName, const QString& AValue);
    bool GetBoolFieldValue(const QString& AFieldName) const;
    // Stores 1 for true and 0 for false.
    void SetBoolFieldValue(const QString& AFieldName, bool AValue);
    // An empty column reads as 0.
    int GetOrdinalFieldValue(const QString& AFieldName) const;
    // Takes the enum already cast to int. The number becomes stored data, so renumbering an enum
    // would change the meaning of existing rows.
    void SetOrdinalFieldValue(const QString& AFieldName, int AValue);
};

// Declared ahead because TContact owns one through a unique_ptr, while the class itself needs
// TContact and follows further down.
class TContactFieldRelations;

// The kind-level answers of contacts.
class TContactInfo : public TInfoClassInfo {
public:
    using TInfoClassInfo::TInfoClassInfo;
    // A fixed value that identifies contacts among the kinds of information; changing it would
    // break whatever refers to the kind by its GUID.
    TGUID InfoTypeGUID() const override;
    // This name and the other titles come from the language store at each call and are not kept
    // here, so they follow the store.
    QString InfoTypeName() const override;
    QString InfoTypePluralName() const override;
    QString TitleOfAll() const override;
    QString TitleOfDeleted() const override;
    QString TitleOfMyInfos() const override;
    // The three picture methods answer the same index, so selecting the node of all contacts does
    // not change its picture.
    int ImageIndex() const override;
    int ImageIndexOfAll() const override;
    int SelectedIndexOfAll() const override;
    QString GotoShortCut() const override;
    QString NewInfoShortCut() const override;
    // Details and comments are shown by default, with the comment at 60 percent of the width.
    TGeneralViewSettingRec DefaultGeneralViewSetting() const override;
    // Names the two columns with search abbreviations, one for the full name and one for the
    // title.
    QStringList GetAbbrFieldNames() const override;
};

class TContact : public TContactRec {
    QV_DOMAIN_CLASS(TContact, TContactRec)
    QV_INFO_CLASS(TContact, TContactInfo)
public:
    TContact();
    ~TContact() override;

    // The photo list, made on first use (read from "C_Photos" unless the
    // contact is new) and owned by the contact.
    TContactPhotos* Photos();
    // The list as it is; nullptr before first use.
    TContactPhotos* PhotosObject() const { return FPhotos.get(); }
    // The "C_Photos" column.
    TField& PhotosField() const;
    // Answers false while the list has not been made, and does not make it.
    bool PhotosModified() const;

    // Compared with the values as loaded, last saved or last marked not
    // modified. The name is compared exactly, so a change of letter case
    // counts (the birthday event's subject follows it).
    bool NameModified() const;
    // False only for the same day in the same calendar.
    bool BirthdayModified() const;
    // Tests the day and the calendar in the same way as BirthdayModified.
    bool AnniversaryModified() const;
    // Compares the present flag with the remembered one, so switching it on and off again counts
    // as no change.
    bool RemindBirthdayModified() const;
    bool RemindAnniversaryModified() const;
    // Overwrites the remembered values with the present ones. Code that still needs the old
    // values, or the answers of the Modified tests, has to read them before this call.
    void RememberOriginalValues();

    // The values as remembered.
    const QString& OldName() const { return FOldName; }
    // NullDateTime when there was no birthday or the contact was made new. It may include a time
    // of day, since only the comparison drops it.
    TDateTime OldBirthday() const { return FOldBirthday; }
    // Belongs with OldBirthday: the old date has to be read in this calendar and not in the
    // present one.
    int32_t OldBirthdayCalendarID() const { return FOldBirthdayCalendarID; }
    TDateTime OldAnniversary() const { return FOldAnniversary; }
    int32_t OldAnniversaryCalendarID() const { return FOldAnniversaryCalendarID; }
    // Together with RemindBirthday this tells a reminder switched on from one switched off.
    bool OldRemindBirthday() const { return FOldRemindBirthday; }
    bool OldRemindAnniversary() const { return FOldRemindAnniversary; }
    // The photo list's text (the "C_Photos" column) as loaded or last saved:
    // a save writes the change made to the list since then.
    const QString& OldPhotos() const { return FOldPhotos; }

    // ---- Overrides
    // Moves a modified photo list into its column, clears the remind flags of
    // empty dates and moves the filled phones, mobiles and e-mails to the front
    // of their slots.
    void PrepareForSave() override;
    // Also true when nothing but the photo list has changed.
    bool GetModified() const override;
    // With false it does more than clear a flag: it renews the remembered values, after which the
    // Modified tests start afresh.
    void SetModified(bool AValue) override;
    // Loads the photo list along with the inherited extra data, so PhotosObject() is not null
    // afterwards.
    void EnsureLoadOtherInfo() override;
    // A contact made new remembers nothing stored: a reminder switched on is
    // a change, so its save makes the contact's own reminding events.
    void SetAsNew() override;

protected:
    // Fills in the starting values, among them the calendars, countries and orders taken from the
    // program options.
    void InitNewObject() override;
    // Copies the source's photos into this contact's own list; the lists themselves are not
    // shared.
    void CopyOtherInfo(TDomainObject* ASource) override;
    // Discards the photo list and renews the remembered values from the row.
    void ResetOtherInfo() override;
    // Connects the composition handlers after the inherited ones are registered.
    void RegisterFieldOnChanges() override;
    void AfterConstruction() override;

private:
    // Expects the name of the first slot of a group whose other columns end in 2, 3 and 4.
    void CompactGroup(const QString& ABaseFieldName);

    // Null until Photos() is first called and again after ResetOtherInfo. Null means not loaded,
    // not that the contact has no photos.
    std::unique_ptr<TContactPhotos> FPhotos;
    // Holds the target of the registered handlers and so has to live as long as they do; it is
    // made once and not replaced.
    std::unique_ptr<TContactFieldRelations> FFieldRelations;
    // This field and the FOld fields after it are one snapshot, replaced as a whole by
    // RememberOriginalValues. The starting values equal those of a blank contact.
    QString FOldName;
    TDateTime FOldBirthday = NullDateTime;
    int32_t FOldBirthdayCalendarID = NullID;
    TDateTime FOldAnniversary = NullDateTime;
    int32_t FOldAnniversaryCalendarID = NullID;
    bool FOldRemindBirthday = false;
    bool FOldRemindAnniversary = false;
    // Kept as text and not as a list, so later edits of the list objects cannot alter it.
    QString FOldPhotos;
};

// Composes the full name from its parts and splits it again, chooses its
// order and makes its search abbreviations, after the user options. Each
// operation also exists as a static function that takes the contact.
class TContactFullNameMgr {
public:
    // Stores the pointer without taking ownership. The operations use it untested, so it must not
    // be null.
    explicit TContactFullNameMgr(TContact* AContact) : FContact(AContact) {}

    // The parts joined in the order's way; the empty text for fnoOther and for
    // values outside the orders.
    static QString ComposeFullName(TFullNameOrder AOrder, const QString& AFirstName, const QString& AMiddleName,
                                   const QString& ALastName);
    // Uses the parts as they are in the contact now and writes nothing, so it can be called to try
    // out an order.
    QString ComposeFullName(TFullNameOrder AOrder) const;
    // Every character in the code range 32 to 126 (the empty text is Latin).
    static bool IsLatinText(const QString& AText);
    // The orders that put the last name first.
    static bool IsLastNameFirstOrder(TFullNameOrder AOrder);

    // Overwrites the full name from the parts, and may set the order when the contact has none.
    void AutoSetFullName();
    // Changes the order only, and leaves it alone when the full name is empty.
    void AutoSetFullNameOrder();
    // Overwrites the name parts from the full name; does nothing unless the user's option is to
    // enter full names.
    void ExtractFullName();
    // Depends on the parts and the order as well as on the full name, so they should agree with
    // the name when it runs.
    void AutoSetFullNameAbbr();
    // The distinct non-empty compositions: the default order first, then the
    // orders in ascending order.
    void FillFullNameList(QStringList& AList) const;

    // The static forms serve callers that have just a contact, such as the handlers of
    // TContactFieldRelations.
    static void AutoSetFullName(TContact* AContact);
    static void AutoSetFullNameOrder(TContact* AContact);
    static void ExtractFullName(TContact* AContact);
    static void AutoSetFullNameAbbr(TContact* AContact);
    static void FillFullNameList(TContact* AContact, QStringList& AList);

private:
    // For names with a space or comma and for Latin text. It may leave the parts untouched when no
    // order is known.
    void SplitBySeparators(const QString& AFullName);
    // For unseparated names that are not Latin. The text must not be empty, since at least one
    // character is taken as the surname.
    void SplitBySurname(const QString& AFullName);

    // Not owned; the contact must stay alive while the manager is used.
    TContact* FContact;
};

// Composes the title from full name, company and nickname, chooses its order
// and makes its search abbreviation.
class TContactTitleMgr {
public:
    // Does not take ownership, and needs a contact that is not null.
    explicit TContactTitleMgr(TContact* AContact) : FContact(AContact) {}

    // Works on plain texts and needs no contact. When one of two joined parts is empty, the other
    // stands alone without a comma.
    static QString ComposeTitle(TContactTitleOrder AOrder, const QString& AFullName, const QString& ACompany,
                                const QString& ANickname);
    // Composes from the contact's present full name, company and nickname without changing the
    // title.
    QString ComposeTitle(TContactTitleOrder AOrder) const;

    // Recomposes the title in the contact's order; does nothing for ctoOther.
    void AutoSetTitle();
    // Sets the order to fit the title, or ctoOther when no order gives that text.
    void AutoSetTitleOrder();
    void AutoSetTitleAbbr();
    // Replaces the contents of the list with the distinct non-empty titles, the default order's
    // first, so it may end up empty.
    void FillTitleList(QStringList& AList) const;

    // Static forms for a single call, used by the change handlers.
    static void AutoSetTitle(TContact* AContact);
    static void AutoSetTitleOrder(TContact* AContact);
    static void AutoSetTitleAbbr(TContact* AContact);
    static void FillTitleList(TContact* AContact, QStringList& AList);

private:
    TContact* FContact;
};

// Installs the composition rules as field change handlers of a contact.
class TContactFieldRelations {
public:
    // The contact creates this object and owns it, so the pointer back stays valid for the
    // object's life.
    explicit TContactFieldRelations(TContact* AContact) : FContact(AContact) {}
    TContact* Contact() const { return FContact; }
    // Registers handlers that are bound to this object and not to a copy, so it must stay at its
    // address afterwards.
    void RegisterFieldOnChanges();

    // The handlers.
    void AutoSetFullName() { TContactFullNameMgr::AutoSetFullName(FContact); }
    // Runs after a change to the full name and writes C_FullNameOrder; it is kept apart from
    // AutoSetFullName, which watches that column.
    void AutoSetFullNameOrder() { TContactFullNameMgr::AutoSetFullNameOrder(FContact); }
    // Runs after a change to the full name and writes the parts that AutoSetFullName watches,
    // hence their exclusion.
    void ExtractFullName() { TContactFullNameMgr::ExtractFullName(FContact); }
    // Writes only the abbreviation column, which has no handler here, so the chain of changes ends
    // with it.
    void AutoSetFullNameAbbr() { TContactFullNameMgr::AutoSetFullNameAbbr(FContact); }
    // Runs for the full name, company, nickname and title order, which together determine the
    // title.
    void AutoSetTitle() { TContactTitleMgr::AutoSetTitle(FContact); }
    // Excluded against AutoSetTitle, because each writes the column that the other watches.
    void AutoSetTitleOrder() { TContactTitleMgr::AutoSetTitleOrder(FContact); }
    void AutoSetTitleAbbr() { TContactTitleMgr::AutoSetTitleAbbr(FContact); }

private:
    // Points back to the owner; deleting it from here would be wrong.
    TContact* FContact;
};
