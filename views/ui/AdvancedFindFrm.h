#pragma once

// The advanced find panel: one text condition and one date condition, each on
// a field group its host offers, joined by AND or OR. The panel turns them
// into a WHERE condition and hands it to its host, which runs the search and
// shows the results. The host (a record-list page or the search page) makes
// the panel borderless, docks it at its top, calls Initialize and shows it.
// The text box offers the recently used find texts.

#include "OptionsNotificationMgr.h"
#include "XoFindUtils.h"
#include "qvBaseFrm.h"
#include "qvMultiLang.h"

#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QPushButton;
class QRadioButton;
class TQvPanel;
class TqvCxDateEdit;

enum class TFindState { fsNoInit, fsNewSearch, fsInSearching, fsSearchCompleted };

class TAdvancedFindForm : public TqvBaseForm, public IAppLanguageChangedListener {
    Q_OBJECT
public:
    explicit TAdvancedFindForm(QWidget* AOwner = nullptr);
    ~TAdvancedFindForm() override;

    // Takes the kind's abbreviation columns (when AInfoClass is given), the
    // executor and the provider, loads the field and condition lists, clears
    // the conditions, puts ADefaultTextCondition into the text box and starts
    // a new search without clearing results. For contacts the text groups
    // follow the contact options.
    void Initialize(TInfoClass AInfoClass, IFindFieldInfoProvider* AFindFieldInfoProvider, IFindExecutor* AFindExecutor,
                    const QString& ADefaultTextCondition);

    // The conditions as chosen, the column lists reduced to the findable ones.
    TFindCondition GetFindCondition() const;
    // The WHERE condition of a find condition on the open data file's
    // connection, with the abbreviation columns of the panel's kind.
    QString FindConditionToSQL(const TFindCondition& ACondition) const;

    // The commands (their actions call them and report errors): a search with
    // the current conditions (errors of the executor reach the caller; the
    // panel is then in the completed state with the previous count), a new
    // search, and clearing the conditions.
    void Find();
    void NewSearch();
    void ClearConditions();

    TFindState FindState() const { return FFindState; }
    int FindResultRecordCount() const { return FFindResultRecordCount; }
    TInfoClass InfoClass() const { return FInfoClass; }
    const QStringList& AbbrFieldNames() const { return FAbbrFieldNames; }
    const TFindFieldInfoDynArray& TextFieldInfos() const { return FTextFieldInfos; }
    const TFindFieldInfoDynArray& DateFieldInfos() const { return FDateFieldInfos; }
    // The prompt line's text for the current state.
    QString PromptText() const;

    QComboBox* cbTextField() const { return FcbTextField; }
    QComboBox* cbTextConditionKind() const { return FcbTextConditionKind; }
    QComboBox* edtTextCondition() const { return FedtTextCondition; }
    QComboBox* cbDateField() const { return FcbDateField; }
    QComboBox* cbDateConditionKind() const { return FcbDateConditionKind; }
    TqvCxDateEdit* edtDateCondition() const { return FedtDateCondition; }
    QRadioButton* rbMeetBothConditions() const { return FrbMeetBothConditions; }
    QRadioButton* rbMeetEitherCondition() const { return FrbMeetEitherCondition; }
    QAction* actClearConditions() const { return FactClearConditions; }
    QAction* actFind() const { return FactFind; }
    QAction* actNewSearch() const { return FactNewSearch; }
    QAction* actRefreshResults() const { return FactRefreshResults; }
    QPushButton* btnFind() const { return FbtnFind; }
    QPushButton* btnClearConditions() const { return FbtnClearConditions; }
    TQvPanel* pnlPrompt() const { return FpnlPrompt; }

    // ----- IAppLanguageChangedListener: the lists again (keeping the
    // choices) and the prompt.
    void AppLanguageChanged() override;

private:
    void BuildControls();
    void LoadFieldInfos(TFieldDataKind AFieldDataKind);
    void FillTextFieldList();
    void FillDateFieldList();
    void FillConditionKindLists();
    void LoadLists();
    void UpdateEditVisibility();
    void UpdatePrompt();
    void SetFindState(TFindState AValue);
    // Runs the search; AFocusText puts the focus back into the text box.
    void DoFind(bool AFocusText);
    void RememberFindText();
    void AddOptionsListener();
    void RemoveOptionsListener();
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds);

    TFindState FFindState = TFindState::fsNoInit;
    int FFindResultRecordCount = 0;
    // The kind searched (what the kind-level answers come from).
    TInfoClass FInfoClass = nullptr;
    IFindExecutor* FFindExecutor = nullptr;
    IFindFieldInfoProvider* FFindFieldInfoProvider = nullptr;
    bool FHasAddedOnOptionsModifiedEvent = false;
    QStringList FAbbrFieldNames;
    TFindFieldInfoDynArray FTextFieldInfos;
    TFindFieldInfoDynArray FDateFieldInfos;

    QComboBox* FcbTextField;
    QComboBox* FcbTextConditionKind;
    QComboBox* FedtTextCondition;
    QComboBox* FcbDateField;
    QComboBox* FcbDateConditionKind;
    TqvCxDateEdit* FedtDateCondition;
    QRadioButton* FrbMeetBothConditions;
    QRadioButton* FrbMeetEitherCondition;
    QAction* FactClearConditions;
    QAction* FactFind;
    QAction* FactNewSearch;
    QAction* FactRefreshResults;
    QPushButton* FbtnFind;
    QPushButton* FbtnClearConditions;
    TQvPanel* FpnlPrompt;
};
