/*
 * Connects the spell checker component to the program: files, fonts, dialogs, data-aware controls
 * and rich-text frames. One TqvAddictSpell is made on first need and wires the component's
 * callbacks in its constructor, so a replacement first puts the record into edit mode and
 * afterwards updates it. Rich-text frames reach it through a static hook object that holds no
 * state and looks the instance up on each call. RegisterSpellChecking only installs this hook and
 * the options command; no checker exists until a check or the options dialog asks for one.
 */
#include "qvAddictSpell.h"

#include "AppInfo.h"
#include "MainCommandServices.h"
#include "qvDBRichViewEditFrm.h"
#include "qvDateEdit.h"
#include "qvFontUtils.h"
#include "qvOSUtils.h"
#include "qvSpellDialogs.h"
#include "qvUIUtils.h"

#include <QDir>
#include <QTextEdit>

namespace {

// The holder is a local static, so it exists from the first call on, whatever the order in which
// the program's other statics are set up.
std::unique_ptr<TqvAddictSpell>& Instance()
{
    static std::unique_ptr<TqvAddictSpell> instance;
    return instance;
}

// The rich-text frames reach the checker through this, made on first use.
class TRichViewSpeller : public IqvRichViewSpeller {
public:
    bool ShowingDialogForm() const override
    {
        // Questions and CancelCheck use Sole(false): without an instance no check can be running,
        // and asking must not create one. Only CheckRichText makes the checker.
        const TqvAddictSpell* spell = TqvAddictSpell::Sole(false);
        return spell && spell->ShowingDialogForm();
    }
    QWidget* CheckingControl() const override
    {
        const TqvAddictSpell* spell = TqvAddictSpell::Sole(false);
        return spell ? spell->CheckingControl() : nullptr;
    }
    bool InSequenceChecking() const override
    {
        const TqvAddictSpell* spell = TqvAddictSpell::Sole(false);
        return spell && spell->InSequenceChecking();
    }
    void CancelCheck() override
    {
        if (TqvAddictSpell* spell = TqvAddictSpell::Sole(false))
            spell->CancelCheck();
    }
    void CheckRichText(QTextEdit* AControl) override
    {
        TqvAddictSpell::Sole()->CheckWinControl(AControl, TCheckType::ctAll);
    }
};

TRichViewSpeller& RichViewSpeller()
{
    static TRichViewSpeller speller;
    return speller;
}

// The data-aware control the checked control belongs to: itself or its parent.
IqvDataLinkOwner* DataLinkOwnerOf(QWidget* AControl)
{
    if (!AControl)
        return nullptr;
    if (auto* owner = dynamic_cast<IqvDataLinkOwner*>(AControl))
        return owner;
    // The parent is tried because the checked widget can be the inner editor of a data-aware
    // control. Without a parent the cast of a null pointer gives nullptr.
    return dynamic_cast<IqvDataLinkOwner*>(AControl->parentWidget());
}

// Ends with a path delimiter, so the callers can append a file or folder name directly.
QString FilesFolder()
{
    return IncludeTrailingPathDelimiter(TAppInfo::IsPortableEdition() ? TAppInfo::ExePath() : TAppInfo::AppDataPath());
}

} // namespace

// ---- TqvAddictSpell

TqvAddictSpell::TqvAddictSpell() : FRVAddictSpell3(std::make_unique<TRVAddictSpell3>())
{
    TRVAddictSpell3* checker = FRVAddictSpell3.get();
    checker->SetDictionaryFolder(DictionaryFolderPath());
    checker->SetLearnedWordsFile(LearnedWordsFilePath());
    checker->SetConfigFile(ConfigFilePath());
    checker->OnBeforeChange = [this](QWidget* AControl) { BeforeChange(AControl); };
    // The component calls this twice for each replacement, before and after it. The record is
    // updated only after it, when the control holds the new text.
    checker->OnReplace = [this](QWidget* AControl, bool ABefore) {
        if (!ABefore)
            PostEdit(AControl);
    };
    // The component reports state 1 before it puts the old text back and state 2 after it, so only
    // state 2 updates the record.
    checker->OnUndo = [this](QWidget* AControl, int AUndoState) {
        if (AUndoState == 2)
            PostEdit(AControl);
    };
    checker->OnCreateCheckDialog = [](TRVAddictSpell3* AChecker, QWidget* AParent) -> QDialog* {
        return new TqvSpellCheckDialog(AChecker, AParent);
    };
    checker->OnExecuteOptionsDialog = [](TRVAddictSpell3* AChecker, QWidget* AOwner) {
        TqvSpellOptionsDialog dialog(AChecker, AOwner);
        return dialog.exec() == QDialog::Accepted;
    };
    ApplyLanguage();
    if (TqvMultiLang* lang = TqvMultiLang::Sole(false))
        lang->RegisterAppLanguageChangedListener(this);
}

TqvAddictSpell::~TqvAddictSpell()
{
    if (TqvMultiLang* lang = TqvMultiLang::Sole(false))
        lang->UnRegisterAppLanguageChangedListener(this);
    // Ends a running check, with its dialog, while the component is still alive. It does so only
    // while the rich-text hook is still this program's speller, which is why
    // UnregisterSpellChecking frees the instance before it clears the hook.
    if (TqvRichViewHooks::Speller() == &RichViewSpeller())
        FRVAddictSpell3->CancelCheck();
}

TqvAddictSpell* TqvAddictSpell::Sole(bool ACreate)
{
    if (!Instance() && ACreate)
        Instance().reset(new TqvAddictSpell());
    return Instance().get();
}

void TqvAddictSpell::FreeSole()
{
    // reset empties the holder before it deletes the object, so code that calls Sole(false) during
    // the destructor already gets nullptr.
    Instance().reset();
}

QString TqvAddictSpell::DictionaryFolderPath()
{
    return FilesFolder() + QStringLiteral("Dictionaries");
}

QString TqvAddictSpell::LearnedWordsFilePath()
{
    // The user's name is part of the file name, so users who share a program folder in the
    // portable edition keep separate learned words. The settings file and the dictionaries have no
    // such part and are shared there.
    return FilesFolder() + TOSUtils::GetUserName(QStringLiteral("default")) + QStringLiteral("_sp.adl");
}

QString TqvAddictSpell::ConfigFilePath()
{
    return FilesFolder() + QStringLiteral("Spell.cfg");
}

void TqvAddictSpell::ConfigRVAControlPanel()
{
    TqvRichViewHooks::Speller() = &RichViewSpeller();
}

void TqvAddictSpell::CheckWinControl(QWidget* AControl, TCheckType ACheckType)
{
    FRVAddictSpell3->CheckWinControl(AControl, ACheckType);
}

void TqvAddictSpell::CancelCheck()
{
    FRVAddictSpell3->CancelCheck();
}

QWidget* TqvAddictSpell::CheckingControl() const
{
    return FRVAddictSpell3->CheckingControl();
}

bool TqvAddictSpell::InSequenceChecking() const
{
    return FRVAddictSpell3->InSequenceChecking();
}

bool TqvAddictSpell::ShowingDialogForm() const
{
    return FRVAddictSpell3->ShowingDialogForm();
}

void TqvAddictSpell::SpellingOptions(QWidget* AOwner)
{
    FRVAddictSpell3->Setup(AOwner);
}

void TqvAddictSpell::AppLanguageChanged()
{
    ApplyLanguage();
}

void TqvAddictSpell::ApplyLanguage()
{
    TAddictUtils::SetLanguage(this);
    TRVAddictSpell3* checker = FRVAddictSpell3.get();
    // With another interface language the dialogs start from the font they have and take over what
    // the program's language sets; with English they get the default English font. This runs after
    // SetLanguage, as the choice depends on the language just set.
    if (checker->UILanguage() != TSpellUILanguage::ltEnglish) {
        QFont font = checker->ControlFont();
        if (const TqvMultiLang* lang = TqvMultiLang::Sole(false))
            lang->AssignFontTo(font);
        checker->SetControlFont(font);
        checker->SetTextFont(font);
    } else {
        TqvFont font;
        TFontUtils::AssignDefaultEnglishFontTo(font);
        checker->SetControlFont(font.Font);
        checker->SetTextFont(font.Font);
    }
}

void TqvAddictSpell::BeforeChange(QWidget* AControl)
{
    // A control with a data link is handled by that link alone, even when the link is of a type
    // that has no Edit here. Only a control without one is tried as a rich-text editor, which
    // starts its own editing.
    if (IqvDataLinkOwner* owner = DataLinkOwnerOf(AControl)) {
        if (auto* link = dynamic_cast<TqvFieldDataLink*>(owner->GetDataLink()))
            link->Edit();
        return;
    }
    if (auto* rich = qobject_cast<TDBRichViewEditDx*>(AControl))
        rich->StartEditing();
}

void TqvAddictSpell::PostEdit(QWidget* AControl)
{
    if (IqvDataLinkOwner* owner = DataLinkOwnerOf(AControl))
        owner->UpdateRecord();
}

// ---- TAddictUtils

TSpellUILanguage TAddictUtils::LanguageOf(int32_t ALangID, const QList<int32_t>& ASubLangIDs)
{
    using L = TSpellUILanguage;
    // Only identifier 26 looks at the sub-languages: 26 with 3 among them gives Serbian in
    // Cyrillic, 26 with only 2 gives Serbian in Latin script. Identifier 22 gives Brazilian
    // Portuguese whatever the sub-language. An identifier without a case, 9 included, gives
    // English.
    switch (ALangID) {
    case 3: return L::ltCatalan;
    case 5: return L::ltCzech;
    case 6: return L::ltDanish;
    case 7: return L::ltGerman;
    case 10: return L::ltSpanish;
    case 12: return L::ltFrench;
    case 13: return L::ltHebrew;
    case 14: return L::ltHungarian;
    case 16: return L::ltItalian;
    case 19: return L::ltDutch;
    case 20: return L::ltNorwegianBok;
    case 21: return L::ltPolish;
    case 22: return L::ltBrPort;
    case 25: return L::ltRussian;
    case 26: return ASubLangIDs.contains(3) ? L::ltSerbianCyr : L::ltSerbianLat;
    case 29: return L::ltSwedish;
    case 37: return L::ltEstonian;
    case 54: return L::ltAfrikaans;
    default: return L::ltEnglish;
    }
}

void TAddictUtils::SetLanguage(TRVAddictSpell3* ARVAddictSpell3, int32_t ALangID, const QList<int32_t>& ASubLangIDs)
{
    ARVAddictSpell3->SetUILanguage(LanguageOf(ALangID, ASubLangIDs));
}

void TAddictUtils::SetLanguage(TqvAddictSpell* ASpell)
{
    // Without a language object the checker speaks English. The 9 passed for it has no case in
    // LanguageOf and ends in the default branch.
    const TqvMultiLang* lang = TqvMultiLang::Sole(false);
    if (!lang || lang->CurrIsEnglishLanguage())
        SetLanguage(ASpell->RVAddictSpell3(), 9, {});
    else
        SetLanguage(ASpell->RVAddictSpell3(), lang->GetCurrLangID(), lang->GetCurrSubLangIDs());
}

// ---- Registration

void RegisterSpellChecking()
{
    TqvRichViewHooks::Speller() = &RichViewSpeller();
    TMainCommandServices::SetSpellingOptions([](QWidget* AOwner) { TqvAddictSpell::Sole()->SpellingOptions(AOwner); });
}

void UnregisterSpellChecking()
{
    // The instance goes first: its destructor cancels a running check only while the hook still
    // points to this speller. The hook is then cleared only if it is still this one, so a speller
    // set by someone else stays.
    TqvAddictSpell::FreeSole();
    if (TqvRichViewHooks::Speller() == &RichViewSpeller())
        TqvRichViewHooks::Speller() = nullptr;
    TMainCommandServices::SetSpellingOptions({});
}
