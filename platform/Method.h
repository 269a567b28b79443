#pragma once

#include "Exception.h"

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>

// A callback with an identity: the object it is bound to (its data) and the
// member or function it calls (its code). Two methods are equal when both are
// equal, so a listener can be added to a list and later removed by naming the
// same object and member again, which std::function alone cannot do.
//
//   TMethod m(this, &TMyForm::DataChanged);    // member of an object
//   TMethod f(&FreeFunction);                   // plain function (no data)
//   TMethod t = TMethod::Make<void(TObject*)>(this, &FTag, [this](TObject* s) { ... });
//                                               // any callable, identity given
//   m.Invoke<void(TObject*)>(sender);
//
// The call signature is checked at Invoke: calling with another signature than
// the method was made with raises EInvalidOperation.
class TMethod {
public:
    TMethod() = default;

    // A member of an object of that class or a class derived from it.
    template <class TObj, class TClass, class TRet, class... TArgs>
    TMethod(TObj* AObject, TRet (TClass::*AMember)(TArgs...))
    {
        TClass* target = AObject;
        FData = target;
        FCode = CodeOf(AMember);
        SetCallable<TRet(TArgs...)>(
            [target, AMember](TArgs... AArgs) -> TRet { return (target->*AMember)(std::forward<TArgs>(AArgs)...); });
    }

    template <class TObj, class TClass, class TRet, class... TArgs>
    TMethod(const TObj* AObject, TRet (TClass::*AMember)(TArgs...) const)
    {
        const TClass* target = AObject;
        FData = target;
        FCode = CodeOf(AMember);
        SetCallable<TRet(TArgs...)>(
            [target, AMember](TArgs... AArgs) -> TRet { return (target->*AMember)(std::forward<TArgs>(AArgs)...); });
    }

    template <class TRet, class... TArgs> explicit TMethod(TRet (*AFunction)(TArgs...))
    {
        FCode = CodeOf(AFunction);
        SetCallable<TRet(TArgs...)>(AFunction);
    }

    // Any callable, with the identity given: AData the object it belongs to,
    // ACode an address that tells this callable from the object's others.
    template <class TSig, class TCallable>
    static TMethod Make(const void* AData, const void* ACode, TCallable&& ACallable)
    {
        TMethod result;
        result.FData = AData;
        result.FCode = CodeOf(ACode);
        result.SetCallable<TSig>(std::function<TSig>(std::forward<TCallable>(ACallable)));
        return result;
    }

    bool IsAssigned() const { return static_cast<bool>(FCallable); }
    explicit operator bool() const { return IsAssigned(); }
    // The object the method is bound to (nullptr for a plain function).
    const void* Data() const { return FData; }

    // Same code and same data.
    bool operator==(const TMethod& AOther) const
    {
        return FData == AOther.FData && SameType(FCode.Type, AOther.FCode.Type) && FCode.Bytes == AOther.FCode.Bytes;
    }

    // The callable, as made; raises EInvalidOperation for an empty method or another signature.
    template <class TSig> const std::function<TSig>& Function() const
    {
        if (!FCallable)
            throw EInvalidOperation(QStringLiteral("Call of an unassigned method"));
        if (!SameType(FSignature, &typeid(TSig)))
            throw EInvalidOperation(QStringLiteral("Method called with another signature than it was made with"));
        return *static_cast<const std::function<TSig>*>(FCallable.get());
    }

    template <class TSig, class... TArgs> decltype(auto) Invoke(TArgs&&... AArgs) const
    {
        return Function<TSig>()(std::forward<TArgs>(AArgs)...);
    }

private:
    // The code identity: the bytes of the member or function pointer, and its type
    // (member pointers of different types never compare equal).
    struct TCode {
        const std::type_info* Type = nullptr;
        std::array<unsigned char, 2 * sizeof(void*)> Bytes{};
    };

    static bool SameType(const std::type_info* A, const std::type_info* B) { return A == B || (A && B && *A == *B); }

    template <class TPointer> static TCode CodeOf(TPointer APointer)
    {
        static_assert(sizeof(TPointer) <= sizeof(TCode::Bytes), "pointer too large for a method identity");
        TCode code;
        code.Type = &typeid(TPointer);
        std::memcpy(code.Bytes.data(), &APointer, sizeof(TPointer));
        return code;
    }

    template <class TSig> void SetCallable(std::function<TSig> AFunction)
    {
        FSignature = &typeid(TSig);
        FCallable = std::make_shared<const std::function<TSig>>(std::move(AFunction));
    }

    const void* FData = nullptr;
    TCode FCode;
    const std::type_info* FSignature = nullptr;
    std::shared_ptr<const void> FCallable;
};
