/*
 * Packs a procedure with its argument into a record and later runs it. Each GetCallProcInfo
 * overload fills one procedure slot and the matching argument, leaving the rest at their defaults.
 * Call then finds the filled slot and passes on the stored argument.
 */
#include "qvProcTypes.h"

#include "qvDomainBase.h"

TCallProcInfo TProcCaller::GetCallProcInfo(TProc AProc)
{
    TCallProcInfo result;
    result.ProcNoPara = std::move(AProc);
    return result;
}

TCallProcInfo TProcCaller::GetCallProcInfo(TIntParaProc AProc, int32_t AIntPara)
{
    TCallProcInfo result;
    result.ProcIntPara = std::move(AProc);
    result.IntPara = AIntPara;
    return result;
}

// Only the pointer is stored, so the object must still exist when Call runs.
TCallProcInfo TProcCaller::GetCallProcInfo(TObjParaProc AProc, TObject* AObjPara)
{
    TCallProcInfo result;
    result.ProcObjPara = std::move(AProc);
    result.ObjPara = AObjPara;
    return result;
}

TCallProcInfo TProcCaller::GetCallProcInfo(TDomainObjParaProc AProc, TObject* AObjPara)
{
    TCallProcInfo result;
    result.ProcDomainObjPara = std::move(AProc);
    result.ObjPara = AObjPara;
    return result;
}

TCallProcInfo TProcCaller::GetCallProcInfo(TVarParaProc AProc, const QVariant& AVarPara)
{
    TCallProcInfo result;
    result.ProcVarPara = std::move(AProc);
    result.VarPara = AVarPara;
    return result;
}

// An empty std::function tests false, so a record packed with one runs nothing. For the domain
// shape, dynamic_cast yields null when ObjPara is null or another kind of object, and the
// procedure still runs, so it must accept null.
void TProcCaller::Call(const TCallProcInfo& ACallProcInfo)
{
    if (ACallProcInfo.ProcNoPara)
        ACallProcInfo.ProcNoPara();
    else if (ACallProcInfo.ProcIntPara)
        ACallProcInfo.ProcIntPara(ACallProcInfo.IntPara);
    else if (ACallProcInfo.ProcObjPara)
        ACallProcInfo.ProcObjPara(ACallProcInfo.ObjPara);
    else if (ACallProcInfo.ProcDomainObjPara)
        ACallProcInfo.ProcDomainObjPara(dynamic_cast<TDomainObject*>(ACallProcInfo.ObjPara));
    else if (ACallProcInfo.ProcVarPara)
        ACallProcInfo.ProcVarPara(ACallProcInfo.VarPara);
}
