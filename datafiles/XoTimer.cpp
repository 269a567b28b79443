#include "XoTimer.h"

#include "StateKeepers.h"
#include "XoDBFileServices.h"
#include "qvDateUtils.h"
#include "qvSole.h"
#include "qvTypes.h"

#include <QTimer>

#include <algorithm>

namespace {

TSoleHolder<TXoTimer>& TimerHolder()
{
    static TSoleHolder<TXoTimer> holder;
    return holder;
}

TXoTimer::TDialogWindowQuery& DialogWindowQuery()
{
    static TXoTimer::TDialogWindowQuery query;
    [[maybe_unused]] static const bool kept = KeepState(query);
    return query;
}

// The data files tell the timer when a file was opened and closed.
class TAppTimerService : public IXoAppTimer {
public:
    void SetFileOpenedTime(TDateTime AValue) override
    {
        // A closing file needs no timer made just to stop it.
        if (TXoTimer* timer = TXoTimer::Sole(AValue != NullDateTime))
            timer->SetFileOpenedTime(AValue);
    }
};

} // namespace

TXoTimer* TXoTimer::Sole(bool ACreate)
{
    return TimerHolder().Get(ACreate);
}

void TXoTimer::RegisterListener(IXoTimerListener* AListener)
{
    if (!AListener)
        return;
    TXoTimer* timer = Sole();
    if (std::find(timer->FListeners.begin(), timer->FListeners.end(), AListener) == timer->FListeners.end())
        timer->FListeners.push_back(AListener);
}

void TXoTimer::UnregisterListener(IXoTimerListener* AListener)
{
    if (TXoTimer* timer = Sole(false))
        timer->FListeners.erase(std::remove(timer->FListeners.begin(), timer->FListeners.end(), AListener),
                                timer->FListeners.end());
}

TXoTimer::TDialogWindowQuery TXoTimer::SetDialogWindowQuery(TDialogWindowQuery AQuery)
{
    TDialogWindowQuery previous = std::move(DialogWindowQuery());
    DialogWindowQuery() = std::move(AQuery);
    return previous;
}

void TXoTimer::Register()
{
    TXoDBFileServices::SetAppTimer(std::make_shared<TAppTimerService>());
}

TXoTimer::TXoTimer() : FTimer(std::make_unique<QTimer>()), FFileOpenedTime(NullDateTime)
{
    FTimer->setInterval(Interval);
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] { DoTimer(); });
}

TXoTimer::~TXoTimer() = default;

TDateTime TXoTimer::FileOpenedTime() const
{
    return FFileOpenedTime == NullDateTime ? Now() : FFileOpenedTime;
}

void TXoTimer::SetFileOpenedTime(TDateTime AValue)
{
    FTimer->stop();
    FFileOpenedTime = AValue;
    if (AValue != NullDateTime)
        FTimer->start();
}

bool TXoTimer::Enabled() const
{
    return FTimer->isActive();
}

bool TXoTimer::CanDeliverDateChanged() const
{
    if (DialogWindowQuery() && DialogWindowQuery()())
        return false;
    for (IXoTimerListener* listener : FListeners)
        if (!listener->CanProcessDateChangedEventNow())
            return false;
    return true;
}

void TXoTimer::DoTimer()
{
    if (FFileOpenedTime == NullDateTime)
        return;
    const TDateTime now = Now();
    if (TDateUtils::SameDate(FFileOpenedTime, now) || !CanDeliverDateChanged())
        return;
    FFileOpenedTime = now;
    // A listener may unregister itself or another while it is told.
    const std::vector<IXoTimerListener*> listeners = FListeners;
    for (IXoTimerListener* listener : listeners)
        if (std::find(FListeners.begin(), FListeners.end(), listener) != FListeners.end())
            listener->DateChanged();
}
