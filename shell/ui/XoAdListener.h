#pragma once

// The program's ad listener: where the ad centre fetches ads (the locale's ad
// information address), whether it checks at start-up ("General"/
// "CheckForAdsNextDate" missing, or today not before it), the next check date
// (saved with the user options at once) and new ads, which reach the main
// window through a queued call and are dropped when the window is gone.

#include "qvAdCenter.h"

class TXoAdListener : public TqvAdListener {
public:
    void GetAdInfoURL(QString& AURL) override;
    void AddAds(const QStringList& AdTexts, const QStringList& AdURLs,
                const QVector<int32_t>& AdDisplaySecondsArray) override;
    bool CheckForAdsAtStartup() override;
    void SetCheckForAdsNextDate(TDateTime AValue) override;
};

// Hands the listener class to the ad centre (TqvAdCenter::Sole()->Init).
void RegisterXoAdListener();
