// The date and time columns of every record-list page on the fixture data
// file, as the user sees them: in the table, the cards and the task tree, for
// the records of a group and for those in the recycle bin, with every such
// column shown (custom date fields included). Each cell shows the program's
// date or time format, never the stored day number.
// The attachment column of the diary, notes and desktop notes pages shows
// the program's paperclip picture for a record with attachments.

#include "RecordListPageTest.h"

#include "../../foundation/ui/UiTestSupport.h"
#include "../../records/DefaultGroupRecord.h"

#include "CustomFields.h"
#include "DataSet.h"
#include "DataSetField.h"
#include "DateTimeCore.h"
#include "EventTaskUtils.h"
#include "FormatDateTime.h"
#include "InfoObject.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "InfoViewDataSet.h"
#include "StandInInfoViewFrm.h"
#include "ViewsUIRegistration.h"
#include "WorkPageFormIntf.h"
#include "qvCustomDrawDelegate.h"
#include "qvCxGrid.h"
#include "qvCxGridExtender.h"
#include "qvDBTreeList.h"
#include "qvDateUtils.h"
#include "qvGridViewSetting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QStyledItemDelegate>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return EncodeDate(AYear, AMonth, ADay) + EncodeTime(AHour, AMinute, 0, 0);
}

bool IsDateOrTimeField(const TField* AField)
{
    return AField && (AField->DataType() == TFieldType::ftDate || AField->DataType() == TFieldType::ftDateTime ||
                      AField->DataType() == TFieldType::ftTime);
}

class RecordListDateColumnsTest : public TRecordListPageTest {
protected:
    void SetUp() override
    {
        TRecordListPageTest::SetUp();
        SetClock([] { return At(2026, 12, 16, 10); });
    }
    void TearDown() override
    {
        FPage.reset();
        SetClock({});
        TRecordListPageTest::TearDown();
    }

    // Every date or time cell of the record's row in the page's current
    // view: "<column caption> = <shown text>" for each, with every such column
    // of the view shown.
    static QStringList DateCells(TInfoViewBaseForm& APage, int32_t AKey)
    {
        QStringList cells;
        TDataSet* dataSet = APage.InfoViewDataSet()->DataSet();
        if (APage.GetViewType() == TGridViewType::gvtTree) {
            TqvDBTreeList* tree = APage.GetTreeList();
            QAbstractItemModel* model = tree->model();
            const int keyColumn = model->columnCount() - 1;
            for (const QModelIndex& node : APage.TreeNodes()) {
                if (node.siblingAtColumn(keyColumn).data(Qt::UserRole).toInt() != AKey)
                    continue;
                for (int column = 0; column < keyColumn; ++column) {
                    const QString field = model->headerData(column, Qt::Horizontal, TqvDBTreeList::FieldNameRole).toString();
                    if (IsDateOrTimeField(dataSet->FindField(field)))
                        cells << model->headerData(column, Qt::Horizontal).toString() + QStringLiteral(" = ") +
                                     ShownCellText(tree, node.siblingAtColumn(column));
                }
            }
            return cells;
        }
        TqvGridView* view = APage.GetCurrGridView();
        {
            TqvGridViewUpdate update(view);
            for (int i = 0; i < view->ItemCount(); ++i)
                if (view->Items(i)->HasDataBinding() && IsDateOrTimeField(dataSet->FindField(view->Items(i)->FieldName())))
                    view->Items(i)->SetVisible(true);
        }
        QApplication::processEvents();
        QAbstractItemView* widget = APage.grdList()->ViewWidget(view);
        TqvGridDataModel* model = view->DataController();
        const int keyField = dataSet->FindField(QStringLiteral("C_ID"))->Index();
        for (int row = 0; row < dataSet->RecordCount(); ++row) {
            if (dataSet->RecordValue(row, keyField).toInt() != AKey)
                continue;
            for (int i = 0; i < view->ItemCount(); ++i) {
                TqvGridItem* item = view->Items(i);
                if (!item->HasDataBinding() || !IsDateOrTimeField(dataSet->FindField(item->FieldName())))
                    continue;
                const QModelIndex index = model->index(row, model->ColumnOfItem(item));
                if (APage.GetViewType() == TGridViewType::gvtCard) {
                    // a card draws its lines as "<caption>: <text>"
                    auto* custom = qobject_cast<TqvCustomDrawDelegate*>(widget->itemDelegate());
                    auto* cards = qobject_cast<TqvCardDelegate*>(custom ? custom->Previous() : widget->itemDelegate());
                    for (const QString& line : cards ? cards->CardLines(row) : QStringList())
                        if (line.startsWith(item->Caption() + QStringLiteral(": ")))
                            cells << item->Caption() + QStringLiteral(" = ") + line.mid(item->Caption().size() + 2);
                } else {
                    cells << item->Caption() + QStringLiteral(" = ") + ShownCellText(widget, index);
                }
            }
        }
        return cells;
    }
};

// Each cell shows one of the texts a date or time of the record may show as
// (the days left until it are a number of their own); no cell shows another
// number.
void ExpectDateTexts(const QStringList& ACells, const QStringList& AAllowed, const QStringList& ADaysLeft,
                     const char* AWhere)
{
    for (const QString& cell : ACells) {
        const QString text = cell.section(QStringLiteral(" = "), 1);
        bool number = false;
        text.toDouble(&number);
        if (number && ADaysLeft.contains(text))
            continue;
        EXPECT_FALSE(number) << AWhere << ": " << cell.toStdString();
        if (!text.isEmpty() && !number) {
            bool known = false;
            for (const QString& allowed : AAllowed)
                known = known || text.contains(allowed);
            EXPECT_TRUE(known) << AWhere << ": " << cell.toStdString();
        }
    }
}

} // namespace

TEST_F(RecordListDateColumnsTest, EveryDateColumnShowsTheProgramsDateAndTimeFormats)
{
    // A date and a date-time field of the user's own on the contacts.
    const int32_t contactKind = 1;
    ASSERT_TRUE(TCustomFieldManager::Sole()->Add(contactKind, QStringLiteral("Renewal"), TCustomFieldType::ctfDate));
    const QString renewal = TCustomFieldManager::Sole()->GetLastAddedField()->DBFieldName();
    ASSERT_TRUE(
        TCustomFieldManager::Sole()->Add(contactKind, QStringLiteral("Last call"), TCustomFieldType::ctfDateTime));
    const QString lastCall = TCustomFieldManager::Sole()->GetLastAddedField()->DBFieldName();

    const TDateTime due = At(2026, 12, 31);
    const TDateTime start = At(2026, 12, 14, 9, 30);
    struct TCase {
        int32_t Kind;
        std::function<void(TInfoObject&)> Fill;
        bool Dated = true; // the page has date columns (the password kinds have none)
    };
    const auto setDate = [](TInfoObject& ARecord, const char* AField, TDateTime AValue) {
        ARecord.FieldByName(QString::fromLatin1(AField)).SetAsDateTime(AValue);
    };
    const TCase cases[] = {
        {1,
         [&](TInfoObject& ARecord) {
             setDate(ARecord, "C_Birthday", At(1990, 5, 12));
             setDate(ARecord, "C_Anniversary", At(2015, 6, 20));
             ARecord.FieldByName(renewal).SetAsDateTime(due);
             ARecord.FieldByName(lastCall).SetAsDateTime(start);
         }},
        {2,
         [&](TInfoObject& ARecord) {
             setDate(ARecord, "C_StartTime", At(2026, 12, 18, 9, 30));
             setDate(ARecord, "C_EndTime", At(2026, 12, 18, 10, 30));
         }},
        {3,
         [&](TInfoObject& ARecord) {
             setDate(ARecord, "C_StartTime", start);
             setDate(ARecord, "C_EndTime", due);
         }},
        {4, [&](TInfoObject& ARecord) { setDate(ARecord, "C_Date", At(2026, 12, 14)); }},
        {5, {}}, {6, {}}, {7, {}, false}, {8, {}, false}, {9, {}, false}, {10, {}, false}, {11, {}, false},
    };
    const QString dateFormat = FormatSettings().ShortDateFormat;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        const int32_t key = NewRecordInDefaultGroup(c.Kind, QStringLiteral("Dated record"), c.Fill);
        // Every date the record holds, as a date, a time or both.
        QStringList allowed, daysLeft;
        {
            TDomainObjectPtr<> object = TInfoTypeMgr::GetInfoClass(c.Kind)->DomainClass()->Create(key, false);
            auto* record = static_cast<TInfoObject*>(object.get());
            TDataSet* row = record->DataHolder()->DataSet();
            for (int i = 0; i < row->FieldCount(); ++i) {
                const TField* field = row->Fields()[i];
                if (!IsDateOrTimeField(field) || field->IsNull())
                    continue;
                const TDateTime value = field->AsDateTime();
                allowed << FormatDateTime(dateFormat, value) << TDateUtils::FormatShortTime(value);
                daysLeft << TEventTaskUtils::GetDaysLeft(value, Date());
            }
        }
        // The event list's own texts of its occurrence.
        allowed << QStringLiteral(" - ") << QStringLiteral("day") << daysLeft;
        TInfoViewBaseForm& page = Page(c.Kind);
        QList<TGridViewType> views = {TGridViewType::gvtTable, TGridViewType::gvtCard};
        if (c.Kind == 3)
            views << TGridViewType::gvtTree;
        for (const TGridViewType type : views) {
            page.SetViewType(type);
            QApplication::processEvents();
            const QStringList cells = DateCells(page, key);
            EXPECT_EQ(cells.isEmpty(), !c.Dated);
            ExpectDateTexts(cells, allowed, daysLeft, type == TGridViewType::gvtTree   ? "tree"
                                                         : type == TGridViewType::gvtCard ? "cards"
                                                                                          : "table");
        }
        page.SetViewType(TGridViewType::gvtTable);
        // The same record in the recycle bin.
        DeleteRecord(TInfoTypeMgr::GetInfoClass(c.Kind), key);
        TInfoViewBaseForm& bin = Page(c.Kind);
        bin.ShowDeletedInfos();
        QApplication::processEvents();
        const QStringList binCells = DateCells(bin, key);
        EXPECT_EQ(binCells.isEmpty(), !c.Dated);
        ExpectDateTexts(binCells, allowed, daysLeft, "recycle bin");
    }
}

namespace {

// Some installed font draws each character of the text.
bool DrawnByInstalledFonts(const QString& AText)
{
    static const QStringList families = QFontDatabase::families();
    for (const char32_t character : AText.toUcs4()) {
        bool drawn = false;
        for (const QString& family : families)
            drawn = drawn || QFontMetrics(QFont(family)).inFontUcs4(character);
        if (!drawn)
            return false;
    }
    return true;
}

// The icon shows a picture at the size of a list's row.
bool ShowsAPicture(const QVariant& AIcon)
{
    const QImage picture = AIcon.value<QIcon>().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) > 128)
                return true;
    return false;
}

} // namespace

// A record with attachments shows the paperclip in the attachment column of
// the diary, notes and desktop notes pages (the column showed nothing), one
// without shows none, and no cell shows a character no installed font has.
TEST_F(RecordListDateColumnsTest, TheNotePagesShowThePaperclipOfARecordWithAttachments)
{
    for (const int32_t kind : {4, 5, 6}) {
        TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(kind);
        SCOPED_TRACE(infoClass->ClassName().toStdString());
        const int32_t key = NewRecordInDefaultGroup(kind, QStringLiteral("With files"), {});
        Exec({QStringLiteral("UPDATE %1 SET C_AttachmentFlag = 1 WHERE C_ID = %2")
                  .arg(infoClass->DomainClass()->GetPhysicalTableName())
                  .arg(key)});
        TInfoViewBaseForm& page = Page(kind);
        TqvGridView* view = page.grdListMainView();
        TqvGridItem* column = view->GetItemByFieldName(QStringLiteral("C_AttachmentFlag"));
        ASSERT_TRUE(column);
        TqvGridDataModel* model = view->DataController();
        TDataSet* rows = page.InfoViewDataSet()->DataSet();
        const int keyField = rows->FieldByName(QStringLiteral("C_ID")).Index();
        int attached = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex cell = model->index(row, model->ColumnOfItem(column));
            const bool withFiles = rows->RecordValue(row, keyField).toInt() == key;
            attached += withFiles ? 1 : 0;
            EXPECT_TRUE(DrawnByInstalledFonts(cell.data(Qt::DisplayRole).toString()));
            EXPECT_EQ(ShowsAPicture(cell.data(Qt::DecorationRole)), withFiles) << row;
        }
        EXPECT_EQ(attached, 1);
    }
}
