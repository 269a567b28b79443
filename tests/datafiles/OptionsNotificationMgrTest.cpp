// Windows hear which settings changed, also when another client of the data
// file changed the event or task labels.

#include "OptionsNotificationMgr.h"
#include "XoDBFileTestSupport.h"
#include "qvFIBConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace {

// Records what it was told, as an observer and through two handler methods.
class TListener : public IOptionsObserver {
public:
    void OptionsModified(TOptionsKinds AKinds) override { Heard << QStringLiteral("observer:%1").arg(AKinds.Bits()); }
    void Handler(TOptionsKinds AKinds) { Heard << QStringLiteral("handler:%1").arg(AKinds.Bits()); }
    void Other(TOptionsKinds AKinds) { Heard << QStringLiteral("other:%1").arg(AKinds.Bits()); }
    QStringList Heard;
};

// Runs the event loop until the condition holds; the engine delivers within
// milliseconds, the limit only keeps a broken delivery from hanging the test.
bool ProcessEventsUntil(const std::function<bool()>& ACondition)
{
    QElapsedTimer timer;
    timer.start();
    while (!ACondition()) {
        if (timer.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class OptionsNotificationMgrTest : public TXoDBFileTest {
protected:
    // Waits until the open file's event registrations have their first answer
    // from the engine (which only sets the counts to compare with): a probe
    // event posted by another client comes back.
    void WaitUntilListening(TqvConnectionBase& AOther)
    {
        std::shared_ptr<IDBEventAlerter> alerter = DBFile().Conn()->EventAlerter();
        int probes = 0;
        const TMethod probe = TMethod::Make<void()>(this, &probes, [&probes] { ++probes; });
        alerter->RegisterEvents({QStringLiteral("Probe")}, probe);
        AOther.ExecuteNonQueryInTrans(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT 'Probe'; END"));
        EXPECT_TRUE(ProcessEventsUntil([&probes] { return probes > 0; }));
        alerter->UnregisterEvents({QStringLiteral("Probe")}, probe);
    }
};

} // namespace

TEST(OptionsKinds, AreBitsOfTheirOrdinals)
{
    EXPECT_EQ((TOptionsKinds{TOptionsKind::okEventLabel}.Bits()), 32u);
    EXPECT_EQ((TOptionsKinds{TOptionsKind::okTaskLabel}.Bits()), 64u);
    EXPECT_EQ((TOptionsKinds{TOptionsKind::okGeneral, TOptionsKind::okSubtasksView}.Bits()), 1u + 8192u);
}

TEST_F(OptionsNotificationMgrTest, ObserversThenHandlersHearTheKindsOnce)
{
    TOptionsNotificationMgr* mgr = TOptionsNotificationMgr::Sole();
    TListener listener;
    const TMethod handler(&listener, &TListener::Handler);
    mgr->AttachObserver(&listener);
    mgr->AttachObserver(&listener);
    mgr->AddOnOptionsModifiedEvent(handler);
    mgr->AddOnOptionsModifiedEvent(TMethod(&listener, &TListener::Handler));
    mgr->AddOnOptionsModifiedEvent(TMethod(&listener, &TListener::Other));
    mgr->OptionsModified({TOptionsKind::okCalendar, TOptionsKind::okFont});
    EXPECT_EQ(listener.Heard, (QStringList{QStringLiteral("observer:260"), QStringLiteral("handler:260"),
                                           QStringLiteral("other:260")}));

    listener.Heard.clear();
    mgr->RemoveOnOptionsModifiedEvent(TMethod(&listener, &TListener::Other));
    mgr->RemoveOnOptionsModifiedEvent(TMethod(&listener, &TListener::Other));
    mgr->DetachObserver(&listener);
    mgr->OptionsModified({TOptionsKind::okToday});
    EXPECT_EQ(listener.Heard, QStringList{QStringLiteral("handler:16")});
    mgr->RemoveOnOptionsModifiedEvent(handler);
    listener.Heard.clear();
    mgr->OptionsModified({TOptionsKind::okToday});
    EXPECT_TRUE(listener.Heard.isEmpty());
}

TEST_F(OptionsNotificationMgrTest, LabelEventsOfAnotherClientArriveAsTheirKind)
{
    const QString path = MakeFile(QStringLiteral("Labels.cvqw"));
    DBFile().Open(path, QString());
    TListener listener;
    const TMethod handler(&listener, &TListener::Handler);
    TOptionsNotificationMgr::Sole()->AddOnOptionsModifiedEvent(handler);

    // Another client of the file changed its task labels, then its event labels.
    TqvFIBConnection other;
    other.Open(path, QStringLiteral("SYSDBA"), QString(), false);
    WaitUntilListening(other);
    other.ExecuteNonQueryInTrans(QStringLiteral("EXECUTE PROCEDURE P_PostEvent('TaskLabel', 0, 0)"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !listener.Heard.isEmpty(); }));
    EXPECT_EQ(listener.Heard, QStringList{QStringLiteral("handler:64")});
    other.ExecuteNonQueryInTrans(QStringLiteral("EXECUTE PROCEDURE P_PostEvent('EventLabel', 0, 0)"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return listener.Heard.size() >= 2; }));
    EXPECT_EQ(listener.Heard.last(), QStringLiteral("handler:32"));

    // Once the file is closed nothing more arrives: the events of the next file
    // are the only ones heard.
    DBFile().Close({}, true, false);
    other.ExecuteNonQueryInTrans(QStringLiteral("EXECUTE PROCEDURE P_PostEvent('TaskLabel', 0, 0)"));
    DBFile().Open(path, QString());
    WaitUntilListening(other);
    other.ExecuteNonQueryInTrans(QStringLiteral("EXECUTE PROCEDURE P_PostEvent('EventLabel', 0, 0)"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return listener.Heard.size() >= 3; }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(listener.Heard.mid(2), QStringList{QStringLiteral("handler:32")});
    other.Close();
    TOptionsNotificationMgr::Sole()->RemoveOnOptionsModifiedEvent(handler);
}
