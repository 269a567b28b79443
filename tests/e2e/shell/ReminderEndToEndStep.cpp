#include "ReminderEndToEndStep.h"

#include "DateTimeCore.h"
#include "EndToEndRun.h"
#include "Reminder.h"
#include "ReminderFrm.h"
#include "ReminderManager.h"
#include "Options.h"
#include "OptionsForms.h"
#include "DataSet.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>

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

// The program's own reminder window when it has one.
TReminderForm* ProgramReminderWindow()
{
    TReminderForm* form = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* reminder = qobject_cast<TReminderForm*>(window))
            form = reminder;
    return form;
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
        TReminderForm* form = ProgramReminderWindow();
        if (!form) {
            own.reset(TqvBaseForm::Create<TReminderForm>(nullptr));
            form = own.get();
        }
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
        TReminderForm* form = ProgramReminderWindow();
        if (!form) {
            own.reset(TqvBaseForm::Create<TReminderForm>(nullptr));
            form = own.get();
        }
        // the place a next start reads
        TOptions* options = TOptions::Sole();
        form->hide();
        options->IniFile().WriteString(QStringLiteral("FormBounds"), QStringLiteral("TReminderForm"),
                                       QStringLiteral("0,200,-40,460,360,%1").arg(form->logicalDpiY()));
        TOptionsForms::LoadFormBoundsByOptions(*options, form);
        // the rows were written behind the running manager's back: read again,
        // as when another window or user changes reminders
        TReminderManager* manager = TReminderManager::Sole(false);
        if (!manager->Active())
            manager->SetActive(true);
        manager->Refresh();
        manager->TimerTimer();
        QCoreApplication::processEvents();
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
