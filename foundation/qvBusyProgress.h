#pragma once

#include <QList>

// The progress arithmetic of the busy box: a bar of Max positions (one per
// pixel of the bar), a stack of shares for nested sub-tasks and the positions
// that finished sub-tasks already fill. Positions never leave 0..Max.
class TqvBusyProgress {
public:
    explicit TqvBusyProgress(int AMax = 100);

    int Max() const { return FMax; }
    // The last position reported.
    int Position() const { return FPosition; }
    // Finished sub-tasks count with their whole share; a sub-task that ends
    // counts from where it started, so nested shares are not counted twice.
    // Nesting depth of sub-tasks (0 while only the whole task runs).
    int SubTaskDepth() const { return static_cast<int>(FFactors.size()) - 1; }

    // The following reports are relative to a sub-task that owns APercent of
    // the share of the running (sub-)task.
    void StartSubTask(float APercent);
    // The sub-task's whole share counts as done. Ending more sub-tasks than were
    // started is a programming error; the whole task's share is never popped.
    void EndSubTask();
    // Moves to APercent (0 to 1) of the running sub-task and answers the
    // position: Trunc(Max x APercent x share) plus the finished shares.
    int UpdateProgress(float APercent);
    // The same for APosition of AMax steps; nothing when AMax is not positive.
    int UpdateProgress(int APosition, int AMax);

private:
    int Clamp(long long AValue) const;

    int FMax;
    int FPosition = 0;
    int FRelativePosition = 0;
    struct TSubTask {
        float Factor;      // share of the whole bar
        int StartPosition; // finished positions when the sub-task started
    };
    QList<TSubTask> FFactors;
};
