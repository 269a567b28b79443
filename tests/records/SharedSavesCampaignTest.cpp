// The many-client run on a shared file, run by hand (scripts/shared-saves-
// campaign.sh): a private Firebird server serves one data file to many
// clients, each a program of its own (child/SharedSavesClient) logged in as a
// user of its own, all saving the same notes for minutes: groups, contacts and
// attached files, each client only its own, so that every change a client
// committed can be checked at the end. Afterwards every note must hold, of
// each client's groups, contacts and files, exactly what that client's last
// committed save of the note left; every attachment row must be in its note's
// list and every stored entry of a list must have its row; the row's texts of
// the links must name the link rows; and every client must have ended on its
// own, in time. Prints the seed, the counts and every failure.
//
//     SHARED_SAVES_CLIENTS (12), SHARED_SAVES_SECONDS (180), SHARED_SAVES_NOTES
//     (8), SHARED_SAVES_SEED (random)

#include "Folder.h"
#include "Note.h"
#include "ServedFileScope.h"
#include "XoDBFileTestSupport.h"
#include "qvAttachmentListEx.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

int Setting(const char* AName, int ADefault)
{
    return qEnvironmentVariableIsSet(AName) ? qEnvironmentVariableIntValue(AName) : ADefault;
}

QString Joined(QList<int32_t> AKeys)
{
    std::sort(AKeys.begin(), AKeys.end());
    QStringList texts;
    for (int32_t key : AKeys)
        texts << QString::number(key);
    return texts.join(QLatin1Char(','));
}

class SharedSavesCampaignTest : public TXoDBFileTest {
protected:
    // The keys of the first column of the administrator's query.
    QList<int32_t> AdminKeys(const QString& ASQL) const
    {
        QList<int32_t> keys;
        FServed->AdminExec([&](TqvFIBConnection& AAdmin) {
            IDataSetSourcePtr rows = AAdmin.ExecuteQuery(ASQL, TqvDataSetType::dstReader);
            for (rows->First(); !rows->Eof(); rows->Next())
                keys << rows->Fields()[0]->AsInteger();
        });
        return keys;
    }
    QString AdminText(const QString& ASQL) const
    {
        QString text;
        FServed->AdminExec([&](TqvFIBConnection& AAdmin) {
            IDataSetSourcePtr rows = AAdmin.ExecuteQuery(ASQL, TqvDataSetType::dstReader);
            rows->First();
            text = rows->Eof() || rows->Fields()[0]->IsNull() ? QString() : rows->Fields()[0]->AsString();
        });
        return text;
    }

    std::unique_ptr<TServedFileScope> FServed;
};

} // namespace

TEST_F(SharedSavesCampaignTest, DISABLED_ManyClientsSaveTheSameNotes)
{
    const int clients = Setting("SHARED_SAVES_CLIENTS", 12);
    const int seconds = Setting("SHARED_SAVES_SECONDS", 180);
    const int noteCount = Setting("SHARED_SAVES_NOTES", 8);
    const quint32 seed = qEnvironmentVariableIsSet("SHARED_SAVES_SEED")
                             ? quint32(qEnvironmentVariableIntValue("SHARED_SAVES_SEED"))
                             : QRandomGenerator::global()->generate();
    std::printf("seed %u, %d clients, %d s, %d notes\n", seed, clients, seconds, noteCount);
    std::fflush(stdout);

    // The file: the notes, and for each client three groups and three
    // contacts of its own.
    const QString path = MakeFile(QStringLiteral("Shared.cvqw"));
    DBFile().Open(path, QString());
    QList<int32_t> notes;
    for (int i = 0; i < noteCount; ++i) {
        TDomainObjectPtr<TNote> note = TNote::Create(NullID, false);
        note->SetTitle(QStringLiteral("Note %1").arg(i + 1));
        note->Save();
        notes << note->Key();
    }
    std::vector<QList<int32_t>> groups(clients);
    std::vector<QList<int32_t>> contacts(clients);
    for (int c = 0; c < clients; ++c)
        for (int n = 0; n < 3; ++n) {
            TDomainObjectPtr<TFolder> folder = TFolder::Create(NullID, false);
            folder->EnsureEditMode();
            folder->SetInfoTypeID(TNote::InfoClass()->InfoTypeID());
            folder->SetName(QStringLiteral("Group %1.%2").arg(c + 1).arg(n + 1));
            folder->Save();
            groups[c] << folder->Key();
            const int32_t contact = 1000 + 10 * c + n;
            Exec({QStringLiteral("INSERT INTO T_Contact (C_ID, C_Private, C_CreationTime, C_LastModificationTime, "
                                 "C_GUID, C_DeletedFlag, C_AttachmentFlag, C_PhotoFlag, C_Priority, C_FullNameOrder, "
                                 "C_TitleOrder, C_Gender, C_BirthdayCalendarID, C_RemindBirthday, "
                                 "C_AnniversaryCalendarID, C_RemindAnniversary, C_MailingAddressType, C_FullName) "
                                 "VALUES (%1, 0, '2020-01-01', '2020-01-01', '{CONTACT-%1}', 0, 0, 0, 2, 0, 0, 0, "
                                 "(SELECT MIN(C_ID) FROM T_Calendar), 0, (SELECT MIN(C_ID) FROM T_Calendar), 0, 0, "
                                 "'Contact %1')")
                      .arg(contact)});
            contacts[c] << contact;
        }
    DBFile().Close({}, false, false);
    FServed = std::make_unique<TServedFileScope>(path);
    ASSERT_NO_FATAL_FAILURE(FServed->Start(FDir.FilePath(QStringLiteral("fbserver"))));
    QStringList users;
    for (int c = 0; c < clients; ++c)
        users << QStringLiteral("CLIENT%1").arg(c + 1);
    FServed->AdminExec([&](TqvFIBConnection& AAdmin) {
        for (int c = 0; c < clients; ++c)
            TServedFileScope::AddStandardUser(AAdmin, 10 + c, users[c]);
    });

    // The clients, each in a home and with files of its own.
    QRandomGenerator random(seed);
    std::vector<std::unique_ptr<QProcess>> processes;
    QStringList results;
    for (int c = 0; c < clients; ++c) {
        const QString home = FDir.FilePath(QStringLiteral("client%1").arg(c + 1));
        QDir().mkpath(home + QStringLiteral("/files"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardOutputFile(home + QStringLiteral("/output.txt"));
        results << home + QStringLiteral("/result.txt");
        process->start(QStringLiteral(PIM_SHARED_SAVES_CHILD),
                       {QStringLiteral("--server"),   FServed->Server().Server(),
                        QStringLiteral("--port"),     QString::number(FServed->Server().Port()),
                        QStringLiteral("--file"),     path,
                        QStringLiteral("--user"),     users[c],
                        QStringLiteral("--password"), users[c] + QStringLiteral("-pw"),
                        QStringLiteral("--client"),   QString::number(c + 1),
                        QStringLiteral("--seconds"),  QString::number(seconds),
                        QStringLiteral("--seed"),     QString::number(random.generate()),
                        QStringLiteral("--notes"),    Joined(notes),
                        QStringLiteral("--groups"),   Joined(groups[c]),
                        QStringLiteral("--contacts"), Joined(contacts[c]),
                        QStringLiteral("--files"),    home + QStringLiteral("/files"),
                        QStringLiteral("--out"),      results.last()});
        processes.push_back(std::move(process));
    }
    // Each client ends on its own; one still at work two minutes after its
    // time is up hangs.
    QDeadlineTimer deadline(qint64(seconds + 120) * 1000);
    int hung = 0;
    int crashed = 0;
    for (int c = 0; c < clients; ++c) {
        QProcess& process = *processes[c];
        if (!process.waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 1000)))) {
            ++hung;
            ADD_FAILURE() << users[c].toStdString() << " did not end";
            process.kill();
            process.waitForFinished(10000);
            continue;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            ++crashed;
            QFile output(FDir.FilePath(QStringLiteral("client%1/output.txt").arg(c + 1)));
            (void)output.open(QIODevice::ReadOnly);
            ADD_FAILURE() << users[c].toStdString() << " ended with " << process.exitCode() << " ("
                          << (process.exitStatus() == QProcess::NormalExit ? "exit" : "crash")
                          << "): " << output.readAll().right(2000).toStdString();
        }
    }

    // What each client committed, against what is stored.
    QMap<QString, int> counts;
    int lostLinks = 0;
    int lostFiles = 0;
    int errors = 0;
    for (int c = 0; c < clients; ++c) {
        QFile file(results[c]);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            ADD_FAILURE() << users[c].toStdString() << " wrote no result";
            continue;
        }
        const QString prefix = QStringLiteral("c%1-").arg(c + 1);
        QTextStream stream(&file);
        while (!stream.atEnd()) {
            const QString line = stream.readLine();
            const QStringList words = line.split(QLatin1Char(' '));
            if (words.value(0) == QLatin1String("count")) {
                counts[words.mid(1, words.size() - 2).join(QLatin1Char(' '))] += words.last().toInt();
                continue;
            }
            if (words.value(0) == QLatin1String("error")) {
                ++errors;
                ADD_FAILURE() << users[c].toStdString() << ": " << line.mid(6).toStdString();
                continue;
            }
            if (words.size() < 3 || words[0] != QLatin1String("note"))
                continue;
            const int32_t note = words[1].toInt();
            const QString expected = words.value(3);
            if (words[2] == QLatin1String("groups")) {
                QList<int32_t> stored = AdminKeys(
                    QStringLiteral("SELECT C_FolderID FROM T_InfoFolder WHERE C_InfoTypeID = 5 AND C_InfoID = %1")
                        .arg(note));
                stored.removeIf([&](int32_t AID) { return !groups[c].contains(AID); });
                if (Joined(stored) != expected) {
                    ++lostLinks;
                    ADD_FAILURE() << users[c].toStdString() << ", note " << note << ": groups "
                                  << Joined(stored).toStdString() << " stored, " << expected.toStdString() << " saved";
                }
            } else if (words[2] == QLatin1String("contacts")) {
                QList<int32_t> stored = AdminKeys(
                    QStringLiteral("SELECT C_ContactID FROM T_InfoContact WHERE C_InfoTypeID = 5 AND C_InfoID = %1")
                        .arg(note));
                stored.removeIf([&](int32_t AID) { return !contacts[c].contains(AID); });
                if (Joined(stored) != expected) {
                    ++lostLinks;
                    ADD_FAILURE() << users[c].toStdString() << ", note " << note << ": contacts "
                                  << Joined(stored).toStdString() << " stored, " << expected.toStdString() << " saved";
                }
            } else if (words[2] == QLatin1String("files")) {
                TqvAttachmentListEx list;
                list.SetAsString(
                    AdminText(QStringLiteral("SELECT C_Attachments FROM T_Note WHERE C_ID = %1").arg(note)));
                QStringList stored;
                for (int i = 0; i < list.Count(); ++i) {
                    const QString name = QFileInfo(list.GetAttachments(i)).fileName();
                    if (name.startsWith(prefix))
                        stored << name;
                }
                stored.sort();
                if (stored.join(QLatin1Char(',')) != expected) {
                    ++lostFiles;
                    ADD_FAILURE() << users[c].toStdString() << ", note " << note << ": files "
                                  << stored.join(QLatin1Char(',')).toStdString() << " stored, "
                                  << expected.toStdString() << " saved";
                }
            }
        }
    }

    // Every note's attachment rows and list agree, and so do its link rows
    // and the row's texts of them.
    int orphans = 0;
    int textMismatches = 0;
    for (int32_t note : notes) {
        TqvAttachmentListEx list;
        list.SetAsString(AdminText(QStringLiteral("SELECT C_Attachments FROM T_Note WHERE C_ID = %1").arg(note)));
        QList<int32_t> listed;
        for (int32_t key : list.ExistsAttachmentKeys())
            listed << key;
        const QList<int32_t> rows = AdminKeys(
            QStringLiteral("SELECT C_ID FROM T_Attachment WHERE C_InfoTypeID = 5 AND C_InfoID = %1").arg(note));
        if (Joined(listed) != Joined(rows)) {
            ++orphans;
            ADD_FAILURE() << "note " << note << ": attachment rows " << Joined(rows).toStdString() << ", listed "
                          << Joined(listed).toStdString();
        }
        QList<int32_t> folders;
        for (const QString& key : AdminText(QStringLiteral("SELECT C_Folders FROM T_Note WHERE C_ID = %1").arg(note))
                                      .split(QLatin1Char(','), Qt::SkipEmptyParts))
            folders << key.toInt();
        const QList<int32_t> folderRows = AdminKeys(
            QStringLiteral("SELECT C_FolderID FROM T_InfoFolder WHERE C_InfoTypeID = 5 AND C_InfoID = %1").arg(note));
        if (Joined(folders) != Joined(folderRows)) {
            ++textMismatches;
            ADD_FAILURE() << "note " << note << ": group rows " << Joined(folderRows).toStdString() << ", its text "
                          << Joined(folders).toStdString();
        }
        QStringList names = AdminText(QStringLiteral("SELECT C_Contacts FROM T_Note WHERE C_ID = %1").arg(note))
                                .split(QStringLiteral(", "), Qt::SkipEmptyParts);
        names.sort();
        QStringList linked;
        for (int32_t key :
             AdminKeys(QStringLiteral("SELECT C_ContactID FROM T_InfoContact WHERE C_InfoTypeID = 5 AND C_InfoID = %1")
                           .arg(note)))
            linked << QStringLiteral("Contact %1").arg(key);
        linked.sort();
        if (names != linked) {
            ++textMismatches;
            ADD_FAILURE() << "note " << note << ": contact rows " << linked.join(QStringLiteral(", ")).toStdString()
                          << ", its text " << names.join(QStringLiteral(", ")).toStdString();
        }
    }

    for (auto it = counts.begin(); it != counts.end(); ++it)
        std::printf("%s: %d\n", qPrintable(it.key()), it.value());
    const int saves = counts.value(QStringLiteral("saves"));
    const int refused = counts.value(QStringLiteral("refused"));
    const int firstRefused = counts.value(QStringLiteral("first saves refused"));
    std::printf("refused: %.1f%% of saves; first retries that committed: %d of %d first refusals\n",
                saves ? 100.0 * refused / saves : 0.0, counts.value(QStringLiteral("first retries committed")),
                firstRefused);
    std::printf("lost: %d link lists, %d file lists; attachment rows not in step: %d; texts not in step: %d; "
                "errors: %d; clients hung: %d, crashed: %d\n",
                lostLinks, lostFiles, orphans, textMismatches, errors, hung, crashed);
    FServed.reset();
}
