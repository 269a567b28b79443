/*
 * Saves and restores window bounds through an ini file and compares the stored text and the
 * resulting geometry. The bounds lie in the FormBounds section under the form's class name, as
 * state, left, top, width, height and pixels per inch. Left and top are the frame's corner, but
 * width and height are the client area's, so many tests show the form first: only then is its real
 * frame known.
 */
#include "FormBounds.h"
#include "Options.h"
#include "OptionsForms.h"

#include "TestSupport.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Q_OBJECT gives the class its own name at run time, which is the key its bounds are stored under;
// without it the form would report QWidget.
class TEditorForm : public QWidget {
    Q_OBJECT
};

// A second class and so a second key, loaded with the last argument true in these tests.
class TMainForm : public QWidget {
    Q_OBJECT
};

class TOptionsFormsTest : public ::testing::Test {
protected:
    TOptions& Options() { return FOptions; }
    QString Stored(const QString& AKey) const
    {
        // A missing key reads as empty, which is how a test sees that nothing was stored.
        return FOptions.IniFile().ReadString(QStringLiteral("FormBounds"), AKey, QString());
    }
    void Store(const QString& AKey, const QString& AValue)
    {
        FOptions.IniFile().WriteString(QStringLiteral("FormBounds"), AKey, AValue);
    }
    // The desktop spans all screens joined to the primary one; the work area is the primary screen
    // without task bars and the like.
    QRect Desktop() const { return QGuiApplication::primaryScreen()->virtualGeometry(); }
    QRect WorkArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // Must stand before FOptions, whose path is built from it, and is destroyed after it.
    TTestDir FDir;
    TOptions FOptions{FDir.FilePath(QStringLiteral("options.ini")), false};
};

TEST_F(TOptionsFormsTest, BoundsRoundTripUnderTheClassName)
{
    TEditorForm form;
    form.setGeometry(60, 70, 400, 300);
    TOptionsForms::SaveFormBoundsToOptions(Options(), &form);
    const int ppi = form.logicalDpiY();
    // At 96 pixels per inch this is "0,60,70,400,300,96".
    EXPECT_EQ(Stored(QStringLiteral("TEditorForm")), QStringLiteral("0,60,70,400,300,%1").arg(ppi));
    TEditorForm other;
    // Different bounds first, so that the load has something to change.
    other.setGeometry(0, 0, 50, 50);
    TOptionsForms::LoadFormBoundsByOptions(Options(), &other);
    EXPECT_EQ(other.geometry(), QRect(60, 70, 400, 300));
    EXPECT_FALSE(other.windowState() & Qt::WindowMaximized);
}

TEST_F(TOptionsFormsTest, BoundsStoredAtAnotherDensityAreScaled)
{
    TEditorForm form;
    const int ppi = form.logicalDpiY();
    // Stored at twice the form's density, so everything is halved: at 96, "0,96,96,384,288,192"
    // becomes a corner of 48,48 and a size of 192 by 144.
    Store(QStringLiteral("TEditorForm"),
          QStringLiteral("0,%1,%2,%3,%4,%5").arg(ppi).arg(ppi).arg(4 * ppi).arg(3 * ppi).arg(2 * ppi));
    TOptionsForms::LoadFormBoundsByOptions(Options(), &form);
    EXPECT_EQ(form.geometry(), QRect(ppi / 2, ppi / 2, 2 * ppi, 3 * ppi / 2));
}

TEST_F(TOptionsFormsTest, GarbageRestoresNothingAndTheMainFormOpensMaximized)
{
    Store(QStringLiteral("TEditorForm"), QStringLiteral("this is no list"));
    TEditorForm form;
    form.setGeometry(10, 20, 200, 100);
    TOptionsForms::LoadFormBoundsByOptions(Options(), &form);
    EXPECT_EQ(form.geometry(), QRect(10, 20, 200, 100));
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);

    // Begins like a valid list but has no numbers for the size, so the 1 and 2 are dropped as well
    // and the defaults apply.
    Store(QStringLiteral("TMainForm"), QStringLiteral("0,1,2,x,y"));
    TMainForm main;
    TOptionsForms::LoadFormBoundsByOptions(Options(), &main, true);
    EXPECT_TRUE(main.windowState() & Qt::WindowMaximized);
    const QRect work = WorkArea();
    // The default place to return to leaves a tenth of the work area free on each side: for 1000
    // by 800 at 0,0 it is 100,80 with a size of 800 by 640.
    const QRect expected(work.left() + work.width() / 10, work.top() + work.height() / 10, work.width() * 8 / 10,
                         work.height() * 8 / 10);
    // Before the window is shown normalGeometry may not be valid, and then the geometry itself
    // holds the place.
    EXPECT_EQ(main.normalGeometry().isValid() ? main.normalGeometry() : main.geometry(), expected);
}

TEST_F(TOptionsFormsTest, AWindowStoredOffTheScreenComesBackWithinReach)
{
    const QRect desktop = Desktop();
    Store(QStringLiteral("TEditorForm"), QStringLiteral("0,50000,50000,400,300,%1").arg(TEditorForm().logicalDpiY()));
    TEditorForm form;
    TOptionsForms::LoadFormBoundsByOptions(Options(), &form);
    // The frame gets its real size only when the window is shown and the events have run.
    form.show();
    QApplication::processEvents();
    // wholly inside the work area, at its right edge, in its lower half
    const QRect work = WorkArea();
    const QRect frame = form.frameGeometry();
    EXPECT_TRUE(work.contains(frame));
    EXPECT_TRUE(desktop.contains(frame));
    EXPECT_EQ(frame.right(), work.right());
    EXPECT_GT(frame.top(), work.center().y());
    // The form is moved back, not shrunk.
    EXPECT_EQ(form.geometry().size(), QSize(400, 300));
}

TEST_F(TOptionsFormsTest, StoredBoundsPlaceTheFrameWhollyInsideTheWorkArea)
{
    const QRect work = WorkArea();
    const int ppi = TEditorForm().logicalDpiY();
    // Stored is the corner written to the options, Frame the corner expected on the screen; they
    // differ only where the form has to be pushed back.
    struct TCase {
        const char* Name;
        QPoint Stored;
        QPoint Frame;
    } cases[] = {
        // the stored corner is the frame's: the title bar goes there, the
        // client area below it
        {"inside the area", {work.left() + 100, work.top() + 120}, {work.left() + 100, work.top() + 120}},
        // a title bar above the screen's top edge cannot be dragged: it comes down
        {"the title bar above the screen", {work.left() + 100, work.top() - 20}, {work.left() + 100, work.top()}},
        {"the client area at the screen's corner", {work.left(), work.top()}, {work.left(), work.top()}},
        {"off the left edge", {work.left() - 300, work.top() + 50}, {work.left(), work.top() + 50}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Store(QStringLiteral("TEditorForm"),
              QStringLiteral("0,%1,%2,300,200,%3").arg(c.Stored.x()).arg(c.Stored.y()).arg(ppi));
        // A new form for each case, as the frame is still unknown to a form that was never shown.
        TEditorForm form;
        TOptionsForms::LoadFormBoundsByOptions(Options(), &form);
        form.show();
        QApplication::processEvents();
        const QRect frame = form.frameGeometry();
        EXPECT_EQ(frame.topLeft(), c.Frame);
        EXPECT_TRUE(work.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_GE(form.geometry().top(), frame.top());
        EXPECT_EQ(form.size(), QSize(300, 200));
    }
}

TEST_F(TOptionsFormsTest, AFormLargerThanTheWorkAreaShrinksToItByItsFrame)
{
    const QRect work = WorkArea();
    // Too large by 200 each way, so no move alone can make it fit.
    Store(QStringLiteral("TEditorForm"), QStringLiteral("0,%1,%2,%3,%4,%5")
                                             .arg(work.left())
                                             .arg(work.top())
                                             .arg(work.width() + 200)
                                             .arg(work.height() + 200)
                                             .arg(TEditorForm().logicalDpiY()));
    TEditorForm form;
    TOptionsForms::LoadFormBoundsByOptions(Options(), &form);
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(work.contains(form.frameGeometry()));
    EXPECT_EQ(form.frameGeometry().topLeft(), work.topLeft());
    EXPECT_LT(form.height(), work.height()) << "the title bar's room is left";
}

TEST_F(TOptionsFormsTest, TheFrameStaysWhereTheUserLeftItFromOneRunToTheNext)
{
    const QRect work = WorkArea();
    TEditorForm form;
    // resize sets the client area while move sets the frame's corner, the same mix as in the
    // stored bounds.
    form.resize(320, 240);
    form.move(work.left() + 60, work.top() + 80);
    form.show();
    QApplication::processEvents();
    const QRect frame = form.frameGeometry();
    TOptionsForms::SaveFormBoundsToOptions(Options(), &form);
    const TFormBounds stored = TFormBounds::Parse(Stored(QStringLiteral("TEditorForm")));
    EXPECT_EQ(QPoint(stored.Left, stored.Top), frame.topLeft()) << "the frame's corner";
    EXPECT_EQ(QSize(stored.Width, stored.Height), QSize(320, 240)) << "the client area's size";
    TEditorForm next;
    TOptionsForms::LoadFormBoundsByOptions(Options(), &next);
    next.show();
    QApplication::processEvents();
    // If one side used the client area's corner, the window would shift by the title bar's height
    // here.
    EXPECT_EQ(next.frameGeometry(), frame);
    EXPECT_EQ(next.geometry(), form.geometry());
}

TEST_F(TOptionsFormsTest, AFormNeverShownNorPlacedStoresNoPlace)
{
    // its made-up place would pin it to the screen's corner next time
    TEditorForm form;
    // Only a size is given, no place, so the form's position is not one that anybody chose.
    form.resize(460, 360);
    TOptionsForms::SaveFormBoundsToOptions(Options(), &form);
    EXPECT_TRUE(Stored(QStringLiteral("TEditorForm")).isEmpty());
    form.show();
    QApplication::processEvents();
    TOptionsForms::SaveFormBoundsToOptions(Options(), &form);
    EXPECT_FALSE(Stored(QStringLiteral("TEditorForm")).isEmpty()) << "once shown it has a place";
}

TEST_F(TOptionsFormsTest, AFixedSizeFormKeepsItsSize)
{
    TEditorForm form;
    form.setFixedSize(220, 120);
    // Place and size are treated apart: 30,40 is taken, 600 by 500 is not.
    Store(QStringLiteral("TEditorForm"), QStringLiteral("0,30,40,600,500,%1").arg(form.logicalDpiY()));
    TOptionsForms::LoadFormBoundsByOptions(Options(), &form);
    EXPECT_EQ(form.geometry(), QRect(30, 40, 220, 120));
}

TEST_F(TOptionsFormsTest, AMaximizedFormStoresWhereItReturnsTo)
{
    TMainForm form;
    form.setGeometry(40, 50, 300, 200);
    form.show();
    QApplication::processEvents();
    // Taken before maximising, when the frame is still the one to return to.
    const QPoint frameCorner = form.frameGeometry().topLeft();
    form.setWindowState(Qt::WindowMaximized);
    TOptionsForms::SaveFormBoundsToOptions(Options(), &form);
    const TFormBounds stored = TFormBounds::Parse(Stored(QStringLiteral("TMainForm")));
    EXPECT_EQ(stored.WindowState, 2);
    // its frame's corner and its client area's size
    EXPECT_EQ(stored.Rect(), QRect(frameCorner, QSize(300, 200)));
    TMainForm restored;
    TOptionsForms::LoadFormBoundsByOptions(Options(), &restored, true);
    EXPECT_TRUE(restored.windowState() & Qt::WindowMaximized);
}

// A window placed (and maximised) from the stored bounds before it is first
// shown, then shown in its frame, stores the place it had been given: three
// starts leave the stored place where it was, normal or maximised.
TEST_F(TOptionsFormsTest, TheStoredPlaceStaysPutOverThreeStartsNormalOrMaximised)
{
    const QRect work = WorkArea();
    const int ppi = TMainForm().logicalDpiY();
    const QRect given(work.left() + 100, work.top() + 81, 500, 340);
    // The maximised state comes last, and the part after the loop relies on that.
    for (const int state : {TFormBounds::wsNormal, TFormBounds::wsMaximized}) {
        SCOPED_TRACE(state);
        Store(QStringLiteral("TMainForm"), QStringLiteral("%1,%2,%3,%4,%5,%6")
                                               .arg(state)
                                               .arg(given.left())
                                               .arg(given.top())
                                               .arg(given.width())
                                               .arg(given.height())
                                               .arg(ppi));
        // Each start loads what the one before it saved, so even a shift of a few pixels would add
        // up and show.
        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE(start);
            TMainForm form;
            TOptionsForms::LoadFormBoundsByOptions(Options(), &form, true);
            form.show();
            QApplication::processEvents();
            // Without a frame both rectangles are equal and the test could not tell one corner
            // from the other, so it stops here.
            ASSERT_NE(form.frameGeometry(), form.geometry()) << "the window shows in a frame";
            EXPECT_EQ(static_cast<bool>(form.windowState() & Qt::WindowMaximized), state == TFormBounds::wsMaximized);
            TOptionsForms::SaveFormBoundsToOptions(Options(), &form);
            const TFormBounds stored = TFormBounds::Parse(Stored(QStringLiteral("TMainForm")));
            EXPECT_EQ(stored.WindowState, state);
            EXPECT_EQ(stored.Rect(), given);
        }
    }
    // restored by the user, moved and maximised again: the new place
    TMainForm form;
    // Loads what the last start stored, so this form begins maximised.
    TOptionsForms::LoadFormBoundsByOptions(Options(), &form, true);
    form.show();
    QApplication::processEvents();
    form.showNormal();
    QApplication::processEvents();
    // The events run after each change of state or place, so that the window system has applied it
    // before the next one.
    form.move(given.topLeft() + QPoint(40, 30));
    QApplication::processEvents();
    const QPoint moved = form.frameGeometry().topLeft();
    form.showMaximized();
    QApplication::processEvents();
    TOptionsForms::SaveFormBoundsToOptions(Options(), &form);
    // The new corner with the old size: the maximised rectangle must not get into the stored
    // bounds.
    EXPECT_EQ(TFormBounds::Parse(Stored(QStringLiteral("TMainForm"))).Rect(), QRect(moved, given.size()));
}

} // namespace

#include "OptionsFormsTest.moc"
