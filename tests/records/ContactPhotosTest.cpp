// The photo list of a contact: its text form, what marks it modified, the
// keys of removed stored photos, copies, and showing a photo from its file or
// from its stored row.

#include "ContactPhotos.h"
#include "ContactTestSupport.h"
#include "TestSupport.h"
#include "qvCompressedField.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks a contact's photo list through its XML text, its change flags and the way a photo is
// shown. The list tests load this two-entry text, change entries and then look at the flags and at
// the recorded keys of removed photos. In them, SetModified(false) takes the place of a finished
// save: it clears the list's flag, the photos' flags and the recorded keys together. The display
// tests read pictures from a test folder, or from rows that a fixture inserts by SQL, and expect a
// failed read to return false. Key 7 means a stored photo, while -2147483648 reads back as NullID,
// a photo without a row.
const QString TwoPhotos =
    QStringLiteral("<TContactPhotos>"
                   "<TContactPhoto IsListItem=\"true\" Key=\"7\" PhotoFilePathName=\"me.jpg\" Comment=\"At home\"/>"
                   "<TContactPhoto IsListItem=\"true\" Key=\"-2147483648\" PhotoFilePathName=\"/pics/Me.PNG\" "
                   "Comment=\"Line one&#10;line two\"/>"
                   "</TContactPhotos>");

TEST(ContactPhotosTest, TheListTextKeepsEntriesInOrderAndReadsBackTheSame)
{
    TContactPhotos photos;
    photos.SetAsString(TwoPhotos);
    ASSERT_EQ(photos.Count(), 2);
    EXPECT_EQ(photos[0]->Key(), 7);
    EXPECT_EQ(photos[0]->PhotoFilePathName(), QStringLiteral("me.jpg"));
    EXPECT_EQ(photos[0]->Comment(), QStringLiteral("At home"));
    EXPECT_EQ(photos[1]->Key(), NullID);
    EXPECT_EQ(photos[1]->PhotoFilePathName(), QStringLiteral("/pics/Me.PNG"));
    // The text has to carry the line break as a character reference, because an XML reader turns a
    // raw line break inside an attribute into a space.
    EXPECT_EQ(photos[1]->Comment(), QStringLiteral("Line one\nline two"));
    // The type text is the extension as written in the name, with its case kept: "/pics/Me.PNG"
    // gives "PNG".
    EXPECT_EQ(photos[1]->PhotoType(), QStringLiteral("PNG"));
    // Reading is not a change of the photos' files.
    EXPECT_FALSE(photos[0]->PhotoModified());
    // Only a copied photo refers to a source row; see the Assign test below.
    EXPECT_EQ(photos[0]->SourcePhotoKey(), NullID);

    const QString text = photos.AsString();
    EXPECT_TRUE(text.contains(QStringLiteral("<TContactPhotos")));
    TContactPhotos again;
    again.SetAsString(text);
    ASSERT_EQ(again.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(again[i]->Key(), photos[i]->Key());
        EXPECT_EQ(again[i]->PhotoFilePathName(), photos[i]->PhotoFilePathName());
        EXPECT_EQ(again[i]->Comment(), photos[i]->Comment());
    }
    // Writing must be stable: text read and written again gives the same characters.
    EXPECT_EQ(again.AsString(), text);
}

TEST(ContactPhotosTest, AnEmptyListHasNoTextAndBadTextGivesAnEmptyList)
{
    TContactPhotos photos;
    EXPECT_TRUE(photos.AsString().isEmpty());
    for (const QString& text : {QString(), QStringLiteral("   "), QStringLiteral("<TContactPhotos><broken"),
                                QStringLiteral("not xml at all")}) {
        // Refilled on each pass, so a count of 0 shows that the bad text emptied the list and not
        // that it was empty before.
        photos.SetAsString(TwoPhotos);
        EXPECT_NO_THROW(photos.SetAsString(text)) << text.toStdString();
        EXPECT_EQ(photos.Count(), 0) << text.toStdString();
    }
}

TEST(ContactPhotosTest, FileNamesCompareExactlyAndCommentsMarkTheList)
{
    TContactPhotos photos;
    photos.SetAsString(TwoPhotos);
    // Gives the checks below a known start, whatever loading left in the flags.
    photos.SetModified(false);
    TContactPhoto* photo = photos[0];

    photo->SetPhotoFilePathName(QStringLiteral("me.jpg"));
    EXPECT_FALSE(photo->PhotoModified());
    EXPECT_FALSE(photos.Modified());

    // On this system names differing in case are different files: the
    // replaced picture must be stored again.
    photo->SetPhotoFilePathName(QStringLiteral("ME.jpg"));
    EXPECT_TRUE(photo->PhotoModified());
    EXPECT_TRUE(photos.Modified());

    // One call on the list also resets the flag of each photo in it.
    photos.SetModified(false);
    EXPECT_FALSE(photo->PhotoModified());
    photo->SetComment(QStringLiteral("At home"));
    EXPECT_FALSE(photos.Modified());
    photo->SetComment(QStringLiteral("at home"));
    EXPECT_TRUE(photos.Modified());
    // A comment lives in the list text alone, so it marks the list but must not cause the picture
    // to be stored again.
    EXPECT_FALSE(photo->PhotoModified());
}

TEST(ContactPhotosTest, RemovingStoredPhotosRecordsTheirKeysUntilSaved)
{
    TContactPhotos photos;
    photos.SetAsString(TwoPhotos);
    photos.SetModified(false);
    // The later entry goes first, so index 0 still means the photo with key 7.
    photos.Delete(1); // never stored
    EXPECT_TRUE(photos.DeletedKeys().isEmpty());
    EXPECT_TRUE(photos.Modified());
    photos.Delete(0);
    EXPECT_EQ(photos.DeletedKeys(), QList<int32_t>({7}));
    // Also forgets the recorded keys, so call it only after the rows behind them have been dealt
    // with.
    photos.SetModified(false);
    EXPECT_TRUE(photos.DeletedKeys().isEmpty());

    // Clear removes every photo; text that still names a stored photo keeps
    // its row, text that drops one records it.
    photos.SetAsString(TwoPhotos);
    photos.SetModified(false);
    photos.SetAsString(TwoPhotos);
    EXPECT_TRUE(photos.DeletedKeys().isEmpty());
    photos.Clear();
    // Just 7 is recorded; the second photo has NullID and so leaves no key.
    EXPECT_EQ(photos.DeletedKeys(), QList<int32_t>({7}));
}

TEST(ContactPhotosTest, AssignCopiesNamesAndRefersToTheSourceRows)
{
    TContactPhotos source;
    source.SetAsString(TwoPhotos);
    TContactPhotos target;
    target.SetAsString(QStringLiteral("<TContactPhotos><TContactPhoto IsListItem=\"true\" Key=\"3\" "
                                      "PhotoFilePathName=\"old.png\"/></TContactPhotos>"));
    target.SetModified(false);
    target.Assign(source);
    ASSERT_EQ(target.Count(), 2);
    // Assign drops photo 3 without recording its key, unlike Clear.
    EXPECT_TRUE(target.DeletedKeys().isEmpty());
    EXPECT_TRUE(target.Modified());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(target[i]->Key(), NullID);
        // The first copy has no key but refers to row 7; the second source photo was never stored,
        // so its copy has NullID in both places.
        EXPECT_EQ(target[i]->SourcePhotoKey(), source[i]->Key());
        EXPECT_EQ(target[i]->PhotoFilePathName(), source[i]->PhotoFilePathName());
        EXPECT_TRUE(target[i]->Comment().isEmpty());
        EXPECT_EQ(target[i]->Photos(), &target);
    }
}

TEST(ContactPhotosTest, APhotoNotStoredShowsFromItsFileWhateverItsExtension)
{
    TTestDir dir;
    const QString file = dir.WriteFile(QStringLiteral("face.jpg"), PictureBytes(3, 2));
    TContactPhotos photos;
    TContactPhoto* photo = photos.Add(file);
    EXPECT_EQ(photo->PhotoFileFullPathName(), file);
    EXPECT_EQ(photo->PhotoType(), QStringLiteral("jpg"));
    QImage image;
    ASSERT_TRUE(photo->ShowPhoto(image));
    EXPECT_EQ(image.size(), QSize(3, 2));

    QImage untouched;
    // Update changes the entry in place, so the pointer taken from Add is still used afterwards.
    photos.Update(0, dir.FilePath(QStringLiteral("missing.png")));
    EXPECT_FALSE(photo->ShowPhoto(untouched));
    EXPECT_TRUE(untouched.isNull());
    photos.Update(0, dir.WriteFile(QStringLiteral("junk.png"), QByteArray("not a picture")));
    EXPECT_FALSE(photo->ShowPhoto(untouched));
}

class ContactPhotosFileTest : public TContactFileTest {
protected:
    // Inserts by SQL so that a test can choose the key and store uncompressed or broken bytes. The
    // bytes become a hex literal, "garbage" for example x'67617262616765', and the flag column
    // must agree with how they were stored.
    void InsertPhotoRow(int32_t AID, const QByteArray& AData, bool ACompressed)
    {
        const QByteArray stored = ACompressed ? TCompressedField::Compress(AData) : AData;
        Exec({QStringLiteral("INSERT INTO T_ContactPhoto (C_ID, C_ContactID, C_Data, C_DataIsCompressed, "
                             "C_PhotoType) VALUES (%1, 1, x'%2', %3, 1)")
                  .arg(AID)
                  .arg(QString::fromLatin1(stored.toHex()))
                  .arg(ACompressed ? 1 : 0)});
    }
};

TEST_F(ContactPhotosFileTest, AStoredPhotoShowsFromItsRowDecodedInMemory)
{
    InsertPhotoRow(11, PictureBytes(3, 2), false);
    InsertPhotoRow(12, PictureBytes(3, 2), true);
    InsertPhotoRow(13, QByteArray("garbage"), false);
    // A temporary folder of the test's own: other programs write into the shared one meanwhile.
    QTemporaryDir ownTemp;
    ASSERT_TRUE(ownTemp.isValid());
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // An empty value from qgetenv does not tell an unset variable from an empty one, so this is
    // kept separately.
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(ownTemp.path()));
    // Declared after ownTemp, so it runs first on leaving, also when an ASSERT returns early.
    const auto restoreTmp = qScopeGuard([&] {
        if (hadTmp)
            qputenv("TMPDIR", oldTmp);
        else
            qunsetenv("TMPDIR");
    });
    // Without this the emptiness check at the end could be watching the wrong folder.
    ASSERT_EQ(QDir::tempPath(), QDir(ownTemp.path()).canonicalPath());

    TContactPhotos photos;
    // PNG data under a ".jpg" name, plain and compressed.
    for (int32_t key : {11, 12}) {
        photos.SetAsString(QStringLiteral("<TContactPhotos><TContactPhoto IsListItem=\"true\" Key=\"%1\" "
                                          "PhotoFilePathName=\"face.jpg\"/></TContactPhotos>")
                               .arg(key));
        QImage image;
        ASSERT_TRUE(photos[0]->ShowPhoto(image)) << key;
        EXPECT_EQ(image.size(), QSize(3, 2));
    }
    for (int32_t key : {13, 99}) {
        // Row 13 exists but holds no picture, and 99 has no row; both must fail.
        photos[0]->SetKey(key);
        QImage image;
        EXPECT_FALSE(photos[0]->ShowPhoto(image)) << key;
    }
    // Neither the good nor the failed reads left a temporary file behind.
    EXPECT_TRUE(QDir(ownTemp.path()).isEmpty());
}

} // namespace
