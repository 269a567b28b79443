// The desktop notes' windows on a data file shared by two users, each with a
// connection of their own: which notes get a window, where it stands for each
// user, what another user's changes do through the database event, the
// painting, the mouse and the commands of a window.

#include "DesktopStickyNoteFrm.h"
#include "DesktopStickyNoteManager.h"
#include "EditInfoForm.h"
#include "InfoTypes.h"
#include "MultiUserTestSupport.h"
#include "RecordsRegistration.h"
#include "StickyNote.h"
#include "StickyNoteMapper.h"
#include "XoOpPrompts.h"
#include "qvColorPicker.h"
#include "qvGraphicsUtils.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Runs the event loop until the condition holds; the limit only keeps a broken
// delivery from hanging the test.
bool ProcessEventsUntil(const std::function<bool()>& ACondition)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before any event is handled, so one that already holds returns at
    // once.
    while (!ACondition()) {
        if (timer.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() leaves deferred deletions pending when it is called in a loop like this
        // one, so they are delivered by hand. Otherwise objects released with deleteLater() would
        // live on while the test waits.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// A double click of the left button at a point of the widget.
void DoubleClick(QWidget* AWidget, const QPoint& APoint)
{
    // The event can live on the stack because sendEvent() delivers it before returning. No press
    // or release goes with it, so only the double click handler is exercised.
    QMouseEvent event(QEvent::MouseButtonDblClick, APoint, AWidget->mapToGlobal(APoint), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(AWidget, &event);
}

// Answers the confirmation prompts while it lives.
class TPromptGuard : public IMsgBoxWithDontShowAgainOption {
public:
    explicit TPromptGuard(std::function<bool(const QString&)> AAnswer) : FAnswer(std::move(AAnswer))
    {
        // The deleter does nothing because the guard belongs to the test's stack frame; a normal
        // shared pointer would delete it a second time. The destructor sets null instead of an
        // earlier box, so guards must not be nested.
        TXoOpPrompts::SetMsgBox(std::shared_ptr<IMsgBoxWithDontShowAgainOption>(this, [](auto*) {}));
    }
    ~TPromptGuard() override { TXoOpPrompts::SetMsgBox(nullptr); }
    bool ShowYesNo(const QString&, const QString& AMessage, bool&) override { return FAnswer(AMessage); }
    // An information message runs through the same callback, so a test sees it too, but the answer
    // is dropped.
    void ShowInfo(const QString&, const QString& AMessage, bool&) override { FAnswer(AMessage); }

private:
    std::function<bool(const QString&)> FAnswer;
};

// Records which editors would open.
class TRecordingOpener : public IEditInfoFormOpener {
public:
    // Nothing is opened. Each request becomes one line of text, "new" with the type name or "edit"
    // with the type name and the key, which the tests compare.
    void Open(const TEditInfoRequest& ARequest) override
    {
        if (ARequest.New)
            Opened << QStringLiteral("new %1").arg(ARequest.InfoClass->InfoTypeName());
        else
            Opened << QStringLiteral("edit %1 %2").arg(ARequest.InfoClass->InfoTypeName()).arg(ARequest.InfoID);
    }
    QStringList Opened;
};

// Each test starts logged in as ALICE with no manager running, so it can prepare notes, also as
// another user, before StartManager() opens the windows.
class DesktopStickyNoteTest : public TMultiUserFileTest {
protected:
    void SetUp() override
    {
        RegisterRecordUnits();
        TMultiUserFileTest::SetUp();
        LoginAs(QStringLiteral("ALICE"));
        TInfoTypeMgr::Sole();
        TEditInfoForms::SetOpener(FOpener);
    }
    void TearDown() override
    {
        // The manager goes first, while the file is still open, because closing its windows may
        // store their places in the database. Deferred deletions are then flushed before the file
        // and the record units go away.
        FManager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A test may have closed the file itself, as the first one does.
        if (DBFile().Active())
            DBFile().Close({}, false, false);
        TMultiUserFileTest::TearDown();
        UnregisterRecordUnits();
    }

    // A note saved by the logged-in user; a place when ALeft is given.
    static int32_t NewNote(const QString& AContent, bool APrivate = false, bool AShown = true,
                           int ALeft = TStickyNoteFormBounds::NoPosition, int ATop = 0)
    {
        // The note belongs to whoever is logged in at the call. With a manager already running its
        // window exists when this returns, which ANewNoteGoesBelowTheRightMostOfTwoAtTheTopRight
        // relies on.
        auto note = TStickyNote::Create(NullID, false);
        note->SetContent(AContent);
        note->SetIsPrivate(APrivate);
        note->SetShowOnDesktop(AShown);
        note->FormBoundsObj()->SetLeft(ALeft);
        note->FormBoundsObj()->SetTop(ATop);
        note->Save();
        return note->Key();
    }
    void StartManager()
    {
        // The windows are opened during construction, so notes and recorders must be ready before
        // the call. An assignment over a living manager would build the new one before the old one
        // is destroyed, so a test that changes the user resets FManager first.
        FManager = std::make_unique<TDesktopStickyNoteManager>();
    }
    // Null when the note has no window, which is how the tests notice that one was closed.
    TDesktopStickyNoteForm* Form(int32_t AKey) { return FManager->FindStickyNoteForm(AKey); }
    // The place stored for the logged-in user.
    static QPoint StoredPlace(int32_t AKey)
    {
        // This reads through the record layer as the current user, so the result changes with the
        // login. SharedBounds() and UserBounds() look at the tables themselves and tell which of
        // the two holds a value.
        auto note = TStickyNote::Create(AKey, false);
        return {note->FormBoundsObj()->Left(), note->FormBoundsObj()->Top()};
    }
    QString SharedBounds(int32_t AKey)
    {
        return AdminScalar(QStringLiteral("SELECT C_FormBounds FROM T_StickyNote WHERE C_ID = %1").arg(AKey))
            .toString();
    }
    QVariant UserBounds(int32_t AKey, int32_t AUserID)
    {
        // The result is an invalid variant when the user has no stored place of their own.
        return AdminScalar(
            QStringLiteral("SELECT C_FormBounds FROM T_UserStickyNote WHERE C_StickyNoteID = %1 AND C_UserID = %2")
                .arg(AKey)
                .arg(AUserID));
    }
    // Runs a statement as another user in their own connection.
    void ExecAs(const QString& AUserName, const QString& ASQL)
    {
        // The statement runs on a second connection, so to the manager under test it is a change
        // from outside, noticed only once events are processed.
        std::unique_ptr<TqvFIBConnection> other = Attach(AUserName);
        other->ExecuteNonQueryInTrans(ASQL);
        other->Close();
    }

    // The test keeps its own reference to read Opened after the opener was handed over. The
    // fixture is built anew for each test, so the list starts empty.
    std::shared_ptr<TRecordingOpener> FOpener = std::make_shared<TRecordingOpener>();
    std::unique_ptr<TDesktopStickyNoteManager> FManager;
};

TEST_F(DesktopStickyNoteTest, ShownNotesOfTheUserGetAWindowOthersPrivateOnesNone)
{
    LoginAs(QStringLiteral("BOB"));
    const int32_t bobsPrivate = NewNote(QStringLiteral("Bob's secret"), true);
    const int32_t bobsPublic = NewNote(QStringLiteral("Bob for all"));
    LoginAs(QStringLiteral("ALICE"));
    const int32_t alicesPrivate = NewNote(QStringLiteral("Alice's own"), true);
    const int32_t hidden = NewNote(QStringLiteral("Not on the desktop"), false, false);
    const int32_t alicesPublic = NewNote(QStringLiteral("Alice for all"));

    StartManager();
    // Three of the five notes: Bob's private one and the hidden one are left out.
    EXPECT_EQ(FManager->Forms().size(), 3);
    for (int32_t key : {bobsPublic, alicesPrivate, alicesPublic}) {
        ASSERT_NE(Form(key), nullptr) << key;
        EXPECT_TRUE(Form(key)->isVisible());
        // placed by the arranger, the place stored for Alice
        EXPECT_FALSE(Form(key)->StickyNote()->NeedSetPosition());
        // The arranger's choice was already saved when the window opened, not merely applied to
        // it.
        EXPECT_EQ(StoredPlace(key), Form(key)->pos());
    }
    EXPECT_EQ(Form(bobsPrivate), nullptr);
    EXPECT_EQ(Form(hidden), nullptr);
    // No two windows overlap.
    const QList<TDesktopStickyNoteForm*> forms = FManager->Forms();
    for (int i = 0; i < forms.size(); ++i)
        for (int j = i + 1; j < forms.size(); ++j)
            EXPECT_FALSE(forms[i]->geometry().intersects(forms[j]->geometry()));

    // Closing the file closes every window.
    DBFile().Close({}, false, false);
    // No events are processed in between, so the windows must have left the manager's list by the
    // time Close() returns.
    EXPECT_TRUE(FManager->Forms().isEmpty());
}

// Records where each window stands when it is shown.
class TShowRecorder : public QObject {
public:
    // A filter on the application sees the events of every object before their receivers do, so
    // the recorder needs no access to windows that are still to be created.
    TShowRecorder() { QCoreApplication::instance()->installEventFilter(this); }
    ~TShowRecorder() override { QCoreApplication::instance()->removeEventFilter(this); }
    QHash<QObject*, QRect> Shown;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        // The geometry is copied at the moment of the Show event, because a later move would hide
        // where the window first appeared. Returning false lets the event go on to the window.
        if (AEvent->type() == QEvent::Show)
            if (auto* form = qobject_cast<TDesktopStickyNoteForm*>(AWatched))
                Shown.insert(form, form->geometry());
        return false;
    }
};

TEST_F(DesktopStickyNoteTest, WindowsWithoutAPlaceAreShownWhereTheArrangerPutsThem)
{
    const int32_t placed = NewNote(QStringLiteral("Placed"), false, true, 300, 200);
    const QList<int32_t> unplaced{NewNote(QStringLiteral("First")), NewNote(QStringLiteral("Second\nline"))};

    // The recorder must exist before the manager, which shows its windows while it is being
    // constructed.
    TShowRecorder recorder;
    StartManager();
    ASSERT_EQ(FManager->Forms().size(), 3);
    for (int32_t key : unplaced) {
        TDesktopStickyNoteForm* form = Form(key);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isVisible());
        // shown once, already at its place: it does not jump there from the corner
        ASSERT_TRUE(recorder.Shown.contains(form));
        EXPECT_EQ(recorder.Shown.value(form), form->geometry());
        EXPECT_EQ(StoredPlace(key), form->pos());
    }
    // A note with a stored place is shown there, and the arranger does not move it.
    EXPECT_EQ(recorder.Shown.value(Form(placed)).topLeft(), QPoint(300, 200));
}

TEST_F(DesktopStickyNoteTest, EachUserMovesTheirOwnPlaceOfASharedNote)
{
    const int32_t key = NewNote(QStringLiteral("Shared"), false, true, 300, 200);
    // The raw column text is kept so that any rewrite of the shared value would show, even one
    // with the same coordinates in another form.
    const QString shared = SharedBounds(key);

    LoginAs(QStringLiteral("BOB"));
    StartManager();
    ASSERT_NE(Form(key), nullptr);
    // never moved by Bob: the shared place
    EXPECT_EQ(Form(key)->pos(), QPoint(300, 200));
    Form(key)->move(350, 260);
    // Saves the place at once, without waiting for the window to close.
    Form(key)->SaveStickyNoteFormSettings();
    EXPECT_EQ(StoredPlace(key), QPoint(350, 260));
    // In this file Bob is user 3 and Alice user 2. Bob's move must create a row for him alone,
    // leaving the shared value untouched and Alice without one.
    EXPECT_TRUE(UserBounds(key, 3).toString().contains(QStringLiteral("350")));
    EXPECT_EQ(SharedBounds(key), shared);
    EXPECT_FALSE(UserBounds(key, 2).isValid());
    // The manager is destroyed while Bob is still logged in, so whatever its windows store on
    // closing is stored for him and not for Alice.
    FManager.reset();

    LoginAs(QStringLiteral("ALICE"));
    StartManager();
    ASSERT_NE(Form(key), nullptr);
    EXPECT_EQ(Form(key)->pos(), QPoint(300, 200));
}

TEST_F(DesktopStickyNoteTest, AnotherUsersHideChangesNothingHereTheirDeleteClosesTheWindow)
{
    LoginAs(QStringLiteral("BOB"));
    const int32_t kept = NewNote(QStringLiteral("Bob hides it for himself"), false, true, 100, 100);
    const int32_t removed = NewNote(QStringLiteral("Bob removes it"), false, true, 400, 100);
    LoginAs(QStringLiteral("ALICE"));
    StartManager();
    ASSERT_NE(Form(kept), nullptr);
    ASSERT_NE(Form(removed), nullptr);

    // Hiding is a setting of the user who hides, while deleting removes the note for everybody, so
    // only the second statement may affect Alice's windows.
    ExecAs(QStringLiteral("BOB"),
           QStringLiteral("UPDATE V_StickyNote SET C_ShowOnDesktop = 0 WHERE C_ID = %1").arg(kept));
    ExecAs(QStringLiteral("BOB"), QStringLiteral("DELETE FROM V_StickyNote WHERE C_ID = %1").arg(removed));
    // The hide was executed before the delete, so once the delete has taken effect here the hide
    // has had its chance too, and the check that the other window remains means something.
    ASSERT_TRUE(ProcessEventsUntil([&] { return Form(removed) == nullptr; }));
    ASSERT_NE(Form(kept), nullptr);
    EXPECT_TRUE(TStickyNote::Create(kept, false)->ShowOnDesktop());
}

TEST_F(DesktopStickyNoteTest, TheEndOfTheDesktopSessionStoresEveryPlace)
{
    const int32_t first = NewNote(QStringLiteral("First"), false, true, 100, 100);
    const int32_t second = NewNote(QStringLiteral("Second"), false, true, 400, 100);
    StartManager();
    // Neither move is saved explicitly, so the stored places checked below can come only from the
    // handling of the session's end.
    Form(first)->move(120, 140);
    Form(second)->move(420, 160);
    // the session manager's request (its argument is not read)
    const QMetaMethod signal = QMetaMethod::fromSignal(&QGuiApplication::commitDataRequest);
    // A QSessionManager cannot be constructed by a test, so zeroed, aligned bytes stand in for it.
    // A handler that began to use its argument would break this test.
    alignas(std::max_align_t) char sessionManager[64] = {};
    // The first slot is for a return value, which a signal does not need; the arguments follow as
    // pointers.
    void* args[] = {nullptr, sessionManager};
    // activate() expects an index counted within the class itself, while methodIndex() also counts
    // the inherited methods, so their number is subtracted.
    QMetaObject::activate(qApp, &QGuiApplication::staticMetaObject,
                          signal.methodIndex() - QGuiApplication::staticMetaObject.methodOffset(), args);
    // The manager is still alive here, so these places were not written by closing the windows.
    EXPECT_EQ(StoredPlace(first), QPoint(120, 140));
    EXPECT_EQ(StoredPlace(second), QPoint(420, 160));
}

// Closing stores the place of a window moved since it was loaded; a window
// that still stands where it was loaded leaves the stored place alone, also
// one stored meanwhile from elsewhere.
TEST_F(DesktopStickyNoteTest, ClosingStoresThePlacesOfMovedWindowsOnly)
{
    const int32_t moved = NewNote(QStringLiteral("Moved"), false, true, 100, 100);
    const int32_t still = NewNote(QStringLiteral("Still"), false, true, 400, 100);
    StartManager();
    Form(moved)->move(130, 150);
    // A second object for the same note is saved through the mapper, so the database says (700,
    // 300) while the window still stands at (400, 100).
    auto elsewhere = TStickyNote::Create(still, false);
    elsewhere->FormBoundsObj()->SetLeft(700);
    elsewhere->FormBoundsObj()->SetTop(300);
    ASSERT_TRUE(TStickyNoteMapper::ExecuteSaveFormBounds(elsewhere.get()));

    // Destroying the manager closes its windows. Had the unmoved one written its position, (400,
    // 100) would have replaced the newer place.
    FManager.reset();
    EXPECT_EQ(StoredPlace(moved), QPoint(130, 150));
    EXPECT_EQ(StoredPlace(still), QPoint(700, 300));
}

TEST_F(DesktopStickyNoteTest, ANewNoteGoesBelowTheRightMostOfTwoAtTheTopRight)
{
    const QRect area = TDesktopStickyNoteForm::WorkArea();
    const int32_t rightMost = NewNote(QStringLiteral("Right"));
    StartManager();
    TDesktopStickyNoteForm* right = Form(rightMost);
    ASSERT_NE(right, nullptr);
    // QRect's right edge is the last column inside, on both sides of the comparison, so exactly 20
    // free columns remain to the right of the window.
    EXPECT_EQ(right->geometry().topRight(), QPoint(area.right() - 20, area.top() + 20));
    // With the same top and an x 200 pixels smaller, this window stands beside the first one,
    // which stays the right-most.
    const int32_t besideKey = NewNote(QStringLiteral("Beside"), false, true, right->x() - 200, right->y());
    ASSERT_NE(Form(besideKey), nullptr);

    const int32_t newKey = NewNote(QStringLiteral("New"));
    ASSERT_NE(Form(newKey), nullptr);
    // bottom() is the window's last row, so 1 leads to the first free row and 20 is the gap.
    EXPECT_EQ(Form(newKey)->pos(), QPoint(right->x(), right->geometry().bottom() + 1 + 20));
    EXPECT_EQ(StoredPlace(newKey), Form(newKey)->pos());
}

TEST_F(DesktopStickyNoteTest, TheWindowPaintsItsLookAndItsTextAsItIs)
{
    // The form is made directly from the note, without a manager, and grab() renders it without
    // showing it. Transparency 0 and the fixed size of 120 x 80 keep the pixels comparable between
    // calls.
    auto paint = [this](const QString& AContent, bool AGradient) {
        auto note = TStickyNote::Create(NullID, false);
        note->SetContent(AContent);
        note->SettingsObj()->SetBackColor(clYellow);
        note->SettingsObj()->SetFormUseGradientBackground(AGradient);
        note->SettingsObj()->SetFormTransparency(0);
        note->FormBoundsObj()->SetLeft(50);
        note->FormBoundsObj()->SetTop(50);
        note->Save();
        std::unique_ptr<TDesktopStickyNoteForm> form(TqvBaseForm::Create<TDesktopStickyNoteForm>(note.get()));
        form->resize(120, 80);
        return form->grab().toImage();
    };
    const QColor yellow = TGraphicsUtils::ColorToQColor(clYellow);
    const QImage gradient = paint(QStringLiteral("Gradient"), true);
    EXPECT_EQ(gradient.pixelColor(1, 0).rgb(), yellow.rgb());
    const QColor bottom = gradient.pixelColor(1, gradient.height() - 1);
    // The gradient runs from the note's colour at the top to nearly white at the bottom. Blue has
    // the furthest way to go from yellow, so its limit is a little lower.
    EXPECT_GE(bottom.red(), 245);
    EXPECT_GE(bottom.green(), 245);
    EXPECT_GE(bottom.blue(), 240);
    const QImage plain = paint(QStringLiteral("Plain"), false);
    EXPECT_EQ(plain.pixelColor(1, plain.height() - 1).rgb(), yellow.rgb());

    // "&&" stays two ampersands (a mnemonic would make it one), so its ink
    // reaches further right than that of one.
    auto inkRight = [&yellow](const QImage& AImage) {
        int right = -1;
        for (int y = 0; y < AImage.height(); ++y)
            for (int x = 0; x < AImage.width(); ++x)
                if (AImage.pixelColor(x, y).rgb() != yellow.rgb())
                    right = std::max(right, x);
        return right;
    };
    const int two = inkRight(paint(QStringLiteral("&&"), false));
    const int one = inkRight(paint(QStringLiteral("&"), false));
    // A single ampersand must leave ink of its own; treated as a mnemonic mark it would vanish.
    EXPECT_GT(one, 4);
    EXPECT_GT(two, one);
    // The second text is what would remain of the first if the ampersand were swallowed, so a
    // wider result proves that it was drawn.
    EXPECT_GT(inkRight(paint(QStringLiteral("A & B"), false)), inkRight(paint(QStringLiteral("A  B"), false)));
}

// The note's text comes out as the painter's own text drawing gives it: lines
// that fit as they are, a text too wide wrapped at the area's width, line
// breaks of every kind kept, ampersands drawn as they are.
TEST(DesktopStickyNoteTextTest, TheTextIsDrawnAsThePaintersTextDrawingDrawsIt)
{
    // Width is that of the text area, and a negative one means that it is measured from the text
    // in the loop below. Wraps tells whether the reference drawing needs the word wrap flag to
    // match.
    struct TCase {
        const char* Text;
        int Width;
        bool Wraps;
    };
    const TCase cases[] = {
        {"Buy milk & bread", 200, false},
        {"Line one\r\nLine two\rLine three\nand four", 200, false},
        {"A rather long line of words that cannot fit into a narrow note", 90, true},
        {"", 50, false},
        {"x", 0, true},
        {"Plain note\nCall the dentist", -1, false}, // as wide as its widest line: an auto-sized window
    };
    // An auto-sized window is as wide as its widest line's rounded width: for
    // the last case, a line and font size whose width was rounded down.
    QString roundedDown = QStringLiteral("Call the dentist");
    int pointSize = 10;
    // A lambda, so that one return leaves both loops at the first match. If no size and line
    // match, the values set above remain.
    [&] {
        for (int size = 7; size <= 14; ++size)
            for (const QString& line : {QStringLiteral("Call the dentist"), QStringLiteral("Buy milk & bread"),
                                        QStringLiteral("Water the plants"), QStringLiteral("Plain note")}) {
                QFont sized(QStringLiteral("DejaVu Sans"));
                sized.setPointSize(size);
                // The exact width exceeds the whole-number one, for instance 98.4 reported as 98.
                // An area 98 wide is then slightly too narrow for the line, and wrapping strictly
                // by the exact width would break off its last word.
                if (QFontMetricsF(sized).horizontalAdvance(line) > QFontMetrics(sized).horizontalAdvance(line)) {
                    roundedDown = line;
                    pointSize = size;
                    return;
                }
            }
    }();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Text);
        QString text = QString::fromUtf8(test.Text);
        if (test.Width < 0) {
            // This case replaces its text and changes the font size for whatever follows, so it
            // has to stay last in the table.
            text = QStringLiteral("Plain\n") + roundedDown;
            font.setPointSize(pointSize);
        }
        // For the auto-sized case the width is that of the text after the last line break, the
        // line found above.
        const int width = test.Width >= 0
                              ? test.Width
                              : QFontMetrics(font).horizontalAdvance(text.section(QLatin1Char('\n'), -1));
        const QRect area(4, 4, width, 80);
        // Both drawings start from equal white images with the same pen, so any differing pixel
        // comes from the text drawing itself.
        const auto paint = [&](bool AReference) {
            QImage image(240, 100, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setPen(Qt::black);
            if (AReference) {
                painter.setFont(font);
                painter.drawText(area, int(Qt::AlignLeft | Qt::AlignTop) | (test.Wraps ? int(Qt::TextWordWrap) : 0),
                                 text);
            } else {
                TDesktopStickyNoteForm::DrawNoteText(painter, font, area, text);
            }
            return image;
        };
        // QImage compares the pixels, so a shift by one column or another line break already
        // fails.
        EXPECT_EQ(paint(false), paint(true));
    }
}

TEST_F(DesktopStickyNoteTest, OpacityStackingAndMenuFollowTheNote)
{
    const int32_t key = NewNote(QStringLiteral("Look"), false, true, 200, 200);
    {
        auto note = TStickyNote::Create(key, false);
        // The transparency is saved before the manager starts, so the window has to apply it on
        // opening.
        note->SettingsObj()->SetFormTransparency(30);
        note->Save();
    }
    StartManager();
    TDesktopStickyNoteForm* form = Form(key);
    ASSERT_NE(form, nullptr);
    // Transparency 30 gives alpha 179, an opacity of about 0.70; the tolerance leaves room for
    // rounding.
    EXPECT_NEAR(form->AppliedOpacity(), 179 / 255.0, 0.01);
    // A note that is not always on top stays below other windows. As a tool window shown without
    // activation it also does not take the focus from the user's work.
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnBottomHint);
    EXPECT_TRUE(form->windowFlags() & Qt::Tool);
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form->testAttribute(Qt::WA_ShowWithoutActivating));

    form->SetTransparency(0);
    EXPECT_DOUBLE_EQ(form->AppliedOpacity(), 1.0);
    form->actAlwaysOnTop()->trigger();
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnBottomHint);
    // Qt hides a widget when its window flags change, so the form has to show itself again after
    // switching the stacking.
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(TStickyNote::Create(key, false)->SettingsObj()->AlwaysOnTop());
    form->actAlwaysOnTop()->trigger();
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnBottomHint);

    // Autosize shows only while the note is not auto-sized.
    form->PrepareMenu();
    // PrepareMenu() brings the actions up to date with the note, so it is called before each look
    // at their state.
    EXPECT_EQ(form->actAutosize()->isVisible(), !form->StickyNote()->AutoSize());
    // An auto-sized note loses that state when a size chosen by hand is saved. After this branch
    // the note is not auto-sized in either case, so the action can be triggered.
    if (form->StickyNote()->AutoSize()) {
        form->resize(300, 200);
        form->SaveStickyNoteFormSettings();
        form->PrepareMenu();
        EXPECT_TRUE(form->actAutosize()->isVisible());
    }
    form->actAutosize()->trigger();
    form->PrepareMenu();
    EXPECT_FALSE(form->actAutosize()->isVisible());

    // Unticking "Show on desktop" closes the window.
    form->PrepareMenu();
    EXPECT_TRUE(form->actShowOnDesktop()->isChecked());
    // The action is checkable and ticked, so triggering it unticks it. The window may go only when
    // events are processed, hence the wait.
    form->actShowOnDesktop()->trigger();
    EXPECT_TRUE(ProcessEventsUntil([&] { return Form(key) == nullptr; }));
    EXPECT_FALSE(TStickyNote::Create(key, false)->ShowOnDesktop());
}

TEST_F(DesktopStickyNoteTest, TheBackgroundColourMenuIsAGridOfColoursOnTheNotesColour)
{
    const int32_t key = NewNote(QStringLiteral("Colours"), false, true, 200, 200);
    StartManager();
    TDesktopStickyNoteForm* form = Form(key);
    ASSERT_NE(form, nullptr);
    form->PrepareMenu();
    TqvColorPicker* picker = form->ColorPicker();
    ASSERT_NE(picker, nullptr);
    // The picker sits inside the submenu of the background colour and starts on the note's current
    // colour.
    EXPECT_EQ(picker->parentWidget(), form->siBackColor());
    EXPECT_FALSE(picker->ShowColorHints());
    EXPECT_EQ(picker->Color(), form->StickyNote()->SettingsObj()->BackColor());
    // a cell's colour becomes the note's, stored at once
    picker->PickCell(static_cast<int>(TqvColorPicker::StandardColors().indexOf(clLime)));
    EXPECT_EQ(TStickyNote::Create(key, false)->SettingsObj()->BackColor(), clLime);
    // the picker made again with the changed note shows its colour
    form = Form(key);
    ASSERT_NE(form, nullptr);
    form->PrepareMenu();
    ASSERT_NE(form->ColorPicker(), nullptr);
    EXPECT_EQ(form->ColorPicker()->Color(), clLime);
}

TEST_F(DesktopStickyNoteTest, ADoubleClickInsideOpensTheEditorInTheSizingFrameItDoesNot)
{
    const int32_t key = NewNote(QStringLiteral("Edit me"), false, true, 200, 200);
    StartManager();
    TDesktopStickyNoteForm* form = Form(key);
    ASSERT_NE(form, nullptr);
    // A fixed size makes the points below meaningful: (1, 50) lies in the left sizing frame, (100,
    // 98) in the bottom one and (100, 50) in the middle.
    form->resize(200, 100);
    DoubleClick(form, QPoint(1, 50));
    DoubleClick(form, QPoint(100, 98));
    // Checked before the click in the middle, so that an entry caused by the frame could not be
    // mistaken for the expected one.
    EXPECT_TRUE(FOpener->Opened.isEmpty());
    DoubleClick(form, QPoint(100, 50));
    EXPECT_EQ(FOpener->Opened, QStringList{QStringLiteral("edit %1 %2")
                                               .arg(TStickyNote::InfoClass()->InfoTypeName())
                                               .arg(key)});
    form->actNew()->trigger();
    // The command for a new note goes through the same opener; only the number of requests is
    // checked here.
    EXPECT_EQ(FOpener->Opened.size(), 2);
}

TEST_F(DesktopStickyNoteTest, DeleteAsksFirstThenMovesTheNoteToTheRecycleBinAndClosesTheWindow)
{
    const int32_t key = NewNote(QStringLiteral("Delete me"), false, true, 200, 200);
    StartManager();
    ASSERT_NE(Form(key), nullptr);
    bool answer = false;
    QStringList questions;
    // The lambda reads answer by reference, so one guard first declines and later agrees. It is
    // declared after the variables it refers to and is therefore destroyed before them.
    TPromptGuard prompts([&](const QString& AMessage) {
        questions << AMessage;
        return answer;
    });
    Form(key)->actDelete()->trigger();
    ASSERT_EQ(questions.size(), 1);
    // The question has to name the note, here by its content, so that the user sees what would be
    // deleted.
    EXPECT_TRUE(questions[0].contains(QStringLiteral("Delete me"))) << questions[0].toStdString();
    // Declining leaves both the window and the record as they were.
    EXPECT_NE(Form(key), nullptr);
    EXPECT_FALSE(TStickyNote::Create(key, false)->DeletedFlag());
    answer = true;
    Form(key)->actDelete()->trigger();
    EXPECT_TRUE(ProcessEventsUntil([&] { return Form(key) == nullptr; }));
    // The record can still be loaded after the deletion and carries the flag: it was moved to the
    // recycle bin, not removed from the table.
    EXPECT_TRUE(TStickyNote::Create(key, false)->DeletedFlag());
}

TEST_F(DesktopStickyNoteTest, EnsureItVisibleBringsTheWindowIntoTheWorkArea)
{
    const QRect area = TDesktopStickyNoteForm::WorkArea();
    // Only the window's first six columns lie inside the work area, from right() - 5 to right().
    const int32_t key = NewNote(QStringLiteral("Far"), false, true, area.right() - 5, area.top() + 100);
    StartManager();
    TDesktopStickyNoteForm* form = Form(key);
    ASSERT_NE(form, nullptr);
    // Confirms the starting point: opening a note with a stored place does not pull it into the
    // work area by itself.
    EXPECT_GT(form->geometry().right(), area.right());
    form->EnsureItVisible();
    // Both edges are last columns inside, so this is the same margin of 20 that EnsureInWorkArea()
    // leaves. The new place is stored at once, without a separate save.
    EXPECT_EQ(form->geometry().right(), area.right() - 20);
    EXPECT_EQ(StoredPlace(key), form->pos());
}

} // namespace
