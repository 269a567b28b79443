// The main window's side of the online services: the news centre, which the
// exchange layer provides through TMainForm::SetOnlineServices, and the ad
// centre's thread. The program's start is counted before the status bar reads
// its inline ads; the centres start on the messages the window posts to
// itself after the first data file was opened; their threads are aborted and
// joined when the window shuts down. With no addresses configured, the
// default, the centres send nothing.

#include "MainFrm.h"

#include "StateKeepers.h"
#include "qvAdCenter.h"
#include "qvErrorReport.h"

namespace {

TMainForm::TOnlineServices& OnlineServicesHolder()
{
    static TMainForm::TOnlineServices services;
    [[maybe_unused]] static const bool kept = KeepState(services);
    return services;
}

} // namespace

void TMainForm::SetOnlineServices(TOnlineServices AServices)
{
    OnlineServicesHolder() = std::move(AServices);
}

const TMainForm::TOnlineServices& TMainForm::OnlineServices()
{
    return OnlineServicesHolder();
}

void TMainForm::CountOnlineServicesStart()
{
    const TOnlineServices& services = OnlineServices();
    if (!services.CountStart)
        return;
    try {
        services.CountStart();
    } catch (...) {
        // the online services show no failure (only the user's update check does); a start not counted costs nothing
    }
}

void TMainForm::StopOnlineServices()
{
    try {
        if (const TOnlineServices& services = OnlineServices(); services.Stop)
            services.Stop();
        if (TqvAdCenter* ads = TqvAdCenter::Sole(false))
            ads->Stop();
    } catch (...) {
        // shutting down goes on
        ReportHandledError(QStringLiteral("stopping the online services"));
    }
}
