// Storing contacts: the photo rows a save makes, replaces, copies and
// removes, the picture of one photo row, and the contacts a record is linked
// to, in and out of the recycle bin.

#include "Contact.h"
#include "ContactGateway.h"
#include "ContactPhotoObject.h"
#include "ContactTestSupport.h"
#include "DataSet.h"
#include "InfoObjectMapper.h"
#include "TestSupport.h"
#include "qvCompressedField.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The stored state of one photo row.
struct TPhotoRow {
    // Stays false when no row has the key; the other fields then keep their defaults, so NullID or
    // an empty size alone does not prove that a row is missing.
    bool Exists = false;
    int32_t ContactID = NullID;
    TContactPhotoType Type = TContactPhotoType::cptAuto;
    // Measured by decoding the stored bytes, not read from a column.
    QSize Size;
    // The picture bytes after any decompression, so plain and compressed rows can be compared
    // directly.
    QByteArray Data;
};

// Create hands back an object even when the key has no row; IsNew tells the two cases apart. Each
// call makes a new object, so a test can take the state before and after a save and compare them.
TPhotoRow PhotoRow(int32_t AKey)
{
    TPhotoRow result;
    TDomainObjectPtr<TContactPhotoObject> row = TContactPhotoObject::Create(AKey, false);
    if (row->IsNew())
        return result;
    result.Exists = true;
    result.ContactID = row->ContactID();
    result.Type = row->PhotoType();
    result.Data = TCompressedField::SaveToBytes(row->FieldByName(QStringLiteral("C_Data")));
    result.Size = QImage::fromData(result.Data).size();
    return result;
}

// Walks the rows from the first one and sorts the keys, so the checks do not depend on the order
// of the query. Expected lists must be sorted as well.
QList<int32_t> Keys(const IDataSetSourcePtr& ARows)
{
    QList<int32_t> result;
    for (ARows->First(); !ARows->Eof(); ARows->Next())
        result << ARows->FieldByName(QStringLiteral("C_ID")).AsInteger();
    std::sort(result.begin(), result.end());
    return result;
}

class ContactStorageTest : public TContactFileTest {
protected:
    // The format comes from AFormat and not from the name, so a caller has to keep the two in
    // step. Returns the path that Photos()->Add takes.
    QString Picture(const QString& AName, int AWidth, int AHeight, const char* AFormat,
                    QColor AColor = QColor(200, 40, 10))
    {
        return FPictures.WriteFile(AName, PictureBytes(AWidth, AHeight, AFormat, AColor));
    }
    // Counts the rows of all contacts, so a row left behind or stored twice shows up too.
    int PhotoRowCount() { return Scalar(QStringLiteral("SELECT Count(*) FROM T_ContactPhoto")).toInt(); }
    // Reads the column straight from the table, past any loaded contact, and lets a test see a
    // null value as such.
    QVariant ContactColumn(int32_t AKey, const QString& AColumn)
    {
        return Scalar(QStringLiteral("SELECT %1 FROM T_Contact WHERE C_ID = %2").arg(AColumn).arg(AKey));
    }
    // A stored contact with one photo of the picture file.
    TDomainObjectPtr<TContact> StoredContactWithPhoto(const QString& AName, const QString& AFile)
    {
        auto contact = NewContact();
        contact->SetFirstName(AName);
        contact->Photos()->Add(AFile);
        contact->Save();
        return contact;
    }

    // googletest builds the fixture anew for each test, so files removed or replaced here do not
    // reach other tests.
    TTestDir FPictures;
};

TEST_F(ContactStorageTest, ANewContactsPhotosAreStoredUnderItsKeyAndMissingOrBadFilesDropped)
{
    const QString big = Picture(QStringLiteral("big.png"), 1500, 300, "PNG");
    const QString small = Picture(QStringLiteral("small.jpg"), 40, 30, "JPEG");
    const QString junk = FPictures.WriteFile(QStringLiteral("junk.png"), QByteArray("no picture at all"));

    auto contact = NewContact();
    contact->SetFirstName(QStringLiteral("Ann"));
    contact->Photos()->Add(big)->SetComment(QStringLiteral("wide"));
    // The bad entries stand between and after the good ones, so dropping them must not mix up the
    // comments and keys of those that stay.
    contact->Photos()->Add(FPictures.FilePath(QStringLiteral("gone.png")));
    contact->Photos()->Add(small)->SetComment(QStringLiteral("small"));
    contact->Photos()->Add(junk);
    contact->Save();

    // The save also takes the dropped photos out of the list in memory and gives the remaining
    // ones their keys.
    ASSERT_EQ(contact->Photos()->Count(), 2);
    EXPECT_EQ(PhotoRowCount(), 2);
    const int32_t wideKey = contact->Photos()->GetPhoto(0)->Key();
    const int32_t smallKey = contact->Photos()->GetPhoto(1)->Key();
    // The rows carry the key the contact was inserted with.
    const TPhotoRow wide = PhotoRow(wideKey);
    EXPECT_EQ(wide.ContactID, contact->Key());
    EXPECT_EQ(wide.Type, TContactPhotoType::cptPng);
    // The picture is shrunk to a width of 1024: 300 * 1024 / 1500 is 204.8, and the fraction is
    // cut off. The 40 by 30 picture below keeps its size.
    EXPECT_EQ(wide.Size, QSize(1024, 204));
    const TPhotoRow smallRow = PhotoRow(smallKey);
    EXPECT_EQ(smallRow.ContactID, contact->Key());
    EXPECT_EQ(smallRow.Type, TContactPhotoType::cptJpeg);
    EXPECT_EQ(smallRow.Size, QSize(40, 30));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM T_ContactPhoto WHERE C_DataIsCompressed = 1")).toInt(), 2);

    // The stored list names the new keys, in order, with their comments.
    EXPECT_EQ(ContactColumn(contact->Key(), QStringLiteral("C_PhotoFlag")).toInt(), 1);
    // Loaded anew, so the checks see the stored list and not the one still in memory.
    auto loaded = TContact::Create(contact->Key(), false);
    ASSERT_EQ(loaded->Photos()->Count(), 2);
    EXPECT_EQ(loaded->Photos()->GetPhoto(0)->Key(), wideKey);
    EXPECT_EQ(loaded->Photos()->GetPhoto(0)->Comment(), QStringLiteral("wide"));
    EXPECT_EQ(loaded->Photos()->GetPhoto(1)->Key(), smallKey);
    EXPECT_FALSE(contact->Modified());
}

TEST_F(ContactStorageTest, AStoredPhotoIsRewrittenOnlyWhenItsFileIsReplacedAndGoesWhenRemoved)
{
    auto contact = StoredContactWithPhoto(QStringLiteral("Ann"), Picture(QStringLiteral("a.png"), 20, 10, "PNG"));
    const int32_t key = contact->Photos()->GetPhoto(0)->Key();
    const TPhotoRow first = PhotoRow(key);
    ASSERT_TRUE(first.Exists);

    // A new comment rewrites the list, not the row.
    auto loaded = TContact::Create(contact->Key(), false);
    loaded->Photos()->GetPhoto(0)->SetComment(QStringLiteral("at home"));
    // With the file gone, a save that read it again could not produce the same picture, so the
    // equal bytes below show that the row was left alone.
    QFile::remove(FPictures.FilePath(QStringLiteral("a.png")));
    loaded->Save();
    EXPECT_EQ(PhotoRowCount(), 1);
    EXPECT_EQ(PhotoRow(key).Data, first.Data);
    EXPECT_EQ(TContact::Create(contact->Key(), false)->Photos()->GetPhoto(0)->Comment(), QStringLiteral("at home"));

    // A replaced file replaces the picture under the same key.
    loaded->Photos()->Update(0, Picture(QStringLiteral("b.png"), 50, 50, "PNG"));
    loaded->Save();
    // The key must survive the replacement, because the list refers to the picture by it.
    EXPECT_EQ(loaded->Photos()->GetPhoto(0)->Key(), key);
    EXPECT_EQ(PhotoRow(key).Size, QSize(50, 50));

    // A replacing file that is gone, or no picture, keeps the stored picture.
    for (const QString& file : {FPictures.FilePath(QStringLiteral("gone.png")),
                                FPictures.WriteFile(QStringLiteral("junk.png"), QByteArray("junk"))}) {
        loaded->Photos()->Update(0, file);
        loaded->Save();
        // In a new contact such a photo is dropped. This one still has a row to fall back on, so
        // both the entry and its key stay.
        ASSERT_EQ(loaded->Photos()->Count(), 1) << file.toStdString();
        EXPECT_EQ(loaded->Photos()->GetPhoto(0)->Key(), key);
        EXPECT_EQ(PhotoRow(key).Size, QSize(50, 50));
    }

    // Removing the photo removes its row and empties the list.
    loaded->Photos()->Delete(0);
    loaded->Save();
    EXPECT_EQ(PhotoRowCount(), 0);
    // An empty list is stored as null, not as an empty element, and the flag column goes back to 0
    // with it.
    EXPECT_TRUE(ContactColumn(contact->Key(), QStringLiteral("C_Photos")).isNull());
    EXPECT_EQ(ContactColumn(contact->Key(), QStringLiteral("C_PhotoFlag")).toInt(), 0);
}

TEST_F(ContactStorageTest, AListNamingAnotherContactsPhotoNeitherDeletesNorOverwritesIt)
{
    auto ann = StoredContactWithPhoto(QStringLiteral("Ann"), Picture(QStringLiteral("ann.png"), 20, 10, "PNG"));
    const int32_t annKey = ann->Photos()->GetPhoto(0)->Key();
    const TPhotoRow annRow = PhotoRow(annKey);
    const QString foreignList = QStringLiteral("<TContactPhotos><TContactPhoto IsListItem=\"true\" Key=\"%1\" "
                                               "PhotoFilePathName=\"ann.png\"/></TContactPhotos>")
                                    .arg(annKey);

    auto bob = NewContact();
    bob->SetFirstName(QStringLiteral("Bob"));
    bob->Save();
    // Removed from a damaged list: the other contact's row stays.
    bob->Photos()->SetAsString(foreignList);
    // Delete records the key here as it would for a photo of Bob's own, so the save has to compare
    // the row's contact before it removes anything.
    bob->Photos()->Delete(0);
    bob->Save();
    EXPECT_EQ(PhotoRow(annKey).ContactID, ann->Key());

    // Replaced in a damaged list: Bob's picture gets a row of his own.
    bob->Photos()->SetAsString(foreignList);
    // The entry still carries Ann's key and is now marked as replaced. Writing to the row under
    // that key would overwrite her picture.
    bob->Photos()->Update(0, Picture(QStringLiteral("bob.png"), 30, 30, "PNG"));
    bob->Save();
    const int32_t bobKey = bob->Photos()->GetPhoto(0)->Key();
    EXPECT_NE(bobKey, annKey);
    EXPECT_EQ(PhotoRow(bobKey).ContactID, bob->Key());
    EXPECT_EQ(PhotoRow(bobKey).Size, QSize(30, 30));
    const TPhotoRow annAfter = PhotoRow(annKey);
    EXPECT_EQ(annAfter.ContactID, ann->Key());
    // The contact key alone would not show a changed picture, so the bytes are compared with those
    // taken at the start.
    EXPECT_EQ(annAfter.Data, annRow.Data);
}

TEST_F(ContactStorageTest, APastedContactGetsPhotoRowsOfItsOwnAndDropsPhotosWhoseRowIsGone)
{
    auto source = NewContact();
    source->SetFirstName(QStringLiteral("Ann"));
    source->Photos()->Add(Picture(QStringLiteral("a.png"), 20, 10, "PNG"));
    source->Photos()->Add(Picture(QStringLiteral("b.jpg"), 30, 10, "JPEG"));
    source->Save();
    const int32_t kept = source->Photos()->GetPhoto(0)->Key();
    const int32_t removed = source->Photos()->GetPhoto(1)->Key();

    TDomainObjectPtr<> clone = source->Clone(false);
    // Makes the clone a contact still to be inserted, so its save creates rows and does not update
    // those of the source.
    clone->SetAsNew();
    // The smart pointer still owns the object; copy is only a typed view of it and must not
    // outlive clone.
    auto* copy = static_cast<TContact*>(clone.get());
    // The source files are gone: the copy takes the stored pictures.
    QFile::remove(FPictures.FilePath(QStringLiteral("a.png")));
    Exec({QStringLiteral("DELETE FROM T_ContactPhoto WHERE C_ID = %1").arg(removed)});
    copy->Save();

    // The file b.jpg is still in the folder, yet its photo is dropped: a copy whose source row is
    // gone does not fall back on the file.
    ASSERT_EQ(copy->Photos()->Count(), 1);
    const int32_t copied = copy->Photos()->GetPhoto(0)->Key();
    EXPECT_NE(copied, kept);
    const TPhotoRow row = PhotoRow(copied);
    EXPECT_EQ(row.ContactID, copy->Key());
    EXPECT_EQ(row.Type, TContactPhotoType::cptPng);
    // The stored bytes are taken over as they are; encoding the picture again could change them.
    EXPECT_EQ(row.Data, PhotoRow(kept).Data);
    // The source must keep its row: the copy gets a second one, and the first is not moved over.
    EXPECT_EQ(PhotoRow(kept).ContactID, source->Key());
}

TEST_F(ContactStorageTest, AFailedSaveKeepsNoPhotoRowAndGivesTheListBackForTheNextTry)
{
    auto contact = StoredContactWithPhoto(QStringLiteral("Ann"), Picture(QStringLiteral("a.png"), 20, 10, "PNG"));
    const int32_t oldKey = contact->Photos()->GetPhoto(0)->Key();

    contact->Photos()->Delete(0);
    contact->Photos()->Add(Picture(QStringLiteral("b.png"), 40, 40, "PNG"));
    contact->SetMobile2(QString(65, QLatin1Char('7')));
    EXPECT_ANY_THROW(contact->Save());
    // Nothing of the save stands: the old row is there, no new one.
    EXPECT_EQ(PhotoRowCount(), 1);
    // The count alone could not tell the old row from a new one, so the row is looked up by its
    // key.
    EXPECT_TRUE(PhotoRow(oldKey).Exists);
    ASSERT_EQ(contact->Photos()->Count(), 1);
    // The new photo must not keep a key from the failed save, since no row stands behind it.
    EXPECT_EQ(contact->Photos()->GetPhoto(0)->Key(), NullID);
    // The removal is still pending, so the old key has to be in the list again for a later save to
    // find.
    EXPECT_EQ(contact->Photos()->DeletedKeys(), QList<int32_t>({oldKey}));

    contact->SetMobile(QStringLiteral("555"));
    contact->Save();
    EXPECT_EQ(PhotoRowCount(), 1);
    EXPECT_FALSE(PhotoRow(oldKey).Exists);
    EXPECT_EQ(PhotoRow(contact->Photos()->GetPhoto(0)->Key()).Size, QSize(40, 40));
}

TEST_F(ContactStorageTest, APhotoRowTakesPicturesWholeOrNotAtAll)
{
    const QString picture = Picture(QStringLiteral("p.png"), 10, 8, "PNG");
    auto row = TContactPhotoObject::Create(NullID, false);
    // Until a picture is loaded the row has no definite type.
    EXPECT_EQ(row->PhotoType(), TContactPhotoType::cptAuto);
    row->LoadFromFile(picture);
    EXPECT_EQ(row->PhotoType(), TContactPhotoType::cptPng);
    const QByteArray data = TCompressedField::SaveToBytes(row->FieldByName(QStringLiteral("C_Data")));

    // A file that is no picture, or none at all, raises and changes nothing.
    for (const QString& bad : {FPictures.WriteFile(QStringLiteral("junk.jpg"), QByteArray("junk")),
                               FPictures.FilePath(QStringLiteral("missing.jpg"))}) {
        EXPECT_ANY_THROW(row->LoadFromFile(bad)) << bad.toStdString();
        // Both bad names end in .jpg while the loaded picture is PNG, so a type set from the name
        // before the check would show here as cptJpeg.
        EXPECT_EQ(row->PhotoType(), TContactPhotoType::cptPng);
        EXPECT_EQ(TCompressedField::SaveToBytes(row->FieldByName(QStringLiteral("C_Data"))), data);
    }

    const QString out = FPictures.FilePath(QStringLiteral("out.png"));
    row->SaveToFile(out);
    // The file receives the plain picture bytes, not the compressed form held in the field.
    EXPECT_EQ(ReadWholeFile(out), data);

    // A row kept without compression hands its picture to a compressed one.
    Exec({QStringLiteral("INSERT INTO T_ContactPhoto (C_ID, C_ContactID, C_Data, C_DataIsCompressed, C_PhotoType) "
                         "VALUES (500, 1, x'%1', 0, 1)")
              .arg(QString::fromLatin1(data.toHex()))});
    auto plain = TContactPhotoObject::Create(500, false);
    auto copy = TContactPhotoObject::Create(NullID, false);
    copy->Assign(plain.get());
    // The bytes are PNG but row 500 says type 1. Assign takes over the stored type and does not
    // work it out from the bytes.
    EXPECT_EQ(copy->PhotoType(), TContactPhotoType::cptJpeg);
    // The flag is not copied from the source, where it is 0. Bytes and flag have to change
    // together, or a later read would unpack the data wrongly.
    EXPECT_EQ(copy->FieldByName(QStringLiteral("C_DataIsCompressed")).AsInteger(), 1);
    EXPECT_EQ(TCompressedField::SaveToBytes(copy->FieldByName(QStringLiteral("C_Data"))), data);
}

TEST_F(ContactStorageTest, TheRecycleBinKeepsTheLinksOfOtherRecordsUntilTheContactGoesForGood)
{
    auto ann = NewContact();
    ann->SetFirstName(QStringLiteral("Ann"));
    ann->Save();
    InsertContact(20, QStringLiteral("Cy"));
    InsertNote(70, QStringLiteral("Call"));
    Exec({QStringLiteral("INSERT INTO T_InfoContact (C_InfoTypeID, C_InfoID, C_ContactID) VALUES (5, 70, %1)")
              .arg(ann->Key())});
    // Counts the link rows themselves, whether or not the contact is in the recycle bin, and only
    // those of Ann.
    const auto links = [&] {
        return Scalar(QStringLiteral("SELECT Count(*) FROM T_InfoContact WHERE C_ContactID = %1").arg(ann->Key()))
            .toInt();
    };
    // Asks through the gateway, which leaves out recycled contacts. A link can therefore be
    // counted above and yet be missing here.
    const auto noteContacts = [&] { return Keys(TContactGateway::FindByInfoID(5, 70, TqvDataSetType::dstReader)); };
    EXPECT_EQ(noteContacts(), QList<int32_t>({ann->Key()}));

    ann->Delete();
    // The first Delete only moves the contact to the bin.
    ASSERT_TRUE(ann->DeletedFlag());
    EXPECT_EQ(links(), 1);
    EXPECT_TRUE(noteContacts().isEmpty());

    // The note's list, read without the recycled contact, is rewritten: the
    // link stays.
    auto note = TTestNote::Create(70, false);
    EXPECT_EQ(note->Contacts()->Count(), 0);
    note->Contacts()->Add(20, QStringLiteral("Cy"));
    note->Save();
    // Only Ann's links are counted, so the one just added for contact 20 does not hide a loss. A
    // save that replaced all links of the note with its visible list would give 0 here.
    EXPECT_EQ(links(), 1);

    // Ann comes back into the note's contacts without a new link, because the old one was kept.
    TInfoObjectMapper::ExecuteUnDelete(ann.get());
    QList<int32_t> both{ann->Key(), 20};
    // Ann's key is given by the database, so its place relative to 20 is not fixed; sorting
    // matches what Keys does.
    std::sort(both.begin(), both.end());
    EXPECT_EQ(noteContacts(), both);

    ann->Delete();
    // The second call meets a contact already in the bin and removes it for good, and its links go
    // with it.
    ann->Delete();
    EXPECT_EQ(links(), 0);
    // The link of contact 20 must outlast the removal of Ann.
    EXPECT_EQ(noteContacts(), QList<int32_t>({20}));
}

} // namespace
