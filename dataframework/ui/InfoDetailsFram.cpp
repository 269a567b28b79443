/*
 * Keeps one program-wide map from record class name to frame class; registering, removing and
 * looking up all go through it.
 */
#include "InfoDetailsFram.h"

#include "qvContnrs.h"

#include <memory>

namespace {

// Record class name -> frame class; keys keep their letter case, the frame
// classes are not owned.
IqvStrObjMap& Registry()
{
    // Built on first use, so registrations made during static initialization find it ready.
    static const std::unique_ptr<IqvStrObjMap> registry = std::make_unique<TqvHashStrObjMap>(false, true);
    return *registry;
}

} // namespace

TInfoDetailsFrame::TInfoDetailsFrame(QWidget* AOwner) : TqvBaseFrame(AOwner) {}

// Does nothing here; a frame that must react overrides it.
void TInfoDetailsFrame::SetReadOnly(bool /*AReadOnly*/) {}

void TInfoDetailsFrame::RegisterInfoDetailsFrame(TDomainClass AInfoClass, TInfoDetailsFrameClass AFrameClass)
{
    // The map takes non-const pointers; the lookup gives const back.
    Registry().SetObject(AInfoClass->ClassName(), const_cast<TInfoDetailsFrameClassInfo*>(AFrameClass));
}

void TInfoDetailsFrame::UnRegisterInfoDetailsFrame(TDomainClass AInfoClass)
{
    Registry().Remove(AInfoClass->ClassName());
}

TInfoDetailsFrameClass TInfoDetailsFrame::GetInfoDetailsFrameClass(TDomainClass AInfoClass)
{
    // The unchecked downcast holds because only RegisterInfoDetailsFrame adds entries.
    return static_cast<TInfoDetailsFrameClass>(Registry().GetObject(AInfoClass->ClassName()));
}

#include "moc_InfoDetailsFram.cpp"
