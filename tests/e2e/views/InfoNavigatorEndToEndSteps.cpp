/*
 * Shows the navigator pane beside the contacts and the events and captures the main window with
 * it. Both steps go through one helper, which switches the work page by the record class's own
 * type number and hands back the navigator that is then active. The contacts step also changes the
 * selection in the navigator's trees and resets it after the capture, because the window is shared
 * with later steps.
 */
#include "InfoNavigatorEndToEndSteps.h"

#include "Contact.h"
#include "EndToEndRun.h"
#include "Event.h"
#include "InfoNavigatorFram.h"
#include "MainFrm.h"
#include "WorkPageIntf.h"
#include "qvTreeListUtils.h"

#include <QCoreApplication>
#include <QTreeWidgetItemIterator>

namespace {

// Returns null when the active navigator is of another type, so callers must check before using
// it. Events are processed between the switch and the question.
TInfoNavigatorFrame* ShowKind(TMainForm* AWindow, int32_t AInfoTypeID)
{
    AWindow->ShowWorkPage(TWorkPageKind::wpkInfo, AInfoTypeID);
    QCoreApplication::processEvents();
    return dynamic_cast<TInfoNavigatorFrame*>(AWindow->GetActiveWorkPageNavigator());
}

} // namespace

void RegisterInfoNavigatorEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("ContactsNavigatorPane"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        TInfoNavigatorFrame* navigator = ShowKind(window, TContact::InfoClass()->InfoTypeID());
        if (navigator)
            for (QTreeWidgetItemIterator it(navigator->tvInfoFolder()); *it; ++it)
                if ((*it)->text(0) == QLatin1String("Work")) {
                    // The iterator walks nested items too, so the group is found at any depth; the
                    // first match wins.
                    navigator->tvInfoFolder()->setCurrentItem(*it);
                    break;
                }
        QCoreApplication::processEvents();
        ARun.Capture(window, QStringLiteral("ContactsNavigatorPane"));
        // back to all contacts for the steps that follow
        if (navigator) {
            navigator->tvAllInfos()->setCurrentItem(navigator->tvAllInfos()->topLevelItem(0));
            QCoreApplication::processEvents();
        }
    });
    TEndToEndRun::RegisterStep(QStringLiteral("EventsNavigatorPane"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        ShowKind(window, TEvent::InfoClass()->InfoTypeID());
        QCoreApplication::processEvents();
        ARun.Capture(window, QStringLiteral("EventsNavigatorPane"));
    });
}
