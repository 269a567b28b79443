#include "XoMultiLang.h"
#include "qvLanguageTestSupport.h"

#include <QSet>

namespace {

// Keys of a store, once each whatever their letter case.
template <class TStore> QSet<QString> FoldedKeys()
{
    QSet<QString> keys;
    for (int i = 0; i < TStore::Count(); ++i)
        keys.insert(QString::fromLatin1(TStore::Entries()[i].Key).toCaseFolded());
    return keys;
}

// A language file that gives every key of both stores the value "<section>:<key>".
QString EveryKeyFile()
{
    QString text = QStringLiteral("[General]\r\nLangID=07\r\n[Strings]\r\n");
    for (int i = 0; i < TXoRSStore::Count(); ++i)
        text += QStringLiteral("%1=S:%1\r\n").arg(QString::fromLatin1(TXoRSStore::Entries()[i].Key));
    text += QStringLiteral("[qvStrings]\r\n");
    for (int i = 0; i < TqvRSStore::Count(); ++i)
        text += QStringLiteral("%1=Q:%1\r\n").arg(QString::fromLatin1(TqvRSStore::Entries()[i].Key));
    return text;
}

} // namespace

TEST(qvRSStore, HasEveryTextOnceWithItsEnglishDefault)
{
    // With the live data set's message about changes it could not keep,
    // three of the attachment lists (a name with a line break, a stored name
    // that is no file name, opening a program), two of the help (a help
    // file that is missing, one that cannot be read) and the update check's
    // window; three of the rich-text frame (a file link to confirm, a link
    // that cannot be opened, a document that can only be edited as text),
    // and its font size box's refusal of a size out of range; and a read that
    // met a part of a row another user's save let go.
    EXPECT_EQ(TqvRSStore::Count(), 118);
    EXPECT_EQ(FoldedKeys<TqvRSStore>().size(), 118);
    TqvRSStore* store = TqvRSStore::Sole();
    EXPECT_EQ(store->MsgDlgYes(), QStringLiteral("&Yes"));
    EXPECT_EQ(store->MsgDlgYesToAll(), QStringLiteral("Yes to &All"));
    EXPECT_EQ(store->OrdinalNumberFmt(), QStringLiteral("%dth"));
    EXPECT_TRUE(store->DBLostConnectErrMsg().contains(QStringLiteral("normally.\r\nThe software")));
    EXPECT_EQ(store->RepairADOPrompt().count(QLatin1Char('"')), 2);
    EXPECT_TRUE(store->FileNoAccessErrorFmt().contains(QStringLiteral("%0:s")));
    EXPECT_TRUE(store->HelpFileNotFoundFmt().contains(QStringLiteral("%0:s")));
    EXPECT_TRUE(store->HelpFileUnreadableFmt().contains(QStringLiteral("%1:s")));
}

TEST(XoRSStore, HasEveryTextOnceWithItsEnglishDefault)
{
    // The product's texts, six of the data files (failed minor upgrade, a
    // file in use, a file another program or a server holds, keys used up, an
    // unreadable secret, settings that could not be saved), three of the encryption and the stored passwords (a file
    // that does not decrypt, unreadable module passwords, unreadable stored
    // passwords), two of the users and the hosted server (an address that is
    // not secure, users whose privileges could not be set), two of the
    // calendar manager (no Gregorian calendar, a calendar that is not
    // available), six of the report of what an upgrade could not copy, one
    // of the repair (older files that the program cannot read), two of the
    // custom fields (a list that cannot be saved, a field that cannot be
    // added), two of record attachments (files not attached, a file that
    // could not be read), one of the password-type records (a secret too
    // long for its column), one of the old Access files (they are only read)
    // and five more of the upgrade's report (a file left out, an old secret
    // left empty, secrets that cannot be read, a file not closed properly, a
    // desktop note's look that could not be read), three of app tethering
    // (a connection kind not available here, an unknown profile kind, no
    // free port), one of the shell (the administrator's login to the
    // server of this computer), one of the details pane (a value its
    // field cannot take), two of synchronisation (a failed run, secrets
    // kept local), one of the holiday import (holidays it could not write),
    // one of the record list's export (files it could not write), two of
    // the import (values it could not read) and five of the file work (a
    // compacted copy that is not whole, a task put under one in the recycle
    // bin, a task tree another user is changing, a file set aside that waits
    // for its name, a file kept aside when it could not take its name again)
    // and three of the spelling
    // dialogs (no suggestions, a dictionary not installed, its folders),
    // one of the CSV import (a line with more columns than it takes), one
    // of the file password dialog (what the password protects on the disk)
    // and three of the export and import wizards' typed file name (not a
    // whole path, a folder, a folder that does not exist), and six of
    // synchronising with one peer (a run whose peer changed, the address a
    // request comes from, a new address, a disputed device, a request whose
    // device moved, a device that sent no name to show), and one of a save
    // refused while another user saves the record.
    EXPECT_EQ(TXoRSStore::Count(), 621);
    EXPECT_EQ(FoldedKeys<TXoRSStore>().size(), 621);
    for (int i = 0; i < TXoRSStore::Count(); ++i) {
        const TXoRSStore::TEntry& entry = TXoRSStore::Entries()[i];
        if (QByteArray(entry.Property) == "completed")
            EXPECT_STREQ(entry.Key, "Completed");
        else
            EXPECT_STREQ(entry.Key, entry.Property);
    }
    TXoRSStore* store = TXoRSStore::Sole();
    struct Case {
        QString Actual;
        const char* Expected;
    };
    const Case cases[] = {
        {store->ApplyToAllInfosViewCaptionFmt(), "\"%s\" View"},
        {store->ImportHolidaysLaterTip(),
         "You have selected not to import holidays at present. You can click \"Tools -> Import Holidays\" to import "
         "any time."},
        {store->OpenReadOnlyFilePromptFmt(), "'%s'\r\nis a read only file."},
        {store->FileRepairInfo_SelectRestoreMethodFmt(),
         "However, you can restore file data as described below:\r\n\r\n1. %0:s\r\n\r\n2. %1:s"},
        {store->GetContactTitleOrderName_CompanyFullName(), "[Company Name], [Full Name]"},
        {store->CFTDateTime(), "Date & Time"},
        {store->Comment(), "C&omment"},
        {store->ReportTitle_CompletionPercent(), "%"},
        {store->FormTransparencyFmt(), "%d%% Transparent"},
        {store->DiaryIconKind_General(), ""},
        {store->completed(), "Completed"},
        {store->FormNotTransparent(), "Opaque"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Actual, QString::fromUtf8(c.Expected));
    EXPECT_EQ(store->PersonalityTypes().split(QStringLiteral("\r\n")).size(), 9);
    EXPECT_EQ(store->MRUItemTypeNames().split(QStringLiteral("\r\n")).size(), 10);
    EXPECT_TRUE(
        store->InputPasswordForNewFilePromptFmt().startsWith(QStringLiteral("New file:\r\n%s\r\n\r\nTo protect")));
}

TEST(XoRSStore, TheFileRepairTextsDoNotAskForThePasswordByMail)
{
    TXoRSStore* store = TXoRSStore::Sole();
    EXPECT_FALSE(store->FileRepair_ContactAuthorBody().contains(QStringLiteral("password"), Qt::CaseInsensitive));
    EXPECT_EQ(store->FileRepair_ContactAuthorBody(),
              QStringLiteral("Hi! Can you please help me repair a data file? Thank you very much! \r\n"
                             "The file to repair is in the attachment."));
    EXPECT_FALSE(store->FileRepairInfo2_ContactAuthor().contains(QStringLiteral("let us know")));
    EXPECT_TRUE(store->FileRepairInfo2_ContactAuthor().contains(QStringLiteral("do not write it in the mail")));
}

TEST_F(TLanguageTest, EveryTextIsItsDefaultInEnglishAndReadsItsOwnKeyFromAFile)
{
    TXoRSStore* xo = TXoRSStore::Sole();
    TqvRSStore* qv = TqvRSStore::Sole();
    // The checks are made from the tables, so every method is compared with its own row.
#define XO_TEXT(AProperty, AKey, ADefault) EXPECT_EQ(xo->AProperty(), QString::fromUtf8(ADefault)) << #AProperty;
#include "texts/XoStrings.def"
#undef XO_TEXT
#define QV_TEXT(AProperty, AKey, ADefault) EXPECT_EQ(qv->AProperty(), QString::fromUtf8(ADefault)) << #AProperty;
#include "texts/qvStrings.def"
#undef QV_TEXT

    WriteLanguageFile(QStringLiteral("Test.lng"), EveryKeyFile());
    TqvMultiLang::Sole()->Localize(QStringLiteral("Test.lng"), true);
#define XO_TEXT(AProperty, AKey, ADefault) EXPECT_EQ(xo->AProperty(), QStringLiteral("S:" AKey)) << #AProperty;
#include "texts/XoStrings.def"
#undef XO_TEXT
#define QV_TEXT(AProperty, AKey, ADefault) EXPECT_EQ(qv->AProperty(), QStringLiteral("Q:" AKey)) << #AProperty;
#include "texts/qvStrings.def"
#undef QV_TEXT
}

TEST_F(TLanguageTest, AFileReplacesSomeTextsAndLeavesTheOthersAtTheirDefaults)
{
    WriteLanguageFile(QStringLiteral("Test.lng"),
                      QStringLiteral("[General]\r\nLangID=07\r\n"
                                     "[Strings]\r\nmyfmt=Meine %s\r\nAllNotes=\r\nMinToTrayIconMsg=Eins{CrLf}Zwei\r\n"
                                     "[qvStrings]\r\nMsgDlgYesToAll=not the key\r\nMsgDlgNo=&Nein\r\n"));
    TqvMultiLang::Sole()->Localize(QStringLiteral("Test.lng"), true);
    TXoRSStore* xo = TXoRSStore::Sole();
    TqvRSStore* qv = TqvRSStore::Sole();
    EXPECT_EQ(xo->MyFmt(), QStringLiteral("Meine %s")); // keys ignore letter case
    EXPECT_EQ(xo->AllNotes(), QString());
    EXPECT_EQ(xo->MinToTrayIconMsg(), QStringLiteral("Eins\r\nZwei"));
    EXPECT_EQ(xo->AllTasks(), QStringLiteral("All Tasks"));
    EXPECT_EQ(qv->MsgDlgYesToAll(), QStringLiteral("Yes to &All"));
    const std::pair<TMsgDlgBtn, const char*> buttons[] = {
        {TMsgDlgBtn::mbYes, "&Yes"},
        {TMsgDlgBtn::mbNo, "&Nein"},
        {TMsgDlgBtn::mbOK, "OK"},
        {TMsgDlgBtn::mbCancel, "Cancel"},
        {TMsgDlgBtn::mbAbort, "&Abort"},
        {TMsgDlgBtn::mbRetry, "&Retry"},
        {TMsgDlgBtn::mbIgnore, "&Ignore"},
        {TMsgDlgBtn::mbAll, "&All"},
        {TMsgDlgBtn::mbNoToAll, "N&o to All"},
        {TMsgDlgBtn::mbYesToAll, "Yes to &All"},
        {TMsgDlgBtn::mbHelp, "&Help"},
        {TMsgDlgBtn::mbClose, ""},
    };
    for (const auto& [button, caption] : buttons)
        EXPECT_EQ(qv->GetMsgDlgBtnCaptions(button), QString::fromUtf8(caption)) << static_cast<int>(button);
}
