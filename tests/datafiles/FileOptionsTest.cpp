// The settings a data file keeps for each user and for all users, on a file
// shared by several users with their real rights.

#include "FileOptions.h"
#include "HandledErrors.h"
#include "MultiUserTestSupport.h"

namespace {

// The Stored* helpers read the columns by SQL and not through the options objects, so a test can
// compare what the file holds with what the objects hold in memory.
class FileOptionsTest : public TMultiUserFileTest {
protected:
    // A trigger of another client that refuses every update of the table while
    // SetRefusing(true) holds. Installed before the users log in, so that their
    // statements know it.
    void InstallRefusal(const QString& ATable) const
    {
        // Table and exception come first, because the INSERT and the trigger body below refer to
        // them. The single row starts at 0, so the trigger lets updates pass until
        // SetRefusing(true).
        AdminExec({QStringLiteral("CREATE TABLE T_TestRefusal (C_On SMALLINT)"),
                   QStringLiteral("CREATE EXCEPTION E_Refused 'the row cannot be written'")});
        AdminExec({QStringLiteral("INSERT INTO T_TestRefusal VALUES (0)"),
                   QStringLiteral("CREATE TRIGGER T_Refuse FOR %1 BEFORE UPDATE AS BEGIN IF (EXISTS(SELECT 1 FROM "
                                  "T_TestRefusal WHERE C_On = 1)) THEN EXCEPTION E_Refused; END")
                       .arg(ATable)});
        // The rights go to the trigger itself, so the users whose updates fire it need none on the
        // table or the exception.
        AdminExec({QStringLiteral("GRANT SELECT ON T_TestRefusal TO TRIGGER T_Refuse"),
                   QStringLiteral("GRANT USAGE ON EXCEPTION E_Refused TO TRIGGER T_Refuse")});
    }
    void SetRefusing(bool AOn) const
    {
        // No WHERE is needed, as the table holds one row. The bool becomes 1 or 0, and the trigger
        // compares with 1.
        AdminExec({QStringLiteral("UPDATE T_TestRefusal SET C_On = %1").arg(int(AOn))});
    }
    QString StoredGeneral(int AUserID) const
    {
        // A NULL column comes back as an empty string, so comparing the result with QString()
        // covers both "never written" and "empty". A test that must tell them apart has to ask the
        // variant for isNull().
        return AdminScalar(
                   QStringLiteral("SELECT C_GeneralFileOptions FROM T_FileOptions WHERE C_UserID = %1").arg(AUserID))
            .toString();
    }
    QString StoredShared() const
    {
        // Read without a user id: this row is shared by all users, unlike the rows of
        // T_FileOptions.
        return AdminScalar(QStringLiteral("SELECT C_GeneralFileOptions FROM T_GlobalFileOptions")).toString();
    }
    QString StoredCategories() const
    {
        return AdminScalar(QStringLiteral("SELECT C_Categories FROM T_GlobalFileOptions")).toString();
    }
};

} // namespace

TEST_F(FileOptionsTest, AUserWhoOpensTheFileFirstGetsARowWithTheDefaultLayouts)
{
    // In these tests alice has user id 2, bob 3 and the administrator 1; the ids in the SQL texts
    // depend on that.
    LoginAs(QStringLiteral("alice"));
    const QString ofAlice = QStringLiteral(" FROM T_FileOptions WHERE C_UserID = 2");
    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT COUNT(*)") + ofAlice).toInt(), 1);
    // Checked on the raw value: the new row leaves the general options NULL, while the two layout
    // columns get a default text.
    EXPECT_TRUE(AdminScalar(QStringLiteral("SELECT C_GeneralFileOptions") + ofAlice).isNull());
    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT C_CalendarTaskPaneGVSetting") + ofAlice).toString(),
              QStringLiteral("<TaskPane/>"));
    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT C_GlobalSearchResultGVSetting") + ofAlice).toString(),
              QStringLiteral("<SearchResult/>"));

    TFileOptions* options = TFileOptions::Sole();
    EXPECT_EQ(options->GeneralFileOptions(), QString());
    EXPECT_EQ(options->CalendarTaskPaneGridViewSetting(), QStringLiteral("<TaskPane/>"));
    // An empty column must give the same settings as an object built without any text.
    EXPECT_EQ(options->GeneralFileOptionsObj()->AsString(), TGeneralFileOptions().AsString());
    // The stored text is just <TaskPane/>, so the C_Subject column is a default of the task pane's
    // settings object. The search result layout has no such default.
    EXPECT_EQ(options->CalendarTaskPaneGridViewSettingObj()->StretchColumnName(), QStringLiteral("C_Subject"));
    EXPECT_EQ(options->GlobalSearchResultGridViewSettingObj()->StretchColumnName(), QString());

    // Her settings go to her row when the file closes, and come back with it.
    options->GeneralFileOptionsObj()->SetDayViewTimeScale(15);
    options->CalendarTaskPaneGridViewSettingObj()->AddColumn(QStringLiteral("tvTaskC_Subject"), 200, true, false);
    DBFile().Close({}, true, false);
    EXPECT_TRUE(StoredGeneral(2).contains(QStringLiteral("DayViewTimeScale=\"15\"")));
    EXPECT_TRUE(AdminScalar(QStringLiteral("SELECT C_CalendarTaskPaneGVSetting") + ofAlice)
                    .toString()
                    .contains(QStringLiteral("tvTaskC_Subject")));
    EXPECT_EQ(StoredGeneral(1), QString()) << "the administrator's row is untouched";
    EXPECT_EQ(options->GeneralFileOptionsObj()->DayViewTimeScale(), 30) << "no row, the defaults";

    // The second login must find the existing row and not add another. The same options pointer is
    // used across close and login, but the settings object is asked for again each time.
    LoginAs(QStringLiteral("alice"));
    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT COUNT(*)") + ofAlice).toInt(), 1);
    EXPECT_EQ(options->GeneralFileOptionsObj()->DayViewTimeScale(), 15);
    LoginAs(QStringLiteral("bob"));
    EXPECT_EQ(AdminScalar(QStringLiteral("SELECT COUNT(*) FROM T_FileOptions WHERE C_UserID = 3")).toInt(), 1);
    EXPECT_EQ(options->GeneralFileOptionsObj()->DayViewTimeScale(), 30);
}

TEST_F(FileOptionsTest, SavingWritesWhatChangedKeepsWhatFailsAndTriesAgain)
{
    InstallRefusal(QStringLiteral("T_FileOptions"));
    LoginAs(QStringLiteral("alice"));
    TFileOptions* options = TFileOptions::Sole();
    TGeneralFileOptions* general = options->GeneralFileOptionsObj();
    // Called only for its effect: the layout has then been read but not changed, and the first
    // save below has to leave it alone like the general settings.
    options->CalendarTaskPaneGridViewSettingObj();
    SetRefusing(true);
    THandledErrors errors;

    // Settings that were only read write nothing (the refusing trigger stays silent).
    options->Save();
    EXPECT_TRUE(errors.List.isEmpty()) << errors.List.join(QLatin1Char('\n')).toStdString();

    // A change that cannot be stored is reported and kept.
    general->SetHidePasswordInView(false);
    options->Save();
    // Save reports the failure to the error handler and does not raise it, so the test goes on and
    // looks at the list.
    EXPECT_EQ(errors.List.size(), 1);
    EXPECT_FALSE(general->HidePasswordInView());
    EXPECT_EQ(StoredGeneral(2), QString());

    // The next save writes it.
    SetRefusing(false);
    options->Save();
    // The list is never emptied in this test, so a size that is still 1 means that the repeated
    // save reported nothing new.
    EXPECT_EQ(errors.List.size(), 1);
    EXPECT_TRUE(StoredGeneral(2).contains(QStringLiteral("HidePasswordInView=\"0\"")));

    // A change of letter case alone is a change.
    general->SetAttachFilePath(QStringLiteral("/data/sales"));
    options->Save();
    general->SetAttachFilePath(QStringLiteral("/data/Sales"));
    options->Save();
    EXPECT_TRUE(StoredGeneral(2).contains(QStringLiteral("AttachFilePath=\"/data/Sales\"")));
    // The same check for a setting that is given as text and not changed through its object: "a"
    // is stored first, then "A" has to replace it.
    options->SetGlobalSearchResultGridViewSetting(QStringLiteral("<TGridViewSetting FilterInfo=\"a\"/>"));
    options->Save();
    options->SetGlobalSearchResultGridViewSetting(QStringLiteral("<TGridViewSetting FilterInfo=\"A\"/>"));
    options->Save();
    EXPECT_TRUE(
        AdminScalar(QStringLiteral("SELECT C_GlobalSearchResultGVSetting FROM T_FileOptions WHERE C_UserID = 2"))
            .toString()
            .contains(QStringLiteral("FilterInfo=\"A\"")));
    EXPECT_EQ(errors.List.size(), 1);
}

TEST_F(FileOptionsTest, AnOrdinaryUserStoresCategoriesButNotTheSharedSettings)
{
    // Written before alice logs in, so that her options load these values.
    AdminExec({QStringLiteral("UPDATE T_GlobalFileOptions SET C_Categories = 'A,B', C_GeneralFileOptions = "
                              "'<TGlobalGeneralFileOptions HiddenGroupIDs=\"5\"/>'")});
    const QString sharedBefore = StoredShared();
    LoginAs(QStringLiteral("alice"));
    THandledErrors errors;
    TGlobalFileOptions* global = TGlobalFileOptions::Sole();
    EXPECT_EQ(global->CategoryArray(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(TGlobalFileOptions::GroupIsHidden(5));

    // A shared setting she may not store does not keep her categories from being stored.
    global->GeneralFileOptionsObj()->SetIM1Title(QStringLiteral("Chat"));
    // From A,B the call adds B and C and deletes A. B is already there and is not doubled, which
    // leaves B,C.
    global->ModifyCategories({QStringLiteral("B"), QStringLiteral("C")}, {QStringLiteral("A")});
    // With false, the shared setting alice may not store is passed over without an error and only
    // the categories reach the row. With true, further down, the same pending change is reported
    // as an error.
    global->Save(false);
    EXPECT_TRUE(errors.List.isEmpty()) << errors.List.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(StoredCategories(), QStringLiteral("B,C"));
    EXPECT_EQ(StoredShared(), sharedBefore);

    // Storing the shared settings is refused: reported, kept in memory.
    global->Save(true);
    EXPECT_EQ(errors.List.size(), 1);
    EXPECT_EQ(global->GeneralFileOptionsObj()->IM1Title(), QStringLiteral("Chat"));
    EXPECT_EQ(StoredShared(), sharedBefore);

    // A per-user value she sets is refused with a message; it stays in memory.
    LoginAs(QStringLiteral("alice"));
    // Unlike Save, the setters for single users write at once and raise EFileOptionsError when the
    // row cannot be written. The exception is caught by hand because its message is checked too,
    // and only the beginning of it.
    try {
        TGlobalFileOptions::SetUserDepartment(2, QStringLiteral("Sales"));
        ADD_FAILURE() << "the department was stored";
    } catch (const EFileOptionsError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The settings could not be saved in the data file.")))
            << e.Message().toStdString();
    }
    // The value stays in memory although the write failed, so what the getter answers here is not
    // what the file holds.
    EXPECT_EQ(TGlobalFileOptions::GetUserDepartment(2), QStringLiteral("Sales"));
    EXPECT_EQ(StoredShared(), sharedBefore);
}

TEST_F(FileOptionsTest, PerUserListsReadTheRowAgainBeforeTheyChange)
{
    InstallRefusal(QStringLiteral("T_GlobalFileOptions"));
    LoginAs(QStringLiteral("carol"));
    // Another client hides a folder after Carol's options were loaded.
    AdminExec({QStringLiteral("UPDATE T_GlobalFileOptions SET C_GeneralFileOptions = "
                              "'<TGlobalGeneralFileOptions HiddenGroupIDs=\"7\"/>'")});
    // Carol's options were loaded before folder 7 was hidden. If the call changed the loaded list
    // without reading the row again, it would store "12" and lose the 7 of the other client; with
    // the new read it stores "7,12".
    TGlobalFileOptions::SetGroupHidden(12, true);
    EXPECT_EQ(TGlobalGeneralFileOptions(StoredShared()).HiddenGroupIDs(), QStringLiteral("7,12"));
    EXPECT_TRUE(TGlobalFileOptions::GroupIsHidden(7));

    // Nothing changes: nothing is written.
    SetRefusing(true);
    // Folder 12 is already hidden and 99 is not, so both calls ask for the state that exists. The
    // trigger now refuses every update, so a needless write would raise here.
    EXPECT_NO_THROW(TGlobalFileOptions::SetGroupHidden(12, true));
    EXPECT_NO_THROW(TGlobalFileOptions::SetGroupHidden(99, false));
    // A change that cannot be stored raises and stays in memory; the next save stores it.
    EXPECT_THROW(TGlobalFileOptions::SetGroupHidden(7, false), EFileOptionsError);
    EXPECT_FALSE(TGlobalFileOptions::GroupIsHidden(7));
    SetRefusing(false);
    // The row still holds "7,12" while memory holds "12"; this save brings the two together.
    TGlobalFileOptions::Sole()->Save(true);
    EXPECT_EQ(TGlobalGeneralFileOptions(StoredShared()).HiddenGroupIDs(), QStringLiteral("12"));
    TGlobalFileOptions::SetGroupHidden(5, true);
    // New ids go to the end and the list is not sorted by number, hence "12,5".
    EXPECT_EQ(TGlobalGeneralFileOptions(StoredShared()).HiddenGroupIDs(), QStringLiteral("12,5"));

    // Rights, departments and job titles of users: pairs of user id and value.
    TGlobalFileOptions::SetUserRights(2, 0xFFFFFFFF);
    TGlobalFileOptions::SetUserDepartment(2, QStringLiteral("sales"));
    // A second value for the same user replaces the first pair, also when only the letter case
    // differs, so one pair "2=Sales" remains.
    TGlobalFileOptions::SetUserDepartment(2, QStringLiteral("Sales"));
    // Quotes and a comma inside a value must survive the way into the stored text and back.
    TGlobalFileOptions::SetUserJobTitle(3, QStringLiteral("Head of \"IT\", North"));
    const TGlobalGeneralFileOptions stored(StoredShared());
    EXPECT_EQ(stored.UserRights(), QStringLiteral("2=4294967295"));
    EXPECT_EQ(stored.UserDepartments(), QStringLiteral("2=Sales"));
    EXPECT_EQ(TGlobalFileOptions::GetUserRights(2), 0xFFFFFFFFu);
    EXPECT_EQ(TGlobalFileOptions::GetUserJobTitle(3), QStringLiteral("Head of \"IT\", North"));
    // Users without a pair get an empty text or 0, not an error.
    EXPECT_EQ(TGlobalFileOptions::GetUserDepartment(3), QString());
    EXPECT_EQ(TGlobalFileOptions::GetUserRights(3), 0u);
    // Rights text that is not a number must read as 0. User 2 had 4294967295 before this update
    // replaced the whole settings text, so the old value must not linger either.
    AdminExec({QStringLiteral("UPDATE T_GlobalFileOptions SET C_GeneralFileOptions = "
                              "'<TGlobalGeneralFileOptions UserRights=\"2=abc\"/>'")});
    TGlobalFileOptions::SetUserJobTitle(4, QStringLiteral("Boss"));
    EXPECT_EQ(TGlobalFileOptions::GetUserRights(2), 0u);
}

TEST_F(FileOptionsTest, CategoriesAreChangedAsListsAndHiddenFoldersComparedAsWholeIds)
{
    LoginAs(QStringLiteral("sysdba"));
    TGlobalFileOptions* global = TGlobalFileOptions::Sole();
    // Names are compared with letter case: adding "a" to "A,B" gives "A,B,a", and deleting "b"
    // from "A,B,C" finds nothing while "C" goes. A name given twice is added once: "A" with B, B
    // becomes "A,B".
    const struct {
        const char* Before;
        QStringList Added, Deleted;
        const char* After;
    } categories[] = {
        {"A,B", {"B", "C"}, {"A"}, "B,C"}, {"", {"X"}, {}, "X"},         {"A,B", {"a"}, {}, "A,B,a"},
        {"A,B,C", {}, {"b", "C"}, "A,B"},  {"A", {"B", "B"}, {}, "A,B"}, {"A,B", {}, {"A", "B"}, ""},
    };
    for (const auto& c : categories) {
        global->SetCategories(QString::fromLatin1(c.Before));
        global->ModifyCategories(c.Added, c.Deleted);
        EXPECT_EQ(global->Categories(), QString::fromLatin1(c.After)) << c.Before;
    }
    // The last case of the table leaves the list empty, so this save also shows that an empty list
    // is written.
    global->Save(false);
    EXPECT_EQ(StoredCategories(), QString());

    // Searching the text for the digits would go wrong here: 1 and 2 both occur inside "12". The
    // empty list is tried with id 0, because an empty text easily turns into the number 0.
    const struct {
        const char* Hidden;
        int32_t ID;
        bool IsHidden;
    } groups[] = {{"3,12", 12, true}, {"3,12", 1, false},   {"3,12", 3, true},
                  {"3,12", 2, false}, {"3,12", 123, false}, {"", 0, false}};
    for (const auto& g : groups) {
        global->GeneralFileOptionsObj()->SetHiddenGroupIDs(QString::fromLatin1(g.Hidden));
        EXPECT_EQ(TGlobalFileOptions::GroupIsHidden(g.ID), g.IsHidden) << g.Hidden << " " << g.ID;
    }
}

TEST_F(FileOptionsTest, ReadingTheSharedRowSeesOtherClientsButKeepsOwnChanges)
{
    LoginAs(QStringLiteral("carol"));
    TGlobalFileOptions* global = TGlobalFileOptions::Sole();
    // Reading the shared settings object is no change of this client.
    EXPECT_FALSE(TGlobalFileOptions::GroupIsHidden(3));
    // The row changes after carol has loaded it. Had the read above counted as a change of hers,
    // the getters below would keep her old values and not show the new ones.
    AdminExec({QStringLiteral("UPDATE T_GlobalFileOptions SET C_Categories = 'Home,Work', C_GeneralFileOptions = "
                              "'<TGlobalGeneralFileOptions HiddenGroupIDs=\"3\"/>'")});
    EXPECT_EQ(global->Categories(), QStringLiteral("Home,Work"));
    EXPECT_TRUE(TGlobalFileOptions::GroupIsHidden(3));
    global->SetCategories(QStringLiteral("Home"));
    AdminExec({QStringLiteral("UPDATE T_GlobalFileOptions SET C_Categories = 'Other'")});
    EXPECT_EQ(global->Categories(), QStringLiteral("Home")) << "an unsaved change is not lost";
    // The save puts her value over 'Other', which the other client wrote in the meantime; the two
    // lists are not merged.
    global->Save(false);
    EXPECT_EQ(StoredCategories(), QStringLiteral("Home"));
}

TEST_F(FileOptionsTest, TheSharedOptionsWorkOnAGivenConnection)
{
    // The connection stays owned here and Init gets only the bare pointer. As conn is declared
    // before options, it is destroyed after it.
    std::unique_ptr<TqvFIBConnection> conn = Attach(QStringLiteral("SYSDBA"));
    TGlobalFileOptions options;
    options.Init(conn.get());
    EXPECT_TRUE(options.Loaded());
    options.SetCategories(QStringLiteral("Imported"));
    options.GeneralFileOptionsObj()->SetIsPureFirebirdFile(true);
    // Also with false the shared settings are stored here, since SYSDBA may write them; for alice
    // the same call left them out.
    options.Save(false);
    EXPECT_EQ(StoredCategories(), QStringLiteral("Imported"));
    EXPECT_TRUE(TGlobalGeneralFileOptions(StoredShared()).IsPureFirebirdFile());
    // The options worked on the connection alone, without the program's open file.
    EXPECT_FALSE(DBFile().Active());
}

TEST_F(FileOptionsTest, TheCalendarShowsTheEventLabelsOfTheFileThatAreNotHidden)
{
    // The pointer is taken before a file is open and used after the login, so the settings object
    // must stay the same one while the file opens.
    TGeneralFileOptions* options = TFileOptions::Sole()->GeneralFileOptionsObj();
    EXPECT_TRUE(options->ShowInCalendarEventLabelIDs().isEmpty()) << "no open file";
    // The file's labels 1 to 12 are in use, 13 to 50 deleted; label 2 moves last.
    AdminExec({QStringLiteral("UPDATE T_EventLabel SET C_Order = 100 WHERE C_ID = 2")});
    LoginAs(QStringLiteral("alice"));
    // Label 3 is in use and drops out of the list below. Label 20 is deleted and would not be
    // listed anyway, but its flag is kept and shows up at the end of the test.
    options->SetEventLabelShowInCalendar(3, false);
    options->SetEventLabelShowInCalendar(20, false);
    // The ids come in the order of C_Order, which puts label 2 last.
    EXPECT_EQ(options->ShowInCalendarEventLabelIDs(), (TIntegerDynArray{1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 2}));

    // Writing shows the labels of the array and hides the file's other labels;
    // deleted labels keep their flags.
    options->SetShowInCalendarEventLabelIDs({2, 5});
    EXPECT_EQ(options->ShowInCalendarEventLabelIDs(), (TIntegerDynArray{5, 2}));
    EXPECT_EQ(options->NotShowInCalendarEventLabelIDs(), QStringLiteral("1,3,4,6,7,8,9,10,11,12,20"));
}
