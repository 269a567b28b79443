#pragma once

// Procedure calls packed into a record, so that they can be handed on and run
// later: the busy-cursor operations and the data checker of editors run their
// work through it.

#include "Object.h"

#include <QVariant>

#include <cstdint>
#include <functional>

class TDomainObject;

// The five shapes of a packed procedure.
using TProc = std::function<void()>;
using TIntParaProc = std::function<void(int32_t)>;
using TObjParaProc = std::function<void(TObject*)>;
using TDomainObjParaProc = std::function<void(TDomainObject*)>;
using TVarParaProc = std::function<void(const QVariant&)>;

// One procedure and its argument. At most one procedure is set; a default-made
// record has none and zero arguments.
struct TCallProcInfo {
    TProc ProcNoPara;
    TIntParaProc ProcIntPara;
    TObjParaProc ProcObjPara;
    TDomainObjParaProc ProcDomainObjPara;
    TVarParaProc ProcVarPara;
    int32_t IntPara = 0;
    TObject* ObjPara = nullptr;
    QVariant VarPara;
};

class TProcCaller {
public:
    // A record with the one procedure and its argument set. A procedure that
    // takes a domain object keeps its argument in ObjPara too. A callable that
    // fits two shapes (a lambda taking TObject* fits both object shapes) is
    // passed as the std::function of the shape meant.
    static TCallProcInfo GetCallProcInfo(TProc AProc);
    static TCallProcInfo GetCallProcInfo(TIntParaProc AProc, int32_t AIntPara);
    static TCallProcInfo GetCallProcInfo(TObjParaProc AProc, TObject* AObjPara);
    static TCallProcInfo GetCallProcInfo(TDomainObjParaProc AProc, TObject* AObjPara);
    static TCallProcInfo GetCallProcInfo(TVarParaProc AProc, const QVariant& AVarPara);

    // Runs the first procedure that is set, tested in the order ProcNoPara,
    // ProcIntPara, ProcObjPara, ProcDomainObjPara, ProcVarPara, with its
    // argument; a record without one does nothing. Errors pass to the caller.
    static void Call(const TCallProcInfo& ACallProcInfo);
};
