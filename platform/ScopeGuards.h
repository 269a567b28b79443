#pragma once

// Guards of paired calls (BeginUpdate/EndUpdate, DisableControls/EnableControls
// and the like), as QSignalBlocker is for blockSignals: the guard makes the
// opening call when it is made and the closing call once, when its scope is
// left, normally or by an error. Each pair's guard is declared once, beside
// the class that owns the pair (TStringListUpdate beside TStringList,
// TDataSetControlsGuard beside TDataSet, ...); TClosingCall closes a pair
// that has no guard of its own, as QScopeGuard does.
//
// The closing call's own error: on a normal exit it reaches the caller, as
// from a call written after the block. While an error leaves the scope, that
// error is the one the caller gets and the closing call's goes to
// ReportHandledError. End() makes the closing call before the scope ends
// (its errors raise); afterwards the guard does nothing.
//
// What a block puts back only when it fails (a row it added, a state it
// changed) is TUndoOnError's. A flag or a counter that a block sets and puts
// back is QScopedValueRollback's.

#include "qvErrorReport.h"

#include <QString>

#include <exception>
#include <utility>

class TScopeGuards {
public:
    // The closing call of a guard whose scope ends; AUncaught is
    // std::uncaught_exceptions() when the guard was made.
    template <class F> static void CloseAtScopeEnd(int AUncaught, const char* AWhat, F&& AClose)
    {
        if (std::uncaught_exceptions() > AUncaught) {
            try {
                AClose();
            } catch (...) {
                ReportHandledError(QString::fromLatin1(AWhat));
            }
            return;
        }
        AClose();
    }
};

// The pair AOpen/AClose of one object. A null object makes a guard that does
// nothing, for the places that bracket only when there is an object.
template <class T, void (T::*AOpen)(), void (T::*AClose)()> class TScopedPair {
public:
    TScopedPair(T* AObject, const char* AWhat) : FWhat(AWhat)
    {
        if (AObject)
            (AObject->*AOpen)();
        FObject = AObject;
    }
    TScopedPair(T& AObject, const char* AWhat) : TScopedPair(&AObject, AWhat) {}
    ~TScopedPair() noexcept(false)
    {
        if (T* object = std::exchange(FObject, nullptr))
            TScopeGuards::CloseAtScopeEnd(FUncaught, FWhat, [object] { (object->*AClose)(); });
    }
    TScopedPair(const TScopedPair&) = delete;
    TScopedPair& operator=(const TScopedPair&) = delete;

    void End()
    {
        if (T* object = std::exchange(FObject, nullptr))
            (object->*AClose)();
    }

private:
    T* FObject = nullptr;
    const char* FWhat;
    int FUncaught = std::uncaught_exceptions();
};

// The closing call AClose of a pair opened before the guard was made.
template <class F> class TClosingCall {
public:
    TClosingCall(F AClose, const char* AWhat) : FClose(std::move(AClose)), FWhat(AWhat) {}
    ~TClosingCall() noexcept(false)
    {
        if (std::exchange(FActive, false))
            TScopeGuards::CloseAtScopeEnd(FUncaught, FWhat, FClose);
    }
    TClosingCall(const TClosingCall&) = delete;
    TClosingCall& operator=(const TClosingCall&) = delete;

    void End()
    {
        if (std::exchange(FActive, false))
            FClose();
    }

private:
    F FClose;
    const char* FWhat;
    bool FActive = true;
    int FUncaught = std::uncaught_exceptions();
};

// The call AUndo that puts back what a block did, made only when the scope is
// left by an error (as a transaction scope rolls back unless it was
// committed): the row a failed step added, the state it changed. The block's
// error is the one the caller gets; AUndo's own error goes to
// ReportHandledError. On a normal exit nothing is called.
template <class F> class TUndoOnError {
public:
    TUndoOnError(F AUndo, const char* AWhat) : FUndo(std::move(AUndo)), FWhat(AWhat) {}
    ~TUndoOnError()
    {
        if (std::uncaught_exceptions() > FUncaught)
            TScopeGuards::CloseAtScopeEnd(FUncaught, FWhat, FUndo);
    }
    TUndoOnError(const TUndoOnError&) = delete;
    TUndoOnError& operator=(const TUndoOnError&) = delete;

private:
    F FUndo;
    const char* FWhat;
    int FUncaught = std::uncaught_exceptions();
};
