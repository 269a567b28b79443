// The copy of a format-3 file into a new file of the current format, on real
// embedded files: format-3 files are made with their own class and filled by
// SQL through a connection without the UTF8 character set.

#include "FbTestDb.h"
#include "Format.h"
#include "Xo3FirebirdDBFileUpgrader.h"
#include "XoDBFileTestSupport.h"
#include "XoFirebirdDBFile.h"
#include "XoMultiLang.h"
#include "qvAESFacade.h"
#include "qvFIBConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Records what the upgrader reports; may cancel when an item starts.
class TRecordingReporter : public IDBFileUpgradeProgressReporter {
public:
    // The state is stored before the abort is requested, so States also holds the item that
    // triggered the cancel. Abort is called from inside the callback, while StartUpgrade is still
    // running, which is how a test cancels at an exact item without a second thread.
    void SetItemState(int32_t AItemIndex, const QString& AState) override
    {
        States << QStringLiteral("%1:%2").arg(AItemIndex).arg(AState);
        if (AItemIndex == CancelAtItem && Upgrader)
            Upgrader->Abort();
    }
    // Every call is kept, repeated positions included, so a test can count the reports as well as
    // check their values.
    void SetProgress(const QString& AInfo, int32_t APosition) override { Progress.emplace_back(AInfo, APosition); }
    void UpgradeFinished() override { Ends << QStringLiteral("finished"); }
    void UpgradeAborted() override { Ends << QStringLiteral("aborted"); }
    bool GetIsPureFirebirdFile() override { return false; }

    // The positions reported with a text, in order.
    QList<int32_t> PositionsOf(const QString& AInfo) const
    {
        QList<int32_t> positions;
        for (const auto& [info, position] : Progress)
            if (info == AInfo)
                positions << position;
        return positions;
    }

    // One entry for each SetItemState call, in the form "0:state text".
    QStringList States;
    std::vector<std::pair<QString, int32_t>> Progress;
    // A list rather than a flag: comparing it with a list of one entry proves that the end was
    // reported once and that "finished" and "aborted" did not both arrive.
    QStringList Ends;
    // The default of -1 lies below the item indexes, which start at 0, so no item cancels unless a
    // test sets this.
    int CancelAtItem = -1;
    // Not owned. Run sets it before each start; a freshly made reporter has nullptr here, which
    // SetItemState checks for.
    IDBFileUpgrader* Upgrader = nullptr;
};

// Records the source queries.
class TRecordingUpgrader : public TXo3FirebirdDBFileUpgrader {
public:
    using TXo3FirebirdDBFileUpgrader::TXo3FirebirdDBFileUpgrader;
    // The SQL texts in the order they reach OpenSource, stored before the query is opened.
    QStringList Queries;
    // Runs once before the first query of this table.
    QString HookTable;
    // It is emptied after its run, so a test that needs it for a second upgrade has to set it
    // again.
    std::function<void()> Hook;

protected:
    IDataSetSourcePtr OpenSource(TqvConnectionBase* AConn, const QString& ASQL) override
    {
        Queries << ASQL;
        // The table name must stand between two spaces, so a hook on T_Contact is not set off by a
        // query of T_ContactPhoto. An empty Hook skips the search.
        if (Hook && ASQL.contains(QStringLiteral(" ") + HookTable + QStringLiteral(" "))) {
            // The hook runs before the inherited OpenSource, so whatever it changes is in place
            // when this table is read. It is cleared only after it has returned, because assigning
            // to a std::function while it runs would destroy the code's own captures.
            Hook();
            Hook = {};
        }
        return TXo3FirebirdDBFileUpgrader::OpenSource(AConn, ASQL);
    }
};

// The usual order in a test is MakeOldFile, rows through FOldDb, CloseOldFile, Run with an
// upgrader, then OpenNewFile and queries with Scalar. Both files lie in the test's own folder and
// share one password.
class Xo3FirebirdDBFileUpgraderTest : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        // The fixture keeps a share in the fake, so a test can still read AddedTitles after the
        // upgrade has ended.
        TXoDBFileServices::SetCustomFields(FCustomFields);
        // The two names differ only in their extension, so the old file and the target are
        // neighbours in one folder. NewFileAtWork relies on that folder when it looks for the work
        // folder.
        FOldPath = FilePath(QStringLiteral("Old.cvqx"));
        FNewPath = FilePath(QStringLiteral("Old.cvqw"));
    }

    // A new format-3 file, left open in FOld; FOldDb is a second attachment
    // without the UTF8 character set.
    void MakeOldFile()
    {
        FOld = TXoFirebirdDBFile::ClassType()->Create();
        auto* format3 = static_cast<TXoFirebirdDBFile*>(FOld.get());
        // The callback supplies the first records of the new file, here those of format 3. It
        // captures the plain pointer, which stays valid because FOld owns the object.
        format3->NewForPrevVer(FOldPath, FPassword, [format3](TqvConnectionBase* AConn, const QString& APassword) {
            format3->InitFormat3Records(AConn, APassword);
        });
        FOldDb = TFbTestDb::Attach(FOldPath, QStringLiteral("SYSDBA"), false);
    }
    void CloseOldFile()
    {
        // The SQL attachment is dropped first, then the file is closed and its object released.
        // Afterwards the fixture holds no connection to the old file, and the upgrader opens it
        // through a new object from Opener.
        FOldDb.reset();
        FOld->TempClose();
        FOld.reset();
    }
    // Keys run without gaps from AFirstID to AFirstID + ACount - 1, so 250 contacts get the keys 1
    // to 250 and the last one is named "Contact 250".
    void InsertContacts(int ACount, int AFirstID = 1)
    {
        for (int id = AFirstID; id < AFirstID + ACount; ++id)
            FOldDb->InsertRow(QStringLiteral("T_Contact"),
                              {{QStringLiteral("C_ID"), QString::number(id)},
                               {QStringLiteral("C_FirstName"), QStringLiteral("'Contact %1'").arg(id)}});
    }

    TCreateXoDBFileProc Opener()
    {
        // The lambda captures the fixture and reads the path and password when it is called, not
        // when it is made. Each call answers a new file object that belongs to the caller.
        return [this]() -> std::unique_ptr<TXoDBFileBase> {
            std::unique_ptr<TXoDBFileBase> file = TXoFirebirdDBFile::ClassType()->Create();
            file->SetExclusive(false);
            file->Open(FOldPath, FPassword);
            return file;
        };
    }

    // Runs the copy; answers what it raised (nullptr when nothing).
    std::exception_ptr Run(TRecordingUpgrader& AUpgrader)
    {
        // The reporter and its way back to the upgrader must both be set before StartUpgrade,
        // since the callbacks arrive during that call.
        AUpgrader.SetProgressReporter(&FReporter);
        FReporter.Upgrader = &AUpgrader;
        try {
            AUpgrader.StartUpgrade();
        } catch (const std::exception& e) {
            // The text is kept for the failure message of the assertion, while the exception
            // itself is returned so that a test can rethrow it and check its type. A run that
            // raises nothing leaves FLastError as it was.
            FLastError = QString::fromUtf8(e.what());
            return std::current_exception();
        } catch (...) {
            return std::current_exception();
        }
        // No exception does not mean that a new file exists: an old file that cannot be opened
        // also ends here, with "aborted" reported.
        return nullptr;
    }
    // Opens the new file as the program does.
    void OpenNewFile() { DBFile().Open(FNewPath, FPassword); }
    // The new file while an upgrade builds it: under the target's name in a
    // work folder beside the target; empty when there is none.
    QString NewFileAtWork() const
    {
        const QString name = QFileInfo(FNewPath).fileName();
        // Only the folders directly beside the target are searched, one level deep. The finished
        // target itself is never answered, because it lies in the test folder and not in a folder
        // below it.
        for (const QFileInfo& folder : QDir(FDir.Path()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (QFileInfo::exists(folder.absoluteFilePath() + QLatin1Char('/') + name))
                return folder.absoluteFilePath() + QLatin1Char('/') + name;
        return QString();
    }

    std::shared_ptr<TFakeCustomFields> FCustomFields = std::make_shared<TFakeCustomFields>();
    QString FPassword = QStringLiteral("secret");
    QString FOldPath;
    QString FNewPath;
    std::unique_ptr<TXoDBFileBase> FOld;
    std::unique_ptr<TFbTestDb> FOldDb;
    // Its lists grow over several runs, so a test that upgrades twice puts a new reporter here in
    // between.
    TRecordingReporter FReporter;
    QString FLastError;
};

} // namespace

// With pages of 100 rows, 250 contacts are read as keys 1 to 100, 101 to 200 and 201 to 250. The
// test checks the queries, the progress they lead to and the copied rows.
TEST_F(Xo3FirebirdDBFileUpgraderTest, ContactsAreReadInPagesByKeyWithTheirProgress)
{
    MakeOldFile();
    InsertContacts(250);
    FOldDb->InsertRow(QStringLiteral("T_ContactPhoto"), {{QStringLiteral("C_ID"), QStringLiteral("1")},
                                                         {QStringLiteral("C_ContactID"), QStringLiteral("7")}});
    CloseOldFile();

    {
        TRecordingUpgrader upgrader(Opener(), FOldPath, FNewPath, false);
        ASSERT_EQ(Run(upgrader), nullptr) << FLastError.toStdString();
        EXPECT_EQ(FReporter.Ends, QStringList{QStringLiteral("finished")});
        QStringList contactQueries = upgrader.Queries.filter(QStringLiteral(" T_Contact "));
        // The third page brings 50 rows, fewer than a full page, so the reader knows that it is
        // the last and sends no fourth query.
        EXPECT_EQ(contactQueries.size(), 3) << contactQueries.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(contactQueries.value(0).contains(QStringLiteral("C_ID >")));
        // The next page starts behind the last key of the one before. The space after the number
        // is part of the check, as "C_ID > 1000" would match without it.
        EXPECT_TRUE(contactQueries.value(1).contains(QStringLiteral("C_ID > 100 ")));
        EXPECT_TRUE(contactQueries.value(2).contains(QStringLiteral("C_ID > 200 ")));

        // The contacts item: 0, up to 60 during T_Contact, again from 0 during
        // T_ContactPhoto (its one row: 20), and 100 at the end.
        const QString caption =
            Format(TXoRSStore::Sole()->UpgradingItemsCaptionFmt(), upgrader.GetUpgradeItemTypes().at(0));
        const QList<int32_t> positions = FReporter.PositionsOf(caption);
        // One report at the start, one for each of the 250 contacts, one for the photo and one at
        // the end make 253.
        ASSERT_EQ(positions.size(), 1 + 250 + 1 + 1);
        EXPECT_EQ(positions.first(), 0);
        EXPECT_EQ(positions.at(1), 0); // 1 x 0.6 / 250 = 0.24 %
        // Index 0 is the start report, so index n belongs to the nth contact: 125 of 250 rows at a
        // share of 60 % gives 30.
        EXPECT_EQ(positions.at(125), 30);
        EXPECT_EQ(positions.at(250), 60);
        EXPECT_EQ(positions.at(251), 20);
        EXPECT_EQ(positions.last(), 100);
        // The range covers the indexes 1 to 250, the contacts alone. Index 251 is left out because
        // the position falls from 60 back to 20 when the photos begin.
        EXPECT_TRUE(std::is_sorted(positions.begin() + 1, positions.begin() + 251));
        EXPECT_TRUE(FReporter.States.contains(QStringLiteral("0:") + TXoRSStore::Sole()->InProgressStateName()));
        EXPECT_TRUE(FReporter.States.contains(QStringLiteral("10:") + TXoRSStore::Sole()->CompletedStateName()));
        EXPECT_TRUE(upgrader.GetLostData().isEmpty()) << upgrader.GetLostData().join('\n').toStdString();
    }
    OpenNewFile();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Contact")).toInt(), 250);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_FirstName FROM T_Contact WHERE C_ID = 250")).toString(),
              QStringLiteral("Contact 250"));
    // InsertContacts sets no C_GUID, yet each copied contact must have one. A GUID as text takes
    // 38 characters: 32 digits, 4 hyphens and 2 braces.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Contact WHERE CHAR_LENGTH(C_GUID) = 38")).toInt(), 250);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_ContactPhoto")).toInt(), 1);
    // The highest copied key is 250, so the next one must be 251. If the generator stayed behind
    // the copied keys, a contact added later would collide with an existing one.
    EXPECT_EQ(DBFile().GetNextID(DBFile().Conn(), QStringLiteral("T_Contact")), 251);
}

TEST_F(Xo3FirebirdDBFileUpgraderTest, PagesOfOneRowCopyEveryRow)
{
    MakeOldFile();
    InsertContacts(3);
    CloseOldFile();
    {
        // What a run out of memory does the second time.
        struct TSmallPages : TRecordingUpgrader {
            using TRecordingUpgrader::TRecordingUpgrader;
            bool Failed = false;
            IDataSetSourcePtr OpenSource(TqvConnectionBase* AConn, const QString& ASQL) override
            {
                // Only the first contacts query fails. Failed is set before the throw, so the
                // repeated query goes through. The failed one never reaches the recording base
                // class and is therefore missing from Queries.
                if (!Failed && ASQL.contains(QStringLiteral(" T_Contact "))) {
                    Failed = true;
                    throw std::bad_alloc();
                }
                return TRecordingUpgrader::OpenSource(AConn, ASQL);
            }
        } upgrader(Opener(), FOldPath, FNewPath, false);
        ASSERT_EQ(Run(upgrader), nullptr) << FLastError.toStdString();
        // After the failure the page size is down to a single row.
        EXPECT_EQ(upgrader.MaxRecordCountsInCache(), 1);
        // Three pages of one row are each full, so the end shows only when a fourth query comes
        // back empty. The 250 contacts above needed no such query because their last page was
        // short.
        EXPECT_EQ(upgrader.Queries.filter(QStringLiteral(" T_Contact ")).size(), 3 + 1);
    }
    OpenNewFile();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Contact")).toInt(), 3);
}

TEST_F(Xo3FirebirdDBFileUpgraderTest, UsersGeneratorsLegacyTextAndLongPhoneNumbers)
{
    MakeOldFile();
    // User 1 already exists in the new format-3 file. Renaming it makes it visible later whether
    // the old administrator was copied over the new one.
    FOldDb->Execute(QStringLiteral("UPDATE T_User SET C_Name = 'OLDADMIN' WHERE C_ID = 1"));
    FOldDb->InsertRow(QStringLiteral("T_User"), {{QStringLiteral("C_ID"), QStringLiteral("5")},
                                                 {QStringLiteral("C_Name"), QStringLiteral("'JANE'")}});
    FOldDb->InsertRow(QStringLiteral("T_User"), {{QStringLiteral("C_ID"), QStringLiteral("9")},
                                                 {QStringLiteral("C_Name"), QStringLiteral("'JOE'")}});
    // With 70 characters this number does not fit into one of the 64-character pieces checked
    // below, so the joined text has to run on into the next column.
    const QString home2 = QString(70, QLatin1Char('2'));
    // "Café" in the legacy code page.
    FOldDb->InsertRow(QStringLiteral("T_Contact"), {{QStringLiteral("C_ID"), QStringLiteral("12")},
                                                    {QStringLiteral("C_FirstName"), QStringLiteral("x'436166E9'")},
                                                    {QStringLiteral("C_HomePhone"), QStringLiteral("' 111 '")},
                                                    {QStringLiteral("C_HomePhone2"), QLatin1Char('\'') + home2 + '\''},
                                                    {QStringLiteral("C_HomeFax"), QStringLiteral("'555'")},
                                                    {QStringLiteral("C_WorkPosition"), QStringLiteral("'Clerk'")}});
    CloseOldFile();
    {
        TRecordingUpgrader upgrader(Opener(), FOldPath, FNewPath, false);
        ASSERT_EQ(Run(upgrader), nullptr) << FLastError.toStdString();
    }
    OpenNewFile();
    // The administrator of the new file stays; the others keep their keys.
    EXPECT_NE(Scalar(QStringLiteral("SELECT C_Name FROM T_User WHERE C_ID = 1")).toString(),
              QStringLiteral("OLDADMIN"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Name FROM T_User WHERE C_ID = 9")).toString(), QStringLiteral("JOE"));
    // The administrator of the new file plus the users 5 and 9.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_User")).toInt(), 3);
    // The next keys follow the highest copied ones despite the gaps: 9 gives 10 for the users, and
    // 12 gives 13 for the contacts.
    EXPECT_EQ(DBFile().GetNextID(DBFile().Conn(), QStringLiteral("T_User")), 10);
    EXPECT_EQ(DBFile().GetNextID(DBFile().Conn(), QStringLiteral("T_Contact")), 13);

    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_FirstName FROM T_Contact WHERE C_ID = 12")).toString(),
              QStringLiteral("Caf\u00e9"));
    // The old column C_WorkPosition arrives under the name C_JobTitle.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_JobTitle FROM T_Contact WHERE C_ID = 12")).toString(),
              QStringLiteral("Clerk"));
    // The first number loses its outer spaces, and the others follow with a label. The whole is 8
    // + 70 + 9 = 87 characters long.
    const QString joined = QStringLiteral("111 P2: ") + home2 + QStringLiteral(" Fax: 555");
    const char* const columns[] = {"C_HomePhone", "C_HomePhone2", "C_HomePhone3", "C_HomePhone4", "C_HomeFax"};
    for (int i = 0; i < 5; ++i) {
        const QVariant value =
            Scalar(QStringLiteral("SELECT %1 FROM T_Contact WHERE C_ID = 12").arg(QLatin1String(columns[i])));
        // The first column takes 64 characters, "111 P2: " and 56 of the twos. The second takes
        // the other 23: 14 twos and " Fax: 555". Past the end mid() gives an empty text, so the
        // last three columns must be empty, C_HomeFax too.
        EXPECT_EQ(value.toString(), joined.mid(i * 64, 64)) << columns[i];
    }
    EXPECT_EQ(FCustomFields->AddedTitles.size(), 8);
}

TEST_F(Xo3FirebirdDBFileUpgraderTest, WhatCannotBeCopiedIsReportedByTableAndKey)
{
    MakeOldFile();
    InsertContacts(3);
    FOldDb->InsertRow(QStringLiteral("T_Folder"), {{QStringLiteral("C_ID"), QStringLiteral("50")},
                                                   {QStringLiteral("C_InfoTypeID"), QStringLiteral("1")},
                                                   {QStringLiteral("C_Name"), QStringLiteral("'Refused'")}});
    // This secret is encoded with the file's password and must survive the copy. The one in record
    // 4 is plain text that does not decode.
    const QString goodSecret = EncryptString(QStringLiteral("p@ss"), FPassword, TAESKeySize::ks128, false, true);
    FOldDb->InsertRow(QStringLiteral("T_Password"),
                      {{QStringLiteral("C_ID"), QStringLiteral("3")},
                       {QStringLiteral("C_Password"), QLatin1Char('\'') + goodSecret + QLatin1Char('\'')}});
    FOldDb->InsertRow(QStringLiteral("T_Password"), {{QStringLiteral("C_ID"), QStringLiteral("4")},
                                                     {QStringLiteral("C_Password"), QStringLiteral("'garbled'")}});
    CloseOldFile();
    QStringList lost;
    {
        TRecordingUpgrader upgrader(Opener(), FOldPath, FNewPath, false);
        // The new file refuses one folder name and one contact.
        upgrader.HookTable = QStringLiteral("T_User");
        // The query of T_User is a fitting moment: the new file already exists in its work folder,
        // and the folders and contacts are copied after it, so the constraints meet those rows.
        upgrader.Hook = [this] {
            // The new file while it is built, in its work folder.
            const QString work = NewFileAtWork();
            // A failed ASSERT leaves only this lambda. The upgrade would go on without the
            // constraints and the checks after it would fail as well.
            ASSERT_FALSE(work.isEmpty());
            std::unique_ptr<TFbTestDb> db = TFbTestDb::Attach(work, QStringLiteral("SYSDBA"));
            // IS DISTINCT FROM is also true for a null name, so the constraint turns away the one
            // name and nothing else.
            db->Execute(QStringLiteral("ALTER TABLE T_Folder ADD CONSTRAINT CK_TestName CHECK (C_Name IS DISTINCT "
                                       "FROM 'Refused')"));
            db->Execute(QStringLiteral("ALTER TABLE T_Contact ADD CONSTRAINT CK_TestContact CHECK (C_FirstName IS "
                                       "DISTINCT FROM 'Contact 2')"));
        };
        // Rows that the new file refuses do not end the upgrade; it runs through and lists them.
        ASSERT_EQ(Run(upgrader), nullptr) << FLastError.toStdString();
        lost = upgrader.GetLostData();
        EXPECT_EQ(upgrader.Losses().size(), 3) << lost.join('\n').toStdString();
    }
    // The folder under its stand-in name (its name is listed), contact 2 is
    // missing, and the secret that does not decode is kept as it was.
    ASSERT_EQ(lost.size(), 3);
    EXPECT_TRUE(lost.filter(QStringLiteral("T_Folder, record 50")).size() == 1) << lost.join('\n').toStdString();
    // The comma after the table name keeps entries of T_ContactPhoto out of the match.
    EXPECT_TRUE(lost.filter(QStringLiteral("T_Contact, record 2")).size() == 1);
    EXPECT_TRUE(lost.filter(QStringLiteral("T_Password, record 4")).size() == 1);

    OpenNewFile();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Name FROM T_Folder WHERE C_ID = 50")).toString(),
              QStringLiteral("Upgrade Error"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Contact")).toInt(), 2);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT C_Password FROM T_Password WHERE C_ID = 4")).toString(),
              QStringLiteral("garbled"));
    const QString reencoded = Scalar(QStringLiteral("SELECT C_Password FROM T_Password WHERE C_ID = 3")).toString();
    // The old secret was encoded with false as the fourth argument and is read here with true, so
    // this succeeds only if the upgrade encoded it anew.
    EXPECT_EQ(TryDecryptString(reencoded, FPassword, TAESKeySize::ks128, true, true), QStringLiteral("p@ss"));
}

TEST_F(Xo3FirebirdDBFileUpgraderTest, CancelDuringTheEventsLeavesNoNewFile)
{
    MakeOldFile();
    InsertContacts(2);
    CloseOldFile();
    TRecordingUpgrader upgrader(Opener(), FOldPath, FNewPath, false);
    FReporter.CancelAtItem = TXo3FirebirdDBFileUpgrader::uiEvent;
    const std::exception_ptr error = Run(upgrader);
    // This has to be an ASSERT, because rethrow_exception must not be called with a null pointer.
    ASSERT_NE(error, nullptr);
    // A cancel reaches the caller as EAbort, besides being reported as "aborted".
    EXPECT_THROW(std::rethrow_exception(error), EAbort);
    EXPECT_EQ(FReporter.Ends, QStringList{QStringLiteral("aborted")});
    EXPECT_FALSE(QFile::exists(FNewPath));
    EXPECT_TRUE(QFile::exists(FOldPath));
}

TEST_F(Xo3FirebirdDBFileUpgraderTest, AnOldFileThatDoesNotOpenEndsWithoutANewFile)
{
    // The opener answers no file at all. Unlike a cancel, this ends without an exception, and the
    // caller learns of it through the reporter alone.
    TRecordingUpgrader upgrader([]() -> std::unique_ptr<TXoDBFileBase> { return nullptr; }, FOldPath, FNewPath, false);
    EXPECT_EQ(Run(upgrader), nullptr);
    EXPECT_EQ(FReporter.Ends, QStringList{QStringLiteral("aborted")});
    EXPECT_FALSE(QFile::exists(FNewPath));
}

// The new file is built under a temporary name beside the target and takes
// the target's name only once it is complete: a copy cut short (a crash, a
// cancel, an error) never leaves a file under that name, and a file the user
// agreed to replace stays whole until then.
TEST_F(Xo3FirebirdDBFileUpgraderTest, TheNewFileTakesItsNameOnlyWhenComplete)
{
    MakeOldFile();
    InsertContacts(3);
    CloseOldFile();
    // Files and folders are both listed, so a work folder left behind would show up as well.
    auto entries = [this]() {
        return QDir(FDir.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    };
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a file" : "a new name");
        if (replacing) {
            // The content is plain text and no database. The QFile closes at the end of this
            // block, so the bytes are on disk before the upgrader starts.
            QFile existing(FNewPath);
            ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
            existing.write("the file the user agreed to replace");
        }
        const QByteArray before = replacing ? QByteArray("the file the user agreed to replace") : QByteArray();
        // Compares the bytes when a file is to be replaced, and otherwise checks that no file is
        // there. The local QFile closes on return, so the check leaves no handle open on the
        // target.
        auto targetAsBefore = [&]() {
            QFile target(FNewPath);
            return replacing ? target.open(QIODevice::ReadOnly) && target.readAll() == before : !target.exists();
        };

        // Cut short during the events.
        {
            TRecordingUpgrader upgrader(Opener(), FOldPath, FNewPath, false);
            FReporter = TRecordingReporter();
            FReporter.CancelAtItem = TXo3FirebirdDBFileUpgrader::uiEvent;
            EXPECT_NE(Run(upgrader), nullptr);
        }
        EXPECT_TRUE(targetAsBefore());
        EXPECT_EQ(entries().filter(QStringLiteral("tmp")), QStringList()) << "the temporary file is gone";

        // Complete.
        TRecordingUpgrader upgrader(Opener(), FOldPath, FNewPath, false);
        // A new reporter drops the "aborted" entry and also the CancelAtItem of the first run,
        // which would otherwise cancel this one too.
        FReporter = TRecordingReporter();
        bool sawWork = false;
        bool targetUntouched = false;
        upgrader.HookTable = QStringLiteral("T_Contact");
        // The hook just notes what it sees while the contacts are about to be read; the
        // expectations follow once the run is over.
        upgrader.Hook = [&]() {
            sawWork = !NewFileAtWork().isEmpty();
            targetUntouched = targetAsBefore();
        };
        ASSERT_EQ(Run(upgrader), nullptr) << FLastError.toStdString();
        EXPECT_TRUE(sawWork) << entries().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(targetUntouched) << "the target is not written while the copy runs";
        EXPECT_EQ(FReporter.Ends, QStringList{QStringLiteral("finished")});
        EXPECT_EQ(entries().filter(QStringLiteral("tmp")), QStringList());
        OpenNewFile();
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Contact")).toInt(), 3);
        // The new file must be closed before it is removed below.
        DBFile().TempClose();
        if (!replacing) {
            ASSERT_TRUE(QFile::remove(FNewPath));
        }
    }
}

// A file at the target's name that a restore cut short set aside is put back
// only by opening it by its name: the upgrade is refused instead of writing
// over it, and the file opens afterwards as it was.
TEST_F(Xo3FirebirdDBFileUpgraderTest, AnUpgradeNeverWritesOverAFileARestoreCutShortSetAside)
{
    MakeOldFile();
    InsertContacts(2);
    CloseOldFile();
    MakeFile(QFileInfo(FNewPath).fileName(), FPassword);
    // Afterwards nothing lies at the target's name; the file waits under the answered name
    // instead.
    const QString aside = LeaveSetAsideByARestoreCutShort(FNewPath);
    TRecordingUpgrader upgrader(Opener(), FOldPath, FNewPath, false);
    EXPECT_NE(Run(upgrader), nullptr);
    // The message has to name the target, so that the user knows which file to open first.
    EXPECT_TRUE(FLastError.contains(FNewPath)) << FLastError.toStdString();
    EXPECT_TRUE(QFileInfo(aside).isFile()) << "the set-aside file stays";
    OpenNewFile();
    // The set-aside file was made without contacts while the old file has two, so a count of 0
    // tells which of them was opened.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_Contact")).toInt(), 0) << "the file that was set aside";
    DBFile().TempClose();
}
