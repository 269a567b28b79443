#include "XoMultiLang.h"
#include "qvLanguageTestSupport.h"

#include <QPointer>

#include <functional>
#include <stdexcept>

namespace {

// A form, frame or data module as the engine sees one, without widgets: its
// caption is the property "windowTitle", and it logs the engine's calls.
class TTestLocalizable : public QObject, public IqvLocalizable, public IAppLanguageChangedListener {
public:
    // The object name is also the key of the form's own caption, so TestForm is looked up as
    // TestForm= in the section ASection. The log is not owned and may be null, in which case
    // nothing is recorded.
    TTestLocalizable(const QString& AName, const QString& ASection, QStringList* ALog,
                     TqvLocalizableKind AKind = TqvLocalizableKind::Form, QObject* AParent = nullptr)
        : QObject(AParent), FSection(ASection), FKind(AKind), FLog(ALog)
    {
        setObjectName(AName);
        // A known starting text lets a test see whether the caption was translated or left alone.
        setProperty("windowTitle", QStringLiteral("Design caption"));
    }
    TqvLocalizableKind LocalizableKind() const override { return FKind; }
    QString LangSectionName() const override { return FSection; }
    void BeginLocalize() override { Log(QStringLiteral("begin ")); }
    void EndLocalize() override { Log(QStringLiteral("end ")); }
    void SetHasLocalizedInfo(bool AValue) override { HasLocalizedInfo = AValue; }
    void AppLanguageChanged() override
    {
        Log(QStringLiteral("changed "));
        // The callback runs inside the engine's pass, after the entry is logged. That lets a test
        // open, close or suppress forms while the pass is still under way.
        if (OnChanged)
            OnChanged();
    }
    QString Caption() const { return property("windowTitle").toString(); }

    bool HasLocalizedInfo = false;
    std::function<void()> OnChanged;

private:
    void Log(const QString& AWhat)
    {
        if (FLog)
            *FLog << AWhat + objectName();
    }
    QString FSection;
    TqvLocalizableKind FKind;
    QStringList* FLog;
};

// A component with a caption, as a grid column would be; one marked "boom"
// fails while it is translated.
class TCaptionRule : public IqvLocalizeRule {
public:
    // A property set to an empty string is still valid, so a column with an empty caption matches
    // too. The test forms have only "windowTitle" and do not match.
    bool Matches(QObject* AComponent) const override { return AComponent->property("caption").isValid(); }
    void Localize(QObject* AComponent, const TqvLangSection& ASection, bool) override
    {
        if (AComponent->property("boom").toBool())
            throw std::runtime_error("setter failed");
        // An empty answer keeps the design caption, which is what leaves a component without a key
        // in the file untouched.
        const QString caption = ASection.Value(AComponent->objectName());
        if (!caption.isEmpty())
            AComponent->setProperty("caption", caption);
    }
    void Generate(QObject* AComponent, TqvLangSectionWriter& ASection) override
    {
        // Empty captions are passed on as well. The generator test finds no entry for such a
        // column, so they are dropped after this call.
        ASection.WriteValue(AComponent->objectName(), AComponent->property("caption").toString());
    }
};

// The parent owns the column. Its object name serves as the key under which its caption is read
// and written.
QObject* AddColumn(QObject* AParent, const QString& AName, const QString& ACaption)
{
    auto* column = new QObject(AParent);
    column->setObjectName(AName);
    column->setProperty("caption", ACaption);
    return column;
}

// The name is logged before the action runs. An action may therefore edit its own entry through
// the end of the log, and one that throws still leaves its entry behind.
class TListener : public IAppLanguageChangedListener {
public:
    TListener(QString AName, QStringList* ALog, std::function<void()> AAction = {})
        : FName(std::move(AName)), FLog(ALog), FAction(std::move(AAction))
    {
    }
    void AppLanguageChanged() override
    {
        *FLog << FName;
        if (FAction)
            FAction();
    }

private:
    QString FName;
    QStringList* FLog;
    std::function<void()> FAction;
};

// The column rule is registered through static calls and would outlast a single test, so it is
// added after the base set-up and removed before the base tear-down.
class TEngineTest : public TLanguageTest {
protected:
    void SetUp() override
    {
        TLanguageTest::SetUp();
        TqvMultiLang::RegisterLocalizeRule(TqvComponentKind::GridTableItem, std::make_shared<TCaptionRule>());
    }
    void TearDown() override
    {
        TqvMultiLang::UnRegisterLocalizeRule(TqvComponentKind::GridTableItem);
        TLanguageTest::TearDown();
    }
    // The German file holds one example of each special case: an empty text, a key that must not
    // be used, and sections for a form, a module, a frame and a parent form. The English file has
    // only its General section.
    void WriteEnglishAndGerman()
    {
        WriteLanguage(QStringLiteral("English.lng"), QStringLiteral("English"), QStringLiteral("09"),
                      QStringLiteral("01,02"));
        WriteLanguage(QStringLiteral("German.lng"), QStringLiteral("Deutsch"), QStringLiteral("07"),
                      QStringLiteral("01,02,03"),
                      QStringLiteral("[Strings]\r\nMyFmt=Meine %s\r\nAllNotes=\r\n"
                                     "[qvStrings]\r\nYesToAll=Ja, &alle\r\nMsgDlgYesToAll=ignored\r\n"
                                     "[TTestForm]\r\nTestForm=Testformular\r\ncolName=Name (de)\r\n"
                                     "[TTestModule]\r\ncolModule=Modul\r\n"
                                     "[TTestFrame]\r\ncolFrame=Rahmen\r\n"
                                     "[TParentForm]\r\nParentForm=Elternformular\r\n"));
    }
};

} // namespace

TEST_F(TEngineTest, FirstStartChoosesTheUsersLanguageAndRemembersIt)
{
    WriteEnglishAndGerman();
    // The locale decides the first choice, so it has to be set before Localize() looks for a file.
    TqvMultiLang::SetUserDefaultLocale(QLocale(QLocale::German, QLocale::Germany));
    TqvMultiLang* lang = TqvMultiLang::Sole();
    lang->Localize();
    EXPECT_EQ(lang->CurrLanguageFileName(), QStringLiteral("German.lng"));
    // The choice is stored without the .lng extension, which is added again when the name is read
    // back.
    EXPECT_EQ(ChoiceValue(QStringLiteral("Language")), QStringLiteral("German"));
    EXPECT_EQ(ChoiceValue(QStringLiteral("IsUserDefaultLang")), QStringLiteral("1"));
    ASSERT_NE(lang->LanguageIniFile(), nullptr);
    EXPECT_EQ(lang->GetCurrLangID(), 7);
    EXPECT_EQ(lang->CurrLanguageName(), QStringLiteral("Deutsch"));
    EXPECT_FALSE(lang->CurrIsEnglishLanguage());
    // The user's own language gets the system's menu font.
    EXPECT_EQ(lang->CurrFont().family(), QStringLiteral("Menu Sans"));
    EXPECT_EQ(lang->CurrFont().pointSize(), 9);
    EXPECT_EQ(TqvRSStore::Sole()->MsgDlgYesToAll(), QStringLiteral("Ja, &alle"));
    EXPECT_EQ(TXoRSStore::Sole()->MyFmt(), QStringLiteral("Meine %s"));

    // Later starts keep the stored choice.
    TSoleRegistry::FreeAll();
    TqvMultiLang::SetUserDefaultLocale(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(TqvMultiLang::GetLastUsedLanguageFileName(), QStringLiteral("German.lng"));
}

TEST_F(TEngineTest, FirstStartWithoutTheUsersLanguageFallsBackToEnglishWithoutLoadingAFile)
{
    WriteEnglishAndGerman();
    TqvMultiLang::SetUserDefaultLocale(QLocale(QLocale::French, QLocale::France));
    TqvMultiLang* lang = TqvMultiLang::Sole();
    lang->Localize();
    EXPECT_EQ(lang->CurrLanguageFileName(), QStringLiteral("English.lng"));
    EXPECT_EQ(ChoiceValue(QStringLiteral("Language")), QStringLiteral("English"));
    EXPECT_EQ(ChoiceValue(QStringLiteral("IsUserDefaultLang")), QStringLiteral("0"));
    // English needs no file, as its texts are the built-in defaults. The name, the English flag
    // and the identifier 9 are all answered without one.
    EXPECT_EQ(lang->LanguageIniFile(), nullptr);
    EXPECT_TRUE(lang->CurrIsEnglishLanguage());
    EXPECT_EQ(lang->GetCurrLangID(), 9);
}

TEST_F(TEngineTest, TheBestFileForTheUsersLanguage)
{
    // The language name plays no part in these cases and stays empty.
    auto info = [](const char* AName, int32_t ALangID, QList<int32_t> ASubs) {
        return TLanguageFileInfo{QString::fromUtf8(AName), QString(), ALangID, ASubs};
    };
    const TLanguageFileInfo english = info("English.lng", 9, {1});
    const TLanguageFileInfo english2 = info("English_UK.lng", 9, {2});
    const TLanguageFileInfo simpl = info("Chinese_Simpl.lng", 4, {2, 4});
    const TLanguageFileInfo trad = info("Chinese_Trad.lng", 4, {1, 3});
    const TLanguageFileInfo german = info("German.lng", 7, {1, 2, 3});
    // Expected is an index into Files, or -1 when nothing fits. Matched tells whether the user's
    // own language was found, so it is false for the fall-back to English.
    struct Case {
        const char* Name;
        QLocale User;
        TLanguageFileInfoDynArray Files;
        int Expected;
        bool Matched;
    };
    // China is {4, 2} and simpl lists 2, so index 2 is the answer although trad comes first. Macao
    // is {4, 5}, which neither file lists, so the last Chinese file wins in both orders. For
    // French the first English file is english2 at index 1, even though english follows it.
    const Case cases[] = {
        {"sub-language listed: answered at once",
         QLocale(QLocale::Chinese, QLocale::China),
         {english, trad, simpl},
         2,
         true},
        {"no file lists it: the last of the language",
         QLocale(QLocale::Chinese, QLocale::Macao),
         {simpl, trad},
         1,
         true},
        {"no file lists it, other order", QLocale(QLocale::Chinese, QLocale::Macao), {trad, simpl}, 1, true},
        {"other language: the first English file",
         QLocale(QLocale::French, QLocale::France),
         {german, english2, english},
         1,
         false},
        {"a language file beats an English one met first",
         QLocale(QLocale::German, QLocale::Austria),
         {english, german},
         1,
         true},
        {"nothing fits", QLocale(QLocale::French, QLocale::France), {german, simpl}, -1, false},
        {"no files", QLocale(QLocale::German, QLocale::Germany), {}, -1, false},
    };
    for (const Case& c : cases) {
        TqvMultiLang::SetUserDefaultLocale(c.User);
        // The flag starts as the opposite of the expected value, so a call that never sets it
        // fails the check below.
        bool matched = !c.Matched;
        EXPECT_EQ(TqvMultiLang::GetBestSuitLanguageFileInfoIndex(c.Files, matched), c.Expected) << c.Name;
        EXPECT_EQ(matched, c.Matched) << c.Name;
    }
}

TEST_F(TEngineTest, OnlyAnEnglishFileForAnEnglishUserIsTheUsersOwnLanguage)
{
    WriteLanguage(QStringLiteral("English.lng"), QStringLiteral("English"), QStringLiteral("09"), QStringLiteral("01"));
    // Australia is not covered by the file's single sub-language 01, so the match rests on the
    // primary language alone. The choice is then marked 1, unlike the English fall-back for a
    // French user, which is marked 0.
    TqvMultiLang::SetUserDefaultLocale(QLocale(QLocale::English, QLocale::Australia));
    TqvMultiLang::Sole()->Localize();
    EXPECT_EQ(ChoiceValue(QStringLiteral("Language")), QStringLiteral("English"));
    EXPECT_EQ(ChoiceValue(QStringLiteral("IsUserDefaultLang")), QStringLiteral("1"));
    EXPECT_TRUE(TqvMultiLang::Sole()->CurrIsUserDefaultLanguage());
}

TEST_F(TEngineTest, WithoutLanguageFilesEverythingIsEnglishAndOnlyTheChoiceIsWritten)
{
    TqvMultiLang* lang = TqvMultiLang::Sole();
    lang->Localize();
    EXPECT_EQ(lang->CurrLanguageFileName(), QStringLiteral("English.lng"));
    TIniFile choice(TqvMultiLang::LanguageIniFileName());
    // Sections and keys are compared as whole lists, so an extra entry in the choice file would
    // fail too. IsUserDefaultLang is 0 although the fixture's locale is English, because there is
    // no file that could match it.
    EXPECT_EQ(choice.ReadSections(), QStringList{QStringLiteral("General")});
    EXPECT_EQ(choice.ReadSectionValues(QStringLiteral("General")),
              (QStringList{QStringLiteral("IsUserDefaultLang=0"), QStringLiteral("Language=English")}));
    EXPECT_EQ(TqvRSStore::Sole()->MsgDlgYesToAll(), QStringLiteral("Yes to &All"));
    EXPECT_EQ(TXoRSStore::Sole()->completed(), QStringLiteral("Completed"));
}

TEST_F(TEngineTest, AStoredChoiceWhoseFileIsGoneIsReplacedWhenFilesExist)
{
    TIniFile choice(TqvMultiLang::LanguageIniFileName());
    // No save call follows, so the test relies on WriteString putting the value into the file at
    // once.
    choice.WriteString(QStringLiteral("General"), QStringLiteral("Language"), QStringLiteral("Klingon"));
    // No files at all: the stored name is still answered.
    EXPECT_EQ(TqvMultiLang::GetLastUsedLanguageFileName(), QStringLiteral("Klingon.lng"));
    WriteEnglishAndGerman();
    TqvMultiLang::SetUserDefaultLocale(QLocale(QLocale::German, QLocale::Switzerland));
    // Now that files exist, a stored name without a file is replaced by the best match, and the
    // new name is written back. Asking for the last used name can therefore change the choice
    // file.
    EXPECT_EQ(TqvMultiLang::GetLastUsedLanguageFileName(), QStringLiteral("German.lng"));
    EXPECT_EQ(ChoiceValue(QStringLiteral("Language")), QStringLiteral("German"));
}

TEST_F(TEngineTest, TheStartUpSwitchToAMissingFileFallsBackToTheDefaults)
{
    TIniFile choice(TqvMultiLang::LanguageIniFileName());
    choice.WriteString(QStringLiteral("General"), QStringLiteral("Language"), QStringLiteral("Klingon"));
    TqvMultiLang* lang = TqvMultiLang::Sole();
    // With no files installed the stored name is kept, so the engine opens Klingon.lng, and a
    // missing file loads as an empty ini. The language does not count as English, yet each text
    // falls back to its default and the missing LangID reads as 9.
    lang->Localize();
    ASSERT_NE(lang->LanguageIniFile(), nullptr); // an empty file
    EXPECT_FALSE(lang->CurrIsEnglishLanguage());
    EXPECT_EQ(TXoRSStore::Sole()->MyFmt(), QStringLiteral("My %s"));
    EXPECT_EQ(lang->GetCurrLangID(), 9);
}

TEST_F(TEngineTest, TextsComeFromTheFileWithTheirDefaultsAndKeyExceptions)
{
    WriteEnglishAndGerman();
    TqvMultiLang::Sole()->Localize(QStringLiteral("German.lng"), true);
    TXoRSStore* xo = TXoRSStore::Sole();
    TqvRSStore* qv = TqvRSStore::Sole();
    EXPECT_EQ(xo->MyFmt(), QStringLiteral("Meine %s"));
    EXPECT_EQ(xo->AllNotes(), QString());                         // present and empty: ""
    EXPECT_EQ(xo->MyContacts(), QStringLiteral("My Contacts"));   // missing: the default
    // The file also contains MsgDlgYesToAll=ignored, so this shows that the method's own name is
    // not the key.
    EXPECT_EQ(qv->MsgDlgYesToAll(), QStringLiteral("Ja, &alle")); // key "YesToAll"
    EXPECT_EQ(qv->GetMsgDlgBtnCaptions(TMsgDlgBtn::mbYesToAll), QStringLiteral("Ja, &alle"));
    // Close has no caption text, so an empty string comes back here.
    EXPECT_EQ(qv->GetMsgDlgBtnCaptions(TMsgDlgBtn::mbClose), QString());
}

TEST_F(TEngineTest, SwitchingToTheLoadedFileKeepsItButTranslatesEveryFormAgain)
{
    WriteEnglishAndGerman();
    QStringList log;
    TTestLocalizable form(QStringLiteral("TestForm"), QStringLiteral("TTestForm"), &log);
    TqvMultiLang* lang = TqvMultiLang::Sole();
    lang->RegisterLocalizable(&form);
    lang->Localize(QStringLiteral("German.lng"), true);
    EXPECT_EQ(form.Caption(), QStringLiteral("Testformular"));
    const TqvLanguageIniFile* loaded = lang->LanguageIniFile();
    // The file is changed on disk while it is loaded. A second load would show up as the new MyFmt
    // text, or as a different object behind LanguageIniFile().
    WriteLanguage(QStringLiteral("German.lng"), QStringLiteral("Deutsch"), QStringLiteral("07"), QStringLiteral("01"),
                  QStringLiteral("[Strings]\r\nMyFmt=changed on disk\r\n"));
    // The caption is reset so that the second translation can be seen even though the file is not
    // loaded again.
    form.setProperty("windowTitle", QStringLiteral("Design caption"));
    log.clear();
    // The name differs only in letter case, which still counts as the loaded file.
    lang->Localize(QStringLiteral("GERMAN.lng"), true);
    EXPECT_EQ(lang->LanguageIniFile(), loaded);
    EXPECT_EQ(lang->GetString(QStringLiteral("MyFmt"), QString()), QStringLiteral("Meine %s"));
    EXPECT_EQ(form.Caption(), QStringLiteral("Testformular"));
    EXPECT_EQ(log, (QStringList{QStringLiteral("begin TestForm"), QStringLiteral("end TestForm"),
                                QStringLiteral("changed TestForm")}));
}

TEST_F(TEngineTest, EnglishWithAFileAnswersTheDefaultsButSectionValuesFromTheFile)
{
    WriteEnglishAndGerman();
    WriteLanguage(
        QStringLiteral("English.lng"), QStringLiteral("English"), QStringLiteral("09"), QStringLiteral("01"),
        QStringLiteral("[Strings]\r\nMyFmt=Override %s\r\n[TTaskViewForm]\r\ngrdListMainViewC_Modifier=Owner\r\n"));
    TqvMultiLang* lang = TqvMultiLang::Sole();
    lang->Localize(QStringLiteral("German.lng"), true);
    // With true the English file is loaded as well. With false, as in the ReadSectionValues test
    // below, English runs without one.
    lang->Localize(QStringLiteral("English.lng"), true);
    ASSERT_NE(lang->LanguageIniFile(), nullptr);
    EXPECT_TRUE(lang->CurrIsEnglishLanguage());
    // The file's Override %s is passed over, because for English the stores answer with their
    // built-in texts. GetSectionValue does look into the loaded file, so a section there can still
    // replace a default.
    EXPECT_EQ(TXoRSStore::Sole()->MyFmt(), QStringLiteral("My %s"));
    EXPECT_EQ(lang->GetSectionValue(QStringLiteral("TTaskViewForm"), QStringLiteral("grdListMainViewC_Modifier"),
                                    QStringLiteral("Assigned To")),
              QStringLiteral("Owner"));
    EXPECT_EQ(lang->ReadSectionValues(QStringLiteral("TTaskViewForm"), false), QStringList{QStringLiteral("Owner")});
}

TEST_F(TEngineTest, ReadSectionValuesReadsTheCurrentFileWhenNoneIsLoaded)
{
    WriteLanguage(QStringLiteral("English.lng"), QStringLiteral("English"), QStringLiteral("09"), QStringLiteral("01"),
                  QStringLiteral("[Tips]\r\n1=First tip\r\n2=Second tip\r\n"));
    TqvMultiLang* lang = TqvMultiLang::Sole();
    lang->Localize(QStringLiteral("English.lng"), false);
    EXPECT_EQ(lang->LanguageIniFile(), nullptr);
    // With nothing loaded, the call goes to the current language's file by itself. True returns
    // key=value pairs and false only the values, both in file order.
    EXPECT_EQ(lang->ReadSectionValues(QStringLiteral("Tips"), true),
              (QStringList{QStringLiteral("1=First tip"), QStringLiteral("2=Second tip")}));
    EXPECT_EQ(lang->ReadSectionValues(QStringLiteral("Tips"), false),
              (QStringList{QStringLiteral("First tip"), QStringLiteral("Second tip")}));
}

TEST_F(TEngineTest, ASwitchTellsPrimaryListenersFormsModulesAndApplicationListenersInOrder)
{
    WriteEnglishAndGerman();
    QStringList log;
    TqvMultiLang* lang = TqvMultiLang::Sole();
    // The action adds to the entry that the listener has just logged, and so records whether the
    // file was loaded at that moment.
    TListener primary(QStringLiteral("primary"), &log, [&] {
        log.last() += lang->LanguageIniFile() ? QStringLiteral(" after load") : QStringLiteral(" before load");
    });
    TListener application(QStringLiteral("application"), &log);
    TTestLocalizable form(QStringLiteral("TestForm"), QStringLiteral("TTestForm"), &log);
    TTestLocalizable module(QStringLiteral("TestModule"), QStringLiteral("TTestModule"), &log,
                            TqvLocalizableKind::DataModule);
    AddColumn(&module, QStringLiteral("colModule"), QStringLiteral("Module"));
    // The four objects are registered in the reverse of the order in which they are called, so the
    // log shows the engine's order and not that of registration.
    lang->RegisterAppLanguageChangedListener(&application);
    lang->RegisterPrimaryListener(&primary);
    lang->RegisterPrimaryListener(&primary); // once only
    lang->RegisterLocalizable(&module);
    lang->RegisterLocalizable(&form);
    lang->Localize(QStringLiteral("German.lng"), true);
    // Primary listeners hear of the switch before the file is loaded. The data module comes after
    // the form and gets no begin or end call, but its column is translated all the same. The
    // single primary entry shows that the second registration had no effect.
    EXPECT_EQ(log, (QStringList{QStringLiteral("primary before load"), QStringLiteral("begin TestForm"),
                                QStringLiteral("end TestForm"), QStringLiteral("changed TestForm"),
                                QStringLiteral("changed TestModule"), QStringLiteral("application")}));
    EXPECT_EQ(module.findChild<QObject*>(QStringLiteral("colModule"))->property("caption").toString(),
              QStringLiteral("Modul"));
    lang->UnRegisterPrimaryListener(&primary);
    lang->UnRegisterAppLanguageChangedListener(&application);
    lang->UnRegisterLocalizable(&form);
    log.clear();
    lang->Localize(QStringLiteral("English.lng"), true);
    // Only the module is still registered. It is told of the switch although the English file has
    // no section for it.
    EXPECT_EQ(log, QStringList{QStringLiteral("changed TestModule")});
}

TEST_F(TEngineTest, ASwitchPassWorksOnASnapshotOfTheOpenForms)
{
    WriteEnglishAndGerman();
    QStringList log;
    TqvMultiLang* lang = TqvMultiLang::Sole();
    // These forms live on the heap because one of them is deleted from inside another's callback.
    // They have no parent, so the test deletes the rest itself.
    auto* first = new TTestLocalizable(QStringLiteral("First"), QStringLiteral("TTestForm"), &log);
    auto* doomed = new TTestLocalizable(QStringLiteral("Doomed"), QStringLiteral("TTestForm"), &log);
    auto* last = new TTestLocalizable(QStringLiteral("Last"), QStringLiteral("TTestForm"), &log);
    auto* suppressed = new TTestLocalizable(QStringLiteral("Suppressed"), QStringLiteral("TTestForm"), &log);
    QPointer<TTestLocalizable> opened;
    // The first form closes a form the pass has not reached, opens a new one and
    // translates another form itself.
    first->OnChanged = [&] {
        // The pass still has this form ahead of it, and nothing unregisters it first. The engine
        // has to notice that the object is gone and must not follow an old pointer.
        delete doomed;
        opened = new TTestLocalizable(QStringLiteral("Opened"), QStringLiteral("TTestForm"), &log);
        lang->RegisterLocalizable(opened);
        lang->SuppressLocalize(suppressed);
    };
    for (QObject* form : std::initializer_list<QObject*>{first, doomed, last, suppressed})
        lang->RegisterLocalizable(form);
    lang->Localize(QStringLiteral("German.lng"), true);
    // Doomed no longer exists, Opened was registered too late for this pass, and Suppressed was
    // marked as already done. That leaves First and Last, in the order of registration.
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("begin First"), QStringLiteral("end First"), QStringLiteral("changed First"),
                           QStringLiteral("begin Last"), QStringLiteral("end Last"), QStringLiteral("changed Last")}));
    EXPECT_FALSE(lang->IsLocalized(suppressed)); // marks last for one pass only
    // The next pass reaches every open form.
    log.clear();
    // The callback has to go before the next pass, because it would delete the doomed form a
    // second time.
    first->OnChanged = nullptr;
    lang->Localize(QStringLiteral("English.lng"), true);
    // Opened comes last because it was registered last. Suppressed is back, since its mark ended
    // with the first pass.
    EXPECT_EQ(log.filter(QStringLiteral("changed")),
              (QStringList{QStringLiteral("changed First"), QStringLiteral("changed Last"),
                           QStringLiteral("changed Suppressed"), QStringLiteral("changed Opened")}));
    delete first;
    delete last;
    delete suppressed;
    delete opened;
}

TEST_F(TEngineTest, ErrorsEndTheSwitchAfterTheChoiceIsStoredAndFormsStillGetEndLocalize)
{
    WriteEnglishAndGerman();
    QStringList log;
    TqvMultiLang* lang = TqvMultiLang::Sole();
    TListener failing(QStringLiteral("failing"), &log, [] { throw std::runtime_error("listener failed"); });
    lang->RegisterPrimaryListener(&failing);
    // The listener fails before the file is loaded, but the choice has been stored by then. The
    // next start would therefore use German although this switch was never completed.
    EXPECT_THROW(lang->Localize(QStringLiteral("German.lng"), true), std::runtime_error);
    EXPECT_EQ(ChoiceValue(QStringLiteral("Language")), QStringLiteral("German"));
    lang->UnRegisterPrimaryListener(&failing);

    TTestLocalizable form(QStringLiteral("TestForm"), QStringLiteral("TTestForm"), &log);
    // The "boom" property makes the column rule throw, so the error arises after the form got its
    // BeginLocalize call and before its translation is finished.
    AddColumn(&form, QStringLiteral("colName"), QStringLiteral("Name"))->setProperty("boom", true);
    lang->RegisterLocalizable(&form);
    log.clear();
    EXPECT_THROW(lang->Localize(QStringLiteral("German.lng"), true), std::runtime_error);
    // EndLocalize is called even when a rule throws, so a form can rely on the two calls as a
    // pair. The missing changed entry shows that the exception ended the switch before the form
    // was told.
    EXPECT_EQ(log, (QStringList{QStringLiteral("begin TestForm"), QStringLiteral("end TestForm")}));
}

TEST_F(TEngineTest, FormsFramesAndTheSectionTheyAreTranslatedFrom)
{
    WriteEnglishAndGerman();
    TqvMultiLang* lang = TqvMultiLang::Sole();
    QStringList log;
    TTestLocalizable form(QStringLiteral("TestForm"), QStringLiteral("TTestForm"), &log);
    QObject* column = AddColumn(&form, QStringLiteral("colName"), QStringLiteral("Name"));
    QObject* unknown = AddColumn(&form, QStringLiteral("colOther"), QStringLiteral("Other"));
    // The frame is a child of the form but names its own section, so colFrame is looked up in
    // TTestFrame and not in TTestForm.
    auto* frame = new TTestLocalizable(QStringLiteral("Frame1"), QStringLiteral("TTestFrame"), &log,
                                       TqvLocalizableKind::Frame, &form);
    QObject* frameColumn = AddColumn(frame, QStringLiteral("colFrame"), QStringLiteral("Frame"));
    // Without a loaded file nothing changes and the form counts as English.
    lang->Localize(&form, false);
    EXPECT_FALSE(form.HasLocalizedInfo);
    EXPECT_EQ(column->property("caption").toString(), QStringLiteral("Name"));

    lang->Localize(QStringLiteral("German.lng"), true);
    log.clear();
    lang->Localize(&form, false);
    EXPECT_TRUE(form.HasLocalizedInfo);
    EXPECT_EQ(form.Caption(), QStringLiteral("Testformular"));
    EXPECT_EQ(column->property("caption").toString(), QStringLiteral("Name (de)"));
    EXPECT_EQ(unknown->property("caption").toString(), QStringLiteral("Other"));
    EXPECT_EQ(frameColumn->property("caption").toString(), QStringLiteral("Rahmen"));
    EXPECT_TRUE(frame->HasLocalizedInfo);
    // The frame is told that the language changed; the form itself was asked not to be.
    EXPECT_EQ(log, (QStringList{QStringLiteral("begin TestForm"), QStringLiteral("begin Frame1"),
                                QStringLiteral("end Frame1"), QStringLiteral("changed Frame1"),
                                QStringLiteral("end TestForm")}));

    // A dialog variant translated from its parent's section keeps those texts in a
    // later switch when the file has no section of its own, and shows English.
    TTestLocalizable variant(QStringLiteral("ParentForm"), QStringLiteral("TVariantForm"), nullptr);
    lang->Localize(&variant, false, QStringLiteral("TParentForm"));
    EXPECT_EQ(variant.Caption(), QStringLiteral("Elternformular"));
    EXPECT_TRUE(variant.HasLocalizedInfo);
    lang->RegisterLocalizable(&variant);
    // The switch looks only in the form's own section, finds nothing and leaves the caption alone.
    // It still sets HasLocalizedInfo anew, so the flag goes back to false.
    lang->Localize(QStringLiteral("German.lng"), true);
    EXPECT_EQ(variant.Caption(), QStringLiteral("Elternformular"));
    EXPECT_FALSE(variant.HasLocalizedInfo);
}

TEST_F(TEngineTest, TheLegacyCodePageFollowsTheLanguage)
{
    // Both Chinese files have the LangID 04 and differ in their sub-languages, with 02 and 04 in
    // one and 01, 03 and 05 in the other.
    WriteLanguage(QStringLiteral("Chinese_Simpl.lng"), QStringLiteral("简体中文"), QStringLiteral("04"),
                  QStringLiteral("02,04"));
    WriteLanguage(QStringLiteral("Chinese_Trad.lng"), QStringLiteral("繁體中文"), QStringLiteral("04"),
                  QStringLiteral("01,03,05"));
    WriteLanguage(QStringLiteral("Russian.lng"), QStringLiteral("Русский"), QStringLiteral("19"), QStringLiteral("01"));
    TqvMultiLang* lang = TqvMultiLang::Sole();
    struct Case {
        const char* File;
        const char* CodePage;
        bool Simpl, Trad;
    };
    // The lower-case chinese_trad.lng has to find Chinese_Trad.lng. No English file is written in
    // this test, so the last row shows the code page going back to WINDOWS-1252 without one.
    const Case cases[] = {
        {"Chinese_Simpl.lng", "CP936", true, false},
        {"chinese_trad.lng", "CP950", false, true},
        {"Russian.lng", "WINDOWS-1251", false, false},
        {"English.lng", "WINDOWS-1252", false, false},
    };
    for (const Case& c : cases) {
        lang->Localize(QString::fromUtf8(c.File), true);
        EXPECT_EQ(TAnsiCodePage::Name(), QByteArray(c.CodePage)) << c.File;
        EXPECT_EQ(lang->CurrIsSimplChineseLanguage(), c.Simpl) << c.File;
        EXPECT_EQ(lang->CurrIsTradChineseLanguage(), c.Trad) << c.File;
        EXPECT_EQ(lang->CurrIsChineseLanguage(), c.Simpl || c.Trad) << c.File;
    }
}

TEST_F(TEngineTest, FontsScaleWithTheOwnersPixelsPerInch)
{
    // A 9-point menu font is 12 pixels at 96 DPI.
    EXPECT_EQ(TqvMultiLang::DefaultFontHeight96DPI(), -12);
    TqvMultiLang* lang = TqvMultiLang::Sole();
    struct Case {
        const char* Name;
        int Ppi;
        bool English;
        int General, Larger, Largest;
    };
    // The English rows start from -11. At 96 DPI, -11 x 1.2 = -13.2 is cut to -13 and -11 x 1.3 =
    // -14.3 to -14. At 120 DPI these become -13.75, -16.25 and -17.5, which MulDiv rounds to -14,
    // -16 and -18.
    const Case cases[] = {
        {"96 dpi", 96, false, 12, 14, 15},   // trunc(-12 x 1.2) = -14, trunc(-12 x 1.3) = -15
        {"120 dpi", 120, false, 15, 18, 19}, // MulDiv(-14, 120, 96) = -17.5 rounds away from zero
        {"English 96 dpi", 96, true, 11, 13, 14},
        {"English 120 dpi", 120, true, 14, 16, 18},
    };
    for (const Case& c : cases) {
        QFont font;
        lang->AssignGeneralFontTo(font, c.Ppi, c.English);
        EXPECT_EQ(font.pixelSize(), c.General) << c.Name;
        lang->AssignLargerFontTo(font, c.Ppi, c.English);
        EXPECT_EQ(font.pixelSize(), c.Larger) << c.Name;
        lang->AssignLargestFontTo(font, c.Ppi, c.English);
        EXPECT_EQ(font.pixelSize(), c.Largest) << c.Name;
    }
    // A font of the same family and size is left as it is.
    QFont bold = lang->CurrFont();
    // 12 pixels is the general size at 96 DPI, so family and size both match. The bold flag then
    // shows whether the font was replaced.
    bold.setPixelSize(12);
    bold.setBold(true);
    lang->AssignGeneralFontTo(bold, 96, false);
    EXPECT_TRUE(bold.bold());

    struct Height {
        double Points;
        int Expected;
    };
    // The height stays between -11 and -12. 7 points would be 9.33 pixels and are raised to 11, 8
    // points are 10.67 and round to 11, and 16 points would be 21.33 and are held at 12.
    for (const Height& h : {Height{7, -11}, Height{8, -11}, Height{9, -12}, Height{16, -12}}) {
        // The provider refers to the loop variable, so it is only good for the call in this round.
        // The next round sets a new one.
        TqvMultiLang::SetSystemMenuFontProvider([&] { return QFont(QStringLiteral("X"), static_cast<int>(h.Points)); });
        EXPECT_EQ(TqvMultiLang::DefaultFontHeight96DPI(), h.Expected) << h.Points;
    }
}

TEST_F(TEngineTest, TheLanguageFilesOwnFont)
{
    TqvMultiLang* lang = TqvMultiLang::Sole();
    QFont font(QStringLiteral("Untouched"), 20);
    // With no file loaded, AssignFontTo leaves the font as it was, and the two sizes below are the
    // fixed defaults 10 and 12.
    lang->AssignFontTo(font);
    EXPECT_EQ(font.family(), QStringLiteral("Untouched"));
    EXPECT_EQ(lang->GetLargerFontSize(), 10);
    EXPECT_EQ(lang->GetLargestFontSize(), 12);
    WriteLanguageFile(QStringLiteral("Own.lng"),
                      QStringLiteral("[General]\r\nLangID=07\r\nUseSystemFont=0\r\n"
                                     "FontName=Own Serif\r\nFontSize=14\r\nLargerFontSize=16\r\n"));
    lang->Localize(QStringLiteral("Own.lng"), true);
    // The file's own font goes through AssignFontTo, with its size in points. CurrFont() is a
    // separate, general font and does not take the family from the file.
    lang->AssignFontTo(font);
    EXPECT_EQ(font.family(), QStringLiteral("Own Serif"));
    EXPECT_EQ(font.pointSize(), 14);
    EXPECT_EQ(lang->GetLargerFontSize(), 16);
    // The file has no LargestFontSize, so the default 12 is returned even though FontSize is 14
    // and the larger size is 16.
    EXPECT_EQ(lang->GetLargestFontSize(), 12);
    // Not the user's own language: the general font keeps only the system family.
    EXPECT_EQ(lang->CurrFont().family(), QStringLiteral("Menu Sans"));
}

TEST_F(TEngineTest, TheGeneratorWritesMissingSectionsOnly)
{
    WriteEnglishAndGerman();
    TqvMultiLang* lang = TqvMultiLang::Sole();
    TTestLocalizable form(QStringLiteral("NewForm"), QStringLiteral("TNewForm"), nullptr);
    form.setProperty("windowTitle", QStringLiteral("New Form"));
    AddColumn(&form, QStringLiteral("colSubject"), QStringLiteral("Subject"));
    AddColumn(&form, QStringLiteral("colEmpty"), QString());
    lang->GenerateLanguageFile(&form); // no file loaded: nothing
    lang->Localize(QStringLiteral("German.lng"), true);
    lang->GenerateLanguageFile(&form);
    // The form's title is written under its object name, followed by the column. colEmpty is
    // absent because its caption is empty.
    EXPECT_EQ(lang->ReadSectionValues(QStringLiteral("TNewForm"), true),
              (QStringList{QStringLiteral("NewForm=New Form"), QStringLiteral("colSubject=Subject")}));
    form.setProperty("windowTitle", QStringLiteral("Changed"));
    // A section that exists is not touched at all, so texts already translated are never
    // overwritten by design texts. A caption changed later does not reach the file this way
    // either.
    lang->GenerateLanguageFile(&form); // the section exists now
    EXPECT_EQ(lang->GetSectionValue(QStringLiteral("TNewForm"), QStringLiteral("NewForm"), QString()),
              QStringLiteral("New Form"));
    lang->SaveLanguageFile();
    // A second object reads the file from disk, so the checks prove the save and not just the
    // engine's memory. The MyFmt check shows that the sections already there are kept.
    TqvLanguageIniFile saved(TqvMultiLang::LanguageFilePath(QStringLiteral("German.lng")));
    EXPECT_EQ(saved.ReadString(QStringLiteral("TNewForm"), QStringLiteral("colSubject"), QString()),
              QStringLiteral("Subject"));
    EXPECT_EQ(saved.ReadString(QStringLiteral("Strings"), QStringLiteral("MyFmt"), QString()),
              QStringLiteral("Meine %s"));
}
