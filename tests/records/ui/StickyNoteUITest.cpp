// Desktop notes with fonts to measure: the size that fits a text, the windows
// that follow their text and those sized by hand, and the transparency menu.

#include "RecordKindsTestSupport.h"
#include "StickyNote.h"
#include "StickyNoteMapper.h"
#include "StickyNoteUtilsUI.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TStickyNoteSettings> Font(const QString& AName, int ASize)
{
    auto settings = std::make_unique<TStickyNoteSettings>();
    settings->SetFontName(AName);
    settings->SetFontSize(ASize);
    return settings;
}

TEST(StickyNoteAutoSizeTest, TheSizeGrowsWithTheTextAndTheFont)
{
    const std::unique_ptr<TStickyNoteSettings> smallFont = Font(QStringLiteral("DejaVu Sans"), 9);
    const std::unique_ptr<TStickyNoteSettings> largeFont = Font(QStringLiteral("DejaVu Sans"), 24);
    const TStickyNoteSettings& small = *smallFont;
    const TStickyNoteSettings& large = *largeFont;

    EXPECT_EQ(TStickyNoteFormBounds::CalcAutoSize(small, QString()), QSize(20, 20));
    const QSize one = TStickyNoteFormBounds::CalcAutoSize(small, QStringLiteral("Buy milk"));
    EXPECT_GE(one.width(), 20);
    EXPECT_GE(one.height(), 20);

    const QSize wider = TStickyNoteFormBounds::CalcAutoSize(small, QStringLiteral("Buy milk, bread and coffee beans"));
    EXPECT_GT(wider.width(), one.width());
    EXPECT_EQ(wider.height(), one.height());

    // Each line break style starts a line; the widest line gives the width.
    for (const char* breakText : {"\r\n", "\r", "\n"}) {
        const QString twoLines = QStringLiteral("Buy milk") + QLatin1String(breakText) + QStringLiteral("Call Ann");
        const QSize two = TStickyNoteFormBounds::CalcAutoSize(small, twoLines);
        EXPECT_GT(two.height(), one.height()) << breakText;
        EXPECT_LE(two.width(), wider.width()) << breakText;
    }

    const QSize big = TStickyNoteFormBounds::CalcAutoSize(large, QStringLiteral("Buy milk"));
    EXPECT_GT(big.width(), one.width());
    EXPECT_GT(big.height(), one.height());
}

class StickyNoteWindowSizeTest : public TRecordModelFileTest {};

TEST_F(StickyNoteWindowSizeTest, AnAutoSizedWindowRefitsAndAHandSizedOneKeepsItsSize)
{
    auto fitted = TStickyNote::Create(NullID, false);
    fitted->SetContent(QStringLiteral("Short"));
    fitted->Save();
    ASSERT_TRUE(fitted->AutoSize());
    const QSize shortSize(fitted->FormBoundsObj()->Width(), fitted->FormBoundsObj()->Height());
    EXPECT_GE(shortSize.width(), 20);
    EXPECT_GE(shortSize.height(), 20);

    auto sized = TStickyNote::Create(NullID, false);
    sized->SetContent(QStringLiteral("Short"));
    sized->Save();
    // The user sizes the window, which stores its place.
    sized->FormBoundsObj()->SetWidth(300);
    sized->FormBoundsObj()->SetHeight(200);
    ASSERT_TRUE(TStickyNoteMapper::ExecuteSaveFormBounds(sized.get()));
    EXPECT_FALSE(sized->AutoSize());

    // The text changes elsewhere (another window, a list): both are loaded anew.
    for (int32_t key : {fitted->Key(), sized->Key()}) {
        auto note = TStickyNote::Create(key, false);
        note->SetContent(QStringLiteral("A much longer text than before\nwith a second line"));
        note->Save();
    }

    auto fittedAgain = TStickyNote::Create(fitted->Key(), false);
    EXPECT_TRUE(fittedAgain->AutoSize());
    EXPECT_GT(fittedAgain->FormBoundsObj()->Width(), shortSize.width());
    EXPECT_GT(fittedAgain->FormBoundsObj()->Height(), shortSize.height());

    auto sizedAgain = TStickyNote::Create(sized->Key(), false);
    EXPECT_EQ(sizedAgain->FormBoundsObj()->GetRect().size(), QSize(300, 200));
}

TEST(StickyNoteMenuTest, TheTransparencyItemsReplaceTheMenuItems)
{
    QWidget owner;
    auto* menu = new QMenu(&owner);
    QPointer<QAction> stale = menu->addAction(QStringLiteral("stale"));
    QList<int> clicked;
    const auto onClick = [&clicked](QAction* AAction) { clicked << AAction->data().toInt(); };

    TStickyNoteUtilsUI::AddFormTransparencyMenuItems(menu, onClick);
    EXPECT_TRUE(stale.isNull());
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(actions[i]->isCheckable());
        EXPECT_EQ(actions[i]->data().toInt(), i * 10);
        EXPECT_EQ(actions[i]->parent(), &owner);
        EXPECT_TRUE(actions[i]->icon().isNull());
    }
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Opaque"));
    EXPECT_EQ(actions[3]->text(), QStringLiteral("30% Transparent"));
    EXPECT_EQ(actions[9]->text(), QStringLiteral("90% Transparent"));

    actions[3]->trigger();
    EXPECT_EQ(clicked, QList<int>{30});

    // Filling again frees the items made before.
    QPointer<QAction> first = actions[0];
    TStickyNoteUtilsUI::AddFormTransparencyMenuItems(menu, onClick);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(menu->actions().size(), 10);
}

} // namespace
