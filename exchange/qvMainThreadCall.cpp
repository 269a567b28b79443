#include "qvMainThreadCall.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

bool RunInMainThreadUnless(const std::function<bool()>& ATerminated, const std::function<void()>& AProc)
{
    struct TState {
        std::mutex Lock;
        std::condition_variable Done;
        bool Finished = false;
        bool Abandoned = false;
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || ATerminated())
        return false;
    auto state = std::make_shared<TState>();
    QMetaObject::invokeMethod(
        app,
        [state, AProc] {
            // under the lock: the worker either still waits for this call or
            // has given it up, and then nothing of its frame is touched
            std::lock_guard<std::mutex> guard(state->Lock);
            if (state->Abandoned)
                return;
            try {
                AProc();
            } catch (...) {
                // the online services show no failure (only the user's update check does); the worker goes on
            }
            state->Finished = true;
            state->Done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(state->Lock);
    while (!state->Finished) {
        if (ATerminated()) {
            state->Abandoned = true;
            return false;
        }
        state->Done.wait_for(lock, std::chrono::milliseconds(50));
    }
    return true;
}
