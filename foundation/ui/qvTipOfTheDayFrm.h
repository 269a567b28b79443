#pragma once

// The Tip of the Day window: one short usage tip at a time, Next and Previous
// through the tips, and whether tips show at start-up. Modeless, and at most
// one exists: Execute brings an open one to the front. Where the user stopped
// is kept in ITipsOptions; closing moves it on by one, so the next showing
// starts with a new tip.

#include "qvBaseFrm.h"
#include "qvTipOfTheDayIntf.h"
#include "qvTypes.h"

#include <functional>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TTipOfTheDayForm : public TqvAppWindowBaseForm, public IAppLanguageChangedListener {
    Q_OBJECT
public:
    // Fetches the tips of the current language.
    using TGetTipsFunc = std::function<TStringDynArray()>;

    TTipOfTheDayForm(QWidget* AOwner, ITipsOptions* ATipsOptions, TGetTipsFunc AGetTipsFunc);
    ~TTipOfTheDayForm() override;

    // Shows the open window and brings it to the front; otherwise makes it
    // (owned by AOwner, else the main window) and shows it modelessly. The
    // options must outlive the window.
    static void Execute(ITipsOptions* ATipsOptions, QWidget* AOwner, TGetTipsFunc AGetTipsFunc);
    // The open window; nullptr when there is none.
    static TTipOfTheDayForm* GetForm();
    // Frees the open window (at program end).
    static void FreeForm();

    const TStringDynArray& Tips() const { return FTips; }

    QFrame* pnlTip() const { return FpnlTip; }
    QLabel* lblTitle() const { return FlblTitle; }
    QPlainTextEdit* mmTip() const { return FmmTip; }
    QPushButton* btnNextTip() const { return FbtnNextTip; }
    QPushButton* btnPreviousTip() const { return FbtnPreviousTip; }
    QPushButton* btnClose() const { return FbtnClose; }
    QAction* actNextTip() const { return FactNextTip; }
    QAction* actPreviousTip() const { return FactPreviousTip; }
    QAction* actClose() const { return FactClose; }
    QCheckBox* cbShowTipsAtStartup() const { return FcbShowTipsAtStartup; }

    // IAppLanguageChangedListener: the tips of the new language.
    void AppLanguageChanged() override;

protected:
    void FontChanged() override;
    void EndLocalize() override;

private:
    // Fetches the tips and keeps the stored index within them.
    void LoadTips();
    void ShowTip();
    void UpdateActions();
    void NextTip();
    void PreviousTip();

    ITipsOptions* FTipsOptions;
    TGetTipsFunc FGetTipsFunc;
    TStringDynArray FTips;

    QFrame* FpnlTip;
    QLabel* FlblTitle;
    QPlainTextEdit* FmmTip;
    QPushButton* FbtnNextTip;
    QPushButton* FbtnPreviousTip;
    QPushButton* FbtnClose;
    QAction* FactNextTip;
    QAction* FactPreviousTip;
    QAction* FactClose;
    QCheckBox* FcbShowTipsAtStartup;
};
