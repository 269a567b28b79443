/*
 * Keeps the program's single ad centre in a holder built on first use, owns the listener that Init
 * makes, and lets DoStart run once; the base centre answers with empty ad lists.
 */
#include "qvAdCenter.h"

#include "qvSole.h"

namespace {

TSoleHolder<TqvAdCenter>& Holder()
{
    static TSoleHolder<TqvAdCenter> holder;
    return holder;
}

} // namespace

TqvAdCenter::TqvAdCenter() = default;
TqvAdCenter::~TqvAdCenter() = default;

TqvAdCenter* TqvAdCenter::Sole(bool ACreate)
{
    return Holder().Get(ACreate);
}

void TqvAdCenter::RegisterSoleClass(std::function<TqvAdCenter*()> AFactory)
{
    Holder().RegisterClass(std::move(AFactory));
}

void TqvAdCenter::Init(const TqvAdListenerClass& AListenerClass)
{
    FListener = AListenerClass ? AListenerClass() : nullptr;
}

void TqvAdCenter::Start()
{
    if (FStarted)
        return;
    // Set before DoStart runs, so a Start called from inside it returns at once.
    FStarted = true;
    DoStart();
}

void TqvAdCenter::GetInlineAds(QStringList& AdTexts, QStringList& AdURLs, QVector<int32_t>& AdDisplaySecondsArray)
{
    AdTexts.clear();
    AdURLs.clear();
    AdDisplaySecondsArray.clear();
}
