// One client of the many-client run on a shared file (SharedSavesCampaignTest):
// the program's record model, logged in to a Firebird server as one user,
// saving the same notes as the other clients for a given time. Each save
// loads a note, makes one to three changes of the client's own (a group of
// its own put in or taken out, a contact of its own linked or unlinked, a
// file of its own attached or removed) and saves it; a save refused because
// another client is saving the note at that moment is tried again with the
// same edits after 50 to 300 ms, as a user would, up to five times.
//
// With --mixed 1 the client works as a user of every part of the shared file
// at once: a note's changes also tick or untick a category of its own and
// rename the note; besides saving notes it moves a note to the recycle bin and
// back, saves photos of its own on the shared contacts, moves the shared tasks
// (in the manual order, under one of the two fixed parents and back to the
// top), renames its groups, and deletes a group of its own as the user does
// (its notes moved to another group of its own first) and makes a new one in
// its place. Every refusal of another client's work under way is tried again
// as above.
//
//     SharedSavesClient --server <host> --port <n> --file <path> --user <name>
//         --password <text> --client <n> --seconds <s> --seed <n>
//         --notes <k,k,...> --groups <k,k,...> --contacts <k,k,...>
//         --files <folder> --out <result file>
//         [--mixed 1 --photo-contacts <k,...> --tasks <k,...> --task-parents <k,k>]
//
// The result file holds, for every note, the client's own groups, contacts
// and attachment names as its last committed save of the note left them (or
// as they were, when none), one line each ("note <key> groups <k,...>",
// "note <key> contacts <k,...>", "note <key> files <name,...>"); in the mixed
// mode also its own categories ("note <key> categories <name,...>"), the
// title of its last committed rename of the note ("note <key> title <text>",
// none when it renamed none), its groups as they are at the end ("group <key>
// name <text>"), the groups it deleted ("deleted-group <key>") and its own
// photos of each shared contact ("contact <key> photos <name,...>"). Then the
// counts ("count <name> <n>") and every unexpected error with the stage it
// met ("error <load|change|save> <operation>: <text>", "engine" before the
// text when the engine's own error reached the client).
// The exit code is 0 unless the arguments are wrong (2) or the client could
// not start (1).

#include "Contact.h"
#include "ContactPhotos.h"
#include "FbClient.h"
#include "Folder.h"
#include "InfoObjectGateway.h"
#include "InfoObjectMapper.h"
#include "Note.h"
#include "Options.h"
#include "RecordsRegistration.h"
#include "Task.h"
#include "UserRights.h"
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
#include <QImage>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <exception>
#include <functional>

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

// What the client holds of a note: its own groups, contacts, files and
// categories, and the title of its last committed rename.
struct TOwn {
    TIntegerDynArray Groups;
    TIntegerDynArray Contacts;
    QStringList Files;
    QStringList Categories;
    QString Title;
};

// The stages of an operation, as the counts of errors name them.
enum class TStage { Load, Change, Save };

const char* StageName(TStage AStage)
{
    switch (AStage) {
    case TStage::Load:
        return "load";
    case TStage::Change:
        return "change";
    default:
        return "save";
    }
}

class TClient {
public:
    QString Prefix;
    QString CategoryPrefix;
    QString TitlePrefix;
    bool Mixed = false;
    TIntegerDynArray Groups;
    TIntegerDynArray Contacts;
    TIntegerDynArray PhotoContacts;
    TIntegerDynArray Tasks;
    TIntegerDynArray TaskParents;
    QString FilesFolder;
    QRandomGenerator Random;
    QMap<int32_t, TOwn> Own;
    QMap<int32_t, QString> GroupNames;
    TIntegerDynArray DeletedGroups;
    QMap<int32_t, QStringList> OwnPhotos;
    QMap<QString, int> Counts;
    QStringList Errors;
    int FilesMade = 0;
    int Renames = 0;

    // The client's own part of the note as its object shows it.
    TOwn OwnPart(TNote& ANote, const QString& ATitle) const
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
        for (const QString& category : CategoriesOf(ANote))
            if (category.startsWith(CategoryPrefix))
                own.Categories << category;
        own.Categories.sort();
        own.Title = ATitle;
        return own;
    }
    static QStringList CategoriesOf(TNote& ANote)
    {
        return ANote.Categories().split(QStringLiteral(", "), Qt::SkipEmptyParts);
    }

    // A new file of the client's own (a text, or a picture for a photo).
    QString NewFile(const QString& AExtension)
    {
        const QString file =
            QDir(FilesFolder).filePath(QStringLiteral("%1%2.%3").arg(Prefix).arg(++FilesMade).arg(AExtension));
        if (AExtension == QLatin1String("png")) {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(qRgb(FilesMade % 256, 40, 90));
            if (!picture.save(file, "PNG"))
                return QString();
            return file;
        }
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return QString();
        out.write(file.toUtf8());
        return file;
    }

    // One to three changes of the client's own; counts each kind. Answers
    // the title of a rename among them (empty: none).
    QString Change(TNote& ANote, QMap<QString, int>& AChanges)
    {
        QString title;
        const int changes = 1 + Random.bounded(3);
        for (int n = 0; n < changes; ++n) {
            switch (Random.bounded(Mixed ? 5 : 3)) {
            case 0: {
                const int32_t id = Groups[Random.bounded(Groups.size())];
                if (ANote.Folders()->ContainsID(id))
                    ANote.Folders()->DeleteByID(id);
                else
                    ANote.Folders()->Add(id);
                ++AChanges[QStringLiteral("link")];
                break;
            }
            case 1: {
                const int32_t id = Contacts[Random.bounded(Contacts.size())];
                if (ANote.Contacts()->ContainsID(id))
                    ANote.Contacts()->DeleteByID(id);
                else
                    ANote.Contacts()->Add(id, QStringLiteral("Contact %1").arg(id));
                ++AChanges[QStringLiteral("link")];
                break;
            }
            case 2: {
                TqvAttachmentListEx list;
                list.SetAsString(ANote.Attachments());
                QList<int> own;
                for (int i = 0; i < list.Count(); ++i)
                    if (QFileInfo(list.GetAttachments(i)).fileName().startsWith(Prefix))
                        own << i;
                if (!own.isEmpty() && Random.bounded(2) == 0) {
                    list.Delete(own[Random.bounded(own.size())]);
                } else {
                    const QString file = NewFile(QStringLiteral("txt"));
                    if (file.isEmpty())
                        break;
                    list.Add(file);
                }
                ANote.EnsureEditMode();
                ANote.SetAttachments(list.AsString());
                ++AChanges[QStringLiteral("attachment")];
                break;
            }
            case 3: {
                QStringList categories = CategoriesOf(ANote);
                const QString category = CategoryPrefix + QString::number(1 + Random.bounded(3));
                if (categories.contains(category))
                    categories.removeAll(category);
                else
                    categories << category;
                ANote.EnsureEditMode();
                ANote.SetCategories(categories);
                ++AChanges[QStringLiteral("category")];
                break;
            }
            default:
                title = QStringLiteral("%1 title %2").arg(TitlePrefix).arg(++Renames);
                ANote.EnsureEditMode();
                ANote.SetTitle(title);
                ++AChanges[QStringLiteral("rename")];
                break;
            }
        }
        return title;
    }

    // Runs a step that another client's work under way may refuse: a refused
    // step is tried again after 50 to 300 ms, as a user would, up to five
    // times. Answers whether it was done.
    bool Refusable(const QString& AWhat, const std::function<void()>& AStep)
    {
        static const QStringList refusals = {TXoRSStore::Sole()->RecordSavedByAnotherUser(),
                                             TXoRSStore::Sole()->TaskTreeChangedByAnotherUser()};
        for (int attempt = 0; attempt < 6; ++attempt) {
            ++Counts[AWhat + QStringLiteral(": tries")];
            if (attempt > 0)
                ++Counts[AWhat + QStringLiteral(": retries")];
            try {
                AStep();
            } catch (const EqvDBException& e) {
                if (!refusals.contains(e.Message()))
                    throw;
                ++Counts[QStringLiteral("refused")];
                ++Counts[AWhat + QStringLiteral(": refused")];
                if (attempt == 0)
                    ++Counts[AWhat + QStringLiteral(": refused at the first try")];
                QThread::msleep(50 + Random.bounded(251));
                continue;
            }
            if (attempt == 1)
                ++Counts[AWhat + QStringLiteral(": done at the first retry")];
            return true;
        }
        ++Counts[AWhat + QStringLiteral(": given up")];
        return false;
    }

    // Runs an operation, counting an error it meets by the stage it was at.
    void Operation(const QString& AName, const std::function<void(TStage&)>& AWork)
    {
        TStage stage = TStage::Load;
        QString text;
        bool engine = false;
        try {
            AWork(stage);
            return;
        } catch (const EFirebirdError& e) {
            engine = true;
            text = e.Message();
        } catch (const Exception& e) {
            text = e.Message();
        } catch (const std::exception& e) {
            text = QString::fromUtf8(e.what());
        }
        ++Counts[QStringLiteral("errors")];
        ++Counts[QStringLiteral("errors at ") + QLatin1String(StageName(stage))];
        if (engine)
            ++Counts[QStringLiteral("errors in the engine's words")];
        Errors << QStringLiteral("%1 %2: %3%4")
                      .arg(QLatin1String(StageName(stage)), AName,
                           engine ? QStringLiteral("engine ") : QString(), text.replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }

    // A note loaded, changed and saved.
    void SaveNote(int32_t AKey)
    {
        Operation(QStringLiteral("note save"), [&](TStage& AStage) {
            AStage = TStage::Load;
            TDomainObjectPtr<TNote> note = TNote::Create(AKey, false);
            note->Folders();
            note->Contacts();
            AStage = TStage::Change;
            QMap<QString, int> changes;
            const QString title = Change(*note, changes);
            AStage = TStage::Save;
            if (!Refusable(QStringLiteral("note save"), [&] { note->Save(); }))
                return;
            ++Counts[QStringLiteral("committed")];
            Counts[QStringLiteral("link changes committed")] += changes.value(QStringLiteral("link"));
            Counts[QStringLiteral("attachment changes committed")] += changes.value(QStringLiteral("attachment"));
            if (Mixed) {
                Counts[QStringLiteral("category changes committed")] += changes.value(QStringLiteral("category"));
                Counts[QStringLiteral("renames committed")] += changes.value(QStringLiteral("rename"));
            }
            Own[AKey] = OwnPart(*note, title.isEmpty() ? Own[AKey].Title : title);
        });
    }

    // A note moved to the recycle bin and restored from it (a note another
    // client has put there is left to that client).
    void BinAndBack(int32_t AKey)
    {
        Operation(QStringLiteral("bin move"), [&](TStage& AStage) {
            AStage = TStage::Load;
            TDomainObjectPtr<TNote> note = TNote::Create(AKey, false);
            if (note->IsNew() || note->DeletedFlag()) {
                ++Counts[QStringLiteral("bin moves left to another client")];
                return;
            }
            AStage = TStage::Save;
            if (!Refusable(QStringLiteral("move to the bin"), [&] { note->Delete(); }))
                return;
            AStage = TStage::Load;
            TDomainObjectPtr<TNote> binned = TNote::Create(AKey, false);
            AStage = TStage::Save;
            if (Refusable(QStringLiteral("restore from the bin"),
                          [&] { TInfoObjectMapper::ExecuteUnDelete(binned.get()); }))
                ++Counts[QStringLiteral("moved to the bin and back")];
        });
    }

    // A photo of the client's own added to a shared contact, or one removed.
    void SavePhoto(int32_t AContact)
    {
        Operation(QStringLiteral("photo save"), [&](TStage& AStage) {
            AStage = TStage::Load;
            TDomainObjectPtr<TContact> contact = TContact::Create(AContact, false);
            TContactPhotos* photos = contact->Photos();
            AStage = TStage::Change;
            QList<int> own;
            for (int i = 0; i < photos->Count(); ++i)
                if (QFileInfo(photos->GetPhoto(i)->PhotoFilePathName()).fileName().startsWith(Prefix))
                    own << i;
            contact->EnsureEditMode();
            if (!own.isEmpty() && Random.bounded(2) == 0) {
                photos->Delete(own[Random.bounded(own.size())]);
            } else {
                const QString file = NewFile(QStringLiteral("png"));
                if (file.isEmpty())
                    throw EInOutError(QStringLiteral("no picture could be written"));
                photos->Add(file);
            }
            AStage = TStage::Save;
            if (!Refusable(QStringLiteral("photo save"), [&] { contact->Save(); }))
                return;
            ++Counts[QStringLiteral("photo changes committed")];
            QStringList names;
            for (int i = 0; i < contact->Photos()->Count(); ++i) {
                const QString name = QFileInfo(contact->Photos()->GetPhoto(i)->PhotoFilePathName()).fileName();
                if (name.startsWith(Prefix))
                    names << name;
            }
            names.sort();
            OwnPhotos[AContact] = names;
        });
    }

    // A shared task moved: next to another in the manual order, under one
    // of the fixed parents, or back to the top next to one of them.
    void MoveTask()
    {
        const int32_t task = Tasks[Random.bounded(Tasks.size())];
        Operation(QStringLiteral("task move"), [&](TStage& AStage) {
            AStage = TStage::Save;
            const TMoveRecordPosition position =
                Random.bounded(2) == 0 ? TMoveRecordPosition::mrpBefore : TMoveRecordPosition::mrpAfter;
            const int32_t parent = TaskParents[Random.bounded(TaskParents.size())];
            std::function<void()> move;
            switch (Random.bounded(3)) {
            case 0: {
                int32_t other = task;
                while (other == task)
                    other = Tasks[Random.bounded(Tasks.size())];
                move = [=] {
                    TInfoObjectMapper::ExecuteMoveRecord(TTask::InfoClass(), task, other, position, NullID, false);
                };
                break;
            }
            case 1:
                move = [=] {
                    TInfoObjectMapper::ExecuteMoveRecord(TTask::InfoClass(), task, parent,
                                                         TMoveRecordPosition::mrpAfter, parent, true);
                };
                break;
            default:
                move = [=] {
                    TInfoObjectMapper::ExecuteMoveRecord(TTask::InfoClass(), task, parent, position, NullID, true);
                };
                break;
            }
            if (Refusable(QStringLiteral("task move"), move))
                ++Counts[QStringLiteral("task moves committed")];
        });
    }

    // A group of the client's own renamed.
    void RenameGroup()
    {
        const int32_t group = Groups[Random.bounded(Groups.size())];
        Operation(QStringLiteral("group rename"), [&](TStage& AStage) {
            AStage = TStage::Load;
            TDomainObjectPtr<TFolder> folder = TFolder::Create(group, false);
            AStage = TStage::Change;
            const QString name = QStringLiteral("%1 group %2").arg(TitlePrefix).arg(++Renames);
            folder->EnsureEditMode();
            folder->SetName(name);
            AStage = TStage::Save;
            if (!Refusable(QStringLiteral("group save"), [&] { folder->Save(); }))
                return;
            GroupNames[group] = name;
            ++Counts[QStringLiteral("group renames committed")];
        });
    }

    // A group of the client's own deleted as the user does it: each of its
    // notes moved to another group of the client's first, then the group
    // goes, and a new group takes its place among the client's groups.
    void DeleteGroup()
    {
        const int index = Random.bounded(Groups.size());
        const int32_t group = Groups[index];
        Operation(QStringLiteral("group delete"), [&](TStage& AStage) {
            AStage = TStage::Load;
            TIntegerDynArray notes;
            const IDataSetSourcePtr rows = TInfoObjectGateway::FindByFolderID(
                TNote::InfoClass()->GetTableName(), TNote::InfoClass()->InfoTypeID(), group, TqvDataSetType::dstOffline);
            for (rows->First(); !rows->Eof(); rows->Next())
                notes << rows->FieldByName(TNote::ClassType()->GetKeyFieldName()).AsInteger();
            int32_t target = group;
            while (target == group)
                target = Groups[Random.bounded(Groups.size())];
            for (int32_t key : notes) {
                AStage = TStage::Load;
                TDomainObjectPtr<TNote> note = TNote::Create(key, false);
                AStage = TStage::Change;
                note->EnsureEditMode();
                note->Folders()->DeleteByID(group);
                if (!note->Folders()->ContainsID(target))
                    note->Folders()->Add(target);
                AStage = TStage::Save;
                // A note that stays in the group keeps the group.
                if (!Refusable(QStringLiteral("note save"), [&] { note->Save(); }))
                    return;
                ++Counts[QStringLiteral("committed")];
                Own[key] = OwnPart(*note, Own[key].Title);
            }
            AStage = TStage::Load;
            TDomainObjectPtr<TFolder> folder = TFolder::Create(group, false);
            AStage = TStage::Save;
            if (!Refusable(QStringLiteral("group delete"), [&] { folder->Delete(); }))
                return;
            folder.reset();
            Groups.removeAll(group);
            GroupNames.remove(group);
            DeletedGroups << group;
            ++Counts[QStringLiteral("groups deleted")];
            TDomainObjectPtr<TFolder> made = TFolder::Create(NullID, false);
            made->EnsureEditMode();
            made->SetInfoTypeID(TNote::InfoClass()->InfoTypeID());
            const QString name = QStringLiteral("%1 group %2").arg(TitlePrefix).arg(++Renames);
            made->SetName(name);
            made->Save();
            Groups.insert(index, made->Key());
            GroupNames[made->Key()] = name;
            ++Counts[QStringLiteral("groups made")];
        });
    }

    void Run(const TIntegerDynArray& ANotes, int ASeconds)
    {
        for (int32_t key : ANotes) {
            TDomainObjectPtr<TNote> note = TNote::Create(key, false);
            Own.insert(key, OwnPart(*note, QString()));
        }
        for (int32_t group : Groups)
            GroupNames[group] = TFolder::Create(group, false)->Name();
        for (int32_t contact : PhotoContacts)
            OwnPhotos[contact] = QStringList();
        QDeadlineTimer deadline(qint64(ASeconds) * 1000);
        while (!deadline.hasExpired()) {
            const int32_t key = ANotes[Random.bounded(ANotes.size())];
            const int what = Mixed ? Random.bounded(100) : 0;
            if (what < 50)
                SaveNote(key);
            else if (what < 60)
                BinAndBack(key);
            else if (what < 75)
                SavePhoto(PhotoContacts[Random.bounded(PhotoContacts.size())]);
            else if (what < 90)
                MoveTask();
            else if (what < 95)
                RenameGroup();
            else
                DeleteGroup();
        }
    }
};

int Usage(const char* AProgram)
{
    std::fprintf(stderr,
                 "usage: %s --server <host> --port <n> --file <path> --user <name> --password <text> --client <n> "
                 "--seconds <s> --seed <n> --notes <k,...> --groups <k,...> --contacts <k,...> --files <folder> "
                 "--out <file> [--mixed 1 --photo-contacts <k,...> --tasks <k,...> --task-parents <k,k>]\n",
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
    const bool mixed = options.value(QStringLiteral("--mixed")) == QLatin1String("1");
    if (mixed)
        for (const char* required : {"--photo-contacts", "--tasks", "--task-parents"})
            if (Keys(options.value(QLatin1String(required))).isEmpty())
                return Usage(argv[0]);

    RegisterXoDataFileUnits();
    RegisterRecordUnits();
    TOptions::RegisterOptions();
    TClient client;
    // What the program would tell the user it refused to do is an error here:
    // every client may do all it does.
    TUserRights::SetInfoShower([&client](const QString& AMessage) {
        ++client.Counts[QStringLiteral("errors")];
        ++client.Counts[QStringLiteral("errors at save")];
        client.Errors << QStringLiteral("save refused by the rights: ") + AMessage;
    });
    const QString number = options.value(QStringLiteral("--client"));
    client.Prefix = QStringLiteral("c%1-").arg(number);
    client.CategoryPrefix = QStringLiteral("c%1k").arg(number);
    client.TitlePrefix = QStringLiteral("c%1").arg(number);
    client.Mixed = mixed;
    client.Groups = Keys(options.value(QStringLiteral("--groups")));
    client.Contacts = Keys(options.value(QStringLiteral("--contacts")));
    client.PhotoContacts = Keys(options.value(QStringLiteral("--photo-contacts")));
    client.Tasks = Keys(options.value(QStringLiteral("--tasks")));
    client.TaskParents = Keys(options.value(QStringLiteral("--task-parents")));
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
        if (!mixed)
            continue;
        stream << "note " << it.key() << " categories " << it.value().Categories.join(QLatin1Char(',')) << '\n';
        if (!it.value().Title.isEmpty())
            stream << "note " << it.key() << " title " << it.value().Title << '\n';
    }
    if (mixed) {
        for (int32_t group : client.Groups)
            stream << "group " << group << " name " << client.GroupNames.value(group) << '\n';
        for (int32_t group : client.DeletedGroups)
            stream << "deleted-group " << group << '\n';
        for (auto it = client.OwnPhotos.begin(); it != client.OwnPhotos.end(); ++it)
            stream << "contact " << it.key() << " photos " << it.value().join(QLatin1Char(',')) << '\n';
    }
    for (auto it = client.Counts.begin(); it != client.Counts.end(); ++it)
        stream << "count " << it.key() << ' ' << it.value() << '\n';
    for (const QString& error : client.Errors)
        stream << "error " << error << '\n';
    return 0;
}
