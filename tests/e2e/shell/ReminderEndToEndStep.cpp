#include "ReminderEndToEndStep.h"

#include "DateTimeCore.h"
#include "EndToEndRun.h"
#include "Reminder.h"
#include "ReminderFrm.h"
#include "ReminderManager.h"
#include "DataSet.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"

#include <QApplication>
#include <QCoreApplication>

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

} // namespace

void RegisterReminderEndToEndStep()
{
    // Three of the file's records remind the user at a fixed clock: the window
    // as the first check after that shows it.
    TEndToEndRun::RegisterStep(QStringLiteral("ReminderWindow"), [](TEndToEndRun& ARun) {
        const TDateTime now = EncodeDate(2030, 5, 1) + 12.0 / 24;
        SetClock([now] { return now; });
        TXoDBFileBase* file = TXoDBFileBase::Sole();
        TqvConnectionBase& conn = *file->Conn();
        const QList<int32_t> tasks = Keys(conn, QStringLiteral("T_Task"), 2);
        const QList<int32_t> events = Keys(conn, QStringLiteral("T_Event"), 1);
        QList<int32_t> rows;
        {
            TReminderMapper mapper;
            TqvTransactionScope trans(conn);
            auto add = [&](int32_t AKind, int32_t AInfoID, const QString& ASubject, const QString& APlace,
                           bool AWholeDay, TDateTime ADue, TDateTime ARemind) {
                mapper.Insert(AKind, AInfoID, true, file->UserID(), ASubject, APlace, AWholeDay, NullDateTime, ADue,
                              ARemind, QString(), QString(), {});
                rows << mapper.LastInsertedID();
            };
            add(TaskKind, tasks.value(0), QStringLiteral("Sample Task 1"), QString(), false, now - 1.0 / 24,
                now - 1.25 / 24);
            add(EventKind, events.value(0), QStringLiteral("Sample Event 1"), QStringLiteral("Room 4"), false,
                now + 2.5 / 24, now - 1.0 / 1440);
            add(TaskKind, tasks.value(1), QStringLiteral("Sample Task 2"), QString(), true, EncodeDate(2030, 5, 2),
                now - 2.0 / 1440);
            trans.Commit();
        }
        // the program's own window when it has one, else one for the step
        std::unique_ptr<TReminderForm> own;
        TReminderForm* form = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* reminder = qobject_cast<TReminderForm*>(window))
                form = reminder;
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
        conn.ExecuteNonQueryInTrans(QStringLiteral("DELETE FROM T_Reminder WHERE C_ID IN (%1, %2, %3)")
                                        .arg(rows.value(0))
                                        .arg(rows.value(1))
                                        .arg(rows.value(2)));
        SetClock(nullptr);
    });
}
