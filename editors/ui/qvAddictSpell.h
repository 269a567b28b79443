#pragma once

// The program's one spell checker (TqvAddictSpell): it owns the checker
// component, places its dictionary folder, learned-words file and settings
// file (beside the program in the portable edition, else in the user's data
// folder), gives its dialogs the interface language and fonts of the
// program's language and follows language switches, and marks the checked
// record as changed when the checker changes its text.
//
// Callers that start a check follow one protocol: when the dialog is open on
// their own control they do nothing; else they cancel the running check and,
// when the checker is still in its sequence, try again from a queued call.
// Forms that close call CancelCheck when CheckingControl is one of theirs.

#include "qvMultiLang.h"
#include "qvSpellChecker.h"

#include <QList>

#include <memory>

class TqvAddictSpell : public IAppLanguageChangedListener {
public:
    TqvAddictSpell(const TqvAddictSpell&) = delete;
    TqvAddictSpell& operator=(const TqvAddictSpell&) = delete;
    ~TqvAddictSpell() override;

    // The instance; made on first call when ACreate is true, else nullptr
    // while there is none.
    static TqvAddictSpell* Sole(bool ACreate = true);
    // Frees the instance (at program end, and in tests).
    static void FreeSole();

    TRVAddictSpell3* RVAddictSpell3() const { return FRVAddictSpell3.get(); }

    // Makes this checker the spell checker of every rich-text frame.
    void ConfigRVAControlPanel();
    // Remembers AControl as the control being checked and checks it.
    void CheckWinControl(QWidget* AControl, TCheckType ACheckType);
    void CancelCheck();
    QWidget* CheckingControl() const;
    bool InSequenceChecking() const;
    bool ShowingDialogForm() const;
    // The checker's options dialog.
    void SpellingOptions(QWidget* AOwner = nullptr);

    // IAppLanguageChangedListener: the interface language and fonts again.
    void AppLanguageChanged() override;

    // Where the checker's files are: the program folder in the portable
    // edition, else the user's data folder.
    static QString DictionaryFolderPath();
    static QString LearnedWordsFilePath();
    static QString ConfigFilePath();

private:
    TqvAddictSpell();
    void ApplyLanguage();
    void BeforeChange(QWidget* AControl);
    void PostEdit(QWidget* AControl);

    std::unique_ptr<TRVAddictSpell3> FRVAddictSpell3;
};

class TAddictUtils {
public:
    TAddictUtils() = delete;
    // The interface language for a primary language identifier and its
    // sub-language identifiers.
    static TSpellUILanguage LanguageOf(int32_t ALangID, const QList<int32_t>& ASubLangIDs);
    static void SetLanguage(TRVAddictSpell3* ARVAddictSpell3, int32_t ALangID, const QList<int32_t>& ASubLangIDs);
    // The program's current language for the checker of ASpell.
    static void SetLanguage(TqvAddictSpell* ASpell);
};

// Registers the checker with the rich-text frames and the main window.
void RegisterSpellChecking();
void UnregisterSpellChecking();
