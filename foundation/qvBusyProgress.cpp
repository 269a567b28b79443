/*
 * Scales each report by the share on top of a stack and adds the positions that finished sub-tasks
 * fill. StartSubTask multiplies the shares going down, EndSubTask turns the popped share into
 * finished positions, and the bottom entry stays, so last() has an entry to read.
 */
#include "qvBusyProgress.h"

#include <QtGlobal>

#include <cmath>

TqvBusyProgress::TqvBusyProgress(int AMax) : FMax(qMax(0, AMax))
{
    FFactors.append({1.0f, 0});
}

void TqvBusyProgress::StartSubTask(float APercent)
{
    FFactors.append({FFactors.last().Factor * APercent, FRelativePosition});
}

void TqvBusyProgress::EndSubTask()
{
    Q_ASSERT_X(FFactors.size() > 1, "TqvBusyProgress::EndSubTask", "no sub-task is running");
    if (FFactors.size() <= 1)
        return;
    // The sub-task's share is added to where it started, so the shares of
    // sub-tasks nested inside it are not counted twice.
    const TSubTask task = FFactors.takeLast();
    // Assigned, not added: with FMax 200, a nested half of a half ends at 50, then its parent ends
    // at 100 + 0 = 100, not 150.
    FRelativePosition =
        Clamp(static_cast<long long>(std::trunc(static_cast<double>(FMax) * task.Factor)) + task.StartPosition);
}

int TqvBusyProgress::UpdateProgress(float APercent)
{
    if (!std::isfinite(APercent))
        return FPosition;
    const double share = static_cast<double>(FMax) * static_cast<double>(APercent) * FFactors.last().Factor;
    FPosition = Clamp(static_cast<long long>(std::trunc(share)) + FRelativePosition);
    return FPosition;
}

int TqvBusyProgress::UpdateProgress(int APosition, int AMax)
{
    if (AMax <= 0)
        return FPosition;
    return UpdateProgress(static_cast<float>(APosition) / static_cast<float>(AMax));
}

int TqvBusyProgress::Clamp(long long AValue) const
{
    if (AValue < 0)
        return 0;
    if (AValue > FMax)
        return FMax;
    return static_cast<int>(AValue);
}
