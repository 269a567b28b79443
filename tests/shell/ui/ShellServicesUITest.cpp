// The user-interface services the program installs at start-up: every one of
// them is installed, and the shell's own ones answer as the user would be asked.

#include "OptionsBaseFram.h"
#include "DomainClipboard.h"
#include "EndToEndRun.h"
#include "Exception.h"
#include "HookEditDxMenu.h"
#include "QvPanel.h"
#include "ServerAdminLoginFrm.h"
#include "ShellUIRegistration.h"
#include "UserManagerForms.h"
#include "XoDBFileMgrServices.h"
#include "XoDBFileServices.h"
#include "XoDBFileUpgradeUI.h"
#include "XoOpPromptsUI.h"
#include "XoShellServicesUI.h"
#include "XoTimer.h"
#include "qvAttachmentUtils.h"
#include "qvBaseFrm.h"
#include "qvDataChecker.h"
#include "qvDataMapperBase.h"
#include "qvDialogAnswers.h"
#include "qvDialogs.h"
#include "qvDomainNotificationMgr.h"
#include "qvErrorReport.h"
#include "qvFIBConnection.h"
#include "qvFileUtils.h"
#include "qvMultiLang.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs five passes of the event loop without sleeping, so that calls, layouts and paints posted by
// the work of one pass are also done before the caller looks at the result. A timer that isn't due
// yet is not waited for.
void ProcessQueuedEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Walks a table of names and probes. The probes are checked with EXPECT and not ASSERT, so one run
// reports each service that is absent instead of stopping at the first.
TEST(ShellServicesUITest, EveryUserInterfaceServiceOfTheLowerLayersIsInstalled)
{
    // Has to come before the probes run: they only read what registration has put in the shared
    // slots of the lower layers.
    RegisterUIUnitsThroughShell();
    struct TService {
        const char* Name;
        // Called in the loop at the end, not while the table is built, and returns false rather
        // than failing by itself, so the loop can put the service's name in the message.
        std::function<bool()> Installed;
    };
    const QList<TService> services = {
        {"the language rules of widgets",
         [] {
             // Actions and controls have separate rules; with just one of them the row fails.
             return TqvMultiLang::HasLocalizeRule(TqvComponentKind::Action) &&
                    TqvMultiLang::HasLocalizeRule(TqvComponentKind::Control);
         }},
        {"the skin (the plain look at least)",
         [] { return QString::fromLatin1(QApplication::style()->metaObject()->className()) == "QFusionStyle"; }},
        {"the shared edit menu",
         [] { return THookEditPopupMenu::Sole(false) && THookEditPopupMenu::Sole(false)->HookMenu(); }},
        {"the end-of-session handlers", [] { return TqvBaseForm::EndSessionHandlersInstalled(); }},
        {"the attachment lists' dialogs", [] { return TqvAttachmentUtils::AttachmentListUI() != nullptr; }},
        {"the data checker's widget side", [] { return TqvDataFrameworkUI::Get() != nullptr; }},
        {"the timer's dialog check",
         [] {
             // The setter hands back the previous query, so the probe swaps in null to read it and
             // puts it back at once; otherwise later tests would run without it. It is passed back
             // as a copy, since the local is still tested below.
             auto query = TXoTimer::SetDialogWindowQuery(nullptr);
             TXoTimer::SetDialogWindowQuery(query);
             return static_cast<bool>(query);
         }},
        {"the upgrade windows", [] { return TXoDBFileServices::UpgradeUI() != nullptr; }},
        {"the file manager's dialogs and repair",
         [] { return TXoDBFileMgrServices::Dialogs() != nullptr && TXoDBFileMgrServices::Repair() != nullptr; }},
        {"the record clipboard's busy window",
         [] {
             // The same exchange as for the timer: take the runner out, restore it, then look at
             // whether it was set.
             auto runner = TDomainClipboard::SetBusyRunner(nullptr);
             TDomainClipboard::SetBusyRunner(runner);
             return static_cast<bool>(runner);
         }},
        {"the lost-connection prompt",
         [] { return dynamic_cast<TLostConnectionPromptUI*>(TqvFIBConnection::GetLostConnectionPrompt().get()); }},
        {"the commit wait message", [] { return static_cast<bool>(TDataMapper::GetCommitMessageShower()); }},
        {"the retry question of unreadable files", [] { return static_cast<bool>(TFileUtils::GetRetryPrompt()); }},
        {"the encryption question and the administrator's login",
         [] { return dynamic_cast<TXoDBFilePromptsUI*>(TXoDBFileServices::Prompts()) != nullptr; }},
        {"the observer-error handler",
         [] { return static_cast<bool>(TDomainNotificationMgr::GetObserverErrorHandler()); }},
        {"the shower of handled errors", [] { return static_cast<bool>(GetHandledErrorShower()); }},
        {"the file manager's application", [] { return TXoDBFileMgrServices::Application() != nullptr; }},
        {"the box of the confirmation prompts",
         [] {
             // Asking for the box can throw when there is none to give. Turning that one exception
             // into false keeps the loop going to the remaining services; other exceptions still
             // end the test.
             try {
                 // The cast asks for the shell's own class, so a box of another kind put in its
                 // place also counts as not installed.
                 return dynamic_cast<TMsgBoxWithDontShowAgainOptionUI*>(TXoOpPrompts::MsgBox()) != nullptr;
             } catch (const EInvalidOperation&) {
                 return false;
             }
         }},
        {"the shell's pages of the options dialog",
         [] {
             // The row holds only if all five page types are registered; the first absent one
             // decides the result.
             for (TOptionsSubType subType :
                  {TOptionsSubType::ostGeneral, TOptionsSubType::ostPortable, TOptionsSubType::ostToday,
                   TOptionsSubType::ostCalendar, TOptionsSubType::ostTask})
                 if (!TOptionsFrameRegistry::IsRegistered(subType))
                     return false;
             return true;
         }},
    };
    for (const TService& service : services)
        EXPECT_TRUE(service.Installed()) << service.Name << " is not installed";
}

// Calls the message function three times: the window runs the commit, the window closes without
// running it, and the commit throws. In the first two cases the commit must run exactly once.
TEST(ShellServicesUITest, TheCommitRunsBehindItsMessageAndItsErrorPassesOn)
{
    QStringList shown;
    // The handler below captures this by reference, so the test changes the window's behaviour
    // between calls without a new answerer.
    bool runInWindow = true;
    TqvFunctionDialogAnswerer answerer;
    // Stands in for the modal loop: it gets the form, does what the user or timer would do, sets
    // the result and returns true to say the form is answered.
    answerer.OnModalForm = [&](QDialog& AForm, TModalResult& AResult) {
        auto* message = qobject_cast<TqvMessageForm*>(&AForm);
        // Another kind of form is recorded as an empty text, so the comparison of the shown texts
        // fails instead of a null pointer being used.
        shown << (message ? message->Message()->text() : QString());
        // the window runs its procedure as its timer would
        if (runInWindow && message)
            message->DoAutoExec();
        AResult = mrOk;
        return true;
    };
    // Declared after the answerer it points to, so it is destroyed first and the pointer is not
    // kept beyond its target's life.
    TqvScopedDialogAnswerer scope(&answerer);

    int commits = 0;
    TXoShellServicesUI::ShowCommitMessage(QStringLiteral("Please wait..."), [&] { ++commits; });
    // One and not two: having run in the window, the commit must not be repeated when the window
    // closes.
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Please wait...")});

    // a window that never ran it: the commit still runs, once
    runInWindow = false;
    TXoShellServicesUI::ShowCommitMessage(QStringLiteral("Please wait..."), [&] { ++commits; });
    // The count goes from 1 to 2. Staying at 1 would mean that closing the window early loses the
    // commit.
    EXPECT_EQ(commits, 2);

    runInWindow = true;
    // Here the procedure throws while the window runs it, and the exception must still reach the
    // caller, who would otherwise take the commit as done.
    EXPECT_THROW(TXoShellServicesUI::ShowCommitMessage(QStringLiteral("Please wait..."),
                                                       [] { throw Exception(QStringLiteral("lost")); }),
                 Exception);
}

// Drives the reconnect window by hand through its automatic procedure, once until a try succeeds
// and once with the user aborting after a failed try.
TEST(ShellServicesUITest, TheReconnectPromptTriesUntilItWorksOrTheUserAborts)
{
    int tries = 0;
    int failuresLeft = 2;
    bool abort = false;
    TqvFunctionDialogAnswerer answerer;
    answerer.OnModalForm = [&](QDialog& AForm, TModalResult& AResult) {
        // A form of another class is left unanswered by returning false.
        auto* message = qobject_cast<TqvMessageForm*>(&AForm);
        if (!message)
            return false;
        EXPECT_EQ(message->Buttons().size(), 1); // Abort only
        // The abort case makes one failing try first, so the abort comes after an attempt, as it
        // would with a user watching the window.
        if (abort) {
            message->DoAutoExec();
            AResult = mrAbort;
            return true;
        }
        // Repeats what the timer would do until the window sets its own result on success. The
        // limit of 10 tries keeps the test from hanging if that never happens.
        while (message->ModalResult() == mrNone && tries < 10)
            message->DoAutoExec();
        // Hands on the window's own result, or mrOk if it set none, so the handler does not answer
        // with mrNone.
        AResult = message->ModalResult() == mrNone ? mrOk : message->ModalResult();
        return true;
    };
    TqvScopedDialogAnswerer scope(&answerer);
    TLostConnectionPromptUI prompt;
    const auto tryReconnect = [&] {
        ++tries;
        // Compares the value before the decrement. Starting at 2, the tries see 2, 1 and 0, so the
        // first two fail and the third succeeds.
        return failuresLeft-- <= 0;
    };
    EXPECT_TRUE(prompt.WaitForReconnect(QStringLiteral("Reconnecting"), tryReconnect));
    // Two failures and one success; a fourth try would mean that the window went on after the
    // connection was back.
    EXPECT_EQ(tries, 3);

    abort = true;
    tries = 0;
    // Far more failures than the one try made here, so only the abort can end the wait and the
    // false result comes from it.
    failuresLeft = 100;
    EXPECT_FALSE(prompt.WaitForReconnect(QStringLiteral("Reconnecting"), tryReconnect));
}

// The handler types a password and ticks the change box in both rounds, even when the box is
// hidden. The tick may therefore reach the login data only in the round where the change was
// offered.
TEST(ShellServicesUITest, TheAdministratorsLoginOffersTheChangeOnlyForTheStoredPassword)
{
    // Starts as true so that the first round's expectation of false also proves that the handler
    // ran.
    bool offered = true;
    TqvFunctionDialogAnswerer answerer;
    answerer.OnModalForm = [&offered](QDialog& AForm, TModalResult& AResult) {
        auto* form = qobject_cast<TServerAdminLoginForm*>(&AForm);
        if (!form)
            return false;
        EXPECT_TRUE(form->lblPrompt()->text().contains(QStringLiteral("localhost/3051")));
        // Asks whether the box itself was hidden. isVisible would also be false whenever the
        // window around it is not on screen, and so could not tell the two rounds apart.
        offered = !form->cbChangeToTypedPassword()->isHidden();
        form->edtPassword()->setText(QStringLiteral("s3cret"));
        form->cbChangeToTypedPassword()->setChecked(true);
        AResult = mrOk;
        return true;
    };
    TqvScopedDialogAnswerer scope(&answerer);
    TXoDBFilePromptsUI prompts;
    // Used for both calls, so the second one also shows that the flag left false by the first is
    // written anew.
    TXoServerAdminLogin login;
    // The second argument decides whether the change is offered. ASSERT is used because the login
    // data means nothing if the question was not answered with OK.
    ASSERT_TRUE(prompts.AskServerAdminLogin(QStringLiteral("localhost/3051"), false, login));
    EXPECT_FALSE(offered);
    EXPECT_EQ(login.CurrentPassword, QStringLiteral("s3cret"));
    EXPECT_FALSE(login.ChangeToTypedPassword); // not offered, not done
    ASSERT_TRUE(prompts.AskServerAdminLogin(QStringLiteral("localhost/3051"), true, login));
    EXPECT_TRUE(offered);
    EXPECT_TRUE(login.ChangeToTypedPassword);
}

// Reports are queued and shown from the event loop. A text already waiting is not queued again,
// but once shown it may come back.
TEST(ShellServicesUITest, AHandledErrorIsShownOnceWhileItWaits)
{
    QStringList shown;
    TqvFunctionDialogAnswerer answerer;
    answerer.OnMessageBox = [&shown](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
        shown << ARequest.Text;
        AResult = mrOk;
        return true;
    };
    TqvScopedDialogAnswerer scope(&answerer);
    TXoShellServicesUI::ShowHandledError(QStringLiteral("closing the data file"), QStringLiteral("The disk is full."));
    // The same report again before the event loop has run: it joins the one waiting, so a single
    // box follows.
    TXoShellServicesUI::ShowHandledError(QStringLiteral("closing the data file"), QStringLiteral("The disk is full."));
    EXPECT_TRUE(shown.isEmpty()); // not inside the handler that reported it
    ProcessQueuedEvents();
    EXPECT_EQ(shown, QStringList{QStringLiteral("The disk is full.")});
    // The same text after its box was shown, under another first argument. It is no longer
    // waiting, so a second box appears.
    TXoShellServicesUI::ShowHandledError(QStringLiteral("again"), QStringLiteral("The disk is full."));
    ProcessQueuedEvents();
    EXPECT_EQ(shown.size(), 2);
}

// Builds a window with one widget of each kind the dump treats specially, then compares lines of
// the dump. Each nesting level is indented by two spaces, and rows or nodes follow the line of
// their widget.
TEST(ShellServicesUITest, TheWidgetTreeDumpNamesStateTextsAndRows)
{
    QWidget window;
    window.setObjectName(QStringLiteral("Window"));
    // The quotes inside the title show that the dump escapes them, so that a quoted value can be
    // told from its end.
    window.setWindowTitle(QStringLiteral("A \"quoted\" title"));
    auto* layout = new QVBoxLayout(&window);
    auto* caption = new TQvPanel(&window);
    caption->setObjectName(QStringLiteral("pnlCaption"));
    // The leading space must come out unchanged; the dump does not trim texts.
    caption->SetCaption(QStringLiteral(" Today"));
    layout->addWidget(caption);
    auto* button = new QPushButton(QStringLiteral("&OK"), &window);
    button->setObjectName(QStringLiteral("btnOK"));
    button->setEnabled(false);
    layout->addWidget(button);
    // Has no object name, so its line is looked up below by its class.
    auto* password = new QLineEdit(QStringLiteral("secret"), &window);
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(password);
    auto* check = new QCheckBox(QStringLiteral("Do not ask again"), &window);
    check->setObjectName(QStringLiteral("cbCheck"));
    layout->addWidget(check);
    auto* tree = new QTreeWidget(&window);
    tree->setObjectName(QStringLiteral("tvTree"));
    auto* top = new QTreeWidgetItem(tree, QStringList{QStringLiteral("Top")});
    // Items given a parent are added to it and owned by it, so the pointer need not be kept.
    new QTreeWidgetItem(top, QStringList{QStringLiteral("Child \"1\"")});
    new QTreeWidgetItem(tree, QStringList{QStringLiteral("Second")});
    layout->addWidget(tree);
    // a table's rows, and a tree view's rows: a hidden one, an expanded one's children
    QStandardItemModel tableModel;
    // The models are on the stack after the window and so are destroyed before their views, which
    // let go of a model when it is destroyed.
    tableModel.appendRow({new QStandardItem(QStringLiteral("Ann")), new QStandardItem(QStringLiteral("Acme"))});
    // The empty second cell checks that a row keeps its separator when a column has no text.
    tableModel.appendRow({new QStandardItem(QStringLiteral("Bo")), new QStandardItem()});
    auto* table = new QTableView(&window);
    table->setObjectName(QStringLiteral("tvTable"));
    table->setModel(&tableModel);
    layout->addWidget(table);
    QStandardItemModel treeModel;
    auto* group = new QStandardItem(QStringLiteral("Group"));
    group->appendRow(new QStandardItem(QStringLiteral("Member")));
    treeModel.appendRow(group);
    treeModel.appendRow(new QStandardItem(QStringLiteral("Hidden")));
    auto* treeView = new QTreeView(&window);
    treeView->setObjectName(QStringLiteral("tvView"));
    treeView->setModel(&treeModel);
    // Expanding and hiding must follow setModel, because a tree view forgets its expanded and
    // hidden rows when it gets a model.
    treeView->expandAll();
    treeView->setRowHidden(1, QModelIndex(), true);
    layout->addWidget(treeView);
    // a checkable list's rows with their check boxes
    auto* list = new QListWidget(&window);
    list->setObjectName(QStringLiteral("clbList"));
    for (const auto& [text, state] : {std::pair{"On", Qt::Checked}, std::pair{"Off", Qt::Unchecked}}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(text), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(state);
    }
    layout->addWidget(list);
    // Given a size and shown before the dump, so that the widgets report visible=1 and the layout
    // has set their final geometry.
    window.resize(200, 420);
    window.show();
    ProcessQueuedEvents();
    // Empty parts are skipped, so the line break at the end of the dump does not count as a line.
    const QStringList lines = DumpWidgetTree(&window).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Window [QWidget] visible=1 enabled=1 geometry=")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("title=\"A \\\"quoted\\\" title\""))) << lines[0].toStdString();
    // The geometry is read back from the widget as x, y, width and height, since the layout's
    // numbers depend on style and font. The inner text is completed first and then put in as one
    // value.
    EXPECT_TRUE(lines.contains(QStringLiteral("  pnlCaption [TQvPanel] visible=1 enabled=1 geometry=%1 text=\" Today\"")
                                   .arg(QStringLiteral("%1,%2,%3,%4")
                                            .arg(caption->x())
                                            .arg(caption->y())
                                            .arg(caption->width())
                                            .arg(caption->height()))));
    // Gathered over all the lines, so neither the position of a line nor the geometry in its
    // middle matters; only its start and end are compared.
    bool buttonSeen = false, passwordHidden = false;
    for (const QString& line : lines) {
        buttonSeen |= line.startsWith(QStringLiteral("  btnOK [QPushButton] visible=1 enabled=0")) &&
                      line.endsWith(QStringLiteral("text=\"&OK\""));
        // The line is present but its text is replaced, because the echo mode marks it as a
        // password.
        passwordHidden |=
            line.contains(QStringLiteral("[QLineEdit]")) && line.endsWith(QStringLiteral("text=\"(hidden)\""));
    }
    EXPECT_TRUE(buttonSeen);
    EXPECT_TRUE(passwordHidden);
    // a check box's state; a tree's nodes below it, indented by level
    const int checkLine = lines.indexOf(QRegularExpression(QStringLiteral("^  cbCheck \\[QCheckBox\\] .*")));
    ASSERT_GE(checkLine, 0);
    EXPECT_TRUE(lines[checkLine].endsWith(QStringLiteral("text=\"Do not ask again\" checked=0")));
    const int treeLine = lines.indexOf(QRegularExpression(QStringLiteral("^  tvTree \\[QTreeWidget\\] .*")));
    ASSERT_GE(treeLine, 0);
    // Lines treeLine + 1 to treeLine + 3 are read next, which needs treeLine + 4 lines in all.
    ASSERT_GE(lines.size(), treeLine + 4);
    // The child is listed although its parent was never expanded: for a tree widget the dump gives
    // all the nodes here, not just the ones on view.
    EXPECT_EQ(lines.mid(treeLine + 1, 3), (QStringList{"    node text=\"Top\"", "      node text=\"Child \\\"1\\\"\"",
                                                       "    node text=\"Second\""}));
    const int tableLine = lines.indexOf(QRegularExpression(QStringLiteral("^  tvTable \\[QTableView\\] .* rows=2$")));
    ASSERT_GE(tableLine, 0);
    EXPECT_EQ(lines.mid(tableLine + 1, 2), (QStringList{"    row text=\"Ann | Acme\"", "    row text=\"Bo | \""}));
    const int viewLine = lines.indexOf(QRegularExpression(QStringLiteral("^  tvView \\[QTreeView\\] .* rows=2$")));
    ASSERT_GE(viewLine, 0);
    // The count rows=2 covers the top level only, while the expanded group's member gets its own
    // line, one level deeper. A hidden row is still listed and counted, but marked.
    EXPECT_EQ(lines.mid(viewLine + 1, 3),
              (QStringList{"    row text=\"Group\"", "      row text=\"Member\"", "    row hidden text=\"Hidden\""}));
    const int listLine = lines.indexOf(QRegularExpression(QStringLiteral("^  clbList \\[QListWidget\\] .* rows=2$")));
    ASSERT_GE(listLine, 0);
    EXPECT_EQ(lines.mid(listLine + 1, 2),
              (QStringList{"    row text=\"On\" checked=1", "    row text=\"Off\" checked=0"}));
    // Searches the whole dump and not just the password's line, so the typed text may not turn up
    // anywhere else either.
    EXPECT_FALSE(DumpWidgetTree(&window).contains(QStringLiteral("secret")));
}

// The dump marks a text that its widget cuts off (its own rectangle, or the
// part of it a scroll area shows, too narrow; a header section narrower than
// its caption) and a widget whose painting is switched off by itself.
TEST(ShellServicesUITest, TheWidgetTreeDumpMarksCutOffTextsAndPaintingLeftOff)
{
    QWidget window;
    window.setObjectName(QStringLiteral("Window"));
    // Gives a widget its natural height and a chosen width, so that only the width can cut its
    // text. The widgets overlap at the window's corner, which must not count as clipping.
    const auto place = [&](QWidget* AWidget, const char* AName, int AWidth) {
        AWidget->setObjectName(QLatin1String(AName));
        AWidget->setParent(&window);
        AWidget->resize(AWidth, AWidget->sizeHint().height());
        return AWidget;
    };
    place(new QLabel(QStringLiteral("Show entries in these days:")), "lblNarrow", 40);
    place(new QLabel(QStringLiteral("Fits")), "lblWide", 200);
    place(new QCheckBox(QStringLiteral("&Include tasks with no due date")), "cbNarrow", 60);
    // A label shrunk to nothing must not be marked as clipped, though its text has no room at all.
    place(new QLabel(QStringLiteral("&1")), "lblKey", 0)->setFixedSize(0, 0);
    // a check box of its full width inside a scroll area that shows less
    auto* scroller = new QScrollArea(&window);
    scroller->setObjectName(QStringLiteral("Scroller"));
    auto* inside = new QCheckBox(QStringLiteral("Hide completed tasks"));
    inside->setObjectName(QStringLiteral("cbInside"));
    // At its full size the check box has room for its text. The scroll area below is half as wide,
    // so the cut shows only when the part in view is measured.
    inside->resize(inside->sizeHint());
    scroller->setWidget(inside);
    scroller->setGeometry(0, 100, inside->width() / 2, 80);
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("% Complete"), QStringLiteral("A")});
    auto* table = new QTableView(&window);
    table->setObjectName(QStringLiteral("tvTable"));
    table->setModel(&model);
    table->setGeometry(0, 200, 300, 100);
    // 30 pixels are too few for the first caption, while 100 are ample for the second. The
    // sections exist only once the model has supplied its columns, so this follows setModel.
    table->horizontalHeader()->resizeSection(0, 30);
    table->horizontalHeader()->resizeSection(1, 100);
    auto* off = new QWidget(&window);
    off->setObjectName(QStringLiteral("pnlOff"));
    new QLabel(QStringLiteral("Under it"), off);
    // Qt passes the switched-off state on to the label inside. The dump must still mark just the
    // widget on which it was set.
    off->setUpdatesEnabled(false);
    window.resize(400, 320);
    window.show();
    ProcessQueuedEvents();

    const QString dump = DumpWidgetTree(&window);
    const auto lineOf = [&](const QString& AName) {
        // The multiline option lets the pattern's start and end match at each line of the dump, so
        // the result is the one line that begins with the name.
        const QRegularExpression pattern(QStringLiteral("^\\s*%1 \\[.*$").arg(AName),
                                         QRegularExpression::MultilineOption);
        return pattern.match(dump).captured(0);
    };
    EXPECT_TRUE(lineOf(QStringLiteral("lblNarrow")).endsWith(QStringLiteral(" clipped=1")));
    EXPECT_FALSE(lineOf(QStringLiteral("lblWide")).contains(QStringLiteral("clipped")));
    EXPECT_TRUE(lineOf(QStringLiteral("cbNarrow")).endsWith(QStringLiteral(" clipped=1")));
    EXPECT_FALSE(lineOf(QStringLiteral("lblKey")).contains(QStringLiteral("clipped")));
    EXPECT_TRUE(lineOf(QStringLiteral("cbInside")).endsWith(QStringLiteral(" clipped=1"))) << dump.toStdString();
    // The closing quote and the line break right after the first caption show that the wide
    // section is not listed with it.
    EXPECT_TRUE(dump.contains(QStringLiteral(" clippedSections=\"% Complete\"\n"))) << dump.toStdString();
    EXPECT_TRUE(lineOf(QStringLiteral("pnlOff")).endsWith(QStringLiteral(" updates=0")));
    // A count of one covers the label inside, which has no object name and so cannot be looked up
    // by its line.
    EXPECT_EQ(dump.count(QStringLiteral(" updates=0")), 1) << "not the widgets inside";
    EXPECT_FALSE(lineOf(QStringLiteral("Window")).contains(QStringLiteral("updates=0")));
}
