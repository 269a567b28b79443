/*
 * Builds the event list page: its grid columns, its link to the drawing handler, and its lists of
 * fields for find, import and export. The constructor creates the columns under the view's name
 * plus a fixed suffix, and later code finds them by those names. ConnectEventHandler gives the
 * handler the page's current time and binds it to the items of the view on show, which is done
 * again when the view type changes or the card view is rebuilt. Register and Unregister treat the
 * page, the handler and the details frame together.
 */
#include "EventViewFrm.h"

#include "Event.h"
#include "EventAllFieldsFram.h"
#include "EventViewDataSet.h"
#include "EventViewEventHandler.h"
#include "XoMultiLang.h"
#include "qvCxGrid.h"
#include "qvCxGridExtender.h"
#include "qvMultiLang.h"

#include <QAbstractItemView>
#include <QMenu>

namespace {

// Describes the page class to the form registry and creates its instances.
class TEventViewFormClass : public TInfoViewFormClassInfo {
public:
    QString ClassName() const override { return QStringLiteral("TEventViewForm"); }
    TInfoClass GetInfoClass() const override { return TEvent::InfoClass(); }
    TInfoViewBaseForm* Create(QWidget* AOwner) const override
    {
        TEventViewForm* page = TqvBaseForm::Create<TEventViewForm>(AOwner);
        // Called once the constructor has finished, so virtual calls made from it reach the
        // overrides of TEventViewForm.
        page->EnsureCreated();
        return page;
    }
};

} // namespace

TEventViewForm::TEventViewForm(QWidget* AOwner) : TInfoViewBaseForm(AOwner)
{
    setObjectName(QStringLiteral("EventViewForm"));
    TqvGridView* view = grdListMainView();
    // Stays in scope to the end of the constructor and so spans the creation of all columns.
    TqvGridViewUpdate update(view);
    const QString prefix = view->Name();
    // The first argument is the name suffix, the second the data field. Several columns share one
    // field, so the suffix is what tells them apart; changing one breaks the lookups in
    // BindEventHandlerItems, in the handler and in the export list.
    auto column = [&](const char* AName, const char* AField, const QString& ACaption, bool AVisible, int AWidth) {
        TqvGridItem* item = view->CreateItem(prefix + QString::fromLatin1(AName), QString::fromLatin1(AField));
        item->SetCaption(ACaption);
        item->SetVisible(AVisible);
        item->SetWidth(AWidth);
        return item;
    };
    TqvGridItem* icon = column("Icon", "C_ID", QString(), true, 24);
    icon->SetEditing(false);
    icon->SetAllowSorting(false);
    icon->Properties().insert(QStringLiteral("ImageIndex"), 26);
    // the key is no text to show
    icon->OnGetDisplayText = [](const QVariant&) { return QString(); };
    TqvGridItem* attachment = column("C_AttachmentFlag", "C_AttachmentFlag", QString(), true, 24);
    attachment->SetEditing(false);
    ShowAttachmentFlagAsPicture(attachment);
    column("C_Priority", "C_Priority", QStringLiteral("Importance"), false, 70);
    // Date, Time and Days Left all read C_StartTime and differ only in the text shown. The date
    // comes from GridDateText, the other two from the drawing handler, which is why sorting is
    // left to the date column.
    TqvGridItem* startDate = column("StartDate", "C_StartTime", QStringLiteral("Date"), true, 100);
    startDate->SetEditing(false);
    startDate->OnGetDataText = &GridDateText;
    // No OnGetDisplayText is set on this column or on Days Left, because the handler passes over
    // columns that have one.
    TqvGridItem* startTime = column("StartTime", "C_StartTime", QStringLiteral("Time"), true, 160);
    startTime->SetEditing(false);
    startTime->SetAllowSorting(false);
    TqvGridItem* daysLeft = column("DaysLeft", "C_StartTime", QStringLiteral("Days Left"), true, 80);
    daysLeft->SetEditing(false);
    daysLeft->SetAllowSorting(false);
    column("C_Content", "C_Subject", QStringLiteral("Subject"), true, 240);
    column("C_Place", "C_Location", QStringLiteral("Location"), true, 140);
    column("C_Categories", "C_Categories", QStringLiteral("Categories"), false, 120);
    // Hidden and kept out of customization, yet needed: the handler reads an event's end through
    // them, and the export list takes their names and widths.
    for (const char* name : {"EndDate", "EndTime"}) {
        TqvGridItem* item = column(name, "C_EndTime", QString::fromLatin1(name), false, 80);
        item->SetEditing(false);
        item->SetVisibleForCustomization(false);
    }
    view->FindItemByName(prefix + QStringLiteral("EndDate"))->OnGetDataText = &GridDateText;
    view->FindItemByName(prefix + QStringLiteral("EndTime"))->OnGetDataText = &GridTimeText;
    // Never offered to the user; its value gives the row's background colour.
    TqvGridItem* label = column("C_LabelID", "C_LabelID", QStringLiteral("Label"), false, 40);
    label->SetVisibleForCustomization(false);
    column("C_Creator", "C_Creator", QStringLiteral("Creator"), false, 100);
    startDate->SetSortOrder(TqvGridSortOrder::soAscending);
}

TEventViewForm::~TEventViewForm() = default;

TInfoClass TEventViewForm::GetInfoClass() const
{
    return TEvent::InfoClass();
}

TInfoViewFormClass TEventViewForm::ClassType()
{
    // The one static object also serves as the identity of the class: Unregister compares the
    // registered pointer with it.
    static const TEventViewFormClass info;
    return &info;
}

void TEventViewForm::Register()
{
    RegisterInfoViewForm(ClassType());
    TEventViewEventHandler::Register();
    TEventAllFieldsFrame::Register();
}

void TEventViewForm::Unregister()
{
    // If another form class has since been registered for events, it stays in place.
    if (GetInfoViewForm(TEvent::InfoClass()) == ClassType())
        UnRegisterInfoViewForm(TEvent::InfoClass());
    TEventViewEventHandler::Unregister();
    TEventAllFieldsFrame::Unregister();
}

TEventViewDataSet* TEventViewForm::EventViewDataSet() const
{
    return dynamic_cast<TEventViewDataSet*>(InfoViewDataSet());
}

TEventViewEventHandler* TEventViewForm::EventViewEventHandler() const
{
    return dynamic_cast<TEventViewEventHandler*>(EventHandler());
}

TDateTime TEventViewForm::GetCurrentTime() const
{
    // The data set's time comes first, so the drawing, the details frame and the list share one
    // moment.
    if (TEventViewDataSet* dataSet = EventViewDataSet())
        return dataSet->CurrentTime();
    return Now();
}

void TEventViewForm::ConnectEventHandler()
{
    // Runs after the data set is created and again after the details frame is set up. It does
    // nothing without an event handler, and a repeated call only sets the same function and items
    // again. The handler calls the function at drawing time, so it sees a later change of the data
    // set's time.
    if (TEventViewEventHandler* handler = EventViewEventHandler()) {
        handler->SetGetCurrentTimeFunc([this] { return GetCurrentTime(); });
        BindEventHandlerItems();
    }
}

void TEventViewForm::BindEventHandlerItems()
{
    TEventViewEventHandler* handler = EventViewEventHandler();
    if (!handler)
        return;
    // The handler reads from one view at a time: the card view's rows when cards are shown, the
    // table's columns for the other view types.
    TqvGridView* view = GetViewType() == TGridViewType::gvtCard ? grdListCardView() : grdListMainView();
    handler->AttachView(view);
    const QString prefix = view->Name();
    // These replace the items the handler found by field in its constructor. An item that is not
    // found is null, and the handler then reads an empty value for it.
    handler->SetLabelIDColumn(view->FindItemByName(prefix + QStringLiteral("C_LabelID")));
    handler->SetStartTimeColumn(view->FindItemByName(prefix + QStringLiteral("StartTime")));
    handler->SetEndDateColumn(view->FindItemByName(prefix + QStringLiteral("EndDate")));
    handler->SetEndTimeColumn(view->FindItemByName(prefix + QStringLiteral("EndTime")));
}

void TEventViewForm::SetViewType(TGridViewType AGridViewType)
{
    EnsureCreated();
    // Both guards are declared before the switch and end after the rebinding, so the updates of
    // the two views close with the handler already on the new items.
    TqvGridViewUpdate tableUpdate(grdListMainView());
    TqvGridViewUpdate cardUpdate(grdListCardView());
    TInfoViewBaseForm::SetViewType(AGridViewType);
    BindEventHandlerItems();
}

void TEventViewForm::RecreateCardView()
{
    TInfoViewBaseForm::RecreateCardView();
    // the card view's rows are new: the drawing reads from them again
    if (GetViewType() == TGridViewType::gvtCard)
        BindEventHandlerItems();
}

void TEventViewForm::CreateInfoViewDataSet()
{
    TInfoViewBaseForm::CreateInfoViewDataSet();
    ConnectEventHandler();
}

void TEventViewForm::InitInfoDetailsFrame()
{
    TInfoViewBaseForm::InitInfoDetailsFrame();
    ConnectEventHandler();
    // A details frame of another class is left without the time function.
    if (auto* frame = dynamic_cast<TEventAllFieldsFrame*>(InfoDetailsFrame()))
        frame->SetOnGetCurrentTime([this] { return GetCurrentTime(); });
}

void TEventViewForm::RefreshViewWhenDateChanges()
{
    // Pending edits are saved first; if that does not succeed, neither the values nor the filter
    // are touched.
    if (!SafeSaveData())
        return;
    if (TEventViewDataSet* dataSet = EventViewDataSet())
        dataSet->RecalcTimeDependentValues();
    // The filter is asked for its SQL again, so that conditions built from the date are renewed
    // along with the recalculated values.
    if (InfoViewFilterInfo())
        SetInfoViewBaseFilter(InfoViewFilterInfo()->GetFilterAsSQL());
}

TInfoObject* TEventViewForm::GetActualFocusedInfoObject()
{
    TInfoObject* focused = TInfoViewBaseForm::GetActualFocusedInfoObject();
    // No selection, or a record not yet stored, is returned as the base gave it, there being no
    // key to load.
    if (!focused || focused->IsNew())
        return focused;
    // The event is loaded anew by its key. FActualFocusedEvent holds it, so the caller must not
    // delete the returned pointer, nor keep it past the next call, which may replace the object.
    FActualFocusedEvent = TEvent::ClassType()->Create(focused->Key(), false);
    return dynamic_cast<TInfoObject*>(FActualFocusedEvent.get());
}

void TEventViewForm::GetFindFieldInfos(TFieldDataKind AFieldDataKind, TFindFieldInfoDynArray& AFindFieldInfos)
{
    TInfoViewBaseForm::GetFindFieldInfos(AFieldDataKind, AFindFieldInfos);
    // Start and end are added to the base's entries for date-time searches only; other kinds keep
    // the base list.
    if (AFieldDataKind != TFieldDataKind::fdkDateTime)
        return;
    AFindFieldInfos.append({TXoRSStore::Sole()->EventStartTime(), {QStringLiteral("C_StartTime")}});
    AFindFieldInfos.append({TXoRSStore::Sole()->EventEndTime(), {QStringLiteral("C_EndTime")}});
}

void TEventViewForm::GetImportableFields(TFieldNameDisplayNamePairDynArray& AFields)
{
    // the base starts its list afresh: it is asked first and goes last
    TFieldNameDisplayNamePairDynArray columns;
    TInfoViewBaseForm::GetImportableFields(columns);
    AFields.clear();
    const TXoRSStore* texts = TXoRSStore::Sole();
    // A start or an end is offered as two entries, date and time, so that they can come from
    // separate columns of the imported data.
    AddFieldNameDisplayNamePair(AFields, QStringLiteral("StartTime_Date"), texts->EventStartTime_Date());
    AddFieldNameDisplayNamePair(AFields, QStringLiteral("StartTime_Time"), texts->EventStartTime_Time());
    AddFieldNameDisplayNamePair(AFields, QStringLiteral("EndTime_Date"), texts->EventEndTime_Date());
    AddFieldNameDisplayNamePair(AFields, QStringLiteral("EndTime_Time"), texts->EventEndTime_Time());
    AddFieldNameDisplayNamePair(AFields, QStringLiteral("ReminderOnOff"), texts->ReminderOnOff());
    AddFieldNameDisplayNamePair(AFields, QStringLiteral("ReminderDate"), texts->ReminderDate());
    AddFieldNameDisplayNamePair(AFields, QStringLiteral("ReminderTime"), texts->ReminderTime());
    AFields.append(columns);
}

void TEventViewForm::GetExportableFieldInfos(TGridViewSetting* AGridViewSetting, TExportableFieldInfoDynArray& AInfos)
{
    // the base starts its list afresh: it is asked first and goes last
    TExportableFieldInfoDynArray columns;
    TInfoViewBaseForm::GetExportableFieldInfos(AGridViewSetting, columns);
    AInfos.clear();
    const TXoRSStore* texts = TXoRSStore::Sole();
    TqvGridView* view = grdListMainView();
    const QString prefix = view->Name();
    auto width = [&](const char* AName) {
        // A column that is not found gives width 0, and its entry is still added.
        TqvGridItem* item = view->FindItemByName(prefix + QString::fromLatin1(AName));
        return item ? item->Width() : 0;
    };
    const int dateWidth = width("StartDate");
    const int timeWidth = width("StartTime");
    const int endDateWidth = width("EndDate");
    const int endTimeWidth = width("EndTime");
    // Exported dates get a quarter more room than on screen: a width of 100 becomes 125.
    AddExportableFieldInfo(AInfos, QStringLiteral("StartTime_Date"), texts->EventStartTime_Date(),
                           prefix + QStringLiteral("StartDate"), dateWidth + dateWidth / 4);
    // Times are widened by a half and a sixth in integer arithmetic: 160 becomes 160 + 80 + 26 =
    // 266, and an end time column of 80 becomes 80 + 40 + 13 = 133.
    AddExportableFieldInfo(AInfos, QStringLiteral("StartTime_Time"), texts->EventStartTime_Time(),
                           prefix + QStringLiteral("StartTime"), timeWidth + timeWidth / 2 + timeWidth / 6);
    AddExportableFieldInfo(AInfos, QStringLiteral("EndTime_Date"), texts->EventEndTime_Date(),
                           prefix + QStringLiteral("EndDate"), endDateWidth + endDateWidth / 4);
    AddExportableFieldInfo(AInfos, QStringLiteral("EndTime_Time"), texts->EventEndTime_Time(),
                           prefix + QStringLiteral("EndTime"), endTimeWidth + endTimeWidth / 2 + endTimeWidth / 6);
    // The reminder and recurrence entries name no grid column and therefore carry no width.
    AddExportableFieldInfo(AInfos, QStringLiteral("ReminderOnOff"), texts->ReminderOnOff(), QString(), 0);
    AddExportableFieldInfo(AInfos, QStringLiteral("ReminderDate"), texts->ReminderDate(), QString(), 0);
    AddExportableFieldInfo(AInfos, QStringLiteral("ReminderTime"), texts->ReminderTime(), QString(), 0);
    AddExportableFieldInfo(AInfos, QStringLiteral("C_RecurrencePattern"),
                           TqvMultiLang::Sole()->GetSectionValue(QStringLiteral("TEditEventForm"),
                                                                 QStringLiteral("tsRecurrence"),
                                                                 QStringLiteral("Recurrence")),
                           QString(), 0);
    AInfos.append(columns);
}

#include "moc_EventViewFrm.cpp"
