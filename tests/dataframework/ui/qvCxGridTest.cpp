// The record lists' grid: the item model over a domain data set, the views and
// their widgets, the extender's lookups, captions, copies and syncs, and the
// customizer between a grid and its saved layout.

#include "DateTimeCore.h"
#include "FormatDateTime.h"
#include "MemDataSet.h"
#include "TestSupport.h"
#include "qvBusyFrm.h"
#include "qvCxGridExtender.h"
#include "qvCxGridViewCustomizer.h"
#include "qvDialogAnswers.h"
#include "qvDateUtils.h"
#include "qvTypes.h"
#include "qvUIUtils.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The record type handed to each data set here. Its key field is C_ID, the integer column that
// Contacts fills from 1 upwards, so in those sets the record in row 0 has ID 1 and the one in row
// 3 has ID 4. The tests of keys and selections count on this.
class TGridContact : public TDomainObject {
    QV_DOMAIN_CLASS(TGridContact, TDomainObject)
public:
    TGridContact() = default;
    static QString ClassGetKeyFieldName(TDomainClass) { return QStringLiteral("C_ID"); }
};

// The order of the fields is a contract: Contacts and FetchRow fill rows by position, so cell 0 is
// the key, 1 the name, 2 the phone and 3 the fax. Change the order here and both must change with
// it.
TFieldDefs ContactDefs()
{
    TFieldDefs defs;
    defs.Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
    defs.Add(QStringLiteral("C_Name"), TFieldType::ftWideString, 50);
    defs.Add(QStringLiteral("C_Phone"), TFieldType::ftWideString, 50);
    defs.Add(QStringLiteral("C_Fax"), TFieldType::ftWideString, 50);
    return defs;
}

// Rows made as they are asked for, like a reader of a large result; counts
// how many were made.
class TGrowingDataSet : public TDataSet {
public:
    explicit TGrowingDataSet(int ARows) : FRows(ARows) { FieldDefs().Assign(ContactDefs()); }
    int Made = 0;

protected:
    // Makes one row per call and returns false once FRows rows exist, which ends the set. Made is
    // raised before the cells are filled, so it serves as row count and key at once: the first row
    // gets key 1 and "Name 1", the last of 250 gets "Name 250".
    bool FetchRow() override
    {
        if (Made >= FRows)
            return false;
        ++Made;
        TRowCells cells = AddFetchedRow();
        cells[0] = Made;
        cells[1] = QStringLiteral("Name %1").arg(Made);
        cells[2] = QStringLiteral("555-%1").arg(Made);
        cells[3] = QVariant();
        return true;
    }

private:
    int FRows;
};

// Builds the same values as TGrowingDataSet, but all at once in memory. The fax is null in each
// row, which gives the tests an empty value to show. The cursor ends on the first record, so a
// test starts from a known place.
IDataSetSourcePtr Contacts(int ARows)
{
    auto rows = std::make_unique<TMemDataSet>();
    rows->FieldDefs().Assign(ContactDefs());
    rows->CreateDataSet();
    for (int i = 1; i <= ARows; ++i)
        rows->AppendRecord({i, QStringLiteral("Name %1").arg(i), QStringLiteral("555-%1").arg(i), QVariant()});
    rows->First();
    return TDataSetSource::Create(std::move(rows));
}

// A grid with a banded table view tvList (bands Contact > Home), a card view
// cvList and a tree list tlList, over a domain data set.
struct TContactGrid {
    // ASource, when given, replaces the made contacts, and ARows then has no effect. Only the
    // table gets columns here; the card view and the tree list stay without items until a test
    // copies the columns over or creates one.
    explicit TContactGrid(int ARows = 5, IDataSetSourcePtr ASource = IDataSetSourcePtr(), bool AGridMode = false,
                          TqvGridViewKind ATableKind = TqvGridViewKind::gvkBandedTable)
        : DataSet(ASource ? ASource : Contacts(ARows), TGridContact::ClassType(), true)
    {
        Table = Grid.CreateView(ATableKind, QStringLiteral("tvList"));
        Cards = Grid.CreateView(TqvGridViewKind::gvkCard, QStringLiteral("cvList"));
        Tree = Grid.CreateView(TqvGridViewKind::gvkTreeList, QStringLiteral("tlList"));
        Contact = Table->CreateBand(QStringLiteral("Contact"));
        Home = Table->CreateBand(QStringLiteral("Home"), Contact);
        // The order of creation, not that of the fields, gives the model columns: Name is 0, the
        // key 1, Phone 2 and Fax 3. Tests that index the model by number rely on it.
        for (const char* field : {"C_Name", "C_ID", "C_Phone", "C_Fax"}) {
            TqvGridItem* item =
                Table->CreateItem(QStringLiteral("tvList") + QLatin1String(field), QLatin1String(field));
            item->SetBand(Contact);
        }
        Name()->SetCaption(QStringLiteral("Name"));
        Key()->SetCaption(QStringLiteral("Key"));
        // The key stands for a column that is in the grid but neither shown nor offered to the
        // user. The layout, sorting and stretching tests use it to check that such a column is
        // left alone.
        Key()->SetVisibleForCustomization(false);
        Key()->SetVisible(false);
        Phone()->SetCaption(QStringLiteral("Phone"));
        Phone()->SetBand(Home);
        Fax()->SetCaption(QStringLiteral("Fax"));
        Fax()->SetBand(Home);
        // The mode is set on each view before the data set is attached. With it off the model
        // counts all rows, so attaching the growing set first would have it read to its end and
        // leave nothing to fetch by blocks.
        for (int i = 0; i < Grid.ViewCount(); ++i)
            Grid.Views(i)->DataController()->SetGridMode(AGridMode);
        Grid.SetDomainDataSet(&DataSet);
        Grid.resize(600, 300);
    }
    TqvGridItem* Name() const { return Table->FindItemByName(QStringLiteral("tvListC_Name")); }
    TqvGridItem* Key() const { return Table->FindItemByName(QStringLiteral("tvListC_ID")); }
    TqvGridItem* Phone() const { return Table->FindItemByName(QStringLiteral("tvListC_Phone")); }
    TqvGridItem* Fax() const { return Table->FindItemByName(QStringLiteral("tvListC_Fax")); }
    // Lists the names in index order, so one comparison checks which items a view has as well as
    // how they are arranged.
    QStringList ItemNames(TqvGridView* AView) const
    {
        QStringList names;
        for (int i = 0; i < AView->ItemCount(); ++i)
            names << AView->Items(i)->Name();
        return names;
    }

    // Declared ahead of the grid because members are destroyed in reverse order: the grid goes
    // first, while the data set it points to is still alive.
    TDomainDataSet DataSet;
    TqvGrid Grid;
    TqvGridView* Table;
    TqvGridView* Cards;
    TqvGridView* Tree;
    TqvGridBand* Contact;
    TqvGridBand* Home;
};

// Counts the busy boxes shown and lets each run at once.
struct TBusyCounter : TqvFunctionDialogAnswerer {
    // Callers that run several rounds set this back to 0 themselves, since one counter serves them
    // all.
    int Shown = 0;
    TBusyCounter()
    {
        // The handler captures this, so the counter has to stay in place while it is installed.
        // Tests declare the scope object after the counter, which makes the scope end first.
        OnModalForm = [this](QDialog& AForm, TModalResult&) {
            if (auto* busy = qobject_cast<TqvBusyForm*>(&AForm)) {
                ++Shown;
                // With an interval of 0 the timer fires as soon as the event loop is free, so the
                // test doesn't wait out the box's normal delay.
                busy->tmr()->setInterval(0);
            }
            return false;
        };
    }
};

} // namespace

TEST(qvCxGrid, ModelShowsTheStoredValuesWithoutMovingTheCursor)
{
    // RecNo counts from 1 and model rows from 0, so the cursor on record 2 stands on model row 1.
    // The reads below touch rows 0, 1 and 2, and RecNo must still be 2 after them.
    TContactGrid grid(3);
    grid.DataSet.DataSet()->SetRecNo(2);
    TqvGridDataModel* model = grid.Table->DataController();
    ASSERT_EQ(model->rowCount(), 3);
    ASSERT_EQ(model->columnCount(), 4);
    EXPECT_EQ(model->data(model->index(2, 0)).toString(), QStringLiteral("Name 3"));
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), QStringLiteral("555-1"));
    EXPECT_TRUE(model->data(model->index(1, 3)).isNull());
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Phone"));
    EXPECT_EQ(grid.DataSet.DataSet()->RecNo(), 2);

    // A display handler alters only what is shown. ValueRole still gives the stored "555-1", so
    // code that needs the value must ask for that role and not for the text.
    grid.Phone()->OnGetDisplayText = [](const QVariant& AValue) { return QStringLiteral("tel ") + AValue.toString(); };
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), QStringLiteral("tel 555-1"));
    EXPECT_EQ(model->data(model->index(0, 2), TqvGridDataModel::ValueRole).toString(), QStringLiteral("555-1"));

    // The model follows the set: a written row repaints, posts and deletes recount.
    QList<int> changedRows;
    QObject::connect(model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& ATopLeft, const QModelIndex&) { changedRows << ATopLeft.row(); });
    TDataSet* rows = grid.DataSet.DataSet();
    rows->Edit();
    rows->FieldByName(QStringLiteral("C_Name")).SetAsString(QStringLiteral("Renamed"));
    // The repaint comes with the write to the field, before Post, and for the edited row alone:
    // record 2, which is row 1.
    EXPECT_EQ(changedRows, QList<int>{1});
    rows->Post();
    EXPECT_EQ(model->data(model->index(1, 0)).toString(), QStringLiteral("Renamed"));
    rows->Delete();
    EXPECT_EQ(model->rowCount(), 2);
    rows->AppendRecord({9, QStringLiteral("Added"), QVariant(), QVariant()});
    EXPECT_EQ(model->rowCount(), 3);
    // The card view has no items at this point, yet it counts the same three records: the row
    // count comes from the data set, not from the columns.
    EXPECT_EQ(grid.Cards->DataController()->rowCount(), 3) << "every view follows";
}

// A date or time value shows in the program's formats: as a day number, as
// a date-time, at midnight (a date alone), empty or the null date (nothing),
// and something that is no date (as it is).
TEST(qvCxGrid, DatesAndTimesShowInTheProgramsFormats)
{
    // Adding a time to a date works because the day is the whole part of the value and the time
    // its fraction. Midnight has no fraction, which is how a date alone is told from a date with a
    // time.
    const TDateTime timed = EncodeDate(2026, 12, 14) + EncodeTime(9, 30, 0, 0);
    const TDateTime midnight = EncodeDate(2026, 12, 31);
    const QString date = DateToStr(EncodeDate(2026, 12, 14));
    const QString time = TDateUtils::FormatShortTime(timed);
    struct TCase {
        const char* Name;
        QVariant Value;
        TFieldType Type;
        QString Text;
    };
    // The field type picks the format: the same value timed gives date and time for ftDateTime,
    // the day for ftDate and the clock time for ftTime. Expected texts come from the program's own
    // formatters, so the cases hold whatever format settings are in force.
    const TCase cases[] = {
        {"date-time", timed, TFieldType::ftDateTime, TDateUtils::FormatShortDateTime(timed)},
        {"date-time at midnight", midnight, TFieldType::ftDateTime, DateToStr(midnight)},
        {"date-time as QDateTime", DateTimeToQDateTime(timed), TFieldType::ftDateTime,
         TDateUtils::FormatShortDateTime(timed)},
        {"date", timed, TFieldType::ftDate, date},
        {"time", timed, TFieldType::ftTime, time},
        {"empty", QVariant(), TFieldType::ftDateTime, QString()},
        {"null date", NullDateTime, TFieldType::ftDateTime, QString()},
        {"no date", QStringLiteral("soon"), TFieldType::ftDateTime, QStringLiteral("soon")},
        {"a number of another type", 46387, TFieldType::ftInteger, QStringLiteral("46387")},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GridValueText(c.Value, c.Type), c.Text) << c.Name;
    EXPECT_EQ(GridDateText(timed), date);
    EXPECT_EQ(GridTimeText(timed), time);
    // Called directly, the date-time formatter keeps the time even at midnight. Dropping it is a
    // step of GridValueText, as the second case above shows, so the two are not interchangeable.
    EXPECT_EQ(GridDateTimeText(midnight), TDateUtils::FormatShortDateTime(midnight));

    // A column of such a field without a text of its own shows the date; one with a text of its own shows that.
    TFieldDefs defs;
    defs.Add(QStringLiteral("C_ID"), TFieldType::ftInteger);
    defs.Add(QStringLiteral("C_Due"), TFieldType::ftDateTime);
    auto rows = std::make_unique<TMemDataSet>();
    rows->FieldDefs().Assign(defs);
    rows->CreateDataSet();
    rows->AppendRecord({1, midnight});
    rows->First();
    // The set takes over the rows, and it's declared before the grid so that it outlives it. Row 0
    // is the single record, due at midnight, so the column is expected to show a date without a
    // time.
    TDomainDataSet dataSet(TDataSetSource::Create(std::move(rows)), TGridContact::ClassType(), true);
    TqvGrid grid;
    TqvGridView* table = grid.CreateView(TqvGridViewKind::gvkTable, QStringLiteral("tvDue"));
    TqvGridItem* due = table->CreateItem(QStringLiteral("tvDueC_Due"), QStringLiteral("C_Due"));
    grid.SetDomainDataSet(&dataSet);
    TqvGridDataModel* model = table->DataController();
    // The column is looked up through its item rather than written as a number, so the check
    // doesn't depend on where the model puts it.
    EXPECT_EQ(model->data(model->index(0, model->ColumnOfItem(due))).toString(), DateToStr(midnight));
    // A handler for the data text wins over the built-in date format, both through the model and
    // when DisplayText is called with a value and a type.
    due->OnGetDataText = [](const QVariant&) { return QStringLiteral("due"); };
    EXPECT_EQ(model->data(model->index(0, model->ColumnOfItem(due))).toString(), QStringLiteral("due"));
    EXPECT_EQ(due->DisplayText(midnight, TFieldType::ftDateTime), QStringLiteral("due"));
}

TEST(qvCxGrid, GridModeStartsAt200RecordsAndFetchesAsTheViewScrolls)
{
    // The two counts sit on either side of the limit. The grid is built with the mode off, so 199
    // shows that it stays off and 200 that it is turned on.
    for (const int records : {199, 200}) {
        TContactGrid grid(records);
        TqvCxGridUtils::AutoSetGridModeProperty(grid.Table->DataController(), records);
        EXPECT_EQ(grid.Table->DataController()->GridMode(), records >= 200) << records;
    }

    auto growing = std::make_unique<TGrowingDataSet>(250);
    // Ownership of the rows moves into the data set source below. This plain pointer is kept only
    // to read Made, and is good as long as the grid holds the source.
    TGrowingDataSet* rows = growing.get();
    rows->Open();
    TContactGrid grid(0, TDataSetSource::Create(std::move(growing)), true);
    TqvGridDataModel* model = grid.Table->DataController();
    EXPECT_EQ(model->rowCount(), TqvGridDataModel::FetchBlockRows);
    // Only an upper bound is checked: the model may read somewhat more than it shows, but must not
    // have run through the whole set.
    EXPECT_LT(rows->Made, 250) << "rows are not read before they are shown";
    QStringList seen;
    // This is the loop a Qt view runs while scrolling. It ends because canFetchMore turns false
    // once the last row is in the model; without that it would never stop.
    while (model->canFetchMore(QModelIndex())) {
        model->fetchMore(QModelIndex());
        seen << QString::number(model->rowCount());
    }
    // The steps fit a block of 100 rows: 100 after attaching, 200 after the first fetch, then the
    // remaining 50. A different block size needs other numbers here.
    EXPECT_EQ(seen, QStringList({"200", "250"}));
    EXPECT_EQ(model->data(model->index(249, 0)).toString(), QStringLiteral("Name 250"));
    // Leaving grid mode with everything fetched must not lose or double rows, so the count stays
    // at 250.
    model->SetGridMode(false);
    EXPECT_EQ(model->rowCount(), 250);
}

TEST(qvCxGrid, NamingConventionAndCaptionsWithBandPaths)
{
    TContactGrid grid;
    // A column's name is the view's name followed by the field's name. The grid has no C_Subject
    // column, so the name is built and taken apart as text, without a lookup. Copies between views
    // find their counterparts by swapping the view's part, tvList for cvList or tlList.
    EXPECT_EQ(TqvCxGridUtils::MakeColumnNameOfField(grid.Table, QStringLiteral("C_Subject")),
              QStringLiteral("tvListC_Subject"));
    EXPECT_EQ(TqvCxGridUtils::MakeColumnNameOfField(grid.Cards, QStringLiteral("C_Subject")),
              QStringLiteral("cvListC_Subject"));
    EXPECT_EQ(TqvCxGridUtils::ExtractFieldNameInColumnName(grid.Table, QStringLiteral("tvListC_Subject")),
              QStringLiteral("C_Subject"));
    // The path runs from the outermost band to the innermost and then the column's own caption,
    // joined by " | ".
    EXPECT_EQ(TqvCxGridUtils::GetColumnCaption(grid.Phone()), QStringLiteral("Contact | Home | Phone"));
    EXPECT_EQ(TqvCxGridUtils::GetColumnCaption(grid.Name()), QStringLiteral("Contact | Name"));

    // An empty caption shows the alternate one wherever the user reads it.
    grid.Fax()->SetCaption(QString());
    TqvCxGridManager::GetTableViewWrapper(grid.Table)->SetQvAlternateCaption(grid.Fax(), QStringLiteral("Fax"));
    EXPECT_EQ(TqvCxGridUtils::GetColumnActualCaption(grid.Fax()), QStringLiteral("Contact | Home | Fax"));
    // The name is given in capitals on purpose: the customizer finds columns without regard to
    // case.
    EXPECT_EQ(TcxGridViewCustomizer(&grid.Grid).GetColumnCaptionByColumnName(QStringLiteral("TVLISTC_FAX")),
              QStringLiteral("Contact | Home | Fax"));
    // A card has no bands to show, so the copied caption has to carry the band path itself, here
    // together with the alternate caption because the column's own is empty.
    TqvCxGridUtils::CopyFieldsFromTableViewToCardView(grid.Table, grid.Cards);
    EXPECT_EQ(grid.Cards->FindItemByName(QStringLiteral("cvListC_Fax"))->Caption(),
              QStringLiteral("Contact | Home | Fax"));

    // Only the part before the last " | " counts, compared without regard to case. "Contact | Home
    // | Phone" and "Contact | Home | Fax" both leave "Contact | Home". Two captions without a path
    // share the empty path and match, whereas "Contact | Name" against plain "Name" does not.
    const struct {
        const char* First;
        const char* Second;
        bool Same;
    } bands[] = {
        {"Contact | Home | Phone", "Contact | Home | Fax", true},
        {"Contact | Home | Phone", "contact | HOME | Fax", true},
        {"Contact | Home | Phone", "Contact | Work | Phone", false},
        {"Name", "Phone", true},
        {"Contact | Name", "Name", false},
    };
    for (const auto& b : bands)
        EXPECT_EQ(TqvCxGridUtils::ColumnInSameBand(QLatin1String(b.First), QLatin1String(b.Second)), b.Same)
            << b.First << " / " << b.Second;
}

TEST(qvCxGrid, ColumnOrderFollowsBandsThenPositionsInTheBand)
{
    TContactGrid grid;
    {
        // The inner block ends the update object's life before the order is compared, so both band
        // positions are in place by then.
        TqvGridViewUpdate update(grid.Table);
        grid.Contact->SetColIndex(1);
        grid.Home->SetColIndex(0);
    }
    // Home has position 0 and Contact 1, so Phone precedes Name although Name was created first
    // and Home lies inside Contact. The position within a band decides only between columns of the
    // same band, such as Phone and Fax.
    EXPECT_LT(TqvCxGridUtils::CompareColumnOrder(grid.Phone(), grid.Name()), 0) << "the Home band comes first";
    EXPECT_LT(TqvCxGridUtils::CompareColumnOrder(grid.Phone(), grid.Fax()), 0);
    // With no second column there is nothing to compare, and the answer is 0, as for equal
    // columns.
    EXPECT_EQ(TqvCxGridUtils::CompareColumnOrder(grid.Phone(), nullptr), 0);
    // The widget shows the columns band by band.
    QHeaderView* header = qobject_cast<QTableView*>(grid.Grid.ViewWidget(grid.Table))->horizontalHeader();
    QStringList shown;
    // A header section has two numbers: the visual one is its place on the screen, the logical one
    // its model column. Walking the visual places and translating each gives the columns as the
    // user sees them, with the hidden key included.
    for (int visual = 0; visual < header->count(); ++visual)
        shown << grid.Table->DataController()->ItemOfColumn(header->logicalIndex(visual))->Name();
    EXPECT_EQ(shown, QStringList({"tvListC_Phone", "tvListC_Fax", "tvListC_Name", "tvListC_ID"}));
    // The band captions stand over their columns, inner bands below outer ones.
    TqvGridBandHeader* bands = grid.Grid.BandHeader(grid.Table);
    ASSERT_NE(bands, nullptr);
    // Just the banded table gets a band header; for the card view the answer is null, so callers
    // have to check it.
    EXPECT_EQ(grid.Grid.BandHeader(grid.Cards), nullptr);
    const QRect contact = bands->BandRect(grid.Contact);
    const QRect home = bands->BandRect(grid.Home);
    const int phone = header->sectionSize(header->logicalIndex(0));
    const int fax = header->sectionSize(header->logicalIndex(1));
    const int name = header->sectionSize(header->logicalIndex(2));
    // A band's width is the sum of the visible columns below it, inner bands included. Home covers
    // Phone and Fax; Contact covers these and Name. Both begin at the same left edge because
    // Home's columns come first.
    EXPECT_EQ(home.width(), phone + fax);
    EXPECT_EQ(contact.width(), phone + fax + name) << "the hidden key column takes no room";
    EXPECT_EQ(home.left(), contact.left());
    EXPECT_GT(home.top(), contact.top());
    // Putting Fax at position 0 pushes Phone from 0 to 1 within the Home band; ColIndex counts
    // inside the band, not over the whole table.
    TqvCxGridUtils::SetColumnPosition(grid.Fax(), 0);
    EXPECT_EQ(grid.Fax()->ColIndex(), 0);
    EXPECT_EQ(grid.Phone()->ColIndex(), 1);

    TqvCxGridUtils::CopyFieldsFromTableViewToCardView(grid.Table, grid.Cards);
    TqvGridItem* caption = grid.Cards->FindItemByName(QStringLiteral("cvListC_Phone"));
    caption->SetKind(TqvCardRowKind::crkCaption);
    // The row asks for position 3 and still lands at 0, because its kind overrides the position
    // asked for.
    TqvCxGridUtils::SetColumnPosition(caption, 3);
    EXPECT_EQ(caption->Index(), 0) << "a caption row always goes first";

    EXPECT_EQ(TqvCxGridUtils::GetColumnByFieldName(grid.Table, QStringLiteral("c_phone")), grid.Phone());
    grid.Phone()->SetAllowSorting(false);
    // The third argument narrows the search to columns that may be sorted. Phone no longer may, so
    // the same field now finds nothing.
    EXPECT_EQ(TqvCxGridUtils::GetColumnByFieldName(grid.Table, QStringLiteral("C_Phone"), true), nullptr);
}

// A banded table of three bands side by side, General (the key), In (the
// name) and Out (phone and fax), shown on the screen.
struct TThreeBandGrid {
    TThreeBandGrid() : DataSet(Contacts(3), TGridContact::ClassType(), true)
    {
        Table = Grid.CreateView(TqvGridViewKind::gvkBandedTable, QStringLiteral("tvList"));
        General = Table->CreateBand(QStringLiteral("General"));
        In = Table->CreateBand(QStringLiteral("In"));
        Out = Table->CreateBand(QStringLiteral("Out"));
        // Out holds two columns so that a move can show that they travel together and keep their
        // order. Before any drag the columns stand as listed: key, name, phone, fax.
        const std::pair<const char*, TqvGridBand*> columns[] = {
            {"C_ID", General}, {"C_Name", In}, {"C_Phone", Out}, {"C_Fax", Out}};
        for (const auto& [field, band] : columns) {
            TqvGridItem* item =
                Table->CreateItem(QStringLiteral("tvList") + QLatin1String(field), QLatin1String(field));
            item->SetCaption(QLatin1String(field));
            // Four columns of 90 take 360 of the 500 pixels, so each band lies within the window
            // and can be reached by a mouse position.
            item->SetWidth(90);
            item->SetBand(band);
        }
        Grid.SetDomainDataSet(&DataSet);
        Grid.resize(500, 200);
        Grid.show();
        Bands = Grid.BandHeader(Table);
        // Each report of a moved band adds its caption to Moved, so a test can check both which
        // band was reported and how often.
        TUIUtils::ConnectGuarded(Table, &TqvGridView::BandPosChanged, &Grid,
                                 [this](TqvGridBand* ABand) { Moved << ABand->Caption(); });
    }
    // The columns as the widget shows them.
    QStringList ShownColumns()
    {
        QHeaderView* header = qobject_cast<QTableView*>(Grid.ViewWidget(Table))->horizontalHeader();
        QStringList shown;
        for (int visual = 0; visual < header->count(); ++visual)
            shown << Table->DataController()->ItemOfColumn(header->logicalIndex(visual))->FieldName();
        return shown;
    }
    // A press on the band's caption, moves to ATo (through its middle) and a release there.
    void Drag(TqvGridBand* ABand, QPoint ATo)
    {
        // The start point is taken before any event is sent, since a move of the band would change
        // its rectangle.
        const QPoint from = Bands->BandRect(ABand).center();
        auto send = [this](QEvent::Type AType, QPoint AAt, Qt::MouseButton AButton, Qt::MouseButtons AButtons) {
            // The events are delivered with sendEvent, which returns after the widget has handled
            // them, so the result of a drag can be checked straight after Drag. No real mouse is
            // involved.
            QMouseEvent event(AType, AAt, Bands->mapToGlobal(AAt), AButton, AButtons, Qt::NoModifier);
            QApplication::sendEvent(Bands, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // For a move Qt reports no causing button but lists the ones held down, so the left button
        // appears only in the last argument. On release it is the other way round: the button is
        // the cause and no longer held. The stop halfway gives the widget a movement to begin the
        // drag with before the target is reached.
        send(QEvent::MouseMove, (from + ATo) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, ATo, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, ATo, Qt::LeftButton, Qt::NoButton);
    }

    TDomainDataSet DataSet;
    TqvGrid Grid;
    TqvGridView* Table;
    TqvGridBand* General;
    TqvGridBand* In;
    TqvGridBand* Out;
    TqvGridBandHeader* Bands = nullptr;
    QStringList Moved;
};

TEST(qvCxGrid, DraggingABandsCaptionMovesItAmongTheBandsOfItsLevel)
{
    enum TWhere { wLeftOfGeneral, wRightEnd, wOwnPlace, wNearby, wFarBelow, wLeftEnd };
    // The first three cases change the order. The last three must leave it alone: a drop within
    // the band itself, a movement too small to be a drag and a release far outside the header. Top
    // is the expected order of bands, Columns that of the columns under them.
    const struct {
        const char* Band;
        TWhere Where;
        QStringList Top;
        QStringList Columns;
    } cases[] = {
        {"Out", wLeftOfGeneral, {"Out", "General", "In"}, {"C_Phone", "C_Fax", "C_ID", "C_Name"}},
        {"General", wRightEnd, {"In", "Out", "General"}, {"C_Name", "C_Phone", "C_Fax", "C_ID"}},
        {"In", wLeftEnd, {"In", "General", "Out"}, {"C_Name", "C_ID", "C_Phone", "C_Fax"}},
        {"In", wOwnPlace, {"General", "In", "Out"}, {"C_ID", "C_Name", "C_Phone", "C_Fax"}},
        {"In", wNearby, {"General", "In", "Out"}, {"C_ID", "C_Name", "C_Phone", "C_Fax"}},
        {"Out", wFarBelow, {"General", "In", "Out"}, {"C_ID", "C_Name", "C_Phone", "C_Fax"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Band) + " " + std::to_string(c.Where));
        // Each case starts from a new grid, so that one move doesn't become the starting order of
        // the next.
        TThreeBandGrid grid;
        ASSERT_NE(grid.Bands, nullptr);
        TqvGridBand* band = nullptr;
        // The bands are made anew with each grid, so the cases name them by caption and the
        // pointer is found here.
        for (TqvGridBand* each : {grid.General, grid.In, grid.Out})
            if (each->Caption() == QLatin1String(c.Band))
                band = each;
        const QRect area = grid.Bands->BandRect(band);
        const QRect general = grid.Bands->BandRect(grid.General);
        QPoint to;
        switch (c.Where) {
        case wLeftOfGeneral:
            // Five pixels in from General's left edge is in its near half, which means a place
            // before it, not after.
            to = QPoint(general.left() + 5, general.center().y());
            break;
        case wRightEnd:
            to = QPoint(grid.Bands->BandRect(grid.Out).right() - 2, area.center().y());
            break;
        case wOwnPlace:
            to = QPoint(area.right() - 3, area.center().y());
            break;
        case wNearby:
            // One pixel from the press is below the distance that counts as a drag, so this is a
            // plain click and nothing moves.
            to = area.center() + QPoint(1, 0);
            break;
        case wFarBelow:
            // The horizontal position is the one that brings Out to the front in the first case.
            // Only the height differs, so it's the release 200 pixels below the header that
            // cancels the move.
            to = QPoint(general.left() + 5, grid.Bands->height() + 200);
            break;
        case wLeftEnd:
            to = QPoint(0, area.center().y());
            break;
        }
        grid.Drag(band, to);
        EXPECT_EQ(grid.Bands->ShownCaptions(), c.Top);
        EXPECT_EQ(grid.ShownColumns(), c.Columns);
        const bool moved = c.Top != QStringList({"General", "In", "Out"});
        // Only the dragged band is reported, not the ones that made room for it. Bringing Out to
        // the front gives just "Out", although General and In shift too.
        EXPECT_EQ(grid.Moved, moved ? QStringList{QLatin1String(c.Band)} : QStringList()) << "told once, when moved";
    }
}

TEST(qvCxGrid, AMovedBandsOrderIsKeptInTheSavedLayoutAndComesBack)
{
    TThreeBandGrid grid;
    const QRect general = grid.Bands->BandRect(grid.General);
    // The same drop as in the first case of the dragging test, so the bands now stand as Out,
    // General, In.
    grid.Drag(grid.Out, QPoint(general.left() + 5, general.center().y()));
    ASSERT_EQ(grid.Bands->ShownCaptions(), QStringList({"Out", "General", "In"}));
    TGridViewSetting saved;
    TGridViewCustomizer::LoadFromGrid<TcxGridViewCustomizer>(&grid.Grid, &saved);
    QStringList columns;
    for (int i = 0; i < saved.ColumnCount(); ++i)
        columns << saved.Columns(i)->ColumnName();
    // The order of the bands can be read from the order of the saved columns: Phone and Fax belong
    // to Out, then come the key of General and the name of In.
    EXPECT_EQ(columns, QStringList({"tvListC_Phone", "tvListC_Fax", "tvListC_ID", "tvListC_Name"}))
        << "the columns band by band";

    // A new grid begins with General, In, Out, so the moved order can only have come from the
    // setting.
    TThreeBandGrid fresh;
    TGridViewSetting restored;
    // The layout takes the way through its text, so writing it and reading it back are both
    // covered, as when it is stored and loaded later.
    restored.SetAsString(saved.AsString());
    TGridViewCustomizer::ApplyToGrid<TcxGridViewCustomizer>(&fresh.Grid, &restored);
    EXPECT_EQ(fresh.Bands->ShownCaptions(), QStringList({"Out", "General", "In"}));
    EXPECT_EQ(fresh.ShownColumns(), QStringList({"C_Phone", "C_Fax", "C_ID", "C_Name"}));
}

TEST(qvCxGrid, LoadingAGridGivesTheSavedLayoutText)
{
    TqvGrid grid;
    TqvGridView* table = grid.CreateView(TqvGridViewKind::gvkTable, QStringLiteral("tvList"));
    TqvGridItem* key = table->CreateItem(QStringLiteral("tvListC_ID"), QStringLiteral("C_ID"));
    TqvGridItem* name = table->CreateItem(QStringLiteral("tvListC_Name"), QStringLiteral("C_Name"));
    key->SetWidth(0);
    key->SetVisible(false);
    key->SetVisibleForCustomization(false);
    name->SetWidth(150);
    // Name was created second and is moved to the front, so the saved text shows the order of
    // indexes and not that of creation.
    name->SetIndex(0);
    name->SetSortOrder(TqvGridSortOrder::soAscending);

    TGridViewSetting setting(QStringLiteral("tvListC_Name"));
    TGridViewCustomizer::LoadFromGrid<TcxGridViewCustomizer>(&grid, &setting);
    // The expected text is a file in the test data, so a change to the saved format needs that
    // file changed as well. Trimming leaves blank space at either end, such as a final line break,
    // out of the comparison.
    EXPECT_EQ(setting.AsString().trimmed(),
              QString::fromUtf8(ReadWholeFile(TestDataPath(QStringLiteral("GridViewSetting.xml")))).trimmed());
    const QString defaults = TGridViewCustomizer::GetGridViewSetting<TcxGridViewCustomizer>(&grid);
    // No stretch column is passed here, so the attribute is still written, with an empty name.
    EXPECT_TRUE(defaults.contains(QStringLiteral("StretchColumnName=\"\""))) << defaults.toStdString();
}

TEST(qvCxGrid, ApplyingASettingToAnOffscreenTable)
{
    TContactGrid grid(5, IDataSetSourcePtr(), false, TqvGridViewKind::gvkTable);
    // Fax has a width the user may not change, so the 300 in the setting below must lose against
    // the 70 set here.
    grid.Fax()->SetAllowHorzSizing(false);
    grid.Fax()->SetWidth(70);
    // Phone is shown but not offered to the user, the reverse of a sensible state. Applying a
    // setting has to settle it by hiding the column.
    grid.Phone()->SetVisibleForCustomization(false);
    grid.Phone()->SetVisible(true);
    auto* widget = qobject_cast<QTableView*>(grid.Grid.ViewWidget(grid.Table));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->objectName(), QStringLiteral("tvList"));

    // The arguments are the column's name, width, visible and fixed. Fixed beats not visible, so
    // Name is shown; not being offered by the grid beats both, so the key stays hidden although
    // its entry says visible and fixed.
    TGridViewSetting setting;
    setting.AddColumn(QStringLiteral("tvListC_Fax"), 300, true, false);   // width fixed by the grid
    setting.AddColumn(QStringLiteral("tvListC_Gone"), 80, true, false);   // no such column
    setting.AddColumn(QStringLiteral("tvListC_ID"), 40, true, true);      // hidden from the user and fixed
    setting.AddColumn(QStringLiteral("tvListC_Name"), 120, false, true);  // fixed, so shown
    setting.AddColumn(QStringLiteral("tvListC_Phone"), 90, false, false); // not offered: hidden
    // No column has this field, so the entry is passed over and the next one becomes the only
    // sorting.
    setting.SortInfo()->AddField(QStringLiteral("C_Missing"), TSortDirection::sdAscending);
    setting.SortInfo()->AddField(QStringLiteral("C_Name"), TSortDirection::sdDescending);
    // Remembered beforehand because applying the setting rearranges the other columns, while one
    // that is not offered has to keep its place.
    const int keyIndex = grid.Key()->Index();
    TGridViewCustomizer::ApplyToGrid<TcxGridViewCustomizer>(&grid.Grid, &setting);

    EXPECT_EQ(grid.Fax()->Width(), 70);
    EXPECT_TRUE(grid.Fax()->Visible());
    EXPECT_FALSE(grid.Key()->Visible());
    EXPECT_EQ(grid.Key()->Index(), keyIndex) << "left where it was";
    EXPECT_TRUE(grid.Name()->Visible());
    EXPECT_EQ(grid.Name()->Width(), 120);
    EXPECT_FALSE(grid.Phone()->Visible());
    // The count is asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(grid.Table->SortedItems().size(), 1u);
    EXPECT_EQ(grid.Table->SortedItems()[0], grid.Name());
    EXPECT_EQ(grid.Name()->SortOrder(), TqvGridSortOrder::soDescending);

    // The widget shows the same layout.
    QHeaderView* header = widget->horizontalHeader();
    TqvGridDataModel* model = grid.Table->DataController();
    // ColumnOfItem gives the logical section, which stays the same when columns are moved. Places
    // on the screen have to be asked for with visualIndex, as in the comparison of Fax and Name.
    EXPECT_TRUE(header->isSectionHidden(model->ColumnOfItem(grid.Key())));
    EXPECT_TRUE(header->isSectionHidden(model->ColumnOfItem(grid.Phone())));
    EXPECT_FALSE(header->isSectionHidden(model->ColumnOfItem(grid.Name())));
    EXPECT_EQ(header->sectionSize(model->ColumnOfItem(grid.Name())), 120);
    EXPECT_LT(header->visualIndex(model->ColumnOfItem(grid.Fax())),
              header->visualIndex(model->ColumnOfItem(grid.Name())));
    EXPECT_EQ(header->sortIndicatorSection(), model->ColumnOfItem(grid.Name()));

    // What the user changes in the header reaches the items, and a reload.
    header->resizeSection(model->ColumnOfItem(grid.Name()), 133);
    EXPECT_EQ(grid.Name()->Width(), 133);
    TGridViewSetting loaded;
    TGridViewCustomizer::LoadFromGrid<TcxGridViewCustomizer>(&grid.Grid, &loaded);
    EXPECT_EQ(loaded.FindColumn(QStringLiteral("TVLISTC_NAME"))->Width(), 133);
    EXPECT_EQ(loaded.SortInfo()->GetFieldName(0), QStringLiteral("C_Name"));
}

TEST(qvCxGrid, CustomizerQuestionsAndTheStretchColumn)
{
    TContactGrid grid;
    TcxGridViewCustomizer customizer(&grid.Grid);
    EXPECT_EQ(customizer.TableView(), grid.Table);
    EXPECT_EQ(customizer.CardView(), grid.Cards);
    EXPECT_EQ(customizer.GetFieldNameByColumnName(QStringLiteral("tvListC_Phone")), QStringLiteral("C_Phone"));
    // An unknown column gives an empty field name and, below, a plain no to sorting, so a setting
    // may name columns the grid no longer has.
    EXPECT_EQ(customizer.GetFieldNameByColumnName(QStringLiteral("tvListC_None")), QString());
    EXPECT_TRUE(customizer.AllowSortByColumn(QStringLiteral("tvListC_Name")));
    EXPECT_FALSE(customizer.AllowSortByColumn(QStringLiteral("tvListC_ID"))) << "not offered to the user";
    EXPECT_FALSE(customizer.AllowSortByColumn(QStringLiteral("tvListC_None")));

    grid.Table->SetClientWidth(500);
    grid.Name()->SetWidth(100);
    grid.Phone()->SetWidth(100);
    grid.Fax()->SetWidth(50);
    customizer.AutoSetStretchColumnWidth(QStringLiteral("tvListC_Phone"));
    // The stretch column takes what the other visible columns leave: 500 less 100 for Name and 50
    // for Fax is 350. The hidden key is not subtracted.
    EXPECT_EQ(grid.Phone()->Width(), 350);
    customizer.AutoSetStretchColumnWidth(QStringLiteral("tvListC_ID"));
    EXPECT_EQ(grid.Key()->Width(), 64) << "a hidden column keeps its width";
}

TEST(qvCxGrid, SelectedKeysInGridModeShowTheBusyBoxFrom51Records)
{
    TBusyCounter answerer;
    TqvScopedDialogAnswerer scope(&answerer);
    for (const int selected : {50, 51}) {
        // With 240 records the grid mode is switched on below, which is the case in which reading
        // the keys may take long enough to need a busy box.
        TContactGrid grid(240);
        TqvGridDataModel* model = grid.Table->DataController();
        TqvCxGridUtils::AutoSetGridModeProperty(model, 240);
        // Rows have to be in the model before they can be selected. The furthest one used is row
        // 150, beyond the first block, so everything is fetched.
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        grid.DataSet.DataSet()->SetRecNo(7);
        // Every third row is selected, which makes the keys easy to check: selection n lies in row
        // 3n and has key 3n + 1, so keys[10] is 31.
        for (int row = 0; row < selected; ++row)
            grid.Table->SelectionModel()->select(model->index(row * 3, 0), QItemSelectionModel::Select);
        answerer.Shown = 0;
        const std::vector<int32_t> keys = TqvCxGridTableViewExtender(grid.Table, &grid.DataSet).GetSelectedRecordIDs();
        ASSERT_EQ(static_cast<int>(keys.size()), selected);
        EXPECT_EQ(keys[0], 1);
        EXPECT_EQ(keys[10], 31);
        EXPECT_EQ(answerer.Shown, selected > 50 ? 1 : 0) << selected;
        // Reading the keys must leave no trace: neither the current record nor the user's
        // selection may differ afterwards.
        EXPECT_EQ(grid.DataSet.DataSet()->RecNo(), 7) << "the cursor is put back";
        EXPECT_EQ(grid.Table->SelectedRecordIndexes().size(), selected) << "and the selection kept";
    }
}

TEST(qvCxGrid, SelectionAndFocusOfTheTableView)
{
    TContactGrid grid(6);
    // An extender without a data set has to answer no, empty or null. It looks at the same table
    // as the other one, so the difference lies in the missing data set alone.
    TqvCxGridTableViewExtender none(grid.Table, nullptr);
    TqvCxGridTableViewExtender extender(grid.Table, &grid.DataSet);
    EXPECT_FALSE(extender.HasFocusedRecord());
    // Row 4 is the record with ID 5, which OnlySelectFocusedRecord selects further down.
    grid.Table->SetFocusedRecordIndex(4);
    EXPECT_TRUE(extender.HasFocusedRecord());
    EXPECT_FALSE(none.HasFocusedRecord());
    EXPECT_TRUE(none.GetSelectedRecordIDs().empty());
    EXPECT_EQ(none.CurrDomainObject(), nullptr);

    TqvGridDataModel* model = grid.Table->DataController();
    // Rows 5 and 1 are selected in that order and give the IDs 6 and 2. Code that wants them in
    // the order of the rows has to sort them itself.
    grid.Table->SelectionModel()->select(model->index(5, 0), QItemSelectionModel::Select);
    grid.Table->SelectionModel()->select(model->index(1, 0), QItemSelectionModel::Select);
    EXPECT_EQ(extender.GetSelectedRecordIDs(), (std::vector<int32_t>{6, 2})) << "selection order";
    // Two records are selected and neither is the focused one, so the answer is no. After
    // OnlySelectFocusedRecord the old selection is gone and just ID 5 is left.
    EXPECT_FALSE(extender.SelectedFocusedRecordOnly());
    extender.OnlySelectFocusedRecord();
    EXPECT_EQ(extender.GetSelectedRecordIDs(), std::vector<int32_t>{5});
    EXPECT_TRUE(extender.SelectedFocusedRecordOnly());

    // Phone is sorted first and so is the leading sort field, although Name stands before it in
    // the table.
    grid.Phone()->SetSortOrder(TqvGridSortOrder::soDescending);
    grid.Name()->SetSortOrder(TqvGridSortOrder::soAscending);
    TDataSetSortInfo sort;
    // GetSortInfo replaces what the object held. If it merely added to it, the count below would
    // be 3.
    sort.AddField(QStringLiteral("stale"), TSortDirection::sdNone);
    extender.GetSortInfo(&sort);
    ASSERT_EQ(sort.FieldCount(), 2);
    EXPECT_EQ(sort.GetFieldName(0), QStringLiteral("C_Phone"));
    EXPECT_EQ(sort.GetSortDirection(0), TSortDirection::sdDescending);
    EXPECT_EQ(sort.GetSortDirection(1), TSortDirection::sdAscending);
}

TEST(qvCxGrid, TreeListKeepsTheTableVisibilityOfColumnsItDoesNotOffer)
{
    TContactGrid grid(4);
    TqvCxGridTableViewWrapper* wrapper = TqvCxGridManager::GetTableViewWrapper(grid.Table);
    // The flag belongs to the table's wrapper, but its effect is seen in the tree list: the column
    // is still copied there, only hidden.
    wrapper->SetAvailableInTreeList(grid.Phone(), false);
    grid.Name()->SetSortOrder(TqvGridSortOrder::soDescending);
    grid.Name()->SetCaption(QString());
    TqvCxGridUtils::CopyFieldsFromTableViewToTreeList(grid.Table, grid.Tree);
    EXPECT_EQ(grid.ItemNames(grid.Tree), QStringList({"tlListC_Name", "tlListC_ID", "tlListC_Phone", "tlListC_Fax"}));
    TqvGridItem* phone = TqvCxGridUtils::GetTreeListColumnByFieldName(grid.Tree, QStringLiteral("C_Phone"));
    EXPECT_FALSE(phone->Visible());
    // With no caption of its own and no alternate one, the column still gets its band path, so the
    // text ends with the separator.
    EXPECT_EQ(TqvCxGridUtils::GetTreeListColumnByFieldName(grid.Tree, QStringLiteral("C_Name"))->Caption(),
              QStringLiteral("Contact | "));
    EXPECT_EQ(TqvCxGridUtils::GetTreeListColumnByFieldName(grid.Tree, QStringLiteral("C_Name"))->SortOrder(),
              TqvGridSortOrder::soDescending);

    // The user moves a column in the tree list; going back keeps the phone shown.
    TqvGridItem* fax = TqvCxGridUtils::GetTreeListColumnByFieldName(grid.Tree, QStringLiteral("C_Fax"));
    fax->SetIndex(0);
    fax->SetWidth(91);
    TqvCxGridUtils::SyncLayoutFromTreeListToTableView(grid.Tree, grid.Table);
    // In the tree list Phone is hidden only because it isn't offered there. Taking that over
    // literally would hide it in the table too, so the visibility it had in the table is
    // remembered and used on the way back.
    EXPECT_TRUE(grid.Phone()->Visible());
    EXPECT_EQ(grid.Fax()->Index(), 0);
    EXPECT_EQ(grid.Fax()->Width(), 91);
    EXPECT_EQ(grid.Name()->SortOrder(), TqvGridSortOrder::soDescending);

    // Now the table itself hides Phone. Syncing to the tree list has to refresh the remembered
    // value, or the way back would show the column again.
    grid.Phone()->SetVisible(false);
    TqvCxGridUtils::SyncLayoutFromTableViewToTreeList(grid.Table, grid.Tree);
    TqvCxGridUtils::SyncLayoutFromTreeListToTableView(grid.Tree, grid.Table);
    EXPECT_FALSE(grid.Phone()->Visible());
    EXPECT_EQ(grid.ItemNames(grid.Tree), QStringList({"tlListC_Fax", "tlListC_Name", "tlListC_ID", "tlListC_Phone"}));
}

TEST(qvCxGrid, TreeNodesKeysAndRestoredSelection)
{
    TContactGrid grid(5);
    TqvGridDataModel* model = grid.Tree->DataController();
    TqvCxGridUtils::CopyFieldsFromTableViewToTreeList(grid.Table, grid.Tree);
    // An index that is not valid stands for no node and gives NullID, so callers need no check of
    // their own.
    EXPECT_EQ(TqvCxGridUtils::GetRecordIDOfNode(grid.Tree, QModelIndex()), NullID);
    EXPECT_EQ(TqvCxGridUtils::GetRecordIDOfNode(grid.Tree, model->index(3, 0)), 4);
    // In Qt's models the invalid index is the root, which makes it an ancestor of any node. Rows 1
    // and 3 are siblings, so neither is above the other.
    EXPECT_TRUE(TqvCxGridUtils::IsAncestorNode(QModelIndex(), model->index(3, 0)));
    EXPECT_FALSE(TqvCxGridUtils::IsAncestorNode(model->index(1, 0), model->index(3, 0)));

    int fired = 0;
    grid.Tree->OnSelectionChanged = [&fired] { ++fired; };
    // The IDs 2 and 5 are found in rows 1 and 4; 99 has no record and is passed over. The change
    // handler stays silent meanwhile, so restoring a selection isn't taken for one made by the
    // user.
    TqvCxGridUtils::RestoreSelection(grid.Tree, {2, 5, 99});
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(grid.Tree->SelectedRecordIndexes(), QList<int>({1, 4}));
    grid.Tree->SelectionModel()->clearSelection();
    EXPECT_EQ(fired, 1) << "the handler is connected again";
}

TEST(qvCxGrid, CardViewFollowsTheTableView)
{
    TContactGrid grid(2);
    TqvCxGridTableViewWrapper* wrapper = TqvCxGridManager::GetTableViewWrapper(grid.Table);
    // Not available means that no card row is made at all. This differs from a hidden column such
    // as Fax, which gets a row that is not visible, and from the tree list, which makes a hidden
    // column.
    wrapper->SetAvailableInCardView(grid.Key(), false);
    wrapper->SetIsCaptionRowInCardView(grid.Name(), true);
    grid.Fax()->SetVisible(false);
    grid.Phone()->SetEditPropertiesClass(QStringLiteral("ImageComboBox"));
    TqvCxGridUtils::CopyFieldsFromTableViewToCardView(grid.Table, grid.Cards);
    EXPECT_EQ(grid.ItemNames(grid.Cards), QStringList({"cvListC_Name", "cvListC_Phone", "cvListC_Fax"}));
    TqvGridItem* phone = grid.Cards->FindItemByName(QStringLiteral("cvListC_Phone"));
    // An image combo box in the table makes the copy turn on ShowDescriptions for the card row, a
    // property the table column was not given here.
    EXPECT_TRUE(phone->Properties().value(QStringLiteral("ShowDescriptions")).toBool());
    EXPECT_FALSE(grid.Cards->FindItemByName(QStringLiteral("cvListC_Fax"))->Visible());

    TqvCardDelegate delegate(grid.Cards, nullptr);
    // The caption row shows its value alone, the other rows their caption, a colon and the value.
    // Fax is hidden and gives no line. The argument is the record's index, so 1 is the second
    // contact.
    EXPECT_EQ(delegate.CardLines(1), QStringList({"Name 2", "Contact | Home | Phone: 555-2"}));

    grid.Phone()->SetCaption(QStringLiteral("Tel"));
    grid.Fax()->SetIndex(0);
    TqvCxGridUtils::SyncCaptionsFromTableViewToCardView(grid.Table, grid.Cards);
    // The syncs work on the rows that are already there, so the phone pointer taken above remains
    // usable. Only copying the fields makes the rows in the first place.
    TqvCxGridUtils::SyncLayoutFromTableViewToCardView(grid.Table, grid.Cards);
    EXPECT_EQ(phone->Caption(), QStringLiteral("Contact | Home | Tel"));
    EXPECT_EQ(grid.Cards->Items(0)->Name(), QStringLiteral("cvListC_Name")) << "the caption row stays first";

    // The card layout goes to the setting and back.
    grid.Cards->SetCardWidth(260);
    grid.Cards->SetLayoutDirection(TqvCardLayout::clVertical);
    TGridViewSetting setting;
    TGridViewCustomizer::LoadFromGrid<TcxGridViewCustomizer>(&grid.Grid, &setting);
    EXPECT_EQ(setting.CardWidth(), 260);
    EXPECT_EQ(setting.CardLayoutDirection(), TCardLayoutDirection::cldVertical);
    setting.SetCardWidth(180);
    setting.SetCardLayoutDirection(TCardLayoutDirection::cldHorizontal);
    // One entry for Name serves both views and they treat it differently: the table hides the
    // column, while the card keeps its caption row.
    setting.FindColumn(QStringLiteral("tvListC_Name"))->SetVisible(false);
    TGridViewCustomizer::ApplyToGrid<TcxGridViewCustomizer>(&grid.Grid, &setting);
    EXPECT_EQ(grid.Cards->CardWidth(), 180);
    EXPECT_EQ(grid.Cards->LayoutDirection(), TqvCardLayout::clHorizontal);
    EXPECT_TRUE(grid.Cards->FindItemByName(QStringLiteral("cvListC_Name"))->Visible()) << "the caption row stays";
    EXPECT_FALSE(grid.Name()->Visible());
}

TEST(qvCxGrid, CardRowsOfColumnsSharingAFieldKeepTheirColumnsNames)
{
    TContactGrid grid(2);
    // Two columns now show C_Phone, so the field can't tell them apart. The card row is named
    // after the column instead: tvListDialled becomes cvListDialled.
    TqvGridItem* dialled = grid.Table->CreateItem(QStringLiteral("tvListDialled"), QStringLiteral("C_Phone"));
    dialled->SetCaption(QStringLiteral("Dialled"));
    dialled->OnGetDisplayText = [](const QVariant& AValue) { return QStringLiteral("call ") + AValue.toString(); };
    TqvCxGridUtils::CopyFieldsFromTableViewToCardView(grid.Table, grid.Cards);
    EXPECT_EQ(grid.ItemNames(grid.Cards),
              QStringList({"cvListC_Name", "cvListC_ID", "cvListC_Phone", "cvListC_Fax", "cvListDialled"}));
    TqvGridItem* row = grid.Cards->FindItemByName(QStringLiteral("cvListDialled"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->FieldName(), QStringLiteral("C_Phone"));

    dialled->SetCaption(QStringLiteral("Called"));
    dialled->SetIndex(0);
    TqvCxGridUtils::SyncCaptionsFromTableViewToCardView(grid.Table, grid.Cards);
    TqvCxGridUtils::SyncLayoutFromTableViewToCardView(grid.Table, grid.Cards);
    // The new caption reaches only the row with the matching name. Were rows matched by field,
    // cvListC_Phone could get it too, or this row could miss it.
    EXPECT_EQ(row->Caption(), QStringLiteral("Called"));
    EXPECT_EQ(grid.Cards->FindItemByName(QStringLiteral("cvListC_Phone"))->Caption(), QStringLiteral("Contact | Home | Phone"));
    EXPECT_EQ(grid.Cards->Items(0), row);
    TqvCardDelegate delegate(grid.Cards, nullptr);
    // The column's display handler works for the card row as well, so the number appears as "call
    // 555-1".
    EXPECT_TRUE(delegate.CardLines(0).contains(QStringLiteral("Called: call 555-1")))
        << delegate.CardLines(0).join('|').toStdString();
}

// A check-box column shows no text in the table (the box is drawn there);
// its card row shows the box as a ballot-box character, never an empty value.
TEST(qvCxGrid, CardRowsOfCheckBoxColumnsShowTheBoxState)
{
    TContactGrid grid(2);
    // C_ID is 1 or 2 (ticked), C_Fax null (not ticked)
    TqvGridItem* ticked = grid.Table->CreateItem(QStringLiteral("tvListTicked"), QStringLiteral("C_ID"));
    ticked->SetCaption(QStringLiteral("Ticked"));
    ticked->SetEditPropertiesClass(QStringLiteral("CheckBox"));
    grid.Fax()->SetEditPropertiesClass(QStringLiteral("CheckBox"));
    TqvCxGridUtils::CopyFieldsFromTableViewToCardView(grid.Table, grid.Cards);
    TqvGridDataModel* table = grid.Table->DataController();
    // The display role gives an invalid value instead of an empty text. A card row therefore can't
    // simply take over the table's text and has to work out its mark from the stored value.
    EXPECT_FALSE(table->data(table->index(0, table->ColumnOfItem(ticked)), Qt::DisplayRole).isValid());
    TqvCardDelegate delegate(grid.Cards, nullptr);
    const QStringList lines = delegate.CardLines(0);
    EXPECT_TRUE(lines.contains(QStringLiteral(u"Ticked: \u2611"))) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral(u"Contact | Home | Fax: \u2610"))) << lines.join('|').toStdString();
}

// The warnings Qt gives while it lives.
class TQtWarnings {
public:
    // Qt's message handler is a plain function without an object, so Handle reaches the collector
    // through Current(). That is a single pointer, which means one collector at a time.
    TQtWarnings() : FPrevious(qInstallMessageHandler(&TQtWarnings::Handle)) { Current() = this; }
    ~TQtWarnings()
    {
        // The former handler is put back before the pointer is cleared, so messages go their usual
        // way again by the time no collector is there.
        qInstallMessageHandler(FPrevious);
        Current() = nullptr;
    }
    // A copy's destructor would also restore the handler and clear the pointer while the first
    // object is still collecting.
    TQtWarnings(const TQtWarnings&) = delete;
    TQtWarnings& operator=(const TQtWarnings&) = delete;
    QStringList Lines;

private:
    static TQtWarnings*& Current()
    {
        static TQtWarnings* current = nullptr;
        return current;
    }
    static void Handle(QtMsgType AType, const QMessageLogContext&, const QString& AMessage)
    {
        // Debug and info messages are dropped and anything graver is kept. Collected messages are
        // not passed on to the former handler.
        if (AType != QtDebugMsg && AType != QtInfoMsg && Current())
            Current()->Lines << AMessage;
    }
    QtMessageHandler FPrevious;
};

// A tree list remembers the table-view visibility of a column until the
// column goes, once however often it is set, and Qt takes the hook-up
// without a word.
TEST(qvCxGrid, TheTreeListForgetsAColumnThatGoes)
{
    TContactGrid grid;
    TqvCxTreeListWrapper* wrapper = TqvCxGridManager::GetTreeListWrapper(grid.Tree);
    TqvGridItem* column = grid.Tree->CreateItem(QStringLiteral("tlListC_Fax"), QStringLiteral("C_Fax"));
    // Collecting starts only once the grid is built, so messages from setting it up don't count.
    TQtWarnings warnings;
    wrapper->SetVisibleInTableView(column, true);
    // The second call has to find the column already known. The count of 1 checks the record, and
    // the empty list of warnings checks how the connection was made.
    wrapper->SetVisibleInTableView(column, true);
    EXPECT_TRUE(wrapper->VisibleInTableView(column));
    EXPECT_EQ(wrapper->TrackedColumnCount(), 1);
    // Deleting the item must remove its entry at once. From here the pointer is dead, so only the
    // number of tracked columns is asked for.
    delete column;
    EXPECT_EQ(wrapper->TrackedColumnCount(), 0);
    EXPECT_TRUE(warnings.Lines.isEmpty()) << warnings.Lines.join(QLatin1Char('\n')).toStdString();
}

TEST(qvCxGrid, WrappersGoWithTheirViews)
{
    // The manager is shared by the whole program and may already hold wrappers, so the test
    // compares with the count before and not with 0.
    const int before = TqvCxGridManager::Sole()->WrapperCount();
    {
        TContactGrid grid;
        TqvCxGridTableViewWrapper* wrapper = TqvCxGridManager::GetTableViewWrapper(grid.Table);
        EXPECT_EQ(TqvCxGridManager::GetTableViewWrapper(grid.Table), wrapper);
        TqvCxGridManager::GetTreeListWrapper(grid.Tree);
        // Wrappers are made on demand, one for each view asked about. The card view was not asked
        // about, and asking twice for the table added nothing, hence two.
        EXPECT_EQ(TqvCxGridManager::Sole()->WrapperCount(), before + 2);
        // A column nobody has configured is available in the card view, is no caption row and has
        // no alternate caption.
        EXPECT_TRUE(wrapper->AvailableInCardView(grid.Fax()));
        EXPECT_FALSE(wrapper->IsCaptionRowInCardView(grid.Fax()));
        EXPECT_EQ(wrapper->QvAlternateCaption(grid.Fax()), QString());
    }
    // Leaving the block destroys the grid and its views, and the manager has to drop their
    // wrappers then. Otherwise it would keep entries for views that are gone.
    EXPECT_EQ(TqvCxGridManager::Sole()->WrapperCount(), before);
}
