// The spell checker: its files, its interface language, its engine on the
// fixture dictionaries (and one real check on the system's en_US), the check
// dialog's sequence over rich and plain text, and the record a replacement
// changes.

#include "../../foundation/ui/UiTestSupport.h"
#include "KeyboardWalk.h"
#include "MainCommandServices.h"
#include "MemDataSet.h"
#include "OptionsTestSupport.h"
#include "qvAddictSpell.h"
#include "qvDBRichViewEditFrm.h"
#include "qvDateEdit.h"
#include "qvDialogAnswers.h"
#include "qvMultiLangWidgets.h"
#include "qvSpellDialogs.h"
#include "qvUIUtils.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The text of every message box asked while it lives; questions are answered
// Yes or No as told, and nothing is shown.
class TMessageLog {
public:
    // AYes is captured by value because the handler runs long after the constructor has returned.
    // It also captures this, so a log must stay where it was built and not be copied or moved.
    explicit TMessageLog(bool AYes = true) : FScope(&FAnswerer)
    {
        // Yes or No is given only to a request that offers a Yes button; a plain notice gets mrOk.
        // With AYes false, a Yes/No question therefore yields mrNo, while a closing message still
        // yields mrOk.
        FAnswerer.OnMessageBox = [this, AYes](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            FTexts << ARequest.Text;
            AResult = ARequest.Buttons.contains(TMsgDlgBtn::mbYes) ? (AYes ? mrYes : mrNo) : mrOk;
            return true;
        };
    }
    // Hands out a copy, so a list taken before a later message does not grow with it; ask again
    // after the step under test.
    QStringList Texts() const { return FTexts; }

private:
    // The order of these three members matters. FScope receives the address of FAnswerer and
    // FAnswerer's handler writes to FTexts, so both must be built before FScope and outlive it;
    // members are destroyed in reverse order, which ends the scope first.
    QStringList FTexts;
    TqvFunctionDialogAnswerer FAnswerer;
    TqvScopedDialogAnswerer FScope;
};

// Runs the event loop until ACondition holds or a deadline passes.
bool WaitForSpelling(const std::function<bool()>& ACondition)
{
    // Ten seconds at the longest. The condition is tested before the first event pass, so one that
    // already holds returns without running the event loop.
    QDeadlineTimer deadline(10000);
    while (!ACondition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a condition that came true during the last pass before
    // the deadline still counts. A timeout shows as false, which the caller has to assert.
    return ACondition();
}

// A plain memo bound to a text field, as the record editors' memos are.
class TBoundMemo : public QPlainTextEdit, public IqvDataLinkOwner {
public:
    // The data set must already be open with C_Memo defined, since the field is used here at once.
    // The text is read a single time: a later change in the data set does not reach the memo.
    explicit TBoundMemo(TDataSource* ASource)
    {
        FLink.SetDataSource(ASource);
        FLink.SetFieldName(QStringLiteral("C_Memo"));
        setPlainText(FLink.Field()->AsString());
    }
    TDataLink* GetDataLink() override { return &FLink; }
    // Writes the memo's text back only if the data set is already in edit state; it never starts
    // the edit itself. Posts counts the call in either case, so a test can tell a call that came
    // without an edit from no call.
    void UpdateRecord() override
    {
        ++Posts;
        if (FLink.Editing())
            FLink.Field()->SetAsString(toPlainText());
    }
    int Posts = 0;

private:
    // Lives as long as the memo, since GetDataLink gives out its address.
    TqvFieldDataLink FLink;
};

// Gives the tests the fixture dictionaries in place of the system's and a checker that is built
// anew. The folder list and the sole checker are shared by the whole process, so what SetUp
// changes here would otherwise leak into the next test.
class SpellTest : public TInstallationTest {
protected:
    void SetUp() override
    {
        TInstallationTest::SetUp();
        // SystemDictionaryFolders answers a reference to the live list, so the copy has to be
        // taken before the assignment below replaces it.
        FSavedFolders = TRVAddictSpell3::SystemDictionaryFolders();
        TRVAddictSpell3::SystemDictionaryFolders() = {TestDataPath(QStringLiteral("spelling"))};
        // Drops a checker left by an earlier test; the next call of Sole builds one that knows
        // this test's folders and settings.
        TqvAddictSpell::FreeSole();
        RegisterSpellChecking();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the checker's registration goes first, then the
        // folder list, and the installation it all rests on goes last.
        UnregisterSpellChecking();
        TRVAddictSpell3::SystemDictionaryFolders() = FSavedFolders;
        TInstallationTest::TearDown();
    }
    // Answers the sole checker, not a new one, with the given dictionary chosen. The other options
    // are read first and written back, so they keep what an earlier call set. The pointer is good
    // until the next FreeSole; after that, ask again.
    static TRVAddictSpell3* Checker(const QString& ADictionary = QStringLiteral("en_TEST"))
    {
        TRVAddictSpell3* checker = TqvAddictSpell::Sole()->RVAddictSpell3();
        TSpellOptions options = checker->Options();
        options.Dictionary = ADictionary;
        checker->SetOptions(options);
        return checker;
    }

    // The folder list as it was before the test; TearDown puts it back even when the test has
    // emptied the list or pointed it elsewhere.
    QStringList FSavedFolders;
};

} // namespace

TEST(AddictUtilsTest, TheLanguageTableChoosesTheInterfaceLanguage)
{
    // Sub matters where one LangID covers two interface languages: 26 with {1, 3} gives Serbian in
    // Cyrillic, while 26 with {2} or with no sub ids gives Serbian in Latin letters.
    struct TCase {
        int32_t LangID;
        QList<int32_t> Sub;
        TSpellUILanguage Expected;
    };
    using L = TSpellUILanguage;
    // The last row holds the fallback: 4, 17 and 0 have no interface language of their own here
    // and end in English, the same answer as 9, which is English itself.
    const TCase cases[] = {
        {3, {}, L::ltCatalan},      {5, {}, L::ltCzech},        {6, {}, L::ltDanish},      {7, {}, L::ltGerman},
        {10, {}, L::ltSpanish},     {12, {}, L::ltFrench},      {13, {}, L::ltHebrew},     {14, {}, L::ltHungarian},
        {16, {}, L::ltItalian},     {19, {}, L::ltDutch},       {20, {}, L::ltNorwegianBok}, {21, {}, L::ltPolish},
        {22, {}, L::ltBrPort},      {25, {}, L::ltRussian},     {26, {1, 3}, L::ltSerbianCyr}, {26, {2}, L::ltSerbianLat},
        {26, {}, L::ltSerbianLat},  {29, {}, L::ltSwedish},     {37, {}, L::ltEstonian},   {54, {}, L::ltAfrikaans},
        {4, {}, L::ltEnglish},      {9, {}, L::ltEnglish},      {17, {}, L::ltEnglish},    {0, {}, L::ltEnglish},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TAddictUtils::LanguageOf(c.LangID, c.Sub), c.Expected) << c.LangID;
    // the interface language picks the default dictionary
    EXPECT_EQ(TRVAddictSpell3::DictionaryNamesOf(L::ltSerbianCyr).first(), QStringLiteral("sr_RS"));
    // Only the first name of the list is compared, as that is the preferred dictionary; further
    // names may be added behind it without breaking this.
    EXPECT_EQ(TRVAddictSpell3::DictionaryNamesOf(L::ltPolish).first(), QStringLiteral("pl_PL"));
    EXPECT_EQ(TRVAddictSpell3::DictionaryNamesOf(L::ltEnglish).first(), QStringLiteral("en_US"));
}

TEST_F(SpellTest, TheFilesLieInTheDataFolderOrBesideAPortableProgram)
{
    // The part of the name before "_sp.adl" is not fixed here. It is read from the path once and
    // must then stay the same in both places, so only the folder may differ.
    const QString user = QFileInfo(TqvAddictSpell::LearnedWordsFilePath()).fileName();
    EXPECT_TRUE(user.endsWith(QStringLiteral("_sp.adl")));
    EXPECT_EQ(TqvAddictSpell::LearnedWordsFilePath(), UserDataPath() + user);
    EXPECT_EQ(TqvAddictSpell::ConfigFilePath(), UserDataPath() + QStringLiteral("Spell.cfg"));
    EXPECT_EQ(TqvAddictSpell::DictionaryFolderPath(), UserDataPath() + QStringLiteral("Dictionaries"));
    // No checker is rebuilt after this, yet the paths below must already be the portable ones:
    // they are worked out at the call, not remembered from the first one.
    MakePortable();
    EXPECT_EQ(TqvAddictSpell::LearnedWordsFilePath(), ProgramPath() + user);
    EXPECT_EQ(TqvAddictSpell::ConfigFilePath(), ProgramPath() + QStringLiteral("Spell.cfg"));
    EXPECT_EQ(TqvAddictSpell::DictionaryFolderPath(), ProgramPath() + QStringLiteral("Dictionaries"));
}

TEST_F(SpellTest, LearnedWordsSurviveARestartInBothPlaces)
{
    // The portable pass has to come second, because MakePortable changes the installation for the
    // rest of the test.
    for (const bool portable : {false, true}) {
        if (portable)
            MakePortable();
        // Starts the pass with a checker that has not yet read the other place's words.
        TqvAddictSpell::FreeSole();
        // A different word for each place, so the second pass cannot succeed on a word left from
        // the first. "Grüßlein" also carries letters outside ASCII through the file.
        const QString word = portable ? QStringLiteral("Zorblat") : QStringLiteral("Grüßlein");
        EXPECT_FALSE(Checker()->Engine()->Spell(word)) << portable;
        ASSERT_TRUE(Checker()->LearnWord(word));
        EXPECT_TRUE(Checker()->Engine()->Spell(word));
        TqvAddictSpell::FreeSole(); // the program ends and starts again
        EXPECT_TRUE(Checker()->Engine()->Spell(word)) << portable;
        const QString file = (portable ? ProgramPath() : UserDataPath()) +
                             QFileInfo(TqvAddictSpell::LearnedWordsFilePath()).fileName();
        // The whole file is compared byte by byte: UTF-8, one word, one line feed. In the portable
        // pass it holds "Zorblat" alone, so the words learned in the data folder are not carried
        // over.
        EXPECT_EQ(ReadWholeFile(file), (word + QLatin1Char('\n')).toUtf8()) << portable;
    }
}

TEST_F(SpellTest, TheOptionsAreKeptInTheSettingsFile)
{
    TSpellOptions options;
    options.Dictionary = QStringLiteral("fr_TEST");
    options.IgnoreUpperCase = false;
    options.IgnoreNumbers = false;
    options.IgnoreInternet = false;
    options.CountWords = true;
    TqvAddictSpell::Sole()->RVAddictSpell3()->SetOptions(options);
    // Without this the comparison below would only read back the checker's memory; a rebuilt one
    // can know the options only from the settings file.
    TqvAddictSpell::FreeSole();
    EXPECT_EQ(TqvAddictSpell::Sole()->RVAddictSpell3()->Options(), options);
    EXPECT_TRUE(ReadWholeFile(TqvAddictSpell::ConfigFilePath()).contains("Dictionary=fr_TEST"));
    // The exact list is expected, in this order, so a further dictionary added to the fixture
    // folder has to be added here too.
    EXPECT_EQ(TqvAddictSpell::Sole()->RVAddictSpell3()->AvailableDictionaries(),
              (QStringList{QStringLiteral("en_TEST"), QStringLiteral("fr_TEST")}));
}

TEST_F(SpellTest, WordsCrossIntoTheDictionarysOwnEncoding)
{
    // The engine is opened directly on the affix and word files, without a checker, so no options
    // or learned words play a part.
    auto engine = THunspellEngine::Open(TestDataPath(QStringLiteral("spelling/fr_TEST.aff")),
                                        TestDataPath(QStringLiteral("spelling/fr_TEST.dic")));
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->DictEncoding(), QByteArray("ISO8859-1"));
    EXPECT_TRUE(engine->Spell(QStringLiteral("café")));
    EXPECT_FALSE(engine->Spell(QStringLiteral("cafe")));
    // The letter "ж" has no place in ISO 8859-1. Were it just dropped in the conversion, "café"
    // would remain, which the dictionary knows, and the word would pass as correct.
    EXPECT_FALSE(engine->Spell(QStringLiteral("caféж"))); // not in the encoding: not a word of it
    EXPECT_TRUE(engine->Suggest(QStringLiteral("cafe")).contains(QStringLiteral("café")));
    engine->Add(QStringLiteral("crème"));
    EXPECT_TRUE(engine->Spell(QStringLiteral("crème")));
    // Open reports files it cannot use by an empty result instead of an engine that knows no
    // words, so callers have to test it.
    EXPECT_FALSE(THunspellEngine::Open(QStringLiteral("/nonexistent.aff"), QStringLiteral("/nonexistent.dic")));
}

TEST_F(SpellTest, TheSystemsEnglishDictionaryChecksRealText)
{
    // The system's dictionary is not part of the fixture, so its absence skips the test instead of
    // failing it.
    if (!QFileInfo::exists(QStringLiteral("/usr/share/hunspell/en_US.dic")))
        GTEST_SKIP() << "hunspell-en-us is not installed";
    // Replaces the fixture folder, so neither en_TEST nor fr_TEST can be the one chosen; TearDown
    // restores the list.
    TRVAddictSpell3::SystemDictionaryFolders() = {QStringLiteral("/usr/share/hunspell")};
    TRVAddictSpell3* checker = Checker(QString()); // the interface language's dictionary
    EXPECT_EQ(checker->ChosenDictionary(), QStringLiteral("en_US"));
    ASSERT_TRUE(checker->Engine());
    EXPECT_TRUE(checker->Engine()->Spell(QStringLiteral("hello")));
    EXPECT_FALSE(checker->Engine()->Spell(QStringLiteral("helo")));
    EXPECT_TRUE(checker->Engine()->Suggest(QStringLiteral("helo")).contains(QStringLiteral("hello")));
}

TEST_F(SpellTest, AMissingDictionaryOpensTheOptionsAndNoCheckStarts)
{
    // With no folder to search and no dictionary named, the checker has nothing to build an engine
    // from.
    TRVAddictSpell3::SystemDictionaryFolders() = {};
    TRVAddictSpell3* checker = Checker(QString());
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("helo wrold"));
    QString shown;
    // Has to be set up before the check starts, because the call to CheckWinControl does not
    // return while the modal dialog is open. Closing the dialog without a choice leaves the
    // dictionary missing, so the check must give up.
    WhenModalShows([&shown](QWidget* AModal) {
        shown = AModal->objectName();
        AModal->close();
    });
    checker->CheckWinControl(&edit, TCheckType::ctAll);
    EXPECT_EQ(shown, QStringLiteral("SpellOptionsDialog"));
    EXPECT_FALSE(checker->InSequenceChecking());
    EXPECT_FALSE(checker->ShowingDialogForm());
    EXPECT_EQ(checker->CheckingControl(), nullptr);
}

TEST_F(SpellTest, TheRichTextFramesCheckRunsThroughTheDialogAndASecondCheckDoesNothing)
{
    TRVAddictSpell3* checker = Checker();
    TqvDBRichViewEditFrame frame;
    // The qualified name calls QTextEdit's own setReadOnly and passes by any that the rich text's
    // class declares. The text must be writable, or the replacements below would not change it.
    frame.rveMain()->QTextEdit::setReadOnly(false);
    frame.rveMain()->setPlainText(QStringLiteral("hello wrold, the wrold is a good dai"));
    frame.show();
    // The check passes over "hello" and stops at the first unknown word, which it selects in the
    // text and offers with its first suggestion already in the change box.
    frame.SpellCheck();
    ASSERT_TRUE(checker->ShowingDialogForm());
    EXPECT_EQ(checker->CheckingControl(), frame.rveMain());
    EXPECT_EQ(checker->CurrentWord(), QStringLiteral("wrold"));
    EXPECT_EQ(frame.rveMain()->textCursor().selectedText(), QStringLiteral("wrold"));
    auto* dialog = qobject_cast<TqvSpellCheckDialog*>(checker->CheckDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->edtChangeTo()->text(), QStringLiteral("world"));

    // a second check while the dialog works on this document changes nothing
    frame.SpellCheck();
    // Gives a check that was put off until later the chance to run, so that the comparisons below
    // would notice it.
    QCoreApplication::processEvents();
    EXPECT_EQ(checker->CheckDialog(), dialog);
    EXPECT_EQ(checker->CurrentWord(), QStringLiteral("wrold"));
    EXPECT_EQ(frame.rveMain()->toPlainText(), QStringLiteral("hello wrold, the wrold is a good dai"));

    // The first "wrold" is changed by the click and the second when the check comes to it, as a
    // step of its own. That is why one undo below brings back the second and leaves the first as
    // "world".
    dialog->btnChangeAll()->click(); // both "wrold" change; "dai" waits
    EXPECT_EQ(checker->CurrentWord(), QStringLiteral("dai"));
    EXPECT_EQ(frame.rveMain()->toPlainText(), QStringLiteral("hello world, the world is a good dai"));
    EXPECT_TRUE(dialog->btnUndo()->isEnabled());
    dialog->btnUndo()->click(); // the second automatic change is undone and shown again
    EXPECT_EQ(frame.rveMain()->toPlainText(), QStringLiteral("hello world, the wrold is a good dai"));
    EXPECT_EQ(checker->CurrentWord(), QStringLiteral("wrold"));
    {
        // The log must be in place before the clicks: the last change ends the check, and the
        // closing message is asked within that click. The list has one entry, so no other question
        // may come in between.
        TMessageLog log;
        dialog->edtChangeTo()->setText(QStringLiteral("world"));
        dialog->btnChange()->click();
        dialog->edtChangeTo()->setText(QStringLiteral("day"));
        dialog->btnChange()->click();
        EXPECT_EQ(log.Texts(), QStringList{TRVAddictSpell3::CompleteMessage(false, 0)});
    }
    EXPECT_EQ(frame.rveMain()->toPlainText(), QStringLiteral("hello world, the world is a good day"));
    EXPECT_FALSE(checker->InSequenceChecking());
    EXPECT_FALSE(checker->ShowingDialogForm());
    EXPECT_EQ(checker->CheckingControl(), nullptr);
}

TEST_F(SpellTest, ClosingTheFrameEndsItsCheck)
{
    TRVAddictSpell3* checker = Checker();
    // Held by pointer so that the frame can be destroyed in the middle of its check.
    auto frame = std::make_unique<TqvDBRichViewEditFrame>();
    frame->rveMain()->QTextEdit::setReadOnly(false);
    frame->rveMain()->setPlainText(QStringLiteral("wrold"));
    frame->SpellCheck();
    ASSERT_TRUE(checker->ShowingDialogForm());
    // The dialog is still open on this frame's text. The checker has to end the check and let go
    // of the control here, or it would keep a pointer to a destroyed widget.
    frame.reset();
    EXPECT_FALSE(checker->ShowingDialogForm());
    EXPECT_FALSE(checker->InSequenceChecking());
    EXPECT_EQ(checker->CheckingControl(), nullptr);
}

TEST_F(SpellTest, AFrameWaitsForTheRunningSequenceToEndThenChecks)
{
    TRVAddictSpell3* checker = Checker();
    QPlainTextEdit other;
    other.setPlainText(QStringLiteral("hello"));
    TqvDBRichViewEditFrame frame;
    frame.rveMain()->QTextEdit::setReadOnly(false);
    frame.rveMain()->setPlainText(QStringLiteral("wrold"));
    // the frame asks while the closing message of another check is open
    bool startedAtOnce = true;
    TqvFunctionDialogAnswerer answerer;
    // "hello" is a known word, so the first check goes straight to its closing message, and the
    // frame's request arrives while that sequence is still running. startedAtOnce begins as true,
    // so the test also fails if this handler is never called.
    answerer.OnMessageBox = [&](const TqvMessageBoxRequest&, TModalResult& AResult) {
        frame.SpellCheck();
        startedAtOnce = checker->CheckingControl() == frame.rveMain();
        AResult = mrOk;
        return true;
    };
    {
        // The scope ends before the event loop runs again, so a message from the frame's own check
        // would not call the handler a second time.
        TqvScopedDialogAnswerer scope(&answerer);
        checker->CheckWinControl(&other, TCheckType::ctAll);
    }
    EXPECT_FALSE(startedAtOnce);
    EXPECT_FALSE(checker->InSequenceChecking());
    // Right after the first check returned no sequence was running; the frame's check starts from
    // the event loop, so it needs events processed before it can be seen.
    ASSERT_TRUE(WaitForSpelling([&] { return checker->ShowingDialogForm(); }));
    EXPECT_EQ(checker->CheckingControl(), frame.rveMain());
    EXPECT_EQ(checker->CurrentWord(), QStringLiteral("wrold"));
    // Ends the open check while the frame, a local of this test, still exists.
    checker->CancelCheck();
}

TEST_F(SpellTest, TheOptionsDecideWhichWordsAreCheckedAndCounted)
{
    // One text with three options and the word at which the check must stop first. An empty
    // FirstUnknown means that the check runs to its end.
    struct TCase {
        const char* Text;
        bool IgnoreUpper, IgnoreNumbers, IgnoreInternet;
        const char* FirstUnknown; // empty: none
    };
    const TCase cases[] = {
        {"hello WROLD", true, true, true, ""},
        {"hello WROLD", false, true, true, "WROLD"},
        {"hello wrold2 day", true, true, true, ""},
        {"hello wrold2 day", true, false, true, "wrold2"},
        {"see www.wrold.org or me@wrold.net now", true, true, true, "see"},
        {"walk www.wrold.org home", true, true, true, ""},
        {"walk www.wrold.org home", true, true, false, "www"},
        {"walk http://wrold/note home", true, true, true, ""},
        {"walk me@wrold.net, today", true, true, true, ""},
        {"walk me@wrold, today", true, true, true, "me"},
    };
    for (const TCase& c : cases) {
        TRVAddictSpell3* checker = Checker();
        TSpellOptions options = checker->Options();
        options.IgnoreUpperCase = c.IgnoreUpper;
        options.IgnoreNumbers = c.IgnoreNumbers;
        options.IgnoreInternet = c.IgnoreInternet;
        checker->SetOptions(options);
        QLineEdit edit(QString::fromUtf8(c.Text));
        // Rows without an unknown word reach the closing message inside the call below, so the log
        // has to be there first.
        TMessageLog log;
        checker->CheckWinControl(&edit, TCheckType::ctAll);
        EXPECT_EQ(checker->CurrentWord(), QString::fromUtf8(c.FirstUnknown)) << c.Text;
        // Closes the check of a row that stopped at a word before its edit box is destroyed; it is
        // also called for rows whose check has already ended.
        checker->CancelCheck();
    }
    // the closing message counts the words when asked to
    TRVAddictSpell3* checker = Checker();
    TSpellOptions options = checker->Options();
    options.CountWords = true;
    checker->SetOptions(options);
    QLineEdit edit(QStringLiteral("we walk home, today is a good day"));
    TMessageLog log;
    checker->CheckWinControl(&edit, TCheckType::ctAll);
    // Eight words: we, walk, home, today, is, a, good, day. The comma is not counted.
    EXPECT_EQ(log.Texts(), QStringList{TRVAddictSpell3::CompleteMessage(true, 8)});
}

TEST_F(SpellTest, ASmartCheckTakesTheSelectionFirstThenAsksForTheRest)
{
    for (const bool yes : {true, false}) {
        TRVAddictSpell3* checker = Checker();
        QPlainTextEdit edit;
        edit.setPlainText(QStringLiteral("wrold hello dai note"));
        QTextCursor cursor = edit.textCursor();
        // "wrold" takes positions 0 to 4, "hello" 6 to 10 and "dai" 12 to 14, so an anchor at 6
        // and an end at 15 select exactly the two middle words.
        cursor.setPosition(6);
        cursor.setPosition(15, QTextCursor::KeepAnchor); // "hello dai"
        edit.setTextCursor(cursor);
        checker->CheckWinControl(&edit, TCheckType::ctSmart);
        EXPECT_EQ(checker->CurrentWord(), QStringLiteral("dai"));
        TMessageLog log(yes);
        // "dai" is the last word of the selection, so ignoring it leads directly to the question
        // about the rest. With No the check ends there; with Yes it goes over "note", which is
        // known, and then comes round to "wrold" at the start.
        checker->Ignore();
        if (yes) {
            // the rest after the selection, then the text before it
            EXPECT_EQ(log.Texts(), QStringList{TRVAddictSpell3::ContinueQuestion()});
            EXPECT_EQ(checker->CurrentWord(), QStringLiteral("wrold"));
            checker->Ignore();
        }
        // The last text is taken because the question comes before the closing message in the same
        // log.
        EXPECT_EQ(log.Texts().last(), TRVAddictSpell3::CompleteMessage(false, 0));
        EXPECT_FALSE(checker->InSequenceChecking());
    }
}

TEST_F(SpellTest, AddingAWordLearnsItForTheRestOfTheCheckAndLater)
{
    TRVAddictSpell3* checker = Checker();
    QLineEdit edit(QStringLiteral("Corvellan notes: Corvellan"));
    checker->CheckWinControl(&edit, TCheckType::ctAll);
    ASSERT_EQ(checker->CurrentWord(), QStringLiteral("Corvellan"));
    // Learns the word and moves on to "notes", which is unknown although "note" is in the
    // dictionary.
    checker->Add();
    EXPECT_EQ(checker->CurrentWord(), QStringLiteral("notes"));
    TMessageLog log;
    // The second "Corvellan" must now pass as known, so this step ends the check. Ignoring "notes"
    // throughout does not learn it: the list below holds the added word alone.
    checker->IgnoreAll();
    EXPECT_FALSE(checker->InSequenceChecking());
    EXPECT_EQ(checker->LearnedWords(), QStringList{QStringLiteral("Corvellan")});
}

TEST_F(SpellTest, AWordWithATypographicApostropheIsCheckedAsWithAPlainOne)
{
    TRVAddictSpell3* checker = Checker();
    // learned in one form, known in both
    QLineEdit edit(QStringLiteral("don\u2019t wrold don't dai don\u2019t"));
    checker->CheckWinControl(&edit, TCheckType::ctAll);
    ASSERT_EQ(checker->CurrentWord(), QStringLiteral("don\u2019t")); // shown as written
    checker->Add();
    // Stored with the plain apostrophe whichever form was in the text. The two later forms in this
    // text are then passed over, and the check stops only at "wrold" and "dai".
    EXPECT_EQ(checker->LearnedWords(), QStringList{QStringLiteral("don't")});
    EXPECT_EQ(checker->CurrentWord(), QStringLiteral("wrold"));
    checker->Ignore();
    EXPECT_EQ(checker->CurrentWord(), QStringLiteral("dai"));
    {
        TMessageLog log;
        checker->Ignore();
        EXPECT_FALSE(checker->InSequenceChecking());
    }
    // ignored in one form, ignored in both
    edit.setText(QStringLiteral("it\u2019s wrold it's"));
    checker->CheckWinControl(&edit, TCheckType::ctAll);
    ASSERT_EQ(checker->CurrentWord(), QStringLiteral("it\u2019s"));
    // Here the word is not learned but skipped for the check, and again in both forms: after
    // "wrold" the plain "it's" must not stop it.
    checker->IgnoreAll();
    EXPECT_EQ(checker->CurrentWord(), QStringLiteral("wrold"));
    TMessageLog log;
    checker->Ignore();
    EXPECT_FALSE(checker->InSequenceChecking());
}

TEST_F(SpellTest, AReplacementInABoundMemoEditsTheRecordThenPostsTheText)
{
    TMemDataSet set;
    set.FieldDefs().Add(QStringLiteral("C_Memo"), TFieldType::ftMemo);
    set.CreateDataSet();
    // The record is posted before the check, so the data set is in browse state and the step into
    // edit state below can only come from the replacement.
    set.Append();
    set.FieldByName(QStringLiteral("C_Memo")).SetAsString(QStringLiteral("a good dai"));
    set.Post();
    // The set, its source and the memo are declared in this order so that they are destroyed in
    // reverse, the memo first while the source it is linked to still exists.
    TDataSource source(&set);
    TBoundMemo memo(&source);
    TRVAddictSpell3* checker = Checker();
    checker->CheckWinControl(&memo, TCheckType::ctAll);
    ASSERT_EQ(checker->CurrentWord(), QStringLiteral("dai"));
    EXPECT_EQ(set.State(), TDataSetState::dsBrowse);
    TMessageLog log;
    // The data set must enter edit state before the text is posted, because UpdateRecord writes
    // nothing otherwise. The replacement leaves the record in edit state: saving it stays with
    // whoever owns the record.
    checker->Change(QStringLiteral("day"));
    EXPECT_EQ(set.State(), TDataSetState::dsEdit);
    EXPECT_EQ(memo.Posts, 1);
    EXPECT_EQ(set.FieldByName(QStringLiteral("C_Memo")).AsString(), QStringLiteral("a good day"));
    set.Post();
}

TEST_F(SpellTest, AReadOnlyControlIsCheckedButNotChanged)
{
    TRVAddictSpell3* checker = Checker();
    QLineEdit edit(QStringLiteral("wrold"));
    edit.setReadOnly(true);
    checker->CheckWinControl(&edit, TCheckType::ctAll);
    auto* dialog = qobject_cast<TqvSpellCheckDialog*>(checker->CheckDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->btnChange()->isEnabled());
    TMessageLog log;
    // Called directly, past the disabled button, to show that the checker itself refuses as well.
    // The word is left alone, but the check still moves on and ends, so it cannot hang on a text
    // it may not change.
    checker->Change(QStringLiteral("world"));
    EXPECT_EQ(edit.text(), QStringLiteral("wrold"));
    EXPECT_FALSE(checker->InSequenceChecking());
}

TEST_F(SpellTest, ACheckerGivenNoDialogsShowsNoneAndEndsItsCheckQuietly)
{
    // the dialogs come from whoever makes the checker; this one was given none
    TRVAddictSpell3 checker;
    // A settings file of its own keeps this checker's options apart from those of the sole
    // checker.
    checker.SetConfigFile(UserDataPath() + QStringLiteral("Bare.cfg"));
    TSpellOptions options = checker.Options();
    options.Dictionary = QStringLiteral("en_TEST");
    checker.SetOptions(options);
    // Shows that a dictionary is present, so the quiet end below comes from the missing dialogs
    // and not from a missing engine.
    ASSERT_TRUE(checker.Engine());
    QLineEdit edit(QStringLiteral("hello wrold"));
    TMessageLog log;
    checker.CheckWinControl(&edit, TCheckType::ctAll);
    EXPECT_EQ(checker.CheckDialog(), nullptr);
    EXPECT_FALSE(checker.InSequenceChecking());
    EXPECT_EQ(checker.CheckingControl(), nullptr);
    EXPECT_EQ(edit.text(), QStringLiteral("hello wrold"));
    EXPECT_TRUE(log.Texts().isEmpty());
    // With no options dialog to open, Setup has to report that nothing was set.
    EXPECT_FALSE(checker.Setup());
}

// Both dialogs shown and active as the user works them: each label's letter
// puts the cursor into its box and no letter is taken twice.
TEST_F(SpellTest, TheDialogsLabelsLeadToTheirBoxesAndNoLetterIsTakenTwice)
{
    TRVAddictSpell3* checker = Checker();
    TqvSpellOptionsDialog options(checker);
    ShowActive(&options);
    EXPECT_EQ(KeyboardWalk::WindowFaults(&options), QStringList());
    // Hidden before the check dialog appears, so that the second window can become the active one
    // for its own walk.
    options.hide();

    TqvDBRichViewEditFrame frame;
    frame.rveMain()->QTextEdit::setReadOnly(false);
    frame.rveMain()->setPlainText(QStringLiteral("hello wrold"));
    frame.show();
    frame.SpellCheck();
    ASSERT_TRUE(checker->ShowingDialogForm());
    auto* dialog = qobject_cast<TqvSpellCheckDialog*>(checker->CheckDialog());
    ASSERT_NE(dialog, nullptr);
    ShowActive(dialog);
    EXPECT_EQ(KeyboardWalk::WindowFaults(dialog), QStringList());
    // Ends the check while the frame it works on still exists.
    dialog->btnCancel()->click();
}

TEST_F(SpellTest, TheOptionsDialogWritesWhatTheUserChose)
{
    TRVAddictSpell3* checker = Checker();
    TqvSpellOptionsDialog dialog(checker);
    EXPECT_EQ(dialog.cbDictionary()->currentText(), QStringLiteral("en_TEST"));
    // Chosen by the data stored with the item, not by its place in the list, so the order of the
    // dictionaries does not matter.
    dialog.cbDictionary()->setCurrentIndex(dialog.cbDictionary()->findData(QStringLiteral("fr_TEST")));
    dialog.chkCountWords()->setChecked(true);
    dialog.chkIgnoreNumbers()->setChecked(false);
    dialog.btnOK()->click();
    const TSpellOptions options = checker->Options();
    EXPECT_EQ(options.Dictionary, QStringLiteral("fr_TEST"));
    EXPECT_TRUE(options.CountWords);
    EXPECT_FALSE(options.IgnoreNumbers);
    // "café" is a word of the French fixture, so the checker already works with an engine for the
    // new dictionary and not just with a changed option.
    EXPECT_TRUE(checker->Engine()->Spell(QStringLiteral("café")));
}

TEST_F(SpellTest, TheMainWindowsSpellingOptionsOpenTheChecker)
{
    ASSERT_TRUE(TMainCommandServices::SpellingOptions());
    QString shown;
    WhenModalShows([&shown](QWidget* AModal) {
        shown = AModal->objectName();
        AModal->close();
    });
    // The command is called as the main window holds it, through the services, not through the
    // checker.
    TMainCommandServices::SpellingOptions()(nullptr);
    EXPECT_EQ(shown, QStringLiteral("SpellOptionsDialog"));
    // Must clear both hooks, the main window's command and the rich text's speller, or they would
    // still lead to a checker that is no longer offered.
    UnregisterSpellChecking();
    EXPECT_FALSE(TMainCommandServices::SpellingOptions());
    EXPECT_EQ(TqvRichViewHooks::Speller(), nullptr);
    // Registered again so that TearDown finds the state SetUp left.
    RegisterSpellChecking();
}

TEST_F(SpellTest, TheDialogsFollowTheProgramsLanguageAndItsFont)
{
    // The id is written in hexadecimal: 15 is 21, the Polish row of the language table above, and
    // 09 is 9, English.
    WriteLanguageFile(QStringLiteral("Polish"), "15");
    WriteLanguageFile(QStringLiteral("English"), "09");
    TqvMultiLang* lang = TqvMultiLang::Sole();
    TqvAddictSpell::FreeSole();
    TRVAddictSpell3* checker = TqvAddictSpell::Sole()->RVAddictSpell3();

    // The checker already exists when the language changes, so the tests below show that it
    // follows a switch and does not keep the language it was made with.
    lang->Localize(QStringLiteral("Polish.lng"), false);
    EXPECT_EQ(checker->UILanguage(), TSpellUILanguage::ltPolish);
    // Starts from the checker's font and lets the language engine assign its own font to this
    // copy. If the two differed, the assignment would change the copy and the comparison below
    // would fail.
    QFont polish = checker->ControlFont();
    lang->AssignFontTo(polish);
    EXPECT_EQ(checker->ControlFont(), polish);
    EXPECT_EQ(checker->TextFont(), polish);
    EXPECT_EQ(TqvSpellOptionsDialog(checker).font().family(), polish.family());

    lang->Localize(QStringLiteral("English.lng"), false);
    EXPECT_EQ(checker->UILanguage(), TSpellUILanguage::ltEnglish);
    // family() answers the name that was asked for, not the font the system puts in its place, so
    // this holds on a machine without that font.
    EXPECT_EQ(checker->ControlFont().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(checker->ControlFont().pointSize(), 8);
}

TEST_F(SpellTest, AWordKnownEarlierInACheckIsAskedAgainAfterTheDictionaryChanges)
{
    TMessageLog log;
    TRVAddictSpell3* checker = Checker();
    QLineEdit edit(QStringLiteral("hello wrold hello"));
    checker->CheckWinControl(&edit, TCheckType::ctAll);
    ASSERT_EQ(checker->CurrentWord(), QStringLiteral("wrold"));
    // the options dialog, opened from the check, picks another dictionary
    TSpellOptions options = checker->Options();
    options.Dictionary = QStringLiteral("fr_TEST");
    // The first "hello" was already found correct with en_TEST. A result remembered from then must
    // be forgotten on this change, or the second "hello", unknown to fr_TEST, would be passed
    // over.
    checker->SetOptions(options);
    checker->Ignore();
    EXPECT_EQ(checker->CurrentWord(), QStringLiteral("hello"));
    checker->CancelCheck();
    // a later check starts afresh on the dictionary it is given
    checker = Checker(QStringLiteral("en_TEST"));
    // The same text again: "hello" is known once more and the check stops at "wrold", so nothing
    // found with the French dictionary is left over.
    checker->CheckWinControl(&edit, TCheckType::ctAll);
    EXPECT_EQ(checker->CurrentWord(), QStringLiteral("wrold"));
    checker->CancelCheck();
}

// The engine's rules for Qt widgets while it lives, as the program registers
// them; afterwards the engine has the rules it had before.
class TWidgetRulesScope {
public:
    // The rule for Control stands for the whole set: if it is present, the others are taken to be
    // registered too and nothing is added.
    TWidgetRulesScope() : FHadRules(TqvMultiLang::HasLocalizeRule(TqvComponentKind::Control))
    {
        if (!FHadRules)
            RegisterLanguageWidgetRules();
    }
    ~TWidgetRulesScope()
    {
        // Rules that were there before belong to someone else and must stay.
        if (FHadRules)
            return;
        // Has to name the kinds that RegisterLanguageWidgetRules registers. A kind added there and
        // not here would outlive the scope and change how later tests localize their widgets.
        for (TqvComponentKind kind : {TqvComponentKind::Action, TqvComponentKind::ListView, TqvComponentKind::TreeView,
                                      TqvComponentKind::ComboBox, TqvComponentKind::RadioGroup, TqvComponentKind::Control})
            TqvMultiLang::UnRegisterLocalizeRule(kind);
        TqvMultiLang::SetSystemMenuFontProvider(nullptr);
    }

private:
    // Read before anything is registered; it decides in the destructor whether there is something
    // to take back.
    bool FHadRules;
};

TEST_F(SpellTest, TheDialogsTakeTheirTextsFromTheLanguageFile)
{
    // Declared first so that the rules are in force before a dialog is made and are taken back
    // after the last one is gone.
    const TWidgetRulesScope rules;
    // A section named after the dialog's class holds the captions of its controls by object name,
    // with the window's title under the dialog's own name. Texts that a dialog puts together in
    // code come from the Strings section.
    WriteProgramFile(QStringLiteral("Language/Polish.lng"),
                     QStringLiteral("\xEF\xBB\xBF[General]\r\nLanguageName=Polish\r\nLangID=15\r\n\r\n"
                                    "[Strings]\r\nSpellNoSuggestions=(brak propozycji)\r\n"
                                    "SpellDictionaryFolders=Słowniki są szukane w:\r\n\r\n"
                                    "[TqvSpellCheckDialog]\r\nqvSpellCheckDialog=Pisownia\r\n"
                                    "lblNotFound=Brak w słowniku:\r\nlblChangeTo=Zmień &na:\r\n"
                                    "btnIgnore=&Ignoruj\r\nbtnChangeAll=Zmień &wszystkie\r\nbtnCancel=Zamknij\r\n\r\n"
                                    "[TqvSpellOptionsDialog]\r\nqvSpellOptionsDialog=Opcje pisowni\r\n"
                                    "lblDictionary=&Słownik:\r\nchkCountWords=&Podaj liczbę słów\r\n"
                                    "btnCancel=Anuluj\r\n")
                         .toUtf8());
    TqvMultiLang* lang = TqvMultiLang::Sole();
    lang->Localize(QStringLiteral("Polish.lng"), false);
    TRVAddictSpell3* checker = Checker();
    // Finds a control by its object name and answers its caption. A control that is missing, or is
    // neither a label nor a button, gives "<no name>" with the name in it, so the failed
    // comparison says which one it was instead of using a null pointer.
    const auto text = [](QWidget* AParent, const char* AName) {
        QWidget* child = AParent->findChild<QWidget*>(QLatin1String(AName));
        if (auto* label = qobject_cast<QLabel*>(child))
            return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(child))
            return button->text();
        return QStringLiteral("<no %1>").arg(QLatin1String(AName));
    };

    // A word for which the dictionary has no suggestion, so the list shows its single line of
    // explanation in place of words.
    QLineEdit edit(QStringLiteral("zzqxv"));
    checker->CheckWinControl(&edit, TCheckType::ctAll);
    ASSERT_TRUE(checker->CheckDialog());
    auto* dialog = qobject_cast<TqvSpellCheckDialog*>(checker->CheckDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Pisownia"));
    EXPECT_EQ(text(dialog, "lblNotFound"), QStringLiteral("Brak w słowniku:"));
    EXPECT_EQ(text(dialog, "lblChangeTo"), QStringLiteral("Zmień &na:"));
    EXPECT_EQ(dialog->btnIgnore()->text(), QStringLiteral("&Ignoruj"));
    EXPECT_EQ(dialog->btnChangeAll()->text(), QStringLiteral("Zmień &wszystkie"));
    EXPECT_EQ(dialog->btnCancel()->text(), QStringLiteral("Zamknij"));
    // a key the file lacks keeps the English text
    EXPECT_EQ(dialog->btnAdd()->text(), QStringLiteral("&Add"));
    ASSERT_EQ(dialog->lbSuggestions()->count(), 1);
    EXPECT_EQ(dialog->lbSuggestions()->item(0)->text(), QStringLiteral("(brak propozycji)"));
    dialog->btnCancel()->click();
    EXPECT_FALSE(checker->CheckDialog());

    {
        TqvSpellOptionsDialog options(checker);
        EXPECT_EQ(options.windowTitle(), QStringLiteral("Opcje pisowni"));
        EXPECT_EQ(text(&options, "lblDictionary"), QStringLiteral("&Słownik:"));
        EXPECT_EQ(options.chkCountWords()->text(), QStringLiteral("&Podaj liczbę słów"));
        EXPECT_EQ(text(&options, "btnCancel"), QStringLiteral("Anuluj"));
        EXPECT_TRUE(options.lblFolders()->text().startsWith(QStringLiteral("Słowniki są szukane w:\n")));
        // The label is the translated heading, a line break and then the folders searched, so it
        // has to be checked in two parts.
        EXPECT_TRUE(options.lblFolders()->text().contains(TestDataPath(QStringLiteral("spelling"))));
    }

    // back in English the dialogs show their own texts
    WriteLanguageFile(QStringLiteral("English"), "09");
    // Built while English is in force and kept open: the same dialog is used below for the switch
    // back to Polish.
    lang->Localize(QStringLiteral("English.lng"), false);
    TqvSpellOptionsDialog english(checker);
    EXPECT_EQ(english.windowTitle(), QStringLiteral("Spelling Options"));
    EXPECT_TRUE(english.lblFolders()->text().startsWith(QStringLiteral("Dictionaries (.aff and .dic files) are looked for in:\n")));

    // an open dialog follows a switch, the texts it made itself too
    lang->Localize(QStringLiteral("Polish.lng"), false);
    EXPECT_EQ(english.windowTitle(), QStringLiteral("Opcje pisowni"));
    EXPECT_EQ(english.chkCountWords()->text(), QStringLiteral("&Podaj liczbę słów"));
    // This text is no plain caption from the dialog's section. The dialog has to build it again on
    // the switch, or the heading would stay English above the folder list.
    EXPECT_TRUE(english.lblFolders()->text().startsWith(QStringLiteral("Słowniki są szukane w:\n")));
}
