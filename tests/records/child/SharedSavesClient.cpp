// One client of the many-client run on a shared file (SharedSavesCampaignTest):
// the program's record model, logged in to a Firebird server as one user,
// saving the same notes as the other clients for a given time. Each save
// loads a note, makes one to three changes of the client's own (a group of
// its own put in or taken out, a contact of its own linked or unlinked, a
// file of its own attached or removed) and saves it; a save refused because
// another client is saving the note at that moment is tried again with the
// same edits after 50 to 300 ms, as a user would, up to five times.
//
//     SharedSavesClient --server <host> --port <n> --file <path> --user <name>
//         --password <text> --client <n> --seconds <s> --seed <n>
//         --notes <k,k,...> --groups <k,k,...> --contacts <k,k,...>
//         --files <folder> --out <result file>
//
// The result file holds, for every note, the client's own groups, contacts
// and attachment names as its last committed save of the note left them (or
// as they were, when none), one line each ("note <key> groups <k,...>",
// "note <key> contacts <k,...>", "note <key> files <name,...>"), then the
// counts ("count <name> <n>") and every unexpected error ("error <text>").
// The exit code is 0 unless the arguments are wrong (2) or the client could
// not start (1).

#include "Note.h"
#include "Options.h"
#include "RecordsRegistration.h"
#include "XoDBFileBase.h"
#include "XoDataFilesRegistration.h"
#include "XoMultiLang.h"
#include "qvAttachmentListEx.h"
#include "qvCorvellanSoftwareOptions.h"
#include "qvErrorReport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <exception>

namespace {

TIntegerDynArray Keys(const QString& AText)
{
    TIntegerDynArray keys;
    for (const QString& key : AText.split(QLatin1Char(','), Qt::SkipEmptyParts))
        keys << key.toInt();
    return keys;
}

QString Joined(TIntegerDynArray AKeys)
{
    std::sort(AKeys.begin(), AKeys.end());
    QStringList texts;
    for (int32_t key : AKeys)
        texts << QString::number(key);
    return texts.join(QLatin1Char(','));
}

// What the client holds of a note: its own groups, contacts and files.
struct TOwn {
    TIntegerDynArray Groups;
    TIntegerDynArray Contacts;
    QStringList Files;
};

class TClient {
public:
    QString Prefix;
    TIntegerDynArray Groups;
    TIntegerDynArray Contacts;
    QString FilesFolder;
    QRandomGenerator Random;
    QMap<int32_t, TOwn> Own;
    QMap<QString, int> Counts;
    QStringList Errors;
    int FilesMade = 0;

    // The client's own part of the note as its object shows it.
    TOwn OwnPart(TNote& ANote) const
    {
        TOwn own;
        for (int32_t id : ANote.Folders()->IDs())
            if (Groups.contains(id))
                own.Groups << id;
        for (int32_t id : ANote.Contacts()->IDs())
            if (Contacts.contains(id))
                own.Contacts << id;
        TqvAttachmentListEx list;
        list.SetAsString(ANote.Attachments());
        for (int i = 0; i < list.Count(); ++i) {
            const QString name = QFileInfo(list.GetAttachments(i)).fileName();
            if (name.startsWith(Prefix))
                own.Files << name;
        }
        own.Files.sort();
        return own;
    }

    // One to three changes of the client's own; answers how many of each
    // kind (links, files).
    std::pair<int, int> Change(TNote& ANote)
    {
        int links = 0;
        int files = 0;
        const int changes = 1 + Random.bounded(3);
        for (int n = 0; n < changes; ++n) {
            switch (Random.bounded(3)) {
            case 0: {
                const int32_t id = Groups[Random.bounded(Groups.size())];
                if (ANote.Folders()->ContainsID(id))
                    ANote.Folders()->DeleteByID(id);
                else
                    ANote.Folders()->Add(id);
                ++links;
                break;
            }
            case 1: {
                const int32_t id = Contacts[Random.bounded(Contacts.size())];
                if (ANote.Contacts()->ContainsID(id))
                    ANote.Contacts()->DeleteByID(id);
                else
                    ANote.Contacts()->Add(id, QStringLiteral("Contact %1").arg(id));
                ++links;
                break;
            }
            default: {
                TqvAttachmentListEx list;
                list.SetAsString(ANote.Attachments());
                QList<int> own;
                for (int i = 0; i < list.Count(); ++i)
                    if (QFileInfo(list.GetAttachments(i)).fileName().startsWith(Prefix))
                        own << i;
                if (!own.isEmpty() && Random.bounded(2) == 0) {
                    list.Delete(own[Random.bounded(own.size())]);
                } else {
                    const QString file =
                        QDir(FilesFolder).filePath(QStringLiteral("%1%2.txt").arg(Prefix).arg(++FilesMade));
                    QFile out(file);
                    if (!out.open(QIODevice::WriteOnly))
                        break;
                    out.write(file.toUtf8());
                    out.close();
                    list.Add(file);
                }
                ANote.EnsureEditMode();
                ANote.SetAttachments(list.AsString());
                ++files;
                break;
            }
            }
        }
        return {links, files};
    }

    void Run(const TIntegerDynArray& ANotes, int ASeconds)
    {
        const QString refusal = TXoRSStore::Sole()->RecordSavedByAnotherUser();
        for (int32_t key : ANotes) {
            TDomainObjectPtr<TNote> note = TNote::Create(key, false);
            Own.insert(key, OwnPart(*note));
        }
        QDeadlineTimer deadline(qint64(ASeconds) * 1000);
        while (!deadline.hasExpired()) {
            const int32_t key = ANotes[Random.bounded(ANotes.size())];
            try {
                TDomainObjectPtr<TNote> note = TNote::Create(key, false);
                const auto [links, files] = Change(*note);
                for (int attempt = 0; attempt < 6; ++attempt) {
                    ++Counts[QStringLiteral("saves")];
                    if (attempt > 0)
                        ++Counts[QStringLiteral("retries")];
                    try {
                        note->Save();
                    } catch (const EqvDBException& e) {
                        if (QString::fromUtf8(e.what()) != refusal)
                            throw;
                        ++Counts[QStringLiteral("refused")];
                        if (attempt == 0)
                            ++Counts[QStringLiteral("first saves refused")];
                        // The user reads the message and saves again.
                        QThread::msleep(50 + Random.bounded(251));
                        continue;
                    }
                    ++Counts[QStringLiteral("committed")];
                    if (attempt == 1)
                        ++Counts[QStringLiteral("first retries committed")];
                    Counts[QStringLiteral("link changes committed")] += links;
                    Counts[QStringLiteral("attachment changes committed")] += files;
                    Own[key] = OwnPart(*note);
                    break;
                }
            } catch (const std::exception& e) {
                ++Counts[QStringLiteral("errors")];
                Errors << QString::fromUtf8(e.what()).replace(QLatin1Char('\n'), QLatin1Char(' '));
            }
        }
    }
};

int Usage(const char* AProgram)
{
    std::fprintf(stderr,
                 "usage: %s --server <host> --port <n> --file <path> --user <name> --password <text> --client <n> "
                 "--seconds <s> --seed <n> --notes <k,...> --groups <k,...> --contacts <k,...> --files <folder> "
                 "--out <file>\n",
                 AProgram);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QMap<QString, QString> options;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i + 1 < args.size(); i += 2)
        options.insert(args[i], args[i + 1]);
    for (const char* required : {"--server", "--port", "--file", "--user", "--password", "--client", "--seconds",
                                 "--seed", "--notes", "--groups", "--contacts", "--files", "--out"})
        if (!options.contains(QLatin1String(required)))
            return Usage(argv[0]);

    RegisterXoDataFileUnits();
    RegisterRecordUnits();
    TOptions::RegisterOptions();
    TClient client;
    client.Prefix = QStringLiteral("c%1-").arg(options.value(QStringLiteral("--client")));
    client.Groups = Keys(options.value(QStringLiteral("--groups")));
    client.Contacts = Keys(options.value(QStringLiteral("--contacts")));
    client.FilesFolder = options.value(QStringLiteral("--files"));
    client.Random.seed(options.value(QStringLiteral("--seed")).toUInt());
    const TIntegerDynArray notes = Keys(options.value(QStringLiteral("--notes")));
    try {
        TCSOptions::Sole()->SetDBPort(options.value(QStringLiteral("--port")).toInt());
        TXoDBFileBase::Sole()->ConnectToServer(
            options.value(QStringLiteral("--server")), options.value(QStringLiteral("--file")),
            options.value(QStringLiteral("--user")), options.value(QStringLiteral("--password")), QString());
        client.Run(notes, options.value(QStringLiteral("--seconds")).toInt());
        TXoDBFileBase::Sole()->Close({}, false, false);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "client: %s\n", e.what());
        return 1;
    }

    QFile out(options.value(QStringLiteral("--out")));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream stream(&out);
    for (auto it = client.Own.begin(); it != client.Own.end(); ++it) {
        stream << "note " << it.key() << " groups " << Joined(it.value().Groups) << '\n';
        stream << "note " << it.key() << " contacts " << Joined(it.value().Contacts) << '\n';
        stream << "note " << it.key() << " files " << it.value().Files.join(QLatin1Char(',')) << '\n';
    }
    for (auto it = client.Counts.begin(); it != client.Counts.end(); ++it)
        stream << "count " << it.key() << ' ' << it.value() << '\n';
    for (const QString& error : client.Errors)
        stream << "error " << error << '\n';
    return 0;
}
