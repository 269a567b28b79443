// Attachments of a record that two programs change: each writes what it
// changed against what is stored, so neither loses the other's files.

#include "Note.h"
#include "SharedFileFixture.h"
#include "TestSupport.h"
#include "qvAttachmentListEx.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Works with two TNote objects of the same key: one is loaded and held while a second one is
// changed and saved. What the held note then writes is checked through the administrator's
// connection, so the checks read the file and not an object in memory.
class SharedFileAttachmentsTest : public TSharedFileFixture {
protected:
    // Gives a real file to attach, with its own name as content, so no two files are alike. The
    // QFile goes out of scope on return, which closes it and flushes what was written before the
    // path is used.
    QString NewFile(const QString& AName)
    {
        const QString path = FDir.FilePath(AName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AName.toUtf8());
        return path;
    }
    // The note's list as stored: "name:key" per entry, stored files by their
    // name and row key as "name:row", links "path:link".
    QStringList StoredList(int32_t ANote)
    {
        TqvAttachmentListEx list;
        list.SetAsString(
            AdminScalar(QStringLiteral("SELECT C_Attachments FROM T_Note WHERE C_ID = %1").arg(ANote)).toString());
        QStringList entries;
        for (int i = 0; i < list.Count(); ++i) {
            const int32_t key = list.GetKey(i);
            QString name = list.GetAttachments(i);
            // Drops the folder part. Without a slash lastIndexOf gives -1, so mid starts at 0 and
            // the whole name stays.
            name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
            entries << name + (key == TqvAttachmentListEx::LinkKey ? QStringLiteral(":link") : QStringLiteral(":row"));
            // A key of a stored file must be the C_ID of exactly one row that also names this note
            // as its owner. A key left over from a deleted row, or one of another note, gives a
            // count of 0.
            if (TqvAttachmentListEx::IsExistsAttachmentKey(key)) {
                EXPECT_EQ(AdminCount(QStringLiteral("T_Attachment WHERE C_ID = %1 AND C_InfoTypeID = 5 AND C_InfoID "
                                                    "= %2")
                                         .arg(key)
                                         .arg(ANote)),
                          1)
                    << name.toStdString() << " has its row";
            }
        }
        // No row of the note is left out of its list.
        EXPECT_EQ(AdminCount(QStringLiteral("T_Attachment WHERE C_InfoTypeID = 5 AND C_InfoID = %1").arg(ANote)),
                  static_cast<int>(list.ExistsAttachmentKeys().size()))
            << "rows outside the list";
        return entries;
    }
    // Edits a list parsed from the note's string and puts the result back as a string. It does not
    // save: the caller decides when, because the order of the two saves is what the test is about.
    static void Change(TNote& ANote, const std::function<void(TqvAttachmentListEx&)>& AChange)
    {
        TqvAttachmentListEx list;
        list.SetAsString(ANote.Attachments());
        AChange(list);
        ANote.EnsureEditMode();
        ANote.SetAttachments(list.AsString());
    }
    // Compares the end of the entry, since an entry may hold a whole path. The first match wins,
    // and -1 means no entry has the name.
    static int IndexOfName(const TqvAttachmentListEx& AList, const QString& AName)
    {
        for (int i = 0; i < AList.Count(); ++i)
            if (AList.GetAttachments(i).endsWith(AName))
                return i;
        return -1;
    }
};

TEST_F(SharedFileAttachmentsTest, EachProgramWritesItsChangeAgainstWhatIsStored)
{
    const int32_t key = RecordKey(5, AliceID, false);
    const QString first = NewFile(QStringLiteral("first.txt"));
    const QString theirs = NewFile(QStringLiteral("theirs.txt"));
    const QString mine = NewFile(QStringLiteral("mine.txt"));
    const QString link = NewFile(QStringLiteral("link.txt"));
    const QString second = NewFile(QStringLiteral("second.txt"));
    using TStep = std::function<void(TqvAttachmentListEx&)>;
    // Expected keeps the stored order: what was there, then the other program's additions, then
    // this program's. The source files are made once, before the loop, and serve all the cases.
    const struct {
        const char* Name;
        TStep Theirs; // the other program's change, saved first
        TStep Mine;   // this program's change on the list loaded before
        QStringList Expected;
        bool WithSecond = false; // the note starts with second.txt after first.txt
    } cases[] = {
        {"both add a file",
         [&](TqvAttachmentListEx& L) { L.Add(theirs); },
         [&](TqvAttachmentListEx& L) { L.Add(mine); },
         {"first.txt:row", "theirs.txt:row", "mine.txt:row"}},
        {"they add a file, this one removes the first",
         [&](TqvAttachmentListEx& L) { L.Add(theirs); },
         [&](TqvAttachmentListEx& L) { L.Delete(IndexOfName(L, QStringLiteral("first.txt"))); },
         {"theirs.txt:row"}},
        {"they remove the first, this one adds a link",
         [&](TqvAttachmentListEx& L) { L.Delete(IndexOfName(L, QStringLiteral("first.txt"))); },
         [&](TqvAttachmentListEx& L) { L.AddLink(link); },
         {"link.txt:link"}},
        {"both remove the first",
         [&](TqvAttachmentListEx& L) { L.Delete(IndexOfName(L, QStringLiteral("first.txt"))); },
         [&](TqvAttachmentListEx& L) {
             // The held list was loaded before the other save, so it still has first.txt and the
             // index is found, although the stored list has lost it. Removing it twice must not
             // stop mine.txt from being added.
             L.Delete(IndexOfName(L, QStringLiteral("first.txt")));
             L.Add(mine);
         },
         {"mine.txt:row"}},
        {"they remove both, this one removes the second",
         [&](TqvAttachmentListEx& L) {
             // Leaves the stored list empty, so the held note then removes an entry that is
             // already gone. The result must stay empty and the flag 0, with first.txt not coming
             // back from the older list.
             L.Delete(IndexOfName(L, QStringLiteral("second.txt")));
             L.Delete(IndexOfName(L, QStringLiteral("first.txt")));
         },
         [&](TqvAttachmentListEx& L) { L.Delete(IndexOfName(L, QStringLiteral("second.txt"))); },
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoginAs(AliceID);
        {
            // The starting list is saved before the held note is loaded, so both programs begin
            // with the same entries.
            TDomainObjectPtr<TNote> note = TNote::Create(key, false);
            Change(*note, [&](TqvAttachmentListEx& L) {
                L.Add(first);
                if (c.WithSecond)
                    L.Add(second);
            });
            note->Save();
        }
        // This program holds the note; the other program (ALICE's second
        // window, or another client) changes and saves it meanwhile.
        TDomainObjectPtr<TNote> held = TNote::Create(key, false);
        {
            TDomainObjectPtr<TNote> other = TNote::Create(key, false);
            Change(*other, c.Theirs);
            other->Save();
        }
        // In the first case the held list becomes first, mine while the file has first, theirs.
        // Writing the held list as it stands would lose theirs.txt; saving only the change gives
        // first, theirs, mine.
        Change(*held, c.Mine);
        held->Save();
        EXPECT_EQ(StoredList(key), c.Expected);
        // After the save the held note must have taken over the merged list, or its next save
        // would start from an outdated one.
        EXPECT_EQ(held->Attachments(),
                  AdminScalar(QStringLiteral("SELECT C_Attachments FROM T_Note WHERE C_ID = %1").arg(key)).toString())
            << "the program holds what is stored";
        // the paperclip shows whether the list as stored has entries
        EXPECT_EQ(AdminScalar(QStringLiteral("SELECT C_AttachmentFlag FROM T_Note WHERE C_ID = %1").arg(key)).toInt(),
                  c.Expected.isEmpty() ? 0 : 1);
        EXPECT_EQ(held->AttachmentFlag(), !c.Expected.isEmpty());
        // The note is let go before RestoreFile closes the session and replaces the file under it.
        held.reset();
        RestoreFile();
    }
}

} // namespace
