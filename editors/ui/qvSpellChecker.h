#pragma once

// The spell checker component (TRVAddictSpell3): its settings (the dictionary
// folder, the learned-words file and the settings file), its word engine, the
// checks of text controls through its own check dialog, and its options
// dialog.
//
// Dictionaries are Hunspell ".aff"/".dic" pairs, looked up by name in the
// dictionary folder first and then in the system's folders. The learned-words
// file is a UTF-8 list, one word a line; its words are fed to the engine when
// a dictionary is opened, and words the user adds are appended. The settings
// file is an ini file.
//
// A check walks the words of a control (QTextEdit, QPlainTextEdit or
// QLineEdit); at every word the engine does not know the check dialog shows
// the word and its suggestions and waits. The dialog is not modal: a check
// stays "in sequence" from its start until its closing message has been
// answered.
//
// The dialogs (qvSpellDialogs) work on the checker, so the checker does not
// know their classes: whoever makes the checker hands it the makers of its
// check dialog and its options dialog (OnCreateCheckDialog,
// OnExecuteOptionsDialog); the program's checker (qvAddictSpell) does.

#include "qvSpellEngine.h"
#include "qvSpellWords.h"

#include <QFont>
#include <QDialog>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

// How much of a control a check covers.
enum class TCheckType {
    ctAll,        // the whole text from its start
    ctSelected,   // the selection only
    ctFromCursor, // from the caret to the end
    ctSmart       // the selection first (then, when the user wants, the rest), else from the caret on
};

// The interface language of the checker's dialogs.
enum class TSpellUILanguage {
    ltEnglish,
    ltAfrikaans,
    ltBrPort,
    ltCatalan,
    ltCzech,
    ltDanish,
    ltDutch,
    ltEstonian,
    ltFrench,
    ltGerman,
    ltHebrew,
    ltHungarian,
    ltItalian,
    ltNorwegianBok,
    ltPolish,
    ltRussian,
    ltSerbianCyr,
    ltSerbianLat,
    ltSpanish,
    ltSwedish
};

// The checker's options, kept in its settings file.
struct TSpellOptions {
    // The dictionary's name ("en_US"); empty: the one of the interface language.
    QString Dictionary;
    bool IgnoreUpperCase = true;
    bool IgnoreNumbers = true;
    bool IgnoreInternet = true;
    // The closing message tells how many words were checked.
    bool CountWords = false;

    bool operator==(const TSpellOptions&) const = default;
};

class TRVAddictSpell3 : public QObject {
    Q_OBJECT
public:
    explicit TRVAddictSpell3(QObject* AOwner = nullptr);
    ~TRVAddictSpell3() override;

    // ---- Files
    const QString& DictionaryFolder() const { return FDictionaryFolder; }
    void SetDictionaryFolder(const QString& AValue);
    const QString& LearnedWordsFile() const { return FLearnedWordsFile; }
    void SetLearnedWordsFile(const QString& AValue);
    const QString& ConfigFile() const { return FConfigFile; }
    void SetConfigFile(const QString& AValue);
    // The folders searched after the dictionary folder (the system's
    // "/usr/share/hunspell"...). Tests replace the list and put it back.
    static QStringList& SystemDictionaryFolders();

    // ---- Interface
    TSpellUILanguage UILanguage() const { return FUILanguage; }
    void SetUILanguage(TSpellUILanguage AValue);
    // The font of the dialogs' controls and of the text they quote.
    const QFont& ControlFont() const { return FControlFont; }
    void SetControlFont(const QFont& AValue) { FControlFont = AValue; }
    const QFont& TextFont() const { return FTextFont; }
    void SetTextFont(const QFont& AValue) { FTextFont = AValue; }

    // ---- Options (read from and written to the settings file)
    TSpellOptions Options() const;
    // Writes the options; a changed dictionary is opened on the next check.
    void SetOptions(const TSpellOptions& AValue);
    // The dictionary the options choose: theirs, else the first available one
    // of the interface language, else the interface language's first name.
    QString ChosenDictionary() const;
    // The names of the dictionaries found in the folders, sorted, no repeats.
    QStringList AvailableDictionaries() const;
    // The dictionary names that suit an interface language, best first.
    static QStringList DictionaryNamesOf(TSpellUILanguage ALanguage);

    // ---- Words
    // The engine of the chosen dictionary, opened on first use (with the
    // learned words added); nullptr when that dictionary is missing.
    ISpellEngine* Engine();
    // Opens the engine again on next use.
    void ResetEngine();
    // Makes engines (tests put in a fake, then restore the old maker).
    using TEngineFactory = std::function<std::unique_ptr<ISpellEngine>(const QString& AAffFile, const QString& ADicFile)>;
    static TEngineFactory& EngineFactory();
    // The learned words, in file order.
    QStringList LearnedWords() const;
    // Adds a word to the engine and to the learned-words file (written whole
    // under a temporary name, then renamed into place); false when the file
    // could not be written (the engine still knows the word).
    bool LearnWord(const QString& AWord);

    // ---- Checks
    // Checks a control; does nothing when a check is running. Without a
    // dictionary the options dialog opens first; when there is still none the
    // check does not start.
    void CheckWinControl(QWidget* AControl, TCheckType ACheckType);
    // Ends the running check without its closing message.
    void CancelCheck();
    QWidget* CheckingControl() const { return FControl.data(); }
    bool InSequenceChecking() const { return FInSequence; }
    bool ShowingDialogForm() const;
    // The check dialog while it is open.
    QDialog* CheckDialog() const;
    // Opens the options dialog; true when the user saved the options, false
    // too when the checker was given no options dialog.
    bool Setup(QWidget* AOwner = nullptr);

    // ---- What the check dialog does
    QString CurrentWord() const { return FWord; }
    QStringList CurrentSuggestions();
    // The text around the current word and the word's place in it.
    QString CurrentContext(int& AWordStart) const;
    void Ignore();
    void IgnoreAll();
    void Change(const QString& ANewWord);
    void ChangeAll(const QString& ANewWord);
    void Add();
    bool CanUndo() const { return !FUndo.isEmpty(); }
    // The checked control takes replacements (it is not read-only).
    bool CanChange() const;
    void Undo();
    int WordsChecked() const { return FWordsChecked; }

    // The closing message of a check, and the question after a checked selection.
    static QString CompleteMessage(bool ACountWords, int AWords);
    static QString ContinueQuestion();

    // ---- Events
    // Before the checker changes the checked control's text.
    std::function<void(QWidget* AControl)> OnBeforeChange;
    // Around a word replacement: ABefore true before the change, false after.
    std::function<void(QWidget* AControl, bool ABefore)> OnReplace;
    // Around an undo: state 1 before it, 2 after it.
    std::function<void(QWidget* AControl, int AUndoState)> OnUndo;

    // ---- Its dialogs, given by whoever makes the checker
    // Makes the check dialog when a check first stops on a word; the checker
    // shows, hides and frees it. Without it a check ends at the first word it
    // would ask about.
    std::function<QDialog*(TRVAddictSpell3* AChecker, QWidget* AParent)> OnCreateCheckDialog;
    // Runs the options dialog modal; true when the user saved the options.
    std::function<bool(TRVAddictSpell3* AChecker, QWidget* AOwner)> OnExecuteOptionsDialog;

signals:
    // The check dialog shows another word (or opened).
    void CurrentWordChanged();

private:
    struct TRange {
        int Start = 0;
        int End = 0;
        bool FromEnd = false; // both values count back from the end of the text
        bool Ask = false;     // the user is asked before it is checked
    };
    struct TUndoStep {
        int Start = 0;
        int Length = 0;
        QString OldText;
    };
    QString ControlText() const;
    int ControlTextLength() const;
    void SelectInControl(int AStart, int ALength);
    void ReplaceInControl(int AStart, int ALength, const QString& AText);
    bool NextRange();
    bool IsIgnorable(const QString& AText, int AStart, int AEnd, QStringView AWord) const;
    void Advance();
    void Replace(const QString& ANewWord);
    void Finish(bool AShowMessage);
    void ShowDialog();

    QString FDictionaryFolder;
    QString FLearnedWordsFile;
    QString FConfigFile;
    TSpellUILanguage FUILanguage = TSpellUILanguage::ltEnglish;
    QFont FControlFont;
    QFont FTextFont;
    std::unique_ptr<ISpellEngine> FEngine;
    bool FEngineTried = false;

    QPointer<QWidget> FControl;
    bool FInSequence = false;
    int FGeneration = 0;
    QList<TRange> FRanges;
    TSpellOptions FCheckOptions;
    bool FAskBeforeNextRange = false;
    int FPos = 0;
    int FEndFromEnd = 0;
    QString FWord;
    int FWordStart = -1;
    QStringList FSuggestions;
    bool FSuggestionsValid = false;
    QSet<QString> FIgnoreAll;
    QHash<QString, QString> FChangeAll;
    // words the engine knew during this check: a text repeats most of its
    // words, and a word once known stays known until the engine is replaced
    TSpellKnownWords FKnownWords;
    // the words of the control's text as last read
    std::unique_ptr<TSpellWords> FWords;
    QList<TUndoStep> FUndo;
    int FWordsChecked = 0;
    QPointer<QDialog> FDialog; // the check dialog
};
