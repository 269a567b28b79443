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
// The mixed mode (SHARED_SAVES_MIXED=1) has every client work on every part
// of the shared file at once (see child/SharedSavesClient): its notes' changes
// also tick and untick categories of its own and rename the notes; besides it
// moves notes to the recycle bin and back, saves photos of its own on shared
// contacts, moves the shared tasks, and renames and deletes groups of its
// own. Afterwards also each client's categories of each note must be those
// its last committed save left, each note's title one that a client's last
// rename of it gave it, each client's groups must have the names it gave
// them last and its deleted groups no row or link left, each shared contact
// must hold the photos each client's last save left it with a row for every
// photo and none without, no note may be left in the recycle bin, and every
// shared task must still be there, out of the bin, at the top or under one of
// the two parents. Prints, for every kind of list, how many were checked and
// how many lost, and the clients' errors by the stage they met them (load,
// change, save) and whether the engine's own words reached the client.
//
//     SHARED_SAVES_CLIENTS (12), SHARED_SAVES_SECONDS (180), SHARED_SAVES_NOTES
//     (8), SHARED_SAVES_SEED (random), SHARED_SAVES_MIXED (0)

#include "ContactPhotos.h"
#include "Folder.h"
#include "Note.h"
#include "RecordKindsTestSupport.h"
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
    const bool mixed = Setting("SHARED_SAVES_MIXED", 0) != 0;
    const quint32 seed = qEnvironmentVariableIsSet("SHARED_SAVES_SEED")
                             ? quint32(qEnvironmentVariableIntValue("SHARED_SAVES_SEED"))
                             : QRandomGenerator::global()->generate();
    std::printf("seed %u, %d clients, %d s, %d notes%s\n", seed, clients, seconds, noteCount,
                mixed ? ", mixed" : "");
    std::fflush(stdout);

    // The file: the notes, and for each client three groups and three
    // contacts of its own; in the mixed mode also the shared contacts for
    // photos and the shared tasks with their two parents.
    const QString path = MakeFile(QStringLiteral("Shared.cvqw"));
    DBFile().Open(path, QString());
    QList<int32_t> notes;
    QMap<int32_t, QString> originalTitles;
    for (int i = 0; i < noteCount; ++i) {
        TDomainObjectPtr<TNote> note = TNote::Create(NullID, false);
        note->SetTitle(QStringLiteral("Note %1").arg(i + 1));
        note->Save();
        notes << note->Key();
        originalTitles.insert(note->Key(), note->Title());
    }
    const auto insertContact = [&](int32_t AKey) {
        Exec({QStringLiteral("INSERT INTO T_Contact (C_ID, C_Private, C_CreationTime, C_LastModificationTime, "
                             "C_GUID, C_DeletedFlag, C_AttachmentFlag, C_PhotoFlag, C_Priority, C_FullNameOrder, "
                             "C_TitleOrder, C_Gender, C_BirthdayCalendarID, C_RemindBirthday, "
                             "C_AnniversaryCalendarID, C_RemindAnniversary, C_MailingAddressType, C_FullName) "
                             "VALUES (%1, 0, '2020-01-01', '2020-01-01', '{CONTACT-%1}', 0, 0, 0, 2, 0, 0, 0, "
                             "(SELECT MIN(C_ID) FROM T_Calendar), 0, (SELECT MIN(C_ID) FROM T_Calendar), 0, 0, "
                             "'Contact %1')")
                  .arg(AKey)});
    };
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
            insertContact(contact);
            contacts[c] << contact;
        }
    QList<int32_t> photoContacts;
    QList<int32_t> tasks;
    QList<int32_t> taskParents;
    if (mixed) {
        for (int i = 0; i < 4; ++i) {
            photoContacts << 900 + i;
            insertContact(900 + i);
        }
        for (int i = 0; i < 14; ++i) {
            const int32_t task = 500 + i;
            Exec({TaskInsertSQL(task, 100.0 * (i + 1)),
                  QStringLiteral("UPDATE T_Task SET C_CalendarID = (SELECT MIN(C_ID) FROM T_Calendar) WHERE C_ID = %1")
                      .arg(task)});
            (i < 2 ? taskParents : tasks) << task;
        }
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
        QStringList arguments = {QStringLiteral("--server"),   FServed->Server().Server(),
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
                                 QStringLiteral("--out"),      results.last()};
        if (mixed)
            arguments << QStringLiteral("--mixed") << QStringLiteral("1") << QStringLiteral("--photo-contacts")
                      << Joined(photoContacts) << QStringLiteral("--tasks") << Joined(tasks)
                      << QStringLiteral("--task-parents") << Joined(taskParents);
        process->start(QStringLiteral(PIM_SHARED_SAVES_CHILD), arguments);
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

    // Every list each client kept, of each kind: how many were checked and
    // how many did not hold what the client's last committed save left.
    QMap<QString, std::pair<int, int>> lists;
    const auto checkList = [&](const QString& AKind, const QString& AStored, const QString& ASaved,
                               const std::string& AWhere) {
        ++lists[AKind].first;
        if (AStored == ASaved)
            return;
        ++lists[AKind].second;
        ADD_FAILURE() << AWhere << ": " << AKind.toStdString() << " " << AStored.toStdString() << " stored, "
                      << ASaved.toStdString() << " saved";
    };
    // What each client committed, against what is stored.
    QMap<QString, int> counts;
    QStringList errors;
    QMap<int32_t, QSet<QString>> lastTitles;
    QSet<int32_t> deletedGroups;
    std::vector<QList<int32_t>> finalGroups = groups;
    for (int c = 0; c < clients; ++c) {
        QFile file(results[c]);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            ADD_FAILURE() << users[c].toStdString() << " wrote no result";
            continue;
        }
        const QString prefix = QStringLiteral("c%1-").arg(c + 1);
        const QString categoryPrefix = QStringLiteral("c%1k").arg(c + 1);
        const std::string client = users[c].toStdString();
        QStringList lines;
        QTextStream stream(&file);
        while (!stream.atEnd())
            lines << stream.readLine();
        // The client's groups as they are at the end.
        if (mixed) {
            finalGroups[c].clear();
            for (const QString& line : lines)
                if (line.startsWith(QLatin1String("group ")))
                    finalGroups[c] << line.section(QLatin1Char(' '), 1, 1).toInt();
        }
        for (const QString& line : lines) {
            const QStringList words = line.split(QLatin1Char(' '));
            if (words.value(0) == QLatin1String("count")) {
                counts[words.mid(1, words.size() - 2).join(QLatin1Char(' '))] += words.last().toInt();
                continue;
            }
            if (words.value(0) == QLatin1String("error")) {
                errors << QStringLiteral("%1: %2").arg(users[c], line.mid(6));
                ADD_FAILURE() << client << ": " << line.mid(6).toStdString();
                continue;
            }
            if (words.value(0) == QLatin1String("group") && words.value(2) == QLatin1String("name")) {
                const int32_t group = words[1].toInt();
                checkList(QStringLiteral("group names"),
                          AdminText(QStringLiteral("SELECT C_Name FROM T_Folder WHERE C_ID = %1").arg(group)),
                          line.section(QLatin1Char(' '), 3), client + ", group " + std::to_string(group));
                continue;
            }
            if (words.value(0) == QLatin1String("deleted-group")) {
                const int32_t group = words.value(1).toInt();
                deletedGroups.insert(group);
                checkList(QStringLiteral("deleted groups"),
                          QString::number(AdminKeys(QStringLiteral("SELECT C_ID FROM T_Folder WHERE C_ID = %1 UNION "
                                                                   "ALL SELECT C_FolderID FROM T_InfoFolder WHERE "
                                                                   "C_FolderID = %1")
                                                        .arg(group))
                                              .size()),
                          QStringLiteral("0"), client + ", deleted group " + std::to_string(group));
                continue;
            }
            if (words.value(0) == QLatin1String("contact") && words.value(2) == QLatin1String("photos")) {
                const int32_t contact = words[1].toInt();
                TContactPhotos photos;
                photos.SetAsString(
                    AdminText(QStringLiteral("SELECT C_Photos FROM T_Contact WHERE C_ID = %1").arg(contact)));
                QStringList stored;
                for (int i = 0; i < photos.Count(); ++i) {
                    const QString name = QFileInfo(photos[i]->PhotoFilePathName()).fileName();
                    if (name.startsWith(prefix))
                        stored << name;
                }
                stored.sort();
                checkList(QStringLiteral("photo lists"), stored.join(QLatin1Char(',')), words.value(3),
                          client + ", contact " + std::to_string(contact));
                continue;
            }
            if (words.size() < 3 || words[0] != QLatin1String("note"))
                continue;
            const int32_t note = words[1].toInt();
            const QString expected = words.value(3);
            const std::string where = client + ", note " + std::to_string(note);
            if (words[2] == QLatin1String("groups")) {
                QList<int32_t> stored = AdminKeys(
                    QStringLiteral("SELECT C_FolderID FROM T_InfoFolder WHERE C_InfoTypeID = 5 AND C_InfoID = %1")
                        .arg(note));
                stored.removeIf([&](int32_t AID) { return !finalGroups[c].contains(AID); });
                // A group the client deleted since is no link to keep.
                QList<int32_t> saved;
                for (const QString& key : expected.split(QLatin1Char(','), Qt::SkipEmptyParts))
                    if (finalGroups[c].contains(key.toInt()))
                        saved << key.toInt();
                checkList(QStringLiteral("group lists"), Joined(stored), Joined(saved), where);
            } else if (words[2] == QLatin1String("contacts")) {
                QList<int32_t> stored = AdminKeys(
                    QStringLiteral("SELECT C_ContactID FROM T_InfoContact WHERE C_InfoTypeID = 5 AND C_InfoID = %1")
                        .arg(note));
                stored.removeIf([&](int32_t AID) { return !contacts[c].contains(AID); });
                checkList(QStringLiteral("contact lists"), Joined(stored), expected, where);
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
                checkList(QStringLiteral("attachment lists"), stored.join(QLatin1Char(',')), expected, where);
            } else if (words[2] == QLatin1String("categories")) {
                QStringList stored =
                    AdminText(QStringLiteral("SELECT C_Categories FROM T_Note WHERE C_ID = %1").arg(note))
                        .split(QStringLiteral(", "), Qt::SkipEmptyParts);
                stored.removeIf([&](const QString& AName) { return !AName.startsWith(categoryPrefix); });
                stored.sort();
                checkList(QStringLiteral("category lists"), stored.join(QLatin1Char(',')), expected, where);
            } else if (words[2] == QLatin1String("title")) {
                lastTitles[note].insert(line.section(QLatin1Char(' '), 3));
            }
        }
    }
    // Each note's title: the one a client's last rename of it gave it (the
    // last rename of all is some client's last), or its first when none.
    if (mixed)
        for (int32_t note : notes) {
            const QString stored = AdminText(QStringLiteral("SELECT C_Title FROM T_Note WHERE C_ID = %1").arg(note));
            const QSet<QString> titles = lastTitles.value(note, {originalTitles.value(note)});
            checkList(QStringLiteral("titles"), titles.contains(stored) ? QString() : stored, QString(),
                      "note " + std::to_string(note) + " (a title no client's last rename gave)");
        }

    // The rows of a list's parts (attachments, photos) against its entries.
    const auto rowsInStep = [](const std::string& AWhere, const QList<int32_t>& AListed, const QList<int32_t>& ARows,
                               int& AOutOfStep) {
        if (Joined(AListed) == Joined(ARows))
            return;
        ++AOutOfStep;
        ADD_FAILURE() << AWhere << ": rows " << Joined(ARows).toStdString() << ", listed "
                      << Joined(AListed).toStdString();
    };
    // Every note's attachment rows and list agree, and so do its link rows
    // and the row's texts of them; none is left in the recycle bin.
    int orphans = 0;
    int textMismatches = 0;
    int inBin = 0;
    for (int32_t note : notes) {
        TqvAttachmentListEx list;
        list.SetAsString(AdminText(QStringLiteral("SELECT C_Attachments FROM T_Note WHERE C_ID = %1").arg(note)));
        QList<int32_t> listed;
        for (int32_t key : list.ExistsAttachmentKeys())
            listed << key;
        rowsInStep("note " + std::to_string(note) + ", attachments", listed,
                   AdminKeys(QStringLiteral("SELECT C_ID FROM T_Attachment WHERE C_InfoTypeID = 5 AND C_InfoID = %1")
                                 .arg(note)),
                   orphans);
        QList<int32_t> folders;
        for (const QString& key : AdminText(QStringLiteral("SELECT C_Folders FROM T_Note WHERE C_ID = %1").arg(note))
                                      .split(QLatin1Char(','), Qt::SkipEmptyParts))
            folders << key.toInt();
        const QList<int32_t> folderRows = AdminKeys(
            QStringLiteral("SELECT C_FolderID FROM T_InfoFolder WHERE C_InfoTypeID = 5 AND C_InfoID = %1").arg(note));
        if (Joined(folders) != Joined(folderRows)) {
            ++textMismatches;
            bool deletedOnly = true;
            for (int32_t folder : folders)
                deletedOnly = deletedOnly && (folderRows.contains(folder) || deletedGroups.contains(folder));
            ADD_FAILURE() << "note " << note << ": group rows " << Joined(folderRows).toStdString() << ", its text "
                          << Joined(folders).toStdString()
                          << (deletedOnly ? " (the text names groups deleted meanwhile: a group deleted while the "
                                            "note was in the recycle bin)"
                                          : "");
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
        if (AdminText(QStringLiteral("SELECT C_DeletedFlag FROM T_Note WHERE C_ID = %1").arg(note)).toInt() != 0) {
            ++inBin;
            ADD_FAILURE() << "note " << note << " was left in the recycle bin";
        }
    }

    // Each shared contact's photo rows and list agree; every shared task is
    // there, out of the bin, at the top or under one of the two parents.
    int photoOrphans = 0;
    int tasksAstray = 0;
    int orderTies = 0;
    for (int32_t contact : photoContacts) {
        TContactPhotos photos;
        photos.SetAsString(AdminText(QStringLiteral("SELECT C_Photos FROM T_Contact WHERE C_ID = %1").arg(contact)));
        QList<int32_t> listed;
        for (int i = 0; i < photos.Count(); ++i)
            listed << photos[i]->Key();
        rowsInStep("contact " + std::to_string(contact) + ", photos", listed,
                   AdminKeys(QStringLiteral("SELECT C_ID FROM T_ContactPhoto WHERE C_ContactID = %1").arg(contact)),
                   photoOrphans);
    }
    if (mixed) {
        for (int32_t task : tasks) {
            const QList<int32_t> placed = AdminKeys(
                QStringLiteral("SELECT COALESCE(C_ParentID, 0) FROM T_Task WHERE C_ID = %1 AND C_DeletedFlag = 0")
                    .arg(task));
            if (placed.size() != 1 || (placed[0] != 0 && !taskParents.contains(placed[0]))) {
                ++tasksAstray;
                ADD_FAILURE() << "task " << task << " is gone, in the bin or under another task";
            }
        }
        orderTies = AdminKeys(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT C_Order) FROM T_Task")).value(0);
    }

    for (auto it = counts.begin(); it != counts.end(); ++it)
        std::printf("%s: %d\n", qPrintable(it.key()), it.value());
    const int saves = counts.value(QStringLiteral("note save: tries"));
    const int refused = counts.value(QStringLiteral("note save: refused"));
    const int firstRefused = counts.value(QStringLiteral("note save: refused at the first try"));
    std::printf("refused: %.1f%% of note saves; first retries that committed: %d of %d first refusals\n",
                saves ? 100.0 * refused / saves : 0.0, counts.value(QStringLiteral("note save: done at the first retry")),
                firstRefused);
    int lost = 0;
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        std::printf("%s: %d checked, %d lost\n", qPrintable(it.key()), it.value().first, it.value().second);
        lost += it.value().second;
    }
    std::printf("errors: %d (at load %d, at change %d, at save %d; in the engine's words %d)\n",
                counts.value(QStringLiteral("errors")), counts.value(QStringLiteral("errors at load")),
                counts.value(QStringLiteral("errors at change")), counts.value(QStringLiteral("errors at save")),
                counts.value(QStringLiteral("errors in the engine's words")));
    for (const QString& error : errors)
        std::printf("  %s\n", qPrintable(error));
    std::printf("lost: %d lists; attachment rows not in step: %d; photo rows not in step: %d; texts not in step: %d; "
                "notes left in the bin: %d; tasks astray: %d (tasks sharing an order: %d); clients hung: %d, "
                "crashed: %d\n",
                lost, orphans, photoOrphans, textMismatches, inBin, tasksAstray, orderTies, hung, crashed);
    FServed.reset();
}
