#pragma once

// The ad centre: the short announcements shown as rotating links in the main
// window's status bar. The program hands the centre its listener class once
// (Init); the centre asks the listener where ads come from and whether a check
// is due, and gives it the ads it gets. It also holds the inline ads the
// program starts with.
//
// This unit is the seam the shell uses: the centre's own download and ad
// format belong to the online services, which register the concrete centre
// (RegisterSoleClass). The base centre holds no inline ads and, when started,
// fetches nothing.

#include "qvDateUtils.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

// What the centre asks of the program. Every call runs on the main thread.
class TqvAdListener {
public:
    TqvAdListener() = default;
    virtual ~TqvAdListener() = default;
    TqvAdListener(const TqvAdListener&) = delete;
    TqvAdListener& operator=(const TqvAdListener&) = delete;

    // The address of the ad information.
    virtual void GetAdInfoURL(QString& AURL) { AURL.clear(); }
    // New ads: texts, addresses and display seconds, index by index.
    virtual void AddAds(const QStringList& AdTexts, const QStringList& AdURLs,
                        const QVector<int32_t>& AdDisplaySecondsArray)
    {
        (void)AdTexts;
        (void)AdURLs;
        (void)AdDisplaySecondsArray;
    }
    // Whether the centre checks for ads when it starts.
    virtual bool CheckForAdsAtStartup() { return false; }
    // The date of the next check.
    virtual void SetCheckForAdsNextDate(TDateTime AValue) { (void)AValue; }
};

// Makes the program's listener: the centre is given the maker and makes its
// listener with it in Init.
using TqvAdListenerClass = std::function<std::unique_ptr<TqvAdListener>()>;

class TqvAdCenter {
public:
    TqvAdCenter();
    virtual ~TqvAdCenter();
    TqvAdCenter(const TqvAdCenter&) = delete;
    TqvAdCenter& operator=(const TqvAdCenter&) = delete;

    // The program's centre, made on first use (of the registered class).
    static TqvAdCenter* Sole(bool ACreate = true);
    // Chooses the concrete centre (nullptr: the base); frees the one made.
    static void RegisterSoleClass(std::function<TqvAdCenter*()> AFactory);

    // Makes the listener from its class; a later Init replaces it, an empty
    // class removes it.
    void Init(const TqvAdListenerClass& AListenerClass);
    TqvAdListener* Listener() const { return FListener.get(); }
    bool HasStarted() const { return FStarted; }
    // Starts the centre once; later calls do nothing.
    void Start();
    // Ends the centre's background work (aborts its transfer and waits a
    // bounded time); the main window calls it when it shuts down.
    virtual void Stop() {}
    // The ads the program starts with.
    virtual void GetInlineAds(QStringList& AdTexts, QStringList& AdURLs, QVector<int32_t>& AdDisplaySecondsArray);

protected:
    // The centre's own work once started (the base does none).
    virtual void DoStart() {}

private:
    std::unique_ptr<TqvAdListener> FListener;
    bool FStarted = false;
};
