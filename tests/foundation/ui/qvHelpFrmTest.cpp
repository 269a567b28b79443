// The help window over the help file the build makes: every topic that the
// shipped help-information file names is a page of it, the window opens at a
// topic (else at its first page with the contents in front), and a missing or
// unreadable help file is told to the user instead of showing nothing.

#include "IniFiles.h"
#include "KeyboardWalk.h"
#include "TestSupport.h"
#include "qvAddressOpener.h"
#include "qvDialogAnswers.h"
#include "qvHelpFrm.h"
#include "qvHelpUtils.h"

#include <QAction>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpEngineCore>
#include <QHelpLink>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// QStringLiteral builds its data at compile time, so both macros must expand to plain string
// literals. A path held in a variable or read from the environment would not compile here.
const QString HelpFile = QStringLiteral(PIM_HELP_FILE);
const QString HelpInfoFile = QStringLiteral(PIM_HELP_INFO_FILE);

// The topics of the shipped help-information file, by key.
QList<QPair<QString, QString>> ShippedTopics()
{
    // Pairs come in the order ReadSection lists the keys. A key without a value yields an empty
    // topic, which is kept here so that the test walking the list can fail on it by name.
    TMemIniFile ini(HelpInfoFile);
    QList<QPair<QString, QString>> topics;
    for (const QString& key : ini.ReadSection(QStringLiteral("General")))
        topics << qMakePair(key, ini.ReadString(QStringLiteral("General"), key, QString()));
    return topics;
}

// Records the message boxes asked for and answers them with OK.
struct TMessageRecorder : TqvFunctionDialogAnswerer {
    // The handler captures this and appends to Messages, so a recorder must stay where it was
    // built: a copy would carry a handler that still writes into the first one. mrOk is set on
    // every call, so code that asks through a message box goes on at once instead of waiting for a
    // user.
    TMessageRecorder()
    {
        OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest;
            AResult = mrOk;
            return true;
        };
    }
    QList<TqvMessageBoxRequest> Messages;
};

// The help window is a single one, reached through GetForm, and outlives the call that opened it.
// Freeing it after each test keeps an open window, its history and its chosen tab from leaking
// into the next test, one of which expects GetForm to be null from the start.
class qvHelpFrmTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        TqvHelpForm::FreeForm();
        EXPECT_EQ(TqvHelpForm::GetForm(), nullptr);
    }
};

} // namespace

// Walks the topics with the help engine alone, as any help viewer would.
TEST_F(qvHelpFrmTest, EveryTopicOfTheShippedHelpInfoIsAPageOfTheHelpFile)
{
    // Reads the namespace straight from the help file, without an engine. It comes back empty when
    // the file is absent or not a help file, hence the stop here: the URLs below are built from
    // it.
    const QString helpNamespace = QHelpEngineCore::namespaceName(HelpFile);
    ASSERT_FALSE(helpNamespace.isEmpty()) << HelpFile.toStdString();
    // The engine needs a collection file of its own to write to. The directory is declared first
    // so that it is removed only after the engine has closed that file.
    QTemporaryDir collection;
    QHelpEngineCore engine(collection.filePath(QStringLiteral("walk.qhc")));
    // Registering documentation writes to the collection, so the engine has to be writable, and
    // this must be settled before setupData opens the file.
    engine.setReadOnly(false);
    engine.setUsesFilterEngine(true);
    ASSERT_TRUE(engine.setupData());
    ASSERT_TRUE(engine.registerDocumentation(HelpFile)) << engine.error().toStdString();

    const QList<QPair<QString, QString>> topics = ShippedTopics();
    // A lower bound on the topics guards the loop below: with a help-information file that is
    // missing or reads as empty, it would run zero times and the test would pass without checking
    // a page.
    ASSERT_GE(topics.size(), 28);
    TqvHelpFile help(HelpFile);
    ASSERT_TRUE(help.Ok()) << help.Error().toStdString();
    for (const auto& [key, topic] : topics) {
        SCOPED_TRACE(key.toStdString() + "=" + topic.toStdString());
        ASSERT_FALSE(topic.isEmpty());
        const QUrl url(QStringLiteral("qthelp://%1/help/%2").arg(helpNamespace, topic));
        // The engine gives an empty array for a page it does not hold, so looking for the heading
        // catches missing pages as well as empty ones. On failure the first 80 bytes are shown.
        const QByteArray page = engine.fileData(url);
        EXPECT_TRUE(page.contains("<h1>")) << page.left(80).toStdString();
        // TopicUrl has to arrive at the same address as the one put together by hand above, which
        // ties the window's own lookup to pages just proved to exist.
        EXPECT_EQ(help.TopicUrl(topic), url);
    }
}

TEST_F(qvHelpFrmTest, TheIndexFindsPagesByKeyword)
{
    TqvHelpFile help(HelpFile);
    ASSERT_TRUE(help.Ok());
    const struct {
        const char* Keyword;
        const char* Page;
    } cases[] = {{"Today page", "today.html"},
                 {"recurring event", "editor-event.html"},
                 {"TaskPad", "calendar.html"},
                 {"backup", "backup.html"},
                 {"custom fields", "custom-fields.html"},
                 {"hide password", "password-manager.html"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Keyword);
        // One keyword may lead to several pages, so the expected page only has to be among them.
        // Comparing file names leaves out the namespace, the folder and any anchor of the link.
        const QList<QHelpLink> links = help.Engine()->documentsForKeyword(QString::fromLatin1(c.Keyword));
        QStringList pages;
        for (const QHelpLink& link : links)
            pages << link.url.fileName();
        EXPECT_TRUE(pages.contains(QLatin1String(c.Page))) << pages.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(qvHelpFrmTest, OpensAtTheTopicElseAtTheFirstPageWithTheContents)
{
    QString error;
    ASSERT_TRUE(THelpUtils::ShowHtmlHelp(HelpFile, QStringLiteral("tasks.html"), &error)) << error.toStdString();
    // A pointer to the one window is kept, to be compared after the next call: a second topic must
    // reuse this window, not build another.
    TqvHelpForm* form = TqvHelpForm::GetForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->brwTopic()->source(), form->HelpFile().TopicUrl(QStringLiteral("tasks.html")));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tasks - Help"));
    EXPECT_TRUE(form->brwTopic()->toPlainText().contains(QStringLiteral("Mark Complete")));
    // the engine's contents, index and search beside the page
    EXPECT_EQ(form->tabNavigation()->count(), 3);
    EXPECT_NE(form->tsContents()->findChild<QHelpContentWidget*>(), nullptr);

    // the same window for the next topic, with an anchor
    form->tabNavigation()->setCurrentWidget(form->tsSearch());
    // The search tab was put in front just before, so the check of the current tab below shows
    // that a topic that is found leaves the user's tab alone.
    ASSERT_TRUE(THelpUtils::ShowHtmlHelp(HelpFile, QStringLiteral("calendar.html#views")));
    EXPECT_EQ(TqvHelpForm::GetForm(), form);
    // The anchor travels in the address: calendar.html#views must come out as the file
    // calendar.html and the fragment views.
    EXPECT_EQ(form->brwTopic()->source().fileName(), QStringLiteral("calendar.html"));
    EXPECT_EQ(form->brwTopic()->source().fragment(), QStringLiteral("views"));
    EXPECT_EQ(form->tabNavigation()->currentWidget(), form->tsSearch());
    // Going back from the calendar page must reach tasks.html, which shows that both topics went
    // into the same history.
    EXPECT_TRUE(form->actBack()->isEnabled());
    form->actBack()->trigger();
    EXPECT_EQ(form->brwTopic()->source().fileName(), QStringLiteral("tasks.html"));

    // no topic, or one the file lacks or that leaves it: the first page
    const QUrl home = form->HelpFile().HomeUrl();
    EXPECT_EQ(home.fileName(), QStringLiteral("index.html"));
    // For each of these TopicUrl gives an invalid address, yet ShowHtmlHelp still succeeds and
    // falls back to the first page. The list covers no topic, an unknown page, a path climbing out
    // of the help folder, a local file and a page of another namespace.
    for (const QString& topic : {QString(), QStringLiteral("no-such-page.html"), QStringLiteral("../../etc/passwd"),
                                 QStringLiteral("file:///etc/passwd"), QStringLiteral("qthelp://other.help/x/index.html")}) {
        SCOPED_TRACE(topic.toStdString());
        // Each round leaves the contents in front, so the search tab is chosen again. Otherwise
        // the last check would hold from the second round on even if nothing had switched the tab.
        form->tabNavigation()->setCurrentWidget(form->tsSearch());
        EXPECT_FALSE(form->HelpFile().TopicUrl(topic).isValid());
        ASSERT_TRUE(THelpUtils::ShowHtmlHelp(HelpFile, topic));
        EXPECT_EQ(form->brwTopic()->source(), home);
        EXPECT_EQ(form->tabNavigation()->currentWidget(), form->tsContents());
    }
}

// The keyboard on each tab beside the page: no letter is taken twice, every
// box with a list keeps what is typed.
TEST_F(qvHelpFrmTest, NoLetterIsTakenTwiceOnAnyTab)
{
    QString error;
    ASSERT_TRUE(THelpUtils::ShowHtmlHelp(HelpFile, QStringLiteral("tasks.html"), &error)) << error.toStdString();
    TqvHelpForm* form = TqvHelpForm::GetForm();
    ASSERT_NE(form, nullptr);
    ShowActive(form);
    EXPECT_EQ(KeyboardWalk::WindowFaults(form), QStringList());
}

TEST_F(qvHelpFrmTest, AMissingOrUnreadableHelpFileIsToldAndShowsNoWindow)
{
    TTestDir dir;
    const QString missing = dir.FilePath(QStringLiteral("Language/English/CorvellanOrganizer.qch"));
    // The length 15 is the exact number of characters in the text, without the terminating zero.
    const QString garbage = dir.WriteFile(QStringLiteral("Broken.qch"), QByteArray("not a help file", 15));
    const struct {
        QString File;
        const char* Says;
    } cases[] = {{missing, "cannot be found"}, {garbage, "cannot be read"}, {QString(), "cannot be found"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        QString error;
        // The two entry points differ in how they tell of a failure: ShowHtmlHelp hands the text
        // to its caller, ShowHelp puts it in a message box. The round runs both on the same file
        // and expects the same words.
        EXPECT_FALSE(THelpUtils::ShowHtmlHelp(c.File, QStringLiteral("tasks.html"), &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.Says))) << error.toStdString();

        // The scope holds a pointer to the recorder, so the recorder is declared first and is
        // destroyed last.
        TMessageRecorder recorder;
        TqvScopedDialogAnswerer scope(&recorder);
        EXPECT_FALSE(THelpUtils::ShowHelp(c.File, QStringLiteral("tasks.html")));
        // Must stop the test when it fails, as first() on an empty list is not allowed.
        ASSERT_EQ(recorder.Messages.size(), 1);
        EXPECT_EQ(recorder.Messages.first().Icon, TqvMessageBoxRequest::TIcon::Error);
        EXPECT_EQ(recorder.Messages.first().Text, error);
        // The user has to see which file was meant. Only the empty path is excused, as it has
        // nothing to show.
        EXPECT_TRUE(c.File.isEmpty() || error.contains(c.File));
        EXPECT_EQ(TqvHelpForm::GetForm(), nullptr);
    }

    // an open window goes when its file is gone
    const QString copy = dir.FilePath(QStringLiteral("Copy.qch"));
    // The test deletes the file it opens, so it works on a copy and leaves the built help file for
    // the other tests.
    ASSERT_TRUE(QFile::copy(HelpFile, copy));
    ASSERT_TRUE(THelpUtils::ShowHtmlHelp(copy, QString()));
    ASSERT_NE(TqvHelpForm::GetForm(), nullptr);
    ASSERT_TRUE(QFile::remove(copy));
    EXPECT_FALSE(THelpUtils::ShowHtmlHelp(copy, QString()));
    EXPECT_EQ(TqvHelpForm::GetForm(), nullptr);
}

TEST_F(qvHelpFrmTest, WebAndMailLinksGoToTheDesktopAndOtherLinksNowhere)
{
    ASSERT_TRUE(THelpUtils::ShowHtmlHelp(HelpFile, QStringLiteral("index.html")));
    TqvHelpForm* form = TqvHelpForm::GetForm();
    QList<QUrl> opened;
    // The lambda refers to the local list, so the former opener has to be back before this test
    // ends. No ASSERT stands between here and the restoring call, as its early return would leave
    // a dangling reference behind.
    const TAddressOpener::TOpener previous = TAddressOpener::SetOpener([&](const QUrl& AUrl) {
        opened << AUrl;
        return true;
    });
    const QUrl page = form->brwTopic()->source();
    // QTextBrowser follows a clicked link through setSource, so calling it directly takes the same
    // path as a click.
    form->brwTopic()->setSource(QUrl(QStringLiteral("https://example.org/help")));
    form->brwTopic()->setSource(QUrl(QStringLiteral("mailto:support@example.org")));
    form->brwTopic()->setSource(QUrl(QStringLiteral("file:///etc/passwd")));
    form->brwTopic()->setSource(QUrl(QStringLiteral("javascript:alert(1)")));
    TAddressOpener::SetOpener(previous);
    EXPECT_EQ(opened, QList<QUrl>({QUrl(QStringLiteral("https://example.org/help")),
                                   QUrl(QStringLiteral("mailto:support@example.org"))}));
    // the page stays
    EXPECT_EQ(form->brwTopic()->source(), page);
    // A page also fetches its images and style sheets through loadResource, without passing
    // setSource, so a local file must be refused here separately. A null variant means that
    // nothing was loaded.
    EXPECT_TRUE(form->brwTopic()->loadResource(QTextDocument::HtmlResource, QUrl(QStringLiteral("file:///etc/passwd")))
                    .isNull());
}
