/*
 * Drives the synchronise dialog through one scripted step of the end-to-end run. The step shows
 * the form without a modal loop, pumps events itself while it waits, captures the window and then
 * cancels it.
 */
#include "ExchangeEndToEndSteps.h"

#include "EndToEndRun.h"
#include "MainFrm.h"
#include "SynchronizeFrm.h"
#include "qvIdUtils.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QThread>

#include <memory>

namespace {

// Runs the events until APredicate holds or the deadline passes.
template <class F> bool ProcessEventsUntil(F APredicate, int AMilliseconds)
{
    QDeadlineTimer deadline(AMilliseconds);
    while (!APredicate()) {
        // The condition is tested before the deadline, so one that already holds answers true even
        // with a time-out of 0.
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

void SynchronizeDialogStep(TEndToEndRun& ARun)
{
    TMainForm* mainForm = ARun.MainForm();
    // pairing stays on this computer during the run
    const TIdUtils::TAddressProvider oldProvider =
        TIdUtils::SetLocalAddressProvider(&TIdUtils::LoopbackAddressList);
    // Declared before the form: if an exception leaves the step, the form is destroyed first and
    // the old provider comes back afterwards.
    struct TRestore {
        TIdUtils::TAddressProvider Provider;
        ~TRestore() { TIdUtils::SetLocalAddressProvider(Provider); }
    } restore{oldProvider};

    std::unique_ptr<TSynchronizeForm> form(
        TqvBaseForm::Create<TSynchronizeForm>(mainForm, mainForm ? mainForm->XoDBFileMgr() : nullptr));
    form->show();
    ProcessEventsUntil([&] { return form->lvManagers()->count() > 0; }, 30000);
    // the list and the buttons settle
    ProcessEventsUntil([] { return false; }, 300);
    ARun.Capture(form.get(), QStringLiteral("SynchronizeDialog"));
    form->reject();
    form.reset();
}

} // namespace

void RegisterExchangeEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("SynchronizeDialog"), &SynchronizeDialogStep);
}
