/*
 * Links the ad centre to the program: the address comes from the locale, the next check date from
 * the user options, and new ads go to the main window. The date that SetCheckForAdsNextDate saves
 * is the one CheckForAdsAtStartup compares with today.
 */
#include "XoAdListener.h"

#include "DateTimeCore.h"
#include "Local.h"
#include "MainFrm.h"
#include "Options.h"
#include "qvTypes.h"
#include "qvUIUtils.h"

#include <QPointer>

#include <cmath>

void TXoAdListener::GetAdInfoURL(QString& AURL)
{
    AURL = TLocal::Sole()->AdInfoURL();
}

void TXoAdListener::AddAds(const QStringList& AdTexts, const QStringList& AdURLs,
                           const QVector<int32_t>& AdDisplaySecondsArray)
{
    TMainForm* main = TMainForm::Instance();
    if (!main || main->Finalized())
        return;
    // The window may go before the call runs: then the ads are dropped.
    const QPointer<TMainForm> target(main);
    QMetaObject::invokeMethod(
        main,
        TUIUtils::Guarded([target, AdTexts, AdURLs, AdDisplaySecondsArray] {
            // QPointer only notices a deleted window; one that was finalized while the call waited
            // needs the second test.
            if (target && !target->Finalized())
                target->AddAds(AdTexts, AdURLs, AdDisplaySecondsArray);
        }),
        Qt::QueuedConnection);
}

bool TXoAdListener::CheckForAdsAtStartup()
{
    const TDateTime next = TOptions::Sole()->CheckForAdsNextDate();
    if (next == NullDateTime)
        return true;
    // Compares whole days: a next date of 45000.75 is due from 45000 on, whatever its time of day.
    return std::floor(Date()) >= std::floor(next);
}

void TXoAdListener::SetCheckForAdsNextDate(TDateTime AValue)
{
    TOptions* options = TOptions::Sole();
    options->SetCheckForAdsNextDate(AValue);
    options->Save();
}

void RegisterXoAdListener()
{
    TqvAdCenter::Sole()->Init([] { return std::make_unique<TXoAdListener>(); });
}
