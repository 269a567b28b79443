// The Import Holidays dialog on the offscreen platform, over a data file and
// the holiday files of the installation's language folder: the groups and the
// default group by language, the list and its check marks, when Import is
// allowed, the days box, and Cancel or closing during an import.

#include "CalendarMgr.h"
#include "CalendarRegistry.h"
#include "DateTimeCore.h"
#include "ImportHolidaysFrm.h"
#include "InfoTypes.h"
#include "KeyboardWalk.h"
#include "LunarCalendar.h"
#include "RecordKindsTestSupport.h"
#include "TestSupport.h"
#include "XoDBFileTestSupport.h"
#include "XoMultiLang.h"
#include "qvDialogAnswers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ImportHolidaysFormTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        QList<TXoCalendarSystemInfo> calendars;
        for (const TGUID& guid : TCalendarRegistry::GetCalendarGUIDs())
            calendars.append(
                {guid.toString(QUuid::WithBraces).toUpper(), TCalendarRegistry::IsGregorianCalendar(guid)});
        FRecordModel->Calendars = calendars;
        TCalendarMgr::Register();
        TInfoTypeMgr::Sole();
        DBFile().Open(MakeFile(QStringLiteral("Holidays.cvqw")), QString());
        SetClock([] { return EncodeDateTime(2030, 6, 30, 12, 0, 0, 0); });
        for (const char* name : {"UnitedStates.zqk", "Austria.zqk", "China.zqk"})
            WriteProgramFile(QStringLiteral("Language/English/Holiday/") + QLatin1String(name),
                             ReadWholeFile(TestDataPath(QStringLiteral("holidays/") + QLatin1String(name))));
        WriteProgramFile(QStringLiteral("Language/English/Holiday/Anywhere.zqk"),
                         "[Info]\nTitle=Anywhere\nLangID=0\n[Gregorian]\nA=1.1,World Day\n");
        // Not offered: no holiday in it, and not a holiday file.
        WriteProgramFile(QStringLiteral("Language/English/Holiday/Empty.zqk"), "[Info]\nTitle=Empty\n");
        WriteProgramFile(QStringLiteral("Language/English/Holiday/Notes.txt"), "[Gregorian]\nA=1.1,Not here\n");
        TImportHolidaysForm::SetUserLangIDProvider([] { return 1033; });
    }
    void TearDown() override
    {
        FForm.reset();
        SetClock(nullptr);
        DBFile().Close({}, false, false);
        TXoDBFileTest::TearDown();
        TCalendarMgr::Register();
        TLunarCalendarLangChangedListener::Sole();
    }
    void AllowImportAll() const
    {
        WriteProgramFile(QStringLiteral("Language/English/Holiday/Holiday.ini"),
                         "[General]\nAllowImportAllHolidays=1\n");
    }
    TImportHolidaysForm& Form()
    {
        if (!FForm)
            FForm.reset(TqvBaseForm::Create<TImportHolidaysForm>(nullptr));
        return *FForm;
    }
    QStringList Lines()
    {
        QStringList result;
        for (int i = 0; i < Form().clbHolidays()->count(); ++i) {
            const QListWidgetItem* item = Form().clbHolidays()->item(i);
            result << (item->checkState() == Qt::Checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) +
                          item->text();
        }
        return result;
    }
    QStringList Groups()
    {
        QStringList result;
        for (int i = 0; i < Form().cbPredefinedHolidayGroups()->count(); ++i)
            result << Form().cbPredefinedHolidayGroups()->itemText(i);
        return result;
    }
    int Events() { return Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Event")).toInt(); }

    std::unique_ptr<TImportHolidaysForm> FForm;
};

TEST_F(ImportHolidaysFormTest, TheDefaultGroupIsTheFileOfTheUsersLanguage)
{
    const struct {
        int32_t LangID;
        const char* Group;
    } cases[] = {
        {1033, "United States"},
        {2052, "中国"},
        {3079, "Österreich"},
        // no file of the language: the first file for any language
        {1041, "Anywhere"},
    };
    for (const auto& c : cases) {
        TImportHolidaysForm::SetUserLangIDProvider([&c] { return c.LangID; });
        FForm.reset();
        EXPECT_EQ(Groups(), (QStringList{"Anywhere", "Österreich", "中国", "United States"}));
        EXPECT_EQ(Form().cbPredefinedHolidayGroups()->currentText(), QString::fromUtf8(c.Group)) << c.LangID;
        EXPECT_TRUE(Form().rbImportPredefinedHolidays()->isChecked());
        EXPECT_EQ(Form().lblHolidayGroupTitle()->text(), QString::fromUtf8(c.Group) + QLatin1Char(':'));
    }
    // Choosing another group lists its holidays, all checked.
    Form().cbPredefinedHolidayGroups()->setCurrentIndex(1);
    EXPECT_EQ(Lines(), (QStringList{"[x] Nationalfeiertag", "[x] Christtag", "[x] Ostermontag"}));
    EXPECT_TRUE(Form().actImport()->isEnabled());
}

TEST_F(ImportHolidaysFormTest, AllPredefinedHolidaysListsEveryFileInFileOrder)
{
    AllowImportAll();
    EXPECT_EQ(Groups(), (QStringList{TXoRSStore::Sole()->AllPredefinedHolidays(), "Anywhere", "Österreich", "中国",
                                     "United States"}));
    EXPECT_EQ(Form().cbPredefinedHolidayGroups()->currentIndex(), 0);
    EXPECT_EQ(Form().lblHolidayGroupTitle()->text(), QStringLiteral("[All Predefined Holidays]:"));
    EXPECT_EQ(Lines(),
              (QStringList{"[x] World Day", "[x] Nationalfeiertag", "[x] Christtag", "[x] Ostermontag", "[x] 元旦",
                           "[x] 国庆节", "[x] 春节", "[x] 中秋节", "[x] New Year's Day", "[x] Independence Day",
                           "[x] Memorial Day", "[x] Thanksgiving Day", "[x] Good Friday"}));
    EXPECT_EQ(Form().HolidayFileInfos().size(), 4);
}

TEST_F(ImportHolidaysFormTest, ImportNeedsACheckedLine)
{
    EXPECT_TRUE(Form().actImport()->isEnabled());
    Form().actUnselectAll()->trigger();
    EXPECT_EQ(Lines(), (QStringList{"[ ] New Year's Day", "[ ] Independence Day", "[ ] Memorial Day",
                                    "[ ] Thanksgiving Day", "[ ] Good Friday"}));
    EXPECT_FALSE(Form().actImport()->isEnabled());
    Form().clbHolidays()->item(2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(Form().actImport()->isEnabled());
    Form().actReverseSelect()->trigger();
    EXPECT_EQ(Lines(), (QStringList{"[x] New Year's Day", "[x] Independence Day", "[ ] Memorial Day",
                                    "[x] Thanksgiving Day", "[x] Good Friday"}));
    Form().actSelectAll()->trigger();
    EXPECT_FALSE(Lines().join(QString()).contains(QStringLiteral("[ ]")));
}

TEST_F(ImportHolidaysFormTest, TheDaysBoxAcceptsWholeDaysUpTo9999OnlyWhenRemindIsChecked)
{
    EXPECT_EQ(Form().cbRemindBeforeDays()->currentText(), QStringLiteral("5"));
    EXPECT_FALSE(Form().cbRemindBeforeDays()->isEnabled());
    Form().cbRemind()->setChecked(true);
    EXPECT_TRUE(Form().cbRemindBeforeDays()->isEnabled());
    const struct {
        const char* Text;
        bool Accepted;
    } cases[] = {{"5", true},    {"0", true}, {"9999", true}, {" 12 ", true},        {"10000", false}, {"-1", false},
                 {"abc", false}, {"", false}, {"1.5", false}, {"4294967297", false}, {"1e3", false},   {"+3", false}};
    for (const auto& c : cases) {
        Form().cbRemindBeforeDays()->setEditText(QString::fromUtf8(c.Text));
        EXPECT_EQ(Form().actImport()->isEnabled(), c.Accepted) << c.Text;
        int32_t days = -7;
        EXPECT_EQ(TImportHolidaysForm::TryRemindBeforeDays(QString::fromUtf8(c.Text), days), c.Accepted) << c.Text;
    }
    // Without Remind the text does not stop the import.
    Form().cbRemind()->setChecked(false);
    EXPECT_TRUE(Form().actImport()->isEnabled());
}

// The keyboard with either source chosen and the reminder on: every label's
// letter leads to its box, no letter is taken twice, the days box keeps
// what is typed.
TEST_F(ImportHolidaysFormTest, EveryLabelsLetterLeadsToItsBoxAndNoLetterIsTakenTwice)
{
    TImportHolidaysForm& form = Form();
    ShowActive(&form);
    const QStringList faults = KeyboardWalk::WindowFaults(&form, [&](const std::function<void()>& ACheck) {
        form.cbRemind()->setChecked(true);
        ACheck();
        form.rbImportFromHolidaysFile()->setChecked(true);
        ASSERT_TRUE(form.rbImportFromHolidaysFile()->isChecked());
        ACheck();
    });
    EXPECT_EQ(faults, QStringList());
    form.hide();
}

TEST_F(ImportHolidaysFormTest, AnImportReportsTheCountAndClosesWithOK)
{
    QStringList boxes;
    TqvFunctionDialogAnswerer answerer;
    answerer.OnMessageBox = [&](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
        boxes << ARequest.Text;
        AResult = mrOk;
        return true;
    };
    TqvScopedDialogAnswerer scope(&answerer);
    Form().cbRemind()->setChecked(true);
    Form().cbRemindBeforeDays()->setEditText(QStringLiteral("3"));
    Form().clbHolidays()->item(0)->setCheckState(Qt::Unchecked);
    Form().actImport()->trigger();
    EXPECT_EQ(Form().result(), mrOk);
    EXPECT_EQ(boxes, QStringList{"Import was successful! 4 records have been imported."});
    EXPECT_EQ(Events(), 4);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Event WHERE C_RemindBeforeMinutes = 4320")).toInt(), 4);
}

TEST_F(ImportHolidaysFormTest, AHolidayThatCouldNotBeWrittenIsNamedInAWarningAndNotCounted)
{
    Exec({QStringLiteral("CREATE EXCEPTION E_TestLinkRefused 'The link was refused'"),
          QStringLiteral("CREATE TRIGGER TR_TestRefuseLink FOR T_InfoFolder BEFORE INSERT AS BEGIN "
                         "IF (EXISTS (SELECT 1 FROM T_Event WHERE C_ID = NEW.C_InfoID AND "
                         "C_Subject = 'Memorial Day')) THEN EXCEPTION E_TestLinkRefused; END")});
    QList<TqvMessageBoxRequest> boxes;
    TqvFunctionDialogAnswerer answerer;
    answerer.OnMessageBox = [&](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
        boxes << ARequest;
        AResult = mrOk;
        return true;
    };
    TqvScopedDialogAnswerer scope(&answerer);
    Form().actImport()->trigger();
    EXPECT_EQ(Form().result(), mrOk);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Icon, TqvMessageBoxRequest::TIcon::Warning);
    EXPECT_TRUE(boxes[0].Text.startsWith(QStringLiteral("4 records have been imported. These holidays could not be "
                                                        "imported:\r\nMemorial Day: ")))
        << boxes[0].Text.toStdString();
    EXPECT_TRUE(boxes[0].Text.contains(QStringLiteral("The link was refused"))) << boxes[0].Text.toStdString();
    EXPECT_EQ(Events(), 4);
}

TEST_F(ImportHolidaysFormTest, CancelOrClosingDuringAnImportAsksAndYesImportsNothing)
{
    const struct {
        const char* Name;
        bool Close;
        TModalResult Answer;
        int Events;
        TModalResult Result;
    } cases[] = {
        {"Cancel, Yes", false, mrYes, 0, mrCancel},
        {"Cancel, No", false, mrNo, 5, mrOk},
        {"close, Yes", true, mrYes, 0, mrCancel},
    };
    for (const auto& c : cases) {
        FForm.reset();
        Exec({QStringLiteral("DELETE FROM T_Event")});
        QStringList questions;
        TqvFunctionDialogAnswerer answerer;
        answerer.OnMessageBox = [&](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            if (ARequest.Text == TXoRSStore::Sole()->QueryAbortImport()) {
                questions << ARequest.Text;
                EXPECT_TRUE(Form().Importing());
                EXPECT_FALSE(Form().actImport()->isEnabled());
                EXPECT_TRUE(Form().actCancel()->isEnabled());
                EXPECT_TRUE(Form().pbProgress()->isVisibleTo(&Form()));
                AResult = c.Answer;
            } else {
                AResult = mrOk;
            }
            return true;
        };
        TqvScopedDialogAnswerer scope(&answerer);
        Form().show();
        // Pressed while the import reports its progress.
        QTimer::singleShot(0, &Form(), [&] {
            if (c.Close)
                Form().close();
            else
                Form().actCancel()->trigger();
        });
        Form().actImport()->trigger();
        EXPECT_EQ(questions.size(), 1) << c.Name;
        EXPECT_EQ(Form().result(), c.Result) << c.Name;
        EXPECT_EQ(Events(), c.Events) << c.Name;
        EXPECT_FALSE(Form().Importing());
    }
}

TEST_F(ImportHolidaysFormTest, WithoutPredefinedFilesOnlyAChosenFileRemains)
{
    for (const char* name : {"UnitedStates.zqk", "Austria.zqk", "China.zqk", "Anywhere.zqk"})
        QFile::remove(ProgramPath() + QStringLiteral("Language/English/Holiday/") + QLatin1String(name));
    EXPECT_EQ(Form().cbPredefinedHolidayGroups()->count(), 0);
    EXPECT_FALSE(Form().rbImportPredefinedHolidays()->isEnabled());
    EXPECT_TRUE(Form().rbImportFromHolidaysFile()->isChecked());
    EXPECT_EQ(Form().clbHolidays()->count(), 0);
    EXPECT_FALSE(Form().actImport()->isEnabled());
    EXPECT_FALSE(Form().actSelectAll()->isEnabled());
    // A chosen file lists its holidays under its title.
    Form().edtHolidaysFile()->setText(TestDataPath(QStringLiteral("holidays/Austria.zqk")));
    Form().Reload();
    EXPECT_EQ(Form().lblHolidayGroupTitle()->text(), QStringLiteral("Österreich:"));
    EXPECT_EQ(Form().clbHolidays()->count(), 3);
    EXPECT_TRUE(Form().actImport()->isEnabled());
    // One that cannot be read lists nothing.
    Form().edtHolidaysFile()->setText(FRoot.FilePath(QStringLiteral("missing.zqk")));
    Form().Reload();
    EXPECT_EQ(Form().clbHolidays()->count(), 0);
    EXPECT_FALSE(Form().actImport()->isEnabled());
}

TEST_F(ImportHolidaysFormTest, TheShippedFilesAreOfferedByCountryAndOneIsImported)
{
    const QString folder = ProgramPath() + QStringLiteral("Language/English/Holiday/");
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        QFile::remove(folder + name);
    const QDir shipped(QString::fromUtf8(PIM_LANGUAGE_DIR) + QStringLiteral("/English/Holiday"));
    for (const QString& name : shipped.entryList({QStringLiteral("*.zqk")}))
        WriteProgramFile(QStringLiteral("Language/English/Holiday/") + name, ReadWholeFile(shipped.filePath(name)));
    // English of the United Kingdom, then of Hong Kong, picks that country.
    TImportHolidaysForm::SetUserLangIDProvider([] { return 2057; });
    EXPECT_EQ(Groups(), (QStringList{"Australia", "Canada", "Hong Kong", "Ireland", "New Zealand", "Singapore",
                                     "South Africa", "United Kingdom", "United States"}));
    EXPECT_EQ(Form().cbPredefinedHolidayGroups()->currentText(), QStringLiteral("United Kingdom"));
    EXPECT_TRUE(Lines().contains(QStringLiteral("[x] Boxing Day")));
    TImportHolidaysForm::SetUserLangIDProvider([] { return 15369; });
    FForm.reset();
    EXPECT_EQ(Form().cbPredefinedHolidayGroups()->currentText(), QStringLiteral("Hong Kong"));
    EXPECT_EQ(Form().lblHolidayGroupTitle()->text(), QStringLiteral("Hong Kong:"));
    const int lines = Form().clbHolidays()->count();
    EXPECT_EQ(lines, 16);
    EXPECT_TRUE(Lines().contains(QStringLiteral("[x] Chinese Mid-Autumn Festival")));

    TqvFunctionDialogAnswerer answerer;
    answerer.OnMessageBox = [](const TqvMessageBoxRequest&, TModalResult& AResult) {
        AResult = mrOk;
        return true;
    };
    TqvScopedDialogAnswerer scope(&answerer);
    Form().cbCheckDupHoliday()->setChecked(true);
    Form().actImport()->trigger();
    EXPECT_EQ(Form().result(), mrOk);
    EXPECT_EQ(Events(), lines);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Event WHERE C_Location = 'Hong Kong' AND C_LabelID = 12"))
                  .toInt(),
              lines);
    const int32_t lunar = TCalendarMgr::Sole()->ItemByCalendarGUID(TLunarCalendar::CalendarGUID())->Key();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Event WHERE C_CalendarID = %1").arg(lunar)).toInt(), 7);
    // A lunar festival's series starts on its day of last year (lunar 5.5).
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Event WHERE C_Subject = 'Tuen Ng Festival' AND "
                                    "CAST(C_RecurrenceStartDate AS DATE) = DATE '2029-06-16'"))
                  .toInt(),
              1);
}

TEST(ImportHolidaysFormLangID, TheLanguageIdentifierOfALocale)
{
    const struct {
        const char* Locale;
        int32_t LangID;
    } cases[] = {{"C", 1033},     {"en_US", 1033}, {"en_GB", 2057},  {"en_AU", 3081},  {"en_CA", 4105}, {"en_NZ", 5129},
                 {"en_IE", 6153}, {"en_ZA", 7177}, {"en_HK", 15369}, {"en_SG", 18441}, {"en_IN", 1033}, {"zh_CN", 2052},
                 {"zh_TW", 1028}, {"de_AT", 1031}, {"fr_FR", 1036},  {"fr_CA", 3084},  {"ja_JP", 1041}, {"sw_KE", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TImportHolidaysForm::LangIDOfLocale(QLocale(QString::fromLatin1(c.Locale))), c.LangID) << c.Locale;
}

} // namespace
