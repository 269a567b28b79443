// The painting lock: it switches a widget's painting off for its scope and
// on again afterwards, and leaves alone a widget whose painting is already
// off, so that a widget locked while a window around it was locked paints
// again once the window does.

#include "qvUpdatesLock.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(qvUpdatesLock, LocksForItsScopeAndLeavesAWidgetAlreadyOffAsItFoundIt)
{
    struct TCase {
        const char* Name;
        bool WindowLocked; // an outer lock on the window around the widget
        bool OwnSwitchOff; // the widget's own painting switched off before
        bool LockedHere;   // this lock switched it off
        bool PaintsAfter;  // the widget paints once the window's lock is gone
    } cases[] = {
        {"a painting widget", false, false, true, true},
        {"inside a locked window", true, false, false, true},
        {"switched off by itself", false, true, false, false},
    };
    for (const TCase& c : cases) {
        QWidget window;
        auto* widget = new QWidget(&window);
        if (c.OwnSwitchOff)
            widget->setUpdatesEnabled(false);
        {
            TqvUpdatesLock outer(c.WindowLocked ? &window : nullptr);
            {
                TqvUpdatesLock lock(widget);
                EXPECT_EQ(lock.Locked(), c.LockedHere) << c.Name;
                EXPECT_FALSE(widget->updatesEnabled()) << c.Name;
            }
        }
        EXPECT_EQ(widget->updatesEnabled(), c.PaintsAfter) << c.Name;
    }

    // a widget gone before its lock ends
    auto* gone = new QWidget;
    TqvUpdatesLock lock(gone);
    delete gone;
}
