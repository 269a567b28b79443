// The rotating ad link and the ad centre's seam: texts drawn as plain text
// without their tags, only web addresses opened, each ad for its seconds, the
// best width, and the centre's listener and start.

#include "qvAdCenter.h"
#include "qvAdControl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Records the addresses the control hands to the desktop.
class AdControlTest : public ::testing::Test {
protected:
    // The opener is shared by the whole class, not set per control, so replacing it here catches
    // the addresses of each control a test makes. The recorder answers true, which OpenCurrentURL
    // then passes on as success.
    void SetUp() override
    {
        TqvAdControl::SetUrlOpener([this](const QString& AURL) {
            Opened << AURL;
            return true;
        });
    }
    // The recorder holds a pointer to this fixture, so it has to be taken out before the fixture
    // is destroyed.
    void TearDown() override { TqvAdControl::SetUrlOpener({}); }
    QStringList Opened;
};

} // namespace

TEST_F(AdControlTest, OnlyWebAddressesWithAHostAreOpened)
{
    struct TCase {
        const char* URL;
        bool Opens;
    } cases[] = {{"http://www.example.com/a", true},
                 {"https://www.example.com/b?x=1", true},
                 {"  HTTPS://Example.com/  ", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"ftp://example.com/", false},
                 {"http://", false},
                 {"www.example.com", false},
                 {"", false}};
    TqvAdControl control;
    for (const TCase& c : cases) {
        // The list grows with each opened address, so it is emptied to let the size check below
        // count this case alone.
        Opened.clear();
        control.SetAds({QStringLiteral("Ad")}, {QString::fromLatin1(c.URL)}, {30});
        EXPECT_EQ(control.OpenCurrentURL(), c.Opens) << c.URL;
        EXPECT_EQ(Opened.size(), c.Opens ? 1 : 0) << c.URL;
        EXPECT_EQ(TqvAdControl::IsOpenableURL(QString::fromLatin1(c.URL)), c.Opens) << c.URL;
    }
}

// Links inside the ad's text play no part: the address opened is the one given at the same index
// in the second list. Both ads last 10 s, which is one tick, so a single Tick moves on to the
// second.
TEST_F(AdControlTest, AClickOpensTheCurrentAdAndMarkupIsLeftOutNeverFollowed)
{
    TqvAdControl control;
    control.resize(300, 20);
    const QString markup = QStringLiteral("<b>Bold</b> <a href=\"file:///etc\">offer</a> &amp; <img src=\"x.png\">");
    control.SetAds({markup, QStringLiteral("Second")},
                   {QStringLiteral("file:///etc/passwd"), QStringLiteral("https://example.com/2")}, {10, 10});
    EXPECT_EQ(control.textFormat(), Qt::PlainText);
    // The tags go, "&amp;" becomes "&", and the blank left before the dropped image is trimmed
    // from the end.
    EXPECT_EQ(control.text(), QStringLiteral("Bold offer &"));
    // CurrentText keeps the text as it was given; just the label's text is stripped.
    EXPECT_EQ(control.CurrentText(), markup);
    EXPECT_TRUE(control.toolTip().isEmpty());
    const QPointF inside(5, 5);
    // The release alone is sent, with no press before it, because the control opens its address on
    // the release of the left button.
    QMouseEvent release(QEvent::MouseButtonRelease, inside, control.mapToGlobal(inside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&control, &release);
    EXPECT_TRUE(Opened.isEmpty()); // the "file:" address is not opened
    control.Tick();
    EXPECT_EQ(control.text(), QStringLiteral("Second"));
    QCoreApplication::sendEvent(&control, &release);
    EXPECT_EQ(Opened, QStringList({QStringLiteral("https://example.com/2")}));
}

// A line break tag turns into one blank, other tags and comments into nothing. A "<" followed by a
// blank starts no tag, so "5 < 6 and 7 > 2" stays whole. Numeric entities are decoded in decimal
// and hex (65 is A, hex 42 is B), but unknown names, character 0 and the lone surrogate D800 are
// left as they were written.
TEST_F(AdControlTest, AdTextsAreDrawnWithoutTheirTags)
{
    struct TCase {
        const char* Text;
        const char* Shown;
    } cases[] = {{"New: <b>sync</b> your notes", "New: sync your notes"},
                 {"<span style=\"color:red\">Sale</span><br/>today", "Sale today"},
                 {"Line<BR>break", "Line break"},
                 {"<!-- note -->Plain", "Plain"},
                 {"Tom &amp; Jerry &lt;3 &quot;x&quot; &#65;&#x42; caf&#xE9;", "Tom & Jerry <3 \"x\" AB caf\u00e9"},
                 {"5 < 6 and 7 > 2", "5 < 6 and 7 > 2"},
                 {"R&D &unknown; &#0; &#xD800;", "R&D &unknown; &#0; &#xD800;"},
                 {"Plain text", "Plain text"},
                 {"", ""}};
    TqvAdControl control;
    for (const TCase& c : cases) {
        // The texts go beyond ASCII in the expected "é", so they are read as UTF-8; read as
        // Latin-1, its two bytes would become two characters.
        const QString text = QString::fromUtf8(c.Text);
        EXPECT_EQ(TqvAdControl::DisplayText(text), QString::fromUtf8(c.Shown)) << c.Text;
        control.SetSimpleAd(text, QString());
        EXPECT_EQ(control.text(), QString::fromUtf8(c.Shown)) << c.Text;
    }
    // the best size measures what is drawn
    control.SetAds({QStringLiteral("<b>wide</b>")}, {QString()}, {});
    // The width is that of the four letters of "wide" plus a fixed 24 pixels; measuring the raw
    // text would count the tags too.
    EXPECT_EQ(control.GetBestSize(control.font()),
              QFontMetrics(control.font()).horizontalAdvance(QStringLiteral("wide")) + 24);
}

// The test calls Tick itself and never waits for the timer. One tick stands for the timer's
// interval of 10000 ms, so an ad of 20 s lasts two ticks.
TEST_F(AdControlTest, EachAdShowsForItsSecondsInTurn)
{
    TqvAdControl control;
    EXPECT_FALSE(control.HasAdToShow());
    EXPECT_EQ(control.text(), QString());
    EXPECT_EQ(control.Timer()->interval(), 10000);
    // 20 s, 40 s and (no time given) the default 60 s
    control.SetAds({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, {QString(), QString(), QString()},
                   {20, 40});
    ASSERT_TRUE(control.HasAdToShow());
    EXPECT_TRUE(control.Timer()->isActive());
    // With 20, 40 and 60 s, B is due after 20 s, C after 60 s and A again after 120 s. The steps
    // stop one tick before each change and then on it: ticks 1 and 2, 5 and 6, 11 and 12.
    struct TStep {
        int Ticks;
        const char* Shown;
    } steps[] = {{0, "A"}, {1, "A"}, {1, "B"}, {3, "B"}, {1, "C"}, {5, "C"}, {1, "A"}};
    int elapsed = 0;
    for (const TStep& s : steps) {
        // The count is how many intervals pass in one call; the first step passes 0, which must
        // leave A showing.
        control.Tick(s.Ticks);
        elapsed += s.Ticks * 10;
        EXPECT_EQ(control.text(), QString::fromLatin1(s.Shown)) << "after " << elapsed << " s";
    }
    // one ad stays
    TqvAdControl single;
    single.SetAds({QStringLiteral("Only")}, {QString()}, {10});
    // Five ticks are five times the ad's 10 s, so the rotation has to come back to index 0 each
    // time.
    single.Tick(5);
    EXPECT_EQ(single.text(), QStringLiteral("Only"));
    EXPECT_EQ(single.CurrentIndex(), 0);
}

TEST_F(AdControlTest, TheBestSizeIsTheWidestTextAndTheColoursStayColours)
{
    TqvAdControl control;
    const QFont font = control.font();
    // Without ads the answer is plain 0; the 24 pixels are added just when there is a text.
    EXPECT_EQ(control.GetBestSize(font), 0);
    control.SetAds({QStringLiteral("short"), QStringLiteral("a much longer ad text")}, {QString(), QString()}, {});
    EXPECT_EQ(control.GetBestSize(font), QFontMetrics(font).horizontalAdvance(QStringLiteral("a much longer ad text")) + 24);
    // Green sits in the middle byte and looks the same in either byte order, so it cannot show a
    // mix-up of red and blue. The hover colour 255 can, since a TColor keeps red in its lowest
    // byte.
    control.SetNormalColor(0x00FF00);
    control.SetHoverColor(255);
    EXPECT_EQ(control.NormalColor(), 0x00FF00);
    EXPECT_EQ(control.HoverColor(), 255);
    EXPECT_EQ(control.palette().color(QPalette::WindowText), QColor(0, 255, 0));
    QEnterEvent enterEvent(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // The event is sent straight to the control, so the test needs neither a shown window nor a
    // real mouse.
    QCoreApplication::sendEvent(&control, &enterEvent);
    EXPECT_TRUE(control.Hovered());
    EXPECT_EQ(control.palette().color(QPalette::WindowText), QColor(255, 0, 0)); // 255 is red as a TColor
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&control, &leave);
    EXPECT_EQ(control.palette().color(QPalette::WindowText), QColor(0, 255, 0));
}

TEST_F(AdControlTest, AddedAdsQueueBehindTheShownOneAndTheRotationGoesOnFromThem)
{
    // an empty control (the timer running) shows the first added ad at once
    TqvAdControl control;
    // Setting empty lists still starts the timer, although there is nothing to show yet.
    control.SetAds({}, {}, {});
    EXPECT_TRUE(control.Timer()->isActive());
    EXPECT_EQ(control.cursor().shape(), Qt::ArrowCursor);
    control.AddAds({QStringLiteral("A"), QStringLiteral("B")}, {QString(), QString()}, {10, 10});
    EXPECT_EQ(control.text(), QStringLiteral("A"));
    // -1 means that no ad is queued out of turn: A is already showing, and B simply follows it by
    // index.
    EXPECT_EQ(control.NextIndexToBeDisplayed(), -1);
    // The hand appears although the address is empty, so the cursor goes by the ad's text and not
    // by its address.
    EXPECT_EQ(control.cursor().shape(), Qt::PointingHandCursor);
    // while A shows, C and D arrive: C comes next, then D, then the wrap
    control.AddAds({QStringLiteral("C"), QStringLiteral("D")}, {QString(), QString()}, {0, -5});
    EXPECT_EQ(control.text(), QStringLiteral("A"));
    // Index 2 is C, which is to be shown before B at index 1: newly added ads come ahead of those
    // still waiting.
    EXPECT_EQ(control.NextIndexToBeDisplayed(), 2);
    QStringList shown;
    // The first tick uses up A's 10 s and brings C with 60 s. The other three take 30 s from it,
    // which leaves the 30 checked below.
    for (int i = 0; i < 4; ++i) {
        control.Tick();
        shown << control.text();
    }
    EXPECT_EQ(shown, QStringList({QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("C")}));
    EXPECT_EQ(control.CurrentSecondsLeft(), 30); // a display time of 0 or less is 60 s
    control.Tick(3);
    EXPECT_EQ(control.text(), QStringLiteral("D"));
    // D was given -5 and so lasts 60 s as well, six ticks. After the last index the rotation wraps
    // to A.
    control.Tick(6);
    EXPECT_EQ(control.text(), QStringLiteral("A"));
}

TEST_F(AdControlTest, TheShownAdStaysWhileTheMouseIsOverIt)
{
    TqvAdControl control;
    control.SetAds({QStringLiteral("A"), QStringLiteral("B")}, {QString(), QString()}, {10, 10});
    QEnterEvent enterEvent(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&control, &enterEvent);
    // The odd number matters: with two ads of 10 s each, an even number of ticks would end on A
    // even if the mouse were ignored, while five would end on B.
    control.Tick(5);
    EXPECT_EQ(control.text(), QStringLiteral("A"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&control, &leave);
    EXPECT_EQ(control.text(), QStringLiteral("A")); // until the next tick
    control.Tick();
    EXPECT_EQ(control.text(), QStringLiteral("B"));
}

TEST_F(AdControlTest, ASimpleAdStopsTheRotation)
{
    TqvAdControl control;
    control.SetAds({QStringLiteral("A"), QStringLiteral("B")}, {QString(), QString()}, {10, 10});
    // The simple ad replaces both earlier ads, and as it comes without a time it gets the default
    // 60 s.
    control.SetSimpleAd(QStringLiteral("Visit"), QStringLiteral("https://example.com/"));
    EXPECT_FALSE(control.Timer()->isActive());
    EXPECT_EQ(control.AdCount(), 1);
    EXPECT_EQ(control.text(), QStringLiteral("Visit"));
    EXPECT_EQ(control.CurrentSecondsLeft(), 60);
    EXPECT_EQ(control.cursor().shape(), Qt::PointingHandCursor);
    control.SetSimpleAd(QStringLiteral("  "), QString());
    EXPECT_EQ(control.cursor().shape(), Qt::ArrowCursor);
}

TEST(AdCenter, MakesItsListenerStartsOnceAndHoldsNoInlineAdsOfItsOwn)
{
    struct TListener : TqvAdListener {
        explicit TListener(int* ACount) { ++*ACount; }
    };
    static int made = 0;
    // The counter is static so that the lambda without captures can use it. It therefore outlives
    // the test and is set back in case the test is repeated in one process.
    made = 0;
    class TCountingCenter : public TqvAdCenter {
    public:
        int Starts = 0;

    protected:
        void DoStart() override { ++Starts; }
    };
    // The static_cast below checks nothing, so it depends on Sole handing out the object this
    // factory makes.
    TqvAdCenter::RegisterSoleClass([] { return new TCountingCenter(); });
    auto* center = static_cast<TCountingCenter*>(TqvAdCenter::Sole());
    EXPECT_EQ(center->Listener(), nullptr);
    // Init calls the factory at once, and the listener passes to the centre as a unique_ptr.
    center->Init([] { return std::make_unique<TListener>(&made); });
    EXPECT_NE(center->Listener(), nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(center->HasStarted());
    center->Start();
    center->Start();
    EXPECT_TRUE(center->HasStarted());
    EXPECT_EQ(center->Starts, 1);
    // The lists go in filled, so the check fails if GetInlineAds merely leaves them alone instead
    // of emptying them.
    QStringList texts = {QStringLiteral("stale")}, urls = {QStringLiteral("stale")};
    QVector<int32_t> seconds = {1};
    center->GetInlineAds(texts, urls, seconds);
    EXPECT_TRUE(texts.isEmpty() && urls.isEmpty() && seconds.isEmpty());
    // An empty factory removes the listener, so the shared centre keeps none after this test.
    center->Init({});
    EXPECT_EQ(center->Listener(), nullptr);
}

TEST_F(AdControlTest, TheLinkIsDrawnInTheMenuFontAndShrinksToItsText)
{
    // a menu font unlike the window's, put back after the test
    const QFont menuBefore = QApplication::font("QMenu");
    // Remembers whether menus had a font of their own, which decides at the end how the fonts are
    // put back.
    const bool menuFontSet = QApplication::font("QMenu") != QApplication::font();
    QFont menuFont = QApplication::font();
    menuFont.setPointSize(menuFont.pointSize() + 6);
    QApplication::setFont(menuFont, "QMenu");

    QWidget panel;
    auto* layout = new QHBoxLayout(&panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* control = new TqvAdControl(&panel);
    layout->addWidget(control);
    // The stretch takes up the rest of the 600 pixels, so the control's width comes from its own
    // text.
    layout->addStretch(1);
    panel.resize(600, 30);
    control->SetAds({QStringLiteral("Plan your week")}, {QStringLiteral("https://www.example.com/")}, {30});
    panel.show();
    // Lays the panel out now, without the event loop, so that the widths below can be read.
    layout->activate();

    EXPECT_EQ(control->font().pointSize(), menuFont.pointSize());
    EXPECT_EQ(control->font().family(), menuFont.family());
    EXPECT_TRUE(control->font().underline());
    QFont drawn = menuFont;
    // The expected width has to be measured with the underlined menu font, the one the control
    // draws in.
    drawn.setUnderline(true);
    const int textWidth = QFontMetrics(drawn).horizontalAdvance(QStringLiteral("Plan your week"));
    // The control itself adds 9 pixels to its text, unlike GetBestSize, which adds 24.
    EXPECT_EQ(control->maximumWidth(), textWidth + 9);
    EXPECT_EQ(control->width(), textWidth + 9);
    EXPECT_EQ(control->cursor().shape(), Qt::PointingHandCursor);
    // the best size of the product link's panel measures the same font
    EXPECT_EQ(control->GetBestSize(QApplication::font("QMenu")), textWidth + 24);

    // a blank text: no width and the usual cursor
    control->SetSimpleAd(QStringLiteral("  "), QString());
    layout->activate();
    // A blank text gives 0 and not 9: the extra pixels go as well.
    EXPECT_EQ(control->maximumWidth(), 0);
    EXPECT_EQ(control->width(), 0);
    EXPECT_EQ(control->cursor().shape(), Qt::ArrowCursor);

    // the application's font again empties the fonts kept per class
    if (menuFontSet)
        QApplication::setFont(menuBefore, "QMenu");
    else
        QApplication::setFont(QApplication::font());
}
