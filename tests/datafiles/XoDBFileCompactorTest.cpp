// The compaction of a data file against the engine's services manager as it
// really answers: output that is slow to come or comes in pieces, a job that
// still runs after its last line, and a rebuilt file that is not whole; and a
// program killed during the compaction. The file keeps its name until the
// rebuilt one is whole and checked, and whatever holds the name opens with
// every row.

#include "Exception.h"
#include "XoDBFileCompactor.h"
#include "XoDBFileTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <ibase.h>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

// What one answer of the services manager says.
struct TServiceAnswer {
    bool HasLine = false;
    int LineLength = 0;
    bool NothingNow = false; // not ready, timed out or truncated
    int Running = -1;        // isc_info_svc_running: 0 or 1; -1 when not asked
};

TServiceAnswer ReadAnswer(const QByteArray& AAnswer)
{
    TServiceAnswer result;
    auto byteAt = [&AAnswer](int AIndex) { return static_cast<unsigned char>(AAnswer.at(AIndex)); };
    for (int i = 0; i < AAnswer.size();) {
        const unsigned char tag = byteAt(i++);
        if (tag == isc_info_end)
            break;
        if (tag == isc_info_svc_line) {
            result.HasLine = true;
            result.LineLength = byteAt(i) | (byteAt(i + 1) << 8);
            i += 2 + result.LineLength;
        } else if (tag == isc_info_svc_running) {
            result.Running = byteAt(i) != 0 ? 1 : 0;
            i += 4;
        } else if (tag == isc_info_data_not_ready || tag == isc_info_svc_timeout || tag == isc_info_truncated) {
            result.NothingNow = true;
        } else {
            ADD_FAILURE() << "unknown tag " << int(tag);
            break;
        }
    }
    return result;
}

QByteArray Answer(std::initializer_list<unsigned char> ABytes)
{
    QByteArray answer(16384, '\0');
    int i = 0;
    for (unsigned char byte : ABytes)
        answer[i++] = static_cast<char>(byte);
    return answer;
}

// How the stand-in of the services manager bends the engine's answers.
struct TServiceScript {
    const char* Name = "";
    // Answers "nothing now" (this tag) before the first real answer of each job.
    int NothingFirst = 0;
    unsigned char NothingTag = isc_info_data_not_ready;
    // Answers "nothing now" between any two real answers.
    bool NothingBetween = false;
    // Answers "still running" this often once the output has ended.
    int RunningAfterEnd = 0;
    // Runs once a job's output has ended (the job number from 1), before the
    // compaction hears of it.
    std::function<void(int)> AfterEnd;
};

// The jobs the stand-in started and the ones it saw end.
struct TServiceLog {
    int Started = 0;
    int Ended = 0;
};

// The engine's services manager behind a script.
class TScriptedServices : public IXoServiceSession {
public:
    TScriptedServices(const TServiceScript& AScript, TServiceLog& ALog)
        : FScript(AScript), FLog(ALog), FReal(TXoDBFileCompactor::AttachEngineServices())
    {
    }
    void Start(const TFbParamBlock& AAction) override
    {
        FReal->Start(AAction);
        FJob = ++FLog.Started;
    }
    QByteArray Query(const QByteArray& AItems) override
    {
        if (AItems == QByteArray(1, static_cast<char>(isc_info_svc_running))) {
            if (FOutputEnded && FRunningTold < FScript.RunningAfterEnd) {
                ++FRunningTold;
                return Answer({isc_info_svc_running, 1, 0, 0, 0, isc_info_end});
            }
            const QByteArray answer = FReal->Query(AItems);
            if (FOutputEnded && ReadAnswer(answer).Running == 0)
                EndJob();
            return answer;
        }
        if (FHeldBack < FScript.NothingFirst || (FScript.NothingBetween && !FOutputEnded && (FToggle = !FToggle))) {
            ++FHeldBack;
            return Answer({isc_info_svc_line, 0, 0, FScript.NothingTag, isc_info_end});
        }
        const QByteArray answer = FReal->Query(AItems);
        const TServiceAnswer read = ReadAnswer(answer);
        if (read.HasLine && read.LineLength == 0 && !read.NothingNow && !FOutputEnded) {
            FOutputEnded = true;
            if (FScript.AfterEnd)
                FScript.AfterEnd(FJob);
            if (FScript.RunningAfterEnd == 0)
                EndJob();
        }
        return answer;
    }
    void Detach() override { FReal->Detach(); }

private:
    void EndJob()
    {
        if (!FEnded)
            ++FLog.Ended;
        FEnded = true;
    }

    const TServiceScript& FScript;
    TServiceLog& FLog;
    std::unique_ptr<IXoServiceSession> FReal;
    int FJob = 0;
    int FHeldBack = 0;
    int FRunningTold = 0;
    bool FToggle = false;
    bool FOutputEnded = false;
    bool FEnded = false;
};

// Runs one service action on the embedded engine to its end.
void RunOnEngine(const TFbParamBlock& AAction)
{
    std::unique_ptr<IXoServiceSession> service = TXoDBFileCompactor::AttachEngineServices();
    service->Start(AAction);
    for (;;) {
        const TServiceAnswer answer = ReadAnswer(service->Query(QByteArray(1, static_cast<char>(isc_info_svc_line))));
        if (answer.HasLine && answer.LineLength == 0 && !answer.NothingNow)
            break;
    }
    service->Detach();
}

// The rebuilt file in the compaction's private folder beside APath.
QString RebuiltFileBeside(const QString& APath)
{
    const QFileInfo info(APath);
    for (const QFileInfo& folder :
         QDir(info.absolutePath()).entryInfoList({info.fileName() + QStringLiteral("*.fbktmp")}, QDir::Dirs))
        for (const QFileInfo& file : QDir(folder.filePath()).entryInfoList({QStringLiteral("rebuilt.*")}, QDir::Files))
            return file.filePath();
    return QString();
}

ino_t Inode(const QString& APath)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(APath).constData(), &st) == 0 ? st.st_ino : 0;
}

class XoDBFileCompactorTest : public TXoDBFileTest {
protected:
    void TearDown() override
    {
        TXoDBFileCompactor::SetServiceSessionFactory({});
        TXoDBFileCompactor::SetStepObserver({});
        TXoDBFileTest::TearDown();
    }
    void UseScript(const TServiceScript& AScript)
    {
        FLog = TServiceLog();
        TXoDBFileCompactor::SetServiceSessionFactory(
            [this, &AScript] { return std::make_unique<TScriptedServices>(AScript, FLog); });
    }
    int RowsIn(const QString& APath)
    {
        DBFile().Open(APath, QString());
        const int rows = Rows();
        DBFile().TempClose();
        return rows;
    }

    TServiceLog FLog;
};

// The engine's answers as they come under load: nothing yet before the
// first line, nothing between lines, the job still running after its last
// line. The file is replaced only once both jobs have ended, and holds every row.
TEST_F(XoDBFileCompactorTest, SlowOrPiecemealOutputNeverReplacesTheFileEarly)
{
    const int rows = 4000;
    const QString path = MakeFileWithRows(QStringLiteral("Notes.cvqw"), QString(), rows);
    const TServiceScript scripts[] = {
        {"nothing ready at first", 3, isc_info_data_not_ready, false, 0, {}},
        {"timed out at first", 2, isc_info_svc_timeout, false, 0, {}},
        {"truncated answers", 2, isc_info_truncated, false, 0, {}},
        {"nothing ready between lines", 0, isc_info_data_not_ready, true, 0, {}},
        {"still running after the last line", 0, isc_info_data_not_ready, false, 5, {}},
    };
    for (const TServiceScript& script : scripts) {
        SCOPED_TRACE(script.Name);
        UseScript(script);
        QStringList steps;
        TXoDBFileCompactor::SetStepObserver([&](TCompactStep AStep) {
            if (AStep == TCompactStep::csRestoring)
                return;
            steps << QStringLiteral("%1 with %2 of %3 jobs ended")
                         .arg(AStep == TCompactStep::csRebuilt ? "rebuilt" : "replaced")
                         .arg(FLog.Ended)
                         .arg(FLog.Started);
        });
        EXPECT_NO_THROW(TXoDBFileCompactor::Compact(path));
        EXPECT_EQ(steps, QStringList({"rebuilt with 2 of 2 jobs ended", "replaced with 2 of 2 jobs ended"}));
        EXPECT_EQ(RowsIn(path), rows);
        EXPECT_EQ(FolderFiles(), QStringList({"Notes.cvqw"}));
    }
}

// A restore that the engine called finished but whose file is not whole (rows
// missing, or left shut down for maintenance): the file keeps its name and its
// rows, the rebuilt file is kept beside it, and the error names it.
TEST_F(XoDBFileCompactorTest, ARebuiltFileThatIsNotWholeIsKeptAsideAndTheFileStays)
{
    const int rows = 300;
    const QString path = MakeFileWithRows(QStringLiteral("Notes.cvqw"), QString(), rows);
    const struct {
        const char* Name;
        std::function<void(const QString&)> Spoil;
    } cases[] = {
        {"rows missing",
         [](const QString& AFile) {
             TFbParamBlock dpb(Firebird::IXpbBuilder::DPB);
             dpb.String(isc_dpb_user_name, QByteArrayLiteral("SYSDBA"));
             TFbAttachment attachment = TFbAttachment::Attach(AFile, dpb);
             TFbTransaction transaction = attachment.StartTransaction();
             attachment.ExecuteImmediate(transaction.Get(), QStringLiteral("DELETE FROM T_Rows WHERE C_ID >= 250"));
             transaction.Commit();
             attachment.Detach();
         }},
        {"left in single-user maintenance",
         [](const QString& AFile) {
             TFbParamBlock action(Firebird::IXpbBuilder::SPB_START);
             action.Tag(isc_action_svc_properties);
             action.String(isc_spb_dbname, AFile);
             action.Byte(isc_spb_prp_shutdown_mode, isc_spb_prp_sm_single);
             action.Int(isc_spb_prp_force_shutdown, 0);
             RunOnEngine(action);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TServiceScript script;
        script.AfterEnd = [&](int AJob) {
            if (AJob == 2)
                c.Spoil(RebuiltFileBeside(path));
        };
        UseScript(script);
        const ino_t inode = Inode(path);
        QString message;
        try {
            TXoDBFileCompactor::Compact(path);
            ADD_FAILURE() << "compacted";
        } catch (const EInOutError& e) {
            message = e.Message();
        }
        EXPECT_EQ(Inode(path), inode) << "the file keeps its name";
        EXPECT_EQ(RowsIn(path), rows);
        const QStringList files = FolderFiles();
        ASSERT_EQ(files.size(), 2) << files.join(QLatin1Char('|')).toStdString();
        const QString kept = FilePath(files.filter(QStringLiteral("compacted")).value(0));
        EXPECT_TRUE(message.contains(kept)) << message.toStdString();
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_EQ(QFile::permissions(kept) & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
        EXPECT_TRUE(QDir(FDir.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        QFile::remove(kept);
    }
}

// A program killed with SIGKILL while it compacts (during the engine's
// restore, between its end and the rename, just after the rename), with the
// engine's answers as they come or slow to come, leaves at the file's name a
// file that opens with every row: the old one until the rename, the rebuilt
// one after it.
TEST_F(XoDBFileCompactorTest, AProgramKilledWhileItCompactsLeavesAWholeFile)
{
    const int rows = 4000;
    const struct {
        const char* Step;
        bool Replaced;
    } cases[] = {{"restoring", false}, {"rebuilt", false}, {"replaced", true}};
    for (const char* answers : {"", "slow"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.Step), QLatin1String(answers)).toStdString());
            const QString path = MakeFileWithRows(
                QStringLiteral("Killed-%1%2.cvqw").arg(QLatin1String(c.Step), QLatin1String(answers)), QString(),
                rows);
            const ino_t inode = Inode(path);
            QStringList arguments{path, QLatin1String(c.Step)};
            if (*answers)
                arguments << QLatin1String(answers);
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // The engine's lock table of a program killed while it holds the
            // table's mutex stops every program that shares it: the child has
            // one of its own (it alone has the file open meanwhile).
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            const QString lockFolder = FilePath(QStringLiteral("child-lock"));
            ASSERT_TRUE(QDir().mkpath(lockFolder));
            environment.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder);
            child.setProcessEnvironment(environment);
            child.start(QStringLiteral(PIM_COMPACT_CHILD), arguments);
            ASSERT_TRUE(child.waitForFinished(120000));
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
            EXPECT_EQ(child.readAllStandardOutput().trimmed(), QByteArray(c.Step)) << "killed at that step";
            EXPECT_EQ(Inode(path) != inode, c.Replaced);
            EXPECT_EQ(RowsIn(path), rows);
            EXPECT_NO_THROW(TXoDBFileCompactor::RowCounts(path, true)) << "online";
        }
    }
}

} // namespace
