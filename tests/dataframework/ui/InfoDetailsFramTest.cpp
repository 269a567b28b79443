/*
 * Checks that a lookup by record class returns the frame class registered last, and that the frame
 * it creates is of that type. The registry is shared through static calls, so the test saves the
 * entry it finds and puts it back at the end.
 */
#include "InfoDetailsFram.h"

#include "qvDomainBase.h"

#include <gtest/gtest.h>

namespace {

// Two frames that could show the same record class.
class TFirstDetailsFrame : public TInfoDetailsFrame {
public:
    using TInfoDetailsFrame::TInfoDetailsFrame;
    static TDomainClass ClassGetInfoClass() { return TDomainObject::ClassType(); }
    TDomainClass GetInfoClass() const override { return ClassGetInfoClass(); }
    void SetInfoObject(TInfoObject* AInfoObject) override { Shown = AInfoObject; }
    TInfoObject* Shown = nullptr;
};

// Derives from the first frame, so a cast to this type fails on a plain first frame and proves
// which one was created.
class TSecondDetailsFrame : public TFirstDetailsFrame {
public:
    using TFirstDetailsFrame::TFirstDetailsFrame;
};

TEST(InfoDetailsFrame, TheLaterRegistrationForAClassWins)
{
    const TDomainClass recordClass = TDomainObject::ClassType();
    const TInfoDetailsFrameClass before = TInfoDetailsFrame::GetInfoDetailsFrameClass(recordClass);
    // Static because the registry hands back these same addresses, which must stay valid while
    // registered.
    static const TInfoDetailsFrameClassOf<TFirstDetailsFrame> first;
    static const TInfoDetailsFrameClassOf<TSecondDetailsFrame> second;

    TInfoDetailsFrame::RegisterInfoDetailsFrame(recordClass, &first);
    EXPECT_EQ(TInfoDetailsFrame::GetInfoDetailsFrameClass(recordClass), &first);
    TInfoDetailsFrame::RegisterInfoDetailsFrame(recordClass, &second);
    EXPECT_EQ(TInfoDetailsFrame::GetInfoDetailsFrameClass(recordClass), &second);

    std::unique_ptr<TInfoDetailsFrame> frame(TInfoDetailsFrame::GetInfoDetailsFrameClass(recordClass)->Create(nullptr));
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(dynamic_cast<TSecondDetailsFrame*>(frame.get()), nullptr);
    EXPECT_EQ(frame->GetInfoClass(), recordClass);

    // One call empties the entry: the lookup gives null and does not fall back to the first frame
    // class.
    TInfoDetailsFrame::UnRegisterInfoDetailsFrame(recordClass);
    EXPECT_EQ(TInfoDetailsFrame::GetInfoDetailsFrameClass(recordClass), nullptr);
    if (before)
        TInfoDetailsFrame::RegisterInfoDetailsFrame(recordClass, before);
}

} // namespace
