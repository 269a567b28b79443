// The oldest Access files read as format-2 files: an in-memory format-1 file
// through the converting source, checked row by row.

#include "ContactPhotos.h"
#include "EventLabel.h"
#include "InfoObject.h"
#include "RecordsTestSupport.h"
#include "Xo1AccessConversion.h"
#include "qvAttachmentList.h"
#include "MemAccessSource.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

using TCols = QList<QPair<QString, TFieldType>>;

// Declares a table in the old file. Text columns get a width of 255; other types, memo and blob
// included, get 0.
void AddTable(TMemAccessSource& ASource, const QString& AName, const TCols& AColumns)
{
    TAccessColumns columns;
    for (const auto& [name, type] : AColumns)
        columns.append(TFieldDef(name, type, type == TFieldType::ftWideString ? 255 : 0));
    ASource.AddTable(AName, columns);
}

// Short names for the field types, so that the column lists in SetUp stay readable as pairs of
// name and type.
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType S = TFieldType::ftWideString;
constexpr TFieldType DT = TFieldType::ftDateTime;
constexpr TFieldType B = TFieldType::ftBoolean;
constexpr TFieldType M = TFieldType::ftWideMemo;

// SetUp declares the old tables, a test adds its old rows to FOld, and Rows reads them back
// through the converter. The tests here add their rows before the first call of Rows, because that
// call is what creates the converter. GoogleTest builds a new fixture for each test, so no rows
// carry over.
class Xo1AccessConversionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& s = *FOld;
        // The old file states version 1.0.0. The last test expects major version 2 and revision 8
        // to be read from this same row.
        AddTable(s, QStringLiteral("T_Common"),
                 {{"C_ID", I}, {"C_MajorVer", I}, {"C_MinorVer", I}, {"C_RevisionVer", I}, {"C_CreateOK", B}});
        s.AddRecord(QStringLiteral("T_Common"),
                    {{"C_ID", 1}, {"C_MajorVer", 1}, {"C_MinorVer", 0}, {"C_RevisionVer", 0}, {"C_CreateOK", true}});
        AddTable(s, QStringLiteral("T_EventLabel"), {{"C_ID", I}, {"C_Name", S}, {"C_LabelType", I}, {"C_Color", I}});
        AddTable(s, QStringLiteral("T_TaskLabel"), {{"C_ID", I}, {"C_Name", S}, {"C_LabelType", I}, {"C_Color", I}});
        // The old columns only. C_Attachments, C_AttachmentFlag and C_DeletedEventItems, which the
        // tests read from converted events, are left out here on purpose: they have to come from
        // the converter.
        AddTable(s, QStringLiteral("T_Event"),
                 {{"C_ID", I},
                  {"C_LabelID", I},
                  {"C_Color", I},
                  {"C_Priority", I},
                  {"C_StartTime", DT},
                  {"C_EndTime", DT},
                  {"C_WholeDayFlag", B}});
        AddTable(s, QStringLiteral("T_EventItem"),
                 {{"C_ID", I}, {"C_EventID", I}, {"C_LabelID", I}, {"C_Color", I}, {"C_Priority", I}});
        AddTable(s, QStringLiteral("T_Task"), {{"C_ID", I}, {"C_LabelID", I}, {"C_Color", I}, {"C_Priority", I}});
        AddTable(s, QStringLiteral("T_Contact"),
                 {{"C_ID", I}, {"C_FullName", S}, {"C_Birthday", DT}, {"C_Anniversary", DT}});
        // The detail tables point to their owner and have no C_ID of their own, so Rows, which
        // keys on C_ID, does not suit them.
        AddTable(s, QStringLiteral("T_ContactPhoto"),
                 {{"C_ContactID", I}, {"C_Order", I}, {"C_PhotoFilePathName", S}, {"C_Comment", M}});
        AddTable(s, QStringLiteral("T_DeletedEventItem"), {{"C_EventID", I}, {"C_ScheduledTime", DT}});
        AddTable(s, QStringLiteral("T_EventAttachment"),
                 {{"C_EventID", I}, {"C_Order", I}, {"C_AttachmentFilePathName", S}});
        AddTable(s, QStringLiteral("T_TaskAttachment"),
                 {{"C_TaskID", I}, {"C_Order", I}, {"C_AttachmentFilePathName", S}});
        AddTable(s, QStringLiteral("T_Folder"), {{"C_ID", I}, {"C_ParentID", I}, {"C_InfoTypeID", I}, {"C_Name", S}});
        AddTable(s, QStringLiteral("T_ViewSetting"), {{"C_ID", I}, {"C_InfoTypeID", I}});
        // One row has to exist here, or the later check that the converted table is empty would
        // prove nothing.
        s.AddRecord(QStringLiteral("T_ViewSetting"), {{"C_ID", 1}, {"C_InfoTypeID", 1}});
        AddTable(s, QStringLiteral("T_Note"), {{"C_ID", I}, {"C_Title", S}, {"C_Content", TFieldType::ftBlob}});
        // The note has a title but no content, and its table has no priority or plain text column;
        // the converter must supply both columns.
        s.AddRecord(QStringLiteral("T_Note"), {{"C_ID", 1}, {"C_Title", QStringLiteral("n")}});
    }

    // The converted rows of a table, by key, each as column -> value.
    QHash<int, QVariantHash> Rows(const QString& ATable)
    {
        QHash<int, QVariantHash> rows;
        // Each call reads the table again instead of reusing an earlier result, which the folder
        // test needs when it compares two reads.
        std::unique_ptr<TAccessRowSet> set = Converted().ReadTable(ATable);
        for (set->First(); !set->Eof(); set->Next()) {
            QVariantHash row;
            for (TField* field : set->Fields())
                row.insert(field->FieldName(), field->Value());
            // Inserting under a key already present replaces the earlier row, so the size of the
            // result counts distinct keys, not records.
            rows.insert(set->FieldByName(QStringLiteral("C_ID")).AsInteger(), row);
        }
        return rows;
    }
    TXo1AccessConvertedSource& Converted()
    {
        // Created at first use and then kept, so that the reads within one test go through the
        // same converter.
        if (!FConverted)
            FConverted = std::make_unique<TXo1AccessConvertedSource>(FOld, QStringLiteral("/old/Notes.xof"));
        return *FConverted;
    }

    // Declared before FConverted and therefore destroyed after it, so the old source held here
    // outlives the converter that was given it.
    std::shared_ptr<TMemAccessSource> FOld = std::make_shared<TMemAccessSource>(QStringLiteral("/old/Notes.xof"));
    std::unique_ptr<TXo1AccessConvertedSource> FConverted;
};

// Old labels have keys 1 to 11 for types 0 to 10, new ones keys 1 to 12 for types 0 to 11. Since
// some types change place, the events must be given the new key of their label.
TEST_F(Xo1AccessConversionTest, ElevenEventLabelsBecomeTwelveAndEventsFollowTheirKeys)
{
    // The position in the list is the old label type, and the key is one more: "Old four" is type
    // 4 and key 5. "Work" and "work" differ only in case, to bring about a name clash.
    const QStringList names = {QStringLiteral("None"),        QStringLiteral("Work"),
                               QStringLiteral("work"),        QStringLiteral("Personal"),
                               QStringLiteral("Old four"),    QStringLiteral("Birthday"),
                               QStringLiteral("Anniversary"), QStringLiteral("My custom label"),
                               QStringLiteral("Phone"),       QStringLiteral("Holiday"),
                               QStringLiteral("Ten")};
    for (int type = 0; type < 11; ++type)
        FOld->AddRecord(QStringLiteral("T_EventLabel"),
                        {{"C_ID", type + 1}, {"C_Name", names.at(type)}, {"C_LabelType", type}, {"C_Color", 7}});
    struct TCase {
        int OldLabel;
        int NewLabel;
        int Color;
    };
    // The moves form a chain: 6 to 9, 9 to 7, 7 to 10, 10 to 8, 8 to 5 and 5 to 12. A new key must
    // therefore be looked up once from the old one; changing rows label by label in place could
    // carry an event from 6 all the way to 12. Labels 3 and 11 stay where they are, and their
    // events keep the colour 0x123456.
    const TCase cases[] = {{6, 9, 0xF4A6C4},  {5, 12, 0xBFFFCC}, {3, 3, 0x123456}, {8, 5, 0xD4E6E4},
                           {10, 8, 0x84CED4}, {7, 10, 0xC4CEA4}, {9, 7, 0xF4EE84}, {11, 11, 0x123456}};
    // Events are numbered 1 to 8 in the order of the cases. The checking loop below starts again
    // at 1 and relies on that same order.
    int key = 1;
    for (const TCase& c : cases)
        FOld->AddRecord(QStringLiteral("T_Event"),
                        {{"C_ID", key++}, {"C_LabelID", c.OldLabel}, {"C_Color", 0x123456}, {"C_Priority", 1}});

    const QHash<int, QVariantHash> labels = Rows(QStringLiteral("T_EventLabel"));
    ASSERT_EQ(labels.size(), 12);
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(labels[k]["C_LabelType"].toInt(), k - 1) << k;
        EXPECT_EQ(labels[k]["C_Color"].toInt(), TXo1AccessConvertedSource::LabelColor(k)) << k;
    }
    // Old type 7 is new type 4 (key 5); its custom name gives way to the standard one.
    EXPECT_EQ(labels[5]["C_Name"].toString(), TEventLabel::GetEventLabelTypeName(4));
    // A name that differs from an earlier one only in letter case gets "1".
    EXPECT_EQ(labels[2]["C_Name"].toString(), QStringLiteral("Work"));
    EXPECT_EQ(labels[3]["C_Name"].toString(), QStringLiteral("Work1"));
    // No case above leads to key 6. It is expected to hold the standard name for type 5, while the
    // old label with key 6 has moved to key 9.
    EXPECT_EQ(labels[6]["C_Name"].toString(), TEventLabel::GetEventLabelTypeName(5));
    // Old key 5 takes its own name along to key 12, unlike old key 8, whose name is replaced when
    // it moves to key 5.
    EXPECT_EQ(labels[12]["C_Name"].toString(), QStringLiteral("Old four"));
    EXPECT_EQ(labels[12]["C_Color"].toInt(), 0xBFFFCC);

    const QHash<int, QVariantHash> events = Rows(QStringLiteral("T_Event"));
    key = 1;
    for (const TCase& c : cases) {
        EXPECT_EQ(events[key]["C_LabelID"].toInt(), c.NewLabel) << "old label " << c.OldLabel;
        EXPECT_EQ(events[key]["C_Color"].toInt(), c.Color) << "old label " << c.OldLabel;
        // Priorities move up by one: the old 1 is read as 2.
        EXPECT_EQ(events[key]["C_Priority"].toInt(), 2);
        ++key;
    }
}

// Unlike event labels, the task labels checked here keep their keys and names; the new things are
// the colours and an added twelfth label.
TEST_F(Xo1AccessConversionTest, TaskLabelsGetTheNewColoursAndAFreeTwelfthName)
{
    // Keys 10 and 11 are named "custom 11" and "Custom 12", the others T1 to T9. With those two
    // numbers in use, the added label is expected to be "Custom 13".
    for (int k = 1; k <= 11; ++k)
        FOld->AddRecord(QStringLiteral("T_TaskLabel"), {{"C_ID", k},
                                                        {"C_Name", k == 10   ? QStringLiteral("custom 11")
                                                                   : k == 11 ? QStringLiteral("Custom 12")
                                                                             : QStringLiteral("T%1").arg(k)},
                                                        {"C_LabelType", k - 1},
                                                        {"C_Color", 1}});
    FOld->AddRecord(QStringLiteral("T_Task"), {{"C_ID", 7}, {"C_LabelID", 6}, {"C_Color", 1}, {"C_Priority", 2}});
    FOld->AddRecord(QStringLiteral("T_Task"), {{"C_ID", 8}, {"C_LabelID", 2}, {"C_Color", 1}, {"C_Priority", 0}});

    const QHash<int, QVariantHash> labels = Rows(QStringLiteral("T_TaskLabel"));
    ASSERT_EQ(labels.size(), 12);
    EXPECT_EQ(labels[12]["C_Name"].toString(), QStringLiteral("Custom 13"));
    EXPECT_EQ(labels[12]["C_LabelType"].toInt(), 11);
    EXPECT_EQ(labels[12]["C_Color"].toInt(), 0xBFFFCC);
    EXPECT_EQ(labels[9]["C_Color"].toInt(), 0xF4A6C4);
    EXPECT_EQ(labels[3]["C_Name"].toString(), QStringLiteral("T3"));

    const QHash<int, QVariantHash> tasks = Rows(QStringLiteral("T_Task"));
    // Labels 5 to 10 take their new colours; the others keep theirs.
    EXPECT_EQ(tasks[7]["C_Color"].toInt(), 0x74B6FC);
    EXPECT_EQ(tasks[8]["C_Color"].toInt(), 1);
    EXPECT_EQ(tasks[7]["C_Priority"].toInt(), 3);
    // An old priority of 0 is a real value and moves up to 1 like the others; it is not taken for
    // a missing one.
    EXPECT_EQ(tasks[8]["C_Priority"].toInt(), 1);
    // The default order: the key times the factor of about 8.371160997540839e298.
    EXPECT_DOUBLE_EQ(tasks[7]["C_Order"].toDouble(), TInfoObject::GetDefaultOrder(7));
    // The order of key 7 is about 5.86e299, where a fixed tolerance would mean nothing. Dividing
    // by the key and the factor brings the value to about 1, so that 1e-12 is a relative limit.
    EXPECT_NEAR(tasks[7]["C_Order"].toDouble() / 7 / 8.371160997540839e298, 1.0, 1e-12);
    // The old task table lacks these columns, so the values are the converter's defaults:
    // expanded, without attachments and without a parent.
    EXPECT_TRUE(tasks[7]["C_ExpandedFlag"].toBool());
    EXPECT_FALSE(tasks[7]["C_AttachmentFlag"].toBool());
    // Tested for null because toInt would give 0 both for a null and for a stored zero.
    EXPECT_TRUE(tasks[7]["C_ParentID"].isNull());
}

TEST_F(Xo1AccessConversionTest, DetailTablesBecomeTheTextColumnsOfTheirOwners)
{
    FOld->AddRecord(QStringLiteral("T_Contact"), {{"C_ID", 1}, {"C_FullName", QStringLiteral("Ann")}});
    // Bob has no photos, so his photo flag must be false, and his birthday of -700000.0 must turn
    // into a null.
    FOld->AddRecord(QStringLiteral("T_Contact"),
                    {{"C_ID", 2}, {"C_FullName", QStringLiteral("Bob")}, {"C_Birthday", -700000.0}});
    // The photo with order 2 is added before the one with order 1. The checks expect a.jpg first,
    // so the rows must be joined by C_Order and not as they were stored.
    FOld->AddRecord(QStringLiteral("T_ContactPhoto"),
                    {{"C_ContactID", 1}, {"C_Order", 2}, {"C_PhotoFilePathName", QStringLiteral("b.jpg")}});
    FOld->AddRecord(QStringLiteral("T_ContactPhoto"), {{"C_ContactID", 1},
                                                       {"C_Order", 1},
                                                       {"C_PhotoFilePathName", QStringLiteral("C:\\Pics\\a.jpg")},
                                                       {"C_Comment", QStringLiteral("first")}});
    // Date values count days: 9.0 / 24 is nine hours after midnight, and 1.0 / 24 makes the event
    // one hour long.
    const double start = D(2024, 3, 1) + 9.0 / 24;
    FOld->AddRecord(QStringLiteral("T_Event"),
                    {{"C_ID", 5}, {"C_Priority", 0}, {"C_StartTime", start}, {"C_EndTime", start + 1.0 / 24}});
    // The flag says false, but the times run from one midnight to the next. The converted flag
    // must follow the times and become true.
    FOld->AddRecord(QStringLiteral("T_Event"), {{"C_ID", 6},
                                                {"C_Priority", 0},
                                                {"C_StartTime", D(2024, 3, 1)},
                                                {"C_EndTime", D(2024, 3, 2)},
                                                {"C_WholeDayFlag", false}});
    FOld->AddRecord(QStringLiteral("T_DeletedEventItem"), {{"C_EventID", 5}, {"C_ScheduledTime", start + 7}});
    FOld->AddRecord(QStringLiteral("T_DeletedEventItem"), {{"C_EventID", 5}, {"C_ScheduledTime", start + 14}});
    // Stored in reverse order again, to show that attachments are also sorted by C_Order.
    FOld->AddRecord(QStringLiteral("T_EventAttachment"),
                    {{"C_EventID", 5}, {"C_Order", 2}, {"C_AttachmentFilePathName", QStringLiteral("z.txt")}});
    FOld->AddRecord(QStringLiteral("T_EventAttachment"),
                    {{"C_EventID", 5}, {"C_Order", 1}, {"C_AttachmentFilePathName", QStringLiteral("D:\\a.doc")}});
    FOld->AddRecord(QStringLiteral("T_Task"), {{"C_ID", 3}, {"C_LabelID", 1}, {"C_Color", 0}, {"C_Priority", 1}});
    FOld->AddRecord(QStringLiteral("T_TaskAttachment"),
                    {{"C_TaskID", 3}, {"C_Order", 1}, {"C_AttachmentFilePathName", QStringLiteral("t.pdf")}});

    const QHash<int, QVariantHash> contacts = Rows(QStringLiteral("T_Contact"));
    // The text is read back through TContactPhotos, so the test depends on the photos it yields
    // and not on how the text is laid out.
    TContactPhotos photos;
    photos.SetAsString(contacts[1]["C_Photos"].toString());
    // Stops the test here if the count is wrong, since photos[0] and photos[1] are used next.
    ASSERT_EQ(photos.Count(), 2);
    EXPECT_EQ(photos[0]->PhotoFilePathName(), QStringLiteral("C:\\Pics\\a.jpg"));
    EXPECT_EQ(photos[0]->Comment(), QStringLiteral("first"));
    EXPECT_EQ(photos[1]->PhotoFilePathName(), QStringLiteral("b.jpg"));
    EXPECT_TRUE(contacts[1]["C_PhotoFlag"].toBool());
    EXPECT_FALSE(contacts[2]["C_PhotoFlag"].toBool());
    EXPECT_TRUE(contacts[2]["C_Birthday"].isNull()) << "the date editor's empty date";
    EXPECT_EQ(contacts[2]["C_Priority"].toInt(), 2);

    const QHash<int, QVariantHash> events = Rows(QStringLiteral("T_Event"));
    EXPECT_EQ(events[5]["C_DeletedEventItems"].toString(),
              TXo1AccessConvertedSource::DeletedEventItemsText({start + 7, start + 14}));
    // The expected text above comes from the converter's own function, so this counts the entries
    // separately. Exactly two parts also means that no line break follows the last entry, as split
    // would then return a third, empty part.
    EXPECT_EQ(events[5]["C_DeletedEventItems"].toString().split(QStringLiteral("\r\n")).size(), 2);
    // Here every path ends with a line break, the last one included, unlike the deleted items
    // above.
    EXPECT_EQ(events[5]["C_Attachments"].toString(), QStringLiteral("D:\\a.doc\r\nz.txt\r\n"));
    EXPECT_TRUE(events[5]["C_AttachmentFlag"].toBool());
    EXPECT_FALSE(events[5]["C_WholeDayFlag"].toBool());
    EXPECT_TRUE(events[6]["C_WholeDayFlag"].toBool()) << "midnight to midnight";
    // An event without deleted items gets a null.
    EXPECT_TRUE(events[6]["C_DeletedEventItems"].isNull());

    const QHash<int, QVariantHash> tasks = Rows(QStringLiteral("T_Task"));
    EXPECT_EQ(tasks[3]["C_Attachments"].toString(), QStringLiteral("t.pdf\r\n"));

    // The detail tables are gone; the other tables are all there.
    const QStringList tables = Converted().TableNames();
    EXPECT_FALSE(tables.contains(QStringLiteral("T_ContactPhoto")));
    EXPECT_FALSE(tables.contains(QStringLiteral("T_EventAttachment")));
    EXPECT_TRUE(tables.contains(QStringLiteral("T_Contact")));
    // The table does exist in the old file, yet reading it through the converter must throw and
    // not return an empty set.
    EXPECT_THROW(Converted().ReadTable(QStringLiteral("T_DeletedEventItem")), EqvAccessError);
}

TEST_F(Xo1AccessConversionTest, RootFoldersBecomeDefaultFoldersAndTheirChildrenMoveUp)
{
    // Three levels: folder 1 has no parent, 2 lies in 1, and 3 lies in 2.
    FOld->AddRecord(QStringLiteral("T_Folder"), {{"C_ID", 1}, {"C_InfoTypeID", 1}, {"C_Name", QStringLiteral("All")}});
    FOld->AddRecord(QStringLiteral("T_Folder"),
                    {{"C_ID", 2}, {"C_ParentID", 1}, {"C_InfoTypeID", 1}, {"C_Name", QStringLiteral("Work")}});
    FOld->AddRecord(QStringLiteral("T_Folder"),
                    {{"C_ID", 3}, {"C_ParentID", 2}, {"C_InfoTypeID", 1}, {"C_Name", QStringLiteral("Deep")}});
    const QHash<int, QVariantHash> folders = Rows(QStringLiteral("T_Folder"));
    EXPECT_TRUE(folders[1]["C_IsDefault"].toBool());
    // The old name "All" is not kept; a default folder has a name that starts with a brace.
    EXPECT_TRUE(folders[1]["C_Name"].toString().startsWith(QLatin1Char('{')));
    // Rows reads the table a second time here, so a name made afresh at each read would fail.
    EXPECT_EQ(Rows(QStringLiteral("T_Folder"))[1]["C_Name"], folders[1]["C_Name"]) << "the same name at each read";
    EXPECT_FALSE(folders[2]["C_IsDefault"].toBool());
    // Folder 2 was a child of the root and moves to the top level, so its parent becomes null.
    // Folder 3 was one level deeper and still points to 2.
    EXPECT_TRUE(folders[2]["C_ParentID"].isNull());
    EXPECT_EQ(folders[3]["C_ParentID"].toInt(), 2);

    // The table can still be read, but the row added in SetUp is not passed on.
    EXPECT_TRUE(Rows(QStringLiteral("T_ViewSetting")).isEmpty());
    const QHash<int, QVariantHash> common = Rows(QStringLiteral("T_Common"));
    EXPECT_EQ(common[1]["C_MajorVer"].toInt(), 2);
    EXPECT_EQ(common[1]["C_RevisionVer"].toInt(), 8);
    const QHash<int, QVariantHash> notes = Rows(QStringLiteral("T_Note"));
    EXPECT_EQ(notes[1]["C_Priority"].toInt(), 2);
    // Checks that the column is present, not what it holds, as the note was stored without
    // content.
    EXPECT_TRUE(notes[1].contains(QStringLiteral("C_ContentPlainText")));
}

} // namespace
