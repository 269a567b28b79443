/*
 * Holds one process-wide set of three replaceable services and hands them out as raw pointers. The
 * set shares ownership, so a returned pointer is sure to stay valid only until that service is
 * replaced or cleared.
 */
#include "XoDBFileMgrServices.h"

namespace {

struct TInstalled {
    std::shared_ptr<IXoDBFileRepairService> Repair;
    std::shared_ptr<IXoDBFileMgrDialogs> Dialogs;
    std::shared_ptr<IXoDBFileMgrApplication> Application;
};

TInstalled& Installed()
{
    // Built on first use, so installing a service does not depend on the order of static
    // initialisation.
    static TInstalled installed;
    return installed;
}

} // namespace

IXoDBFileRepairService* TXoDBFileMgrServices::Repair()
{
    return Installed().Repair.get();
}
void TXoDBFileMgrServices::SetRepair(std::shared_ptr<IXoDBFileRepairService> AValue)
{
    Installed().Repair = std::move(AValue);
}
IXoDBFileMgrDialogs* TXoDBFileMgrServices::Dialogs()
{
    return Installed().Dialogs.get();
}
void TXoDBFileMgrServices::SetDialogs(std::shared_ptr<IXoDBFileMgrDialogs> AValue)
{
    Installed().Dialogs = std::move(AValue);
}
IXoDBFileMgrApplication* TXoDBFileMgrServices::Application()
{
    return Installed().Application.get();
}
void TXoDBFileMgrServices::SetApplication(std::shared_ptr<IXoDBFileMgrApplication> AValue)
{
    Installed().Application = std::move(AValue);
}
void TXoDBFileMgrServices::Clear()
{
    Installed() = TInstalled();
}
