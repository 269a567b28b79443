// Every record editor appears laid out: at the moment its window is shown it
// already has the size its first page needs, and it keeps that size once the
// pending layout work is done. (A window that grows only after it is on
// screen is seen with its rows squeezed first; on a busy X server the window
// system even hands the smaller size back to it for a moment after it grew.)

#include "Contact.h"
#include "Diary.h"
#include "EditInfoBaseFrm.h"
#include "EditorKindCases.h"
#include "EditorsFileTest.h"
#include "Event.h"
#include "Note.h"
#include "PasswordKinds.h"
#include "StickyNote.h"
#include "Task.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// What an editor window looked like at the moment it was first shown.
struct TShownState {
    QSize Size;
    // what its layout asked for then
    QSize Needed;
};

// Notes the state of the first editor window shown while it lives.
class TFirstShowRecorder : public QObject {
public:
    TFirstShowRecorder() { qApp->installEventFilter(this); }
    ~TFirstShowRecorder() override { qApp->removeEventFilter(this); }
    std::optional<TShownState> State;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        auto* form = qobject_cast<TEditInfoBaseForm*>(AWatched);
        if (State || !form || AEvent->type() != QEvent::Show || AEvent->spontaneous() || !form->isWindow())
            return false;
        TShownState state;
        state.Size = form->size();
        state.Needed = form->minimumSizeHint();
        State = state;
        return false;
    }
};

class EditorOpeningSizeTest : public TEditorsFileTest, public ::testing::WithParamInterface<TKindCase> {};

TEST_P(EditorOpeningSizeTest, TheEditorIsShownAtTheSizeItsFirstPageNeedsAndKeepsIt)
{
    const TInfoClass kind = GetParam().Class();
    // a new record's editor, made and shown by the opener
    QPointer<TEditInfoBaseForm> form;
    std::optional<TShownState> shown;
    {
        TFirstShowRecorder recorder;
        form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(kind));
        shown = recorder.State;
    }
    ASSERT_TRUE(form);
    ASSERT_TRUE(shown) << "the editor was not shown";
    EXPECT_GE(shown->Size.height(), shown->Needed.height()) << "shown lower than its layout needs";
    EXPECT_GE(shown->Size.width(), shown->Needed.width()) << "shown narrower than its layout needs";
    // the layout work left pending changes nothing any more
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->size(), shown->Size);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditorOpeningSizeTest, ::testing::ValuesIn(KindCases),
                         [](const ::testing::TestParamInfo<TKindCase>& AInfo) { return AInfo.param.Name; });

} // namespace
