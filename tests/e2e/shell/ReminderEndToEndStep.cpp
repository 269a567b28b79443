#include "ReminderEndToEndStep.h"

#include "DateTimeCore.h"
#include "EditEventFrm.h"
#include "EndToEndRun.h"
#include "Event.h"
#include "EventItem.h"
#include "Reminder.h"
#include "ReminderFrm.h"
#include "ReminderManager.h"
#include "Options.h"
#include "OptionsForms.h"
#include "DataSet.h"
#include "XoDBFileBase.h"
#include "UserInput.h"
#include "qvConnection.h"
#include "qvDateUtils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include <memory>

namespace {

constexpr int32_t EventKind = 2;
constexpr int32_t TaskKind = 3;

// The first keys of a record table, in key order.
QList<int32_t> Keys(TqvConnectionBase& AConn, const QString& ATable, int ACount)
{
    QList<int32_t> keys;
    const QString sql = QStringLiteral("SELECT FIRST %1 C_ID FROM %2 ORDER BY C_ID").arg(ACount).arg(ATable);
    IDataSetSourcePtr reader = AConn.ExecuteReader(sql);
    for (reader->First(); !reader->Eof(); reader->Next())
        keys << reader->FieldByName(QStringLiteral("C_ID")).AsInteger();
    return keys;
}

// Three of the file's records remind the user at a fixed clock; answers the
// reminder rows made.
QList<int32_t> AddDueReminders(TDateTime ANow)
{
    TXoDBFileBase* file = TXoDBFileBase::Sole();
    TqvConnectionBase& conn = *file->Conn();
    const QList<int32_t> tasks = Keys(conn, QStringLiteral("T_Task"), 2);
    const QList<int32_t> events = Keys(conn, QStringLiteral("T_Event"), 1);
    QList<int32_t> rows;
    TReminderMapper mapper;
    TqvTransactionScope trans(conn);
    auto add = [&](int32_t AKind, int32_t AInfoID, const QString& ASubject, const QString& APlace, bool AWholeDay,
                   TDateTime ADue, TDateTime ARemind) {
        mapper.Insert(AKind, AInfoID, true, file->UserID(), ASubject, APlace, AWholeDay, NullDateTime, ADue, ARemind,
                      QString(), QString(), {});
        rows << mapper.LastInsertedID();
    };
    add(TaskKind, tasks.value(0), QStringLiteral("Sample Task 1"), QString(), false, ANow - 1.0 / 24, ANow - 1.25 / 24);
    add(EventKind, events.value(0), QStringLiteral("Sample Event 1"), QStringLiteral("Room 4"), false, ANow + 2.5 / 24,
        ANow - 1.0 / 1440);
    add(TaskKind, tasks.value(1), QStringLiteral("Sample Task 2"), QString(), true, EncodeDate(2030, 5, 2),
        ANow - 2.0 / 1440);
    trans.Commit();
    return rows;
}

void DeleteReminders(const QList<int32_t>& ARows)
{
    QStringList keys;
    for (int32_t row : ARows)
        keys << QString::number(row);
    TXoDBFileBase::Sole()->Conn()->ExecuteNonQueryInTrans(
        QStringLiteral("DELETE FROM T_Reminder WHERE C_ID IN (%1)").arg(keys.join(QStringLiteral(", "))));
}

// The program's own reminder window when it has one, else one for the step,
// which AOwn keeps.
TReminderForm* ReminderWindow(std::unique_ptr<TReminderForm>& AOwn)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* reminder = qobject_cast<TReminderForm*>(window))
            return reminder;
    AOwn.reset(TqvBaseForm::Create<TReminderForm>(nullptr));
    return AOwn.get();
}

// An event reminding 15 minutes before it begins, daily or once.
int32_t SaveEvent(const QString& ASubject, TDateTime AStart, TDateTime AEnd, bool ADaily)
{
    TDomainObjectPtr<TEvent> event = TEvent::Create(NullID, false);
    event->EnsureEditMode();
    event->SetName(ASubject);
    event->SetStartTime(AStart);
    event->SetEndTime(AEnd);
    if (ADaily) {
        event->SetRecurrencePattern(TRecurrencePattern::rpDaily);
        event->SetDailyPattern(TRecurrenceDailyPattern::rdpEveryDay);
        event->SetRecurrenceFrequency(1);
        event->SetRecurrenceRangeType(TRecurrenceRangeType::rrtNoEndDate);
        event->SetRecurrenceStartDate(TDateUtils::DateOf(AStart));
    }
    event->SetRemindType(TRemindType::rtBeforeStartTime);
    event->SetRemindBeforeMinutes(15);
    event->Save();
    return event->Key();
}

// Removes the event for good (into the recycle bin and out of it).
void RemoveEvent(int32_t AKey)
{
    for (int pass = 0; pass < 2; ++pass) {
        TDomainObjectPtr<TEvent> event = TEvent::Create(AKey, false);
        if (event->IsNew())
            return;
        event->Delete();
    }
}

// The reminder manager active, the user's rows read again (written behind its
// back, as when another window or user changes reminders) and checked at the
// clock.
void ReadAndCheckReminders()
{
    TReminderManager* manager = TReminderManager::Sole(false);
    if (!manager->Active())
        manager->SetActive(true);
    manager->Refresh();
    manager->TimerTimer();
    QCoreApplication::processEvents();
}

// The key of the user's reminder row of the event; NullID when there is none.
int32_t ReminderRowOf(int32_t AEventKey)
{
    TXoDBFileBase* file = TXoDBFileBase::Sole();
    return TReminderGateway::GetInfoReminderIDForAUser(EventKind, AEventKey, file->UserID());
}

// "scheduled / remind" of the user's row of the event, "none" without one.
QString StoredRowOf(int32_t AEventKey)
{
    const int32_t key = ReminderRowOf(AEventKey);
    if (key == NullID)
        return QStringLiteral("none");
    TDomainObjectPtr<TReminder> row = TReminder::Create(key, false);
    auto text = [](TDateTime AValue) {
        return DateTimeToQDateTime(AValue).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    };
    return text(row->ScheduledTime()) + QStringLiteral(" / ") + text(row->RemindTime());
}

QString RectText(const QRect& ARect)
{
    return QStringLiteral("%1,%2,%3,%4").arg(ARect.x()).arg(ARect.y()).arg(ARect.width()).arg(ARect.height());
}

} // namespace

void RegisterReminderEndToEndStep()
{
    // Three of the file's records remind the user at a fixed clock: the window
    // as the first check after that shows it.
    TEndToEndRun::RegisterStep(QStringLiteral("ReminderWindow"), [](TEndToEndRun& ARun) {
        const TDateTime now = EncodeDate(2030, 5, 1) + 12.0 / 24;
        SetClock([now] { return now; });
        const QList<int32_t> rows = AddDueReminders(now);
        // the program's own window when it has one, else one for the step
        std::unique_ptr<TReminderForm> own;
        TReminderForm* form = ReminderWindow(own);
        // the first check at the fixed clock: its window starts there
        TReminderManager* manager = TReminderManager::Sole(false);
        manager->TimerTimer();
        if (!manager->Active())
            manager->SetActive(true);
        QCoreApplication::processEvents();
        ARun.Capture(form, QStringLiteral("ReminderWindow"));
        form->ClearReminding();
        form->hide();
        own.reset();
        DeleteReminders(rows);
        SetClock(nullptr);
    });
    // Today's reminder of a daily series (13:00, reminding at 12:45),
    // eight minutes overdue, dismissed in the reminder window with its
    // button; then another day's occurrence renamed in the event editor and
    // saved with Alt+S. The reminder manager's next check, which lists the
    // reminder of a one-time event that has just become due, does not bring
    // the dismissed one back.
    TEndToEndRun::RegisterStep(QStringLiteral("ReminderDismissedSeries"), [](TEndToEndRun& ARun) {
        // (a day after the steps above)
        const TDateTime today = EncodeDate(2030, 5, 3);
        const auto clock = std::make_shared<TDateTime>(today + 13.0 / 24 + 8.0 / 1440);
        SetClock([clock] { return *clock; });
        const int32_t series =
            SaveEvent(QStringLiteral("Daily check"), today + 13.0 / 24, today + 13.5 / 24, true);
        // reminds at 13:08, due at the first check ten seconds after that
        const int32_t call =
            SaveEvent(QStringLiteral("Call the bank"), today + 13.0 / 24 + 23.0 / 1440, today + 14.0 / 24, false);
        std::unique_ptr<TReminderForm> own;
        TReminderForm* form = ReminderWindow(own);
        ReadAndCheckReminders();
        const int32_t row = ReminderRowOf(series);
        QStringList facts{QStringLiteral("dueIn=%1").arg(form->FindItem(row) ? form->FindItem(row)->text(1) : QString())};
        if (QTreeWidgetItem* item = form->FindItem(row)) {
            form->lvDueList()->clearSelection();
            form->lvDueList()->setCurrentItem(item);
            item->setSelected(true);
        }
        ARun.Capture(form, QStringLiteral("ReminderSeriesDue"));

        // Dismiss, as the user clicks it
        ShowActive(form);
        QTest::mouseClick(form->btnClear(), Qt::LeftButton);
        EventsUntil([form, row] { return !form->FindItem(row); });
        facts << QStringLiteral("afterDismiss=%1").arg(StoredRowOf(series));

        // the occurrence of 5 May renamed in its editor
        const TDateTime other = today + 2 + 13.0 / 24;
        QPointer<TEditEventForm> editor = dynamic_cast<TEditEventForm*>(TEditInfoBaseForm::Execute(
            TEditInfoRequest::ForEdit(TEvent::InfoClass(), series, NullID, QVariant(other))));
        bool saved = false;
        if (editor) {
            editor->resize(640, 560);
            ShowActive(editor);
            TypeInto(editor->edtContent, QStringLiteral("Daily check with the board"));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : editor.data(), Qt::Key_S,
                            Qt::AltModifier);
            saved = EventsUntil([&editor] { return !editor || !editor->isVisible(); });
        }
        {
            TDomainObjectPtr<TEvent> stored = TEvent::Create(series, false);
            const TEventItem* renamed = stored->GetSpecialItem(other);
            facts << QStringLiteral("saved=%1").arg(saved ? 1 : 0)
                  << QStringLiteral("renamed=%1").arg(renamed ? renamed->Content() : QString());
        }
        facts << QStringLiteral("afterRename=%1").arg(StoredRowOf(series));

        // the manager's next check, a quarter of a minute on: the call is due
        *clock += 15.0 / SecsPerDay;
        TReminderManager::Sole(false)->TimerTimer();
        QCoreApplication::processEvents();
        form->repaint();
        TEndToEndRun::SettlePainting();
        facts << QStringLiteral("callListed=%1").arg(form->FindItem(ReminderRowOf(call)) ? 1 : 0)
              << QStringLiteral("seriesListed=%1").arg(form->FindItem(row) ? 1 : 0);
        ARun.Capture(form, QStringLiteral("ReminderDismissedSeries"));
        QFile file(QDir(ARun.OutputFolder()).filePath(QStringLiteral("ReminderDismissedSeries.facts.txt")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(facts.join(QLatin1Char('\n')).toUtf8() + '\n');

        form->ClearReminding();
        form->hide();
        own.reset();
        RemoveEvent(series);
        RemoveEvent(call);
        SetClock(nullptr);
    });
    // The reminder window where it comes up on the screen when an earlier run
    // stored its place with the title bar above the screen's top edge (its
    // client area at the top): a picture of the whole screen, and a line with
    // the window's place, its frame's and the screen's work area, then its
    // widget tree.
    TEndToEndRun::RegisterStep(QStringLiteral("ReminderWindowOnScreen"), [](TEndToEndRun& ARun) {
        // (a day after the step above, so that the first check finds new reminders due)
        const TDateTime now = EncodeDate(2030, 5, 2) + 12.0 / 24;
        SetClock([now] { return now; });
        const QList<int32_t> rows = AddDueReminders(now);
        std::unique_ptr<TReminderForm> own;
        TReminderForm* form = ReminderWindow(own);
        // the place a next start reads
        TOptions* options = TOptions::Sole();
        form->hide();
        options->IniFile().WriteString(QStringLiteral("FormBounds"), QStringLiteral("TReminderForm"),
                                       QStringLiteral("0,200,-40,460,360,%1").arg(form->logicalDpiY()));
        TOptionsForms::LoadFormBoundsByOptions(*options, form);
        ReadAndCheckReminders();
        form->repaint();
        TEndToEndRun::SettlePainting();
        QStringList dump;
        QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
        dump << QStringLiteral("window geometry=%1 frame=%2 available=%3 visible=%4")
                    .arg(RectText(form->geometry()), RectText(form->frameGeometry()),
                         RectText(screen ? screen->availableGeometry() : QRect()))
                    .arg(int(form->isVisible()))
             << DumpWidgetTree(form);
        const QDir folder(ARun.OutputFolder());
        if (screen)
            screen->grabWindow(0).save(folder.filePath(QStringLiteral("ReminderWindowOnScreen.png")), "PNG");
        QSaveFile file(folder.filePath(QStringLiteral("ReminderWindowOnScreen.txt")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
            file.write(dump.join(QLatin1Char('\n')).toUtf8());
            file.commit();
        }
        ARun.Log(QStringLiteral("Capture ReminderWindowOnScreen"));
        form->ClearReminding();
        form->hide();
        own.reset();
        DeleteReminders(rows);
        SetClock(nullptr);
    });
}
