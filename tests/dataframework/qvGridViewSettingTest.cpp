// A grid's saved layout and its XML text form.

#include "Exception.h"
#include "TestSupport.h"
#include "qvGridViewSetting.h"

#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

// A table of two columns, a name column 150 pixels wide and visible and a key
// column fixed and hidden, sorted ascending on the name field.
void FillTwoColumns(TGridViewSetting& ASetting)
{
    ASetting.AddColumn(QStringLiteral("tvListC_Name"), 150, true, false);
    ASetting.AddColumn(QStringLiteral("tvListC_ID"), 0, false, true);
    ASetting.SortInfo()->AddField(QStringLiteral("C_Name"), TSortDirection::sdAscending);
}

QStringList ColumnNames(const TGridViewSetting& ASetting)
{
    QStringList names;
    for (int i = 0; i < ASetting.ColumnCount(); ++i)
        names << ASetting.Columns(i)->ColumnName();
    return names;
}

} // namespace

TEST(GridViewSetting, TheTextFormIsTheStoredForm)
{
    TGridViewSetting setting(QStringLiteral("tvListC_Name"));
    FillTwoColumns(setting);
    // The checked-in text ends with a line break.
    EXPECT_EQ(setting.AsString().toStdString(),
              ReadWholeFile(TestDataPath(QStringLiteral("GridViewSetting.xml"))).trimmed().toStdString());

    // A new setting: card width 200, automatic type, no columns, no sort fields.
    TGridViewSetting empty;
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(empty.AsString()));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("TGridViewSetting"));
    EXPECT_EQ(root.attribute(QStringLiteral("CardWidth")), QStringLiteral("200"));
    EXPECT_EQ(root.attribute(QStringLiteral("GridViewType")), QStringLiteral("0"));
    EXPECT_EQ(root.attribute(QStringLiteral("CardLayoutDirection")), QStringLiteral("0"));
    EXPECT_TRUE(root.elementsByTagName(QStringLiteral("TGridColumnInfo")).isEmpty());
    EXPECT_TRUE(root.firstChildElement(QStringLiteral("SortInfo")).firstChildElement().isNull());
}

TEST(GridViewSetting, ReadingATextRefillsTheColumnsAndKeepsWhatItLacks)
{
    TGridViewSetting source(QStringLiteral("tvListC_Name"));
    FillTwoColumns(source);
    source.SetGridViewType(TGridViewType::gvtCard);
    source.SetCardLayoutDirection(TCardLayoutDirection::cldVertical);
    source.SetCardWidth(320);
    source.SetFilterInfo(QStringLiteral("C_Name LIKE 'A%' & \"x\""));

    TGridViewSetting copy(QStringLiteral("other"), QString());
    copy.AddColumn(QStringLiteral("stale"), 10, true, true);
    copy.SetAsString(source.AsString());
    EXPECT_EQ(copy.AsString(), source.AsString());
    EXPECT_EQ(ColumnNames(copy), (QStringList{QStringLiteral("tvListC_Name"), QStringLiteral("tvListC_ID")}));
    EXPECT_EQ(copy.Columns(0)->Width(), 150);
    EXPECT_TRUE(copy.Columns(1)->Fixed());
    EXPECT_FALSE(copy.Columns(1)->Visible());
    EXPECT_EQ(copy.SortInfo()->FieldCount(), 1);
    EXPECT_EQ(copy.FilterInfo(), source.FilterInfo());

    // Missing attributes leave their values; the column list is refilled even
    // when the text holds none.
    copy.SetAsString(QStringLiteral("<AnyRoot CardWidth=\"99\"/>"));
    EXPECT_EQ(copy.CardWidth(), 99);
    EXPECT_EQ(copy.GridViewType(), TGridViewType::gvtCard);
    EXPECT_EQ(copy.StretchColumnName(), QStringLiteral("tvListC_Name"));
    EXPECT_EQ(copy.ColumnCount(), 0);

    // An empty text, blanks, broken XML and an ordinal that is no view type change nothing.
    const QString before = copy.AsString();
    for (const char* text : {"", "   ", "<TGridViewSetting CardWidth=\"5\"", "not xml at all"}) {
        copy.SetAsString(QString::fromLatin1(text));
        EXPECT_EQ(copy.AsString(), before) << text;
    }
    copy.SetAsString(QStringLiteral("<TGridViewSetting GridViewType=\"7\" CardLayoutDirection=\"-1\"/>"));
    EXPECT_EQ(copy.GridViewType(), TGridViewType::gvtCard);
    EXPECT_EQ(copy.CardLayoutDirection(), TCardLayoutDirection::cldVertical);
}

TEST(GridViewSetting, ColumnsAreFoundMovedAndSorted)
{
    TGridViewSetting setting(QStringLiteral("B"));
    for (const char* name : {"A", "B", "C", "D"})
        setting.AddColumn(QString::fromLatin1(name), 10, true, false);
    int index = -1;
    EXPECT_EQ(setting.FindColumn(QStringLiteral("c"), index), setting.Columns(2));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(setting.FindColumn(QStringLiteral("E"), index), nullptr);
    EXPECT_EQ(index, -1);

    setting.SetColumnIndex(QStringLiteral("d"), 0);
    EXPECT_EQ(ColumnNames(setting).join(QString()), QStringLiteral("DABC"));
    setting.SetColumnIndex(setting.Columns(0), 99);
    EXPECT_EQ(ColumnNames(setting).join(QString()), QStringLiteral("ABCD"));
    setting.SetColumnIndex(QStringLiteral("none"), 0);
    EXPECT_EQ(ColumnNames(setting).join(QString()), QStringLiteral("ABCD"));

    // The grid decides the order: here C, A, then the others as they were.
    const QString order = QStringLiteral("CA");
    setting.SortColumn([&order](const QString& A, const QString& B) {
        const auto rank = [&order](const QString& AName) {
            const int i = static_cast<int>(order.indexOf(AName));
            return i < 0 ? 99 : i;
        };
        return rank(A) - rank(B);
    });
    EXPECT_EQ(ColumnNames(setting).join(QString()), QStringLiteral("CABD"));
    EXPECT_THROW(setting.Columns(4), EArgumentOutOfRangeException);

    // SetAsDefault keeps the stretch column, the filter and the sort fields.
    setting.SetFilterInfo(QStringLiteral("x"));
    setting.SortInfo()->AddField(QStringLiteral("C_Name"), TSortDirection::sdDescending);
    setting.SetCardWidth(10);
    setting.SetAsDefault();
    EXPECT_EQ(setting.ColumnCount(), 0);
    EXPECT_EQ(setting.CardWidth(), 200);
    EXPECT_EQ(setting.StretchColumnName(), QStringLiteral("B"));
    EXPECT_EQ(setting.FilterInfo(), QStringLiteral("x"));
    EXPECT_EQ(setting.SortInfo()->FieldCount(), 1);
}
