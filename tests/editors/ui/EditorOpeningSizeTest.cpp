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
#include "FormBounds.h"
#include "InfoTypes.h"
#include "Options.h"
#include "Event.h"
#include "Note.h"
#include "PasswordKinds.h"
#include "StickyNote.h"
#include "Task.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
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

// The place and size the user gave an editor window, normal or maximised, are
// shown and stored back as given, window after window (each made anew, as at
// a start of the program).
TEST_P(EditorOpeningSizeTest, ThePlaceAndSizeTheUserGaveAreKeptWindowAfterWindow)
{
    const TInfoClass kind = GetParam().Class();
    ASSERT_NE(TOptions::Sole(false), nullptr);
    MessageAnswer = mrNo;
    const auto open = [kind] {
        return TEditInfoBaseForm::Execute(
            TEditInfoRequest::ForNew(kind, TInfoTypeMgr::Sole()->GetDefaultFolderID(kind->InfoTypeID())));
    };
    const auto stored = [](const QString& AFormClass) {
        return TFormBounds::Parse(
            TOptions::Sole()->IniFile().ReadString(QStringLiteral("FormBounds"), AFormClass, QString()));
    };
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        QPointer<TEditInfoBaseForm> form = open();
        ASSERT_TRUE(form);
        QCoreApplication::processEvents();
        form->showNormal();
        // a size and place of the user's own, wholly on the screen
        form->resize((form->size() + QSize(37, 23)).boundedTo(work.size() - QSize(40, 40)));
        QCoreApplication::processEvents();
        const QSize frame = form->frameGeometry().size();
        form->move(work.topLeft() + QPoint(std::clamp(work.width() - frame.width(), 0, 13),
                                           std::clamp(work.height() - frame.height(), 0, 17)));
        QCoreApplication::processEvents();
        const QRect given(form->frameGeometry().topLeft(), form->size());
        const QString formClass = QString::fromLatin1(form->metaObject()->className());
        if (maximised) {
            form->showMaximized();
            QCoreApplication::processEvents();
        }
        // closed by the user (the window goes to the pool), then the pool
        // goes as the program ends
        form->close();
        CloseEditors();
        ASSERT_EQ(stored(formClass).Rect(), given) << "stored as the user left it";
        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE(start);
            form = open();
            ASSERT_TRUE(form);
            QCoreApplication::processEvents();
            EXPECT_EQ(static_cast<bool>(form->windowState() & Qt::WindowMaximized), maximised);
            if (!maximised) {
                EXPECT_EQ(QRect(form->frameGeometry().topLeft(), form->size()), given);
            }
            form->close();
            CloseEditors();
            const TFormBounds bounds = stored(formClass);
            EXPECT_EQ(bounds.Rect(), given);
            EXPECT_EQ(bounds.WindowState, maximised ? TFormBounds::wsMaximized : TFormBounds::wsNormal);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditorOpeningSizeTest, ::testing::ValuesIn(KindCases),
                         [](const ::testing::TestParamInfo<TKindCase>& AInfo) { return AInfo.param.Name; });

} // namespace
