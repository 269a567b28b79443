/*
 * Drives the shared context menu for edit controls through real context-menu events and through
 * direct PopupAt calls. The fixture shows a window, the tests add edits to it, and the menu object
 * then reports which edit it serves and which commands are enabled. That menu object is one
 * instance for the whole process, so its visibility and its on/off switch outlive a test and have
 * to be put back.
 */
#include "HookEditDxMenu.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Right-clicks a control; a menu of the control's own that would block is closed.
void RightClick(QWidget* AControl)
{
    // Queued before the event is sent, because a menu that blocks runs its own event loop inside
    // sendEvent. The timer fires in that loop and closes the menu; queued afterwards, it would
    // never get its turn. The shared menu is spared so that the tests can look at it.
    QTimer::singleShot(0, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            if (popup != THookEditPopupMenu::Sole()->tbxEditMenu())
                popup->close();
    });
    const QPoint pos(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, AControl->mapToGlobal(pos));
    QApplication::sendEvent(AControl, &event);
}

struct TMenuFixture : ::testing::Test {
    void SetUp() override
    {
        FMenu = THookEditPopupMenu::Sole();
        FWindow.resize(300, 200);
        // The layout installs itself on the window, which owns it from then on; Add() relies on it
        // being there.
        new QVBoxLayout(&FWindow);
        FWindow.show();
        FWindow.activateWindow();
        // Makes the window active within Qt at once, so that the focus checks need not wait for
        // the window system.
        QApplication::setActiveWindow(&FWindow);
    }
    // Without this the menu could still be visible when the next test expects it to be hidden.
    void TearDown() override { FMenu->tbxEditMenu()->hide(); }
    // Creates a control that the window owns, so it lives until the fixture is destroyed. The
    // explicit show() is needed because the window is already visible, and children added later
    // stay hidden by themselves.
    template <class T> T* Add()
    {
        auto* widget = new T(&FWindow);
        FWindow.layout()->addWidget(widget);
        widget->show();
        return widget;
    }
    QWidget FWindow;
    THookEditPopupMenu* FMenu = nullptr;
};

} // namespace

TEST_F(TMenuFixture, ARightClickOnAPlainEditOpensTheSharedMenuThere)
{
    auto* edit = Add<QLineEdit>();
    RightClick(edit);
    EXPECT_TRUE(FMenu->tbxEditMenu()->isVisible());
    EXPECT_EQ(FMenu->EditWindow(), edit);
    EXPECT_EQ(FWindow.focusWidget(), edit);
    EXPECT_EQ(THookEditPopupMenu::Sole(), FMenu); // one instance

    // a rich text edit gets the event on its viewport
    FMenu->tbxEditMenu()->hide();
    auto* memo = Add<QPlainTextEdit>();
    RightClick(memo->viewport());
    EXPECT_TRUE(FMenu->tbxEditMenu()->isVisible());
    EXPECT_EQ(FMenu->EditWindow(), memo);
}

TEST_F(TMenuFixture, AnEditWithAMenuOfItsOwnOrOfItsParentKeepsIt)
{
    auto* own = Add<QLineEdit>();
    own->setContextMenuPolicy(Qt::CustomContextMenu);
    int ownRequests = 0;
    QObject::connect(own, &QWidget::customContextMenuRequested, [&] { ++ownRequests; });
    RightClick(own);
    EXPECT_FALSE(FMenu->tbxEditMenu()->isVisible());
    EXPECT_EQ(ownRequests, 1);

    auto* host = Add<QWidget>();
    host->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* inner = new QLineEdit(host);
    // NoContextMenu passes the request on to the parent, so the host's custom policy counts as the
    // edit's own menu.
    inner->setContextMenuPolicy(Qt::NoContextMenu);
    EXPECT_TRUE(THookEditPopupMenu::HasOwnPopupMenu(inner));
    RightClick(inner);
    EXPECT_FALSE(FMenu->tbxEditMenu()->isVisible());

    // The switch is static and affects later tests too, so it is turned on again at the end. The
    // check in between is an EXPECT, which lets the test run on to that line even when it fails.
    THookEditPopupMenu::InitiaLize(false);
    auto* plain = Add<QLineEdit>();
    RightClick(plain); // switched off: the edit's own menu (closed at once)
    EXPECT_FALSE(FMenu->tbxEditMenu()->isVisible());
    THookEditPopupMenu::InitiaLize(true);
}

TEST_F(TMenuFixture, CommandsFollowTheEditsSelectionPasswordAndReadOnlyState)
{
    // Gives the paste command something to paste, since the password edit below expects it to be
    // enabled.
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    auto* password = Add<QLineEdit>();
    password->setEchoMode(QLineEdit::Password);
    password->setText(QStringLiteral("secret"));
    // The text is selected on purpose: copy, cut and delete must be off because of the password
    // mode, not for want of a selection.
    password->selectAll();
    ASSERT_TRUE(FMenu->PopupAt(password, password->mapToGlobal(QPoint(2, 2))));
    EXPECT_FALSE(FMenu->acEditCopy()->isEnabled());
    EXPECT_FALSE(FMenu->acEditCut()->isEnabled());
    EXPECT_FALSE(FMenu->acEditDel()->isEnabled());
    EXPECT_TRUE(FMenu->acEditPaste()->isEnabled());
    EXPECT_TRUE(FMenu->acSelectAll()->isEnabled());

    auto* readOnly = Add<QLineEdit>();
    readOnly->setText(QStringLiteral("fixed"));
    readOnly->setReadOnly(true);
    readOnly->selectAll();
    ASSERT_TRUE(FMenu->PopupAt(readOnly, readOnly->mapToGlobal(QPoint(2, 2))));
    EXPECT_TRUE(FMenu->acEditCopy()->isEnabled());
    EXPECT_FALSE(FMenu->acEditCut()->isEnabled());
    EXPECT_FALSE(FMenu->acEditDel()->isEnabled());
    EXPECT_FALSE(FMenu->acUnDo()->isEnabled());

    auto* edit = Add<QLineEdit>();
    edit->setText(QStringLiteral("hello world"));
    ASSERT_TRUE(FMenu->PopupAt(edit, edit->mapToGlobal(QPoint(2, 2))));
    EXPECT_FALSE(FMenu->acEditCopy()->isEnabled()); // nothing selected yet
    FMenu->acSelectAll()->trigger();
    // The command states date from the popup, when nothing was selected. They have to be refreshed
    // first, because a disabled action ignores trigger().
    FMenu->UpdateActions();
    FMenu->acEditCopy()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello world"));
    FMenu->acEditDel()->trigger();
    EXPECT_EQ(edit->text(), QString());
    FMenu->UpdateActions();
    EXPECT_TRUE(FMenu->acUnDo()->isEnabled());
    FMenu->acUnDo()->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("hello world"));
}
