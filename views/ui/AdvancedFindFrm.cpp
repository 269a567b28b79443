/*
 * Builds a panel for one text and one date condition and runs the search through an executor that
 * the host supplies. Initialize has to come before a search: it stores the provider and the
 * executor, loads the field groups and fills the lists, whose items carry positions in the loaded
 * arrays. The find button, the Enter key and the find actions end in DoFind, which gathers the
 * controls into a condition, turns it into SQL and keeps the returned count. State changes go
 * through SetFindState, so the prompt line follows them. A change of language or of the contact
 * options reloads the lists in place.
 */
#include "AdvancedFindFrm.h"

#include "BusyCursors.h"
#include "Contact.h"
#include "Exception.h"
#include "Format.h"
#include "MRUItemsManager.h"
#include "QvPanel.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvDateEdit.h"
#include "qvErrorReport.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The owner becomes the action's QObject parent and so deletes it. The separate addAction call is
// needed because parenthood alone does not put an action into the widget's action list.
QAction* MakeAction(QWidget* AOwner, const char* AName, const QString& ACaption)
{
    auto* action = new QAction(ACaption, AOwner);
    action->setObjectName(QLatin1String(AName));
    AOwner->addAction(action);
    return action;
}

QComboBox* MakeList(QWidget* AOwner, const char* AName)
{
    auto* combo = new QComboBox(AOwner);
    combo->setObjectName(QLatin1String(AName));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

// Refills a combo box with texts, each carrying its value, keeping the item index.
void FillCombo(QComboBox* ACombo, const QList<std::pair<QString, int>>& AItems)
{
    // With signals blocked, refilling does not fire currentIndexChanged. A caller whose other
    // controls depend on the choice must update them itself, as FillConditionKindLists does.
    const QSignalBlocker blocker(ACombo);
    const int index = ACombo->currentIndex();
    ACombo->clear();
    for (const auto& [text, value] : AItems)
        ACombo->addItem(text, value);
    // A position that still exists is kept, otherwise the first item is taken: with three items, 1
    // stays 1 and 4 becomes 0. An earlier -1 is put back as well, because Qt selects the first
    // item by itself when an empty combo box is filled.
    ACombo->setCurrentIndex(index < ACombo->count() ? index : (ACombo->count() > 0 ? 0 : -1));
}

// The columns of the chosen group; none when nothing is chosen.
TStringDynArray ChosenFieldNames(const QComboBox* ACombo, const TFindFieldInfoDynArray& AInfos)
{
    // The data of an empty choice converts to 0, which would otherwise pass for the first group.
    if (ACombo->currentIndex() < 0)
        return {};
    const int index = ACombo->currentData().toInt();
    // The item's value is a position in AInfos, so the combo box and the array have to be reloaded
    // together. A position out of range gives no columns instead of reading past the end.
    return index >= 0 && index < AInfos.size() ? AInfos.at(index).FieldNames : TStringDynArray();
}

} // namespace

TAdvancedFindForm::TAdvancedFindForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    BuildControls();
    QStringList texts;
    TMRUItemsManager::LoadMRUFindTexts(texts);
    FedtTextCondition->addItems(texts);
    // Filling the empty box selects its first item and shows that text, so the edit field is
    // blanked again to start without a condition.
    FedtTextCondition->setEditText(QString());
    TqvMultiLang::Sole()->RegisterAppLanguageChangedListener(this);
}

TAdvancedFindForm::~TAdvancedFindForm()
{
    // The language engine may already be gone when the panel is destroyed, hence the null check
    // before unregistering.
    if (TqvMultiLang* engine = TqvMultiLang::Sole(false))
        engine->UnRegisterAppLanguageChangedListener(this);
    RemoveOptionsListener();
    // An exception leaving a destructor would end the program, so a failed save is reported and
    // dropped. The combo box can still be read here because Qt deletes child widgets later, in the
    // base class destructor.
    try {
        QStringList texts;
        for (int i = 0; i < FedtTextCondition->count(); ++i)
            texts << FedtTextCondition->itemText(i);
        TMRUItemsManager::SaveMRUFindTexts(texts, false);
    } catch (...) {
        ReportHandledError(QStringLiteral("TAdvancedFindForm: saving the recent find texts"));
    }
}

void TAdvancedFindForm::BuildControls()
{
    setObjectName(QStringLiteral("AdvancedFindForm"));
    // Qt::Widget makes this an embeddable child widget instead of a window of its own when it has
    // a parent.
    setWindowFlags(Qt::Widget);

    FcbTextField = MakeList(this, "cbTextField");
    FcbTextConditionKind = MakeList(this, "cbTextConditionKind");
    FedtTextCondition = MakeList(this, "edtTextCondition");
    FedtTextCondition->setEditable(true);
    // Pressing Enter must not add the typed text to the list by itself; RememberFindText does that
    // when a search runs.
    FedtTextCondition->setInsertPolicy(QComboBox::NoInsert);
    // The width comes from the 24 characters set below and not from the items, so a long
    // remembered text cannot stretch the panel.
    FedtTextCondition->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FedtTextCondition->setMinimumContentsLength(24);
    FcbDateField = MakeList(this, "cbDateField");
    FcbDateConditionKind = MakeList(this, "cbDateConditionKind");
    FedtDateCondition = new TqvCxDateEdit(this);
    FedtDateCondition->setObjectName(QStringLiteral("edtDateCondition"));
    // qvNullDate stands for "no date entered"; GetFindCondition translates it for the condition.
    FedtDateCondition->SetDateValue(qvNullDate);
    FrbMeetBothConditions = new QRadioButton(QStringLiteral("Meet b&oth conditions"), this);
    FrbMeetBothConditions->setObjectName(QStringLiteral("rbMeetBothConditions"));
    FrbMeetBothConditions->setChecked(true);
    FrbMeetEitherCondition = new QRadioButton(QStringLiteral("Meet either con&dition"), this);
    FrbMeetEitherCondition->setObjectName(QStringLiteral("rbMeetEitherCondition"));

    FactClearConditions = MakeAction(this, "actClearConditions", QStringLiteral("&Clear Condition"));
    FactFind = MakeAction(this, "actFind", QStringLiteral("Find &Now"));
    FactNewSearch = MakeAction(this, "actNewSearch", QStringLiteral("New Search"));
    FactNewSearch->setVisible(false);
    FactRefreshResults = MakeAction(this, "actRefreshResults", QStringLiteral("Refresh Result"));
    FactRefreshResults->setVisible(false);

    FbtnFind = new QPushButton(FactFind->text(), this);
    FbtnFind->setObjectName(QStringLiteral("btnFind"));
    // Inside a QDialog an auto-default button could react to Enter, which in the text box already
    // triggers the find action.
    FbtnFind->setAutoDefault(false);
    FbtnClearConditions = new QPushButton(FactClearConditions->text(), this);
    FbtnClearConditions->setObjectName(QStringLiteral("btnClearConditions"));
    FbtnClearConditions->setAutoDefault(false);
    // The buttons show their actions' captions, also after a translation.
    TUIUtils::ConnectGuarded(FactFind, &QAction::changed, FbtnFind, [this] { FbtnFind->setText(FactFind->text()); });
    TUIUtils::ConnectGuarded(FactClearConditions, &QAction::changed, FbtnClearConditions,
            [this] { FbtnClearConditions->setText(FactClearConditions->text()); });

    FpnlPrompt = new TQvPanel(this);
    FpnlPrompt->setObjectName(QStringLiteral("pnlPrompt"));
    FpnlPrompt->SetShowAccelChar(false);
    FpnlPrompt->setMinimumHeight(22);

    auto* rows = new QGridLayout;
    rows->addWidget(FcbTextField, 0, 0);
    rows->addWidget(FcbTextConditionKind, 0, 1);
    rows->addWidget(FedtTextCondition, 0, 2);
    rows->addWidget(FbtnFind, 0, 3);
    rows->addWidget(FcbDateField, 1, 0);
    rows->addWidget(FcbDateConditionKind, 1, 1);
    rows->addWidget(FedtDateCondition, 1, 2, Qt::AlignLeft);
    rows->addWidget(FbtnClearConditions, 1, 3);
    rows->setColumnStretch(2, 1);
    auto* combination = new QHBoxLayout;
    combination->addWidget(FrbMeetBothConditions);
    combination->addWidget(FrbMeetEitherCondition);
    combination->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addLayout(rows);
    layout->addLayout(combination);
    layout->addWidget(FpnlPrompt);

    TUIUtils::ConnectGuarded(FactFind, &QAction::triggered, this, [this] { DoFind(true); });
    TUIUtils::ConnectGuarded(FactRefreshResults, &QAction::triggered, this, [this] { DoFind(false); });
    TUIUtils::ConnectGuarded(FactNewSearch, &QAction::triggered, this, [this] { NewSearch(); });
    TUIUtils::ConnectGuarded(FactClearConditions, &QAction::triggered, this, [this] { ClearConditions(); });
    // Buttons and the Enter key trigger the actions instead of calling the methods, so each
    // command has one route and a disabled action also stops its button.
    TUIUtils::ConnectGuarded(FbtnFind, &QPushButton::clicked, FactFind, &QAction::trigger);
    TUIUtils::ConnectGuarded(FbtnClearConditions, &QPushButton::clicked, FactClearConditions, &QAction::trigger);
    // lineEdit() exists only because the combo box was made editable above; that call has to stay
    // before this one.
    TUIUtils::ConnectGuarded(FedtTextCondition->lineEdit(), &QLineEdit::returnPressed, FactFind, &QAction::trigger);
    TUIUtils::ConnectGuarded(FcbTextConditionKind, &QComboBox::currentIndexChanged, this, [this] { UpdateEditVisibility(); });
    TUIUtils::ConnectGuarded(FcbDateConditionKind, &QComboBox::currentIndexChanged, this, [this] { UpdateEditVisibility(); });
    // The kind lists are still empty here, which counts as "any", so both condition edits start
    // hidden.
    UpdateEditVisibility();
}

// ---- Set-up and the lists ------------------------------------------------------------------------------

void TAdvancedFindForm::Initialize(TInfoClass AInfoClass, IFindFieldInfoProvider* AFindFieldInfoProvider,
                                   IFindExecutor* AFindExecutor, const QString& ADefaultTextCondition)
{
    // Without a class, the class and abbreviation columns of an earlier call stay in force, and
    // the contact check at the end of this method uses that earlier class too.
    if (AInfoClass) {
        FInfoClass = AInfoClass;
        FAbbrFieldNames = AInfoClass->GetAbbrFieldNames();
    }
    // Both pointers are kept as given and are not deleted here. They must stay valid while the
    // panel can still search or reload its lists, which a language change does as well.
    FFindExecutor = AFindExecutor;
    FFindFieldInfoProvider = AFindFieldInfoProvider;
    // The lists need the provider stored above. ClearConditions then picks the default entries
    // from the filled lists and blanks the text, so the default text has to be set after it.
    LoadLists();
    ClearConditions();
    FedtTextCondition->setEditText(ADefaultTextCondition);
    FFindResultRecordCount = 0;
    SetFindState(TFindState::fsNewSearch);
    // Removing first keeps a repeated call from registering the listener twice, and drops it when
    // the panel moves from contacts to another kind.
    RemoveOptionsListener();
    if (FInfoClass && FInfoClass->DomainClass()->InheritsFrom(TContact::ClassType()))
        AddOptionsListener();
}

void TAdvancedFindForm::LoadFieldInfos(TFieldDataKind AFieldDataKind)
{
    TFindFieldInfoDynArray& infos = AFieldDataKind == TFieldDataKind::fdkText ? FTextFieldInfos : FDateFieldInfos;
    // Clearing before asking means that a missing provider leaves an empty list and not the groups
    // of an earlier one.
    infos.clear();
    if (FFindFieldInfoProvider)
        FFindFieldInfoProvider->GetFindFieldInfos(AFieldDataKind, infos);
}

void TAdvancedFindForm::FillTextFieldList()
{
    QList<std::pair<QString, int>> items;
    // Each item stores its position in FTextFieldInfos, which ChosenFieldNames uses to find the
    // columns again.
    for (int i = 0; i < FTextFieldInfos.size(); ++i)
        items.append({FTextFieldInfos.at(i).DisplayName, i});
    FillCombo(FcbTextField, items);
}

void TAdvancedFindForm::FillDateFieldList()
{
    QList<std::pair<QString, int>> items;
    for (int i = 0; i < FDateFieldInfos.size(); ++i)
        items.append({FDateFieldInfos.at(i).DisplayName, i});
    FillCombo(FcbDateField, items);
}

void TAdvancedFindForm::FillConditionKindLists()
{
    QList<std::pair<QString, int>> textKinds;
    // The loop relies on the kinds being numbered without gaps from 0 up to txtckEquals. A kind
    // added after that one would not be offered until the bound is changed; the date kinds below
    // work the same way.
    for (int i = 0; i <= static_cast<int>(TTextConditionKind::txtckEquals); ++i)
        textKinds.append({TFindUtils::GetTextConditionKindName(static_cast<TTextConditionKind>(i)), i});
    FillCombo(FcbTextConditionKind, textKinds);
    QList<std::pair<QString, int>> dateKinds;
    for (int i = 0; i <= static_cast<int>(TDateConditionKind::dtckEquals); ++i)
        dateKinds.append({TFindUtils::GetDateConditionKindName(static_cast<TDateConditionKind>(i)), i});
    FillCombo(FcbDateConditionKind, dateKinds);
    // FillCombo blocked the signals that normally trigger this update.
    UpdateEditVisibility();
}

// The arrays are loaded before the lists that index into them. FillCombo keeps choices by
// position, so a choice survives a reload as long as the provider returns the groups in the same
// order.
void TAdvancedFindForm::LoadLists()
{
    LoadFieldInfos(TFieldDataKind::fdkText);
    LoadFieldInfos(TFieldDataKind::fdkDateTime);
    FillTextFieldList();
    FillDateFieldList();
    FillConditionKindLists();
}

// Goes back to the first field groups, "contains" for the text and "any" for the date, which
// leaves the text box shown and the date box hidden. The choice between both and either condition
// is not touched.
void TAdvancedFindForm::ClearConditions()
{
    FcbTextField->setCurrentIndex(FcbTextField->count() > 0 ? 0 : -1);
    FcbTextConditionKind->setCurrentIndex(
        FcbTextConditionKind->findData(static_cast<int>(TTextConditionKind::txtckContains)));
    FedtTextCondition->setEditText(QString());
    FcbDateField->setCurrentIndex(FcbDateField->count() > 0 ? 0 : -1);
    FcbDateConditionKind->setCurrentIndex(
        FcbDateConditionKind->findData(static_cast<int>(TDateConditionKind::dtckAny)));
    FedtDateCondition->SetDateValue(qvNullDate);
    // setCurrentIndex emits nothing when the index stays the same, so the visibility is brought up
    // to date explicitly.
    UpdateEditVisibility();
    FedtTextCondition->setFocus();
}

void TAdvancedFindForm::UpdateEditVisibility()
{
    // A list without a choice has invalid data, which toInt would turn into 0 and so into
    // whichever kind has that number. It is read as "any" instead, and that hides the edit. Hiding
    // does not erase the value typed.
    const int textKind = FcbTextConditionKind->currentData().isValid() ? FcbTextConditionKind->currentData().toInt()
                                                                       : static_cast<int>(TTextConditionKind::txtckAny);
    const int dateKind = FcbDateConditionKind->currentData().isValid() ? FcbDateConditionKind->currentData().toInt()
                                                                       : static_cast<int>(TDateConditionKind::dtckAny);
    FedtTextCondition->setVisible(textKind != static_cast<int>(TTextConditionKind::txtckAny));
    FedtDateCondition->setVisible(dateKind != static_cast<int>(TDateConditionKind::dtckAny));
}

// ---- The condition -------------------------------------------------------------------------------------

TFindCondition TAdvancedFindForm::GetFindCondition() const
{
    TFindCondition result;
    // The chosen group's columns are narrowed to the findable ones; without a chosen group the
    // list passed on is empty. The date columns below go through the same function despite its
    // name.
    result.TextFieldNames = TXoFindUtils::GetFindableTextFieldNames(ChosenFieldNames(FcbTextField, FTextFieldInfos));
    result.TextConditionKind = FcbTextConditionKind->currentIndex() >= 0
                                   ? static_cast<TTextConditionKind>(FcbTextConditionKind->currentData().toInt())
                                   : TTextConditionKind::txtckAny;
    // The text is taken even when the kind is "any" and the box is hidden, so a reader of the
    // condition must look at the kind before the value.
    result.TextConditionValue = FedtTextCondition->currentText();
    result.DateFieldNames = TXoFindUtils::GetFindableTextFieldNames(ChosenFieldNames(FcbDateField, FDateFieldInfos));
    result.DateConditionKind = FcbDateConditionKind->currentIndex() >= 0
                                   ? static_cast<TDateConditionKind>(FcbDateConditionKind->currentData().toInt())
                                   : TDateConditionKind::dtckAny;
    // The date edit and the condition use different constants for a missing date, so one is mapped
    // to the other here.
    const TDateTime date = FedtDateCondition->DateValue();
    result.DateConditionValue = date == qvNullDate ? NullDateTime : date;
    // AND needs the first button checked and the second unchecked; every other combination gives
    // OR.
    result.ConditionCombinationKind = FrbMeetBothConditions->isChecked() && !FrbMeetEitherCondition->isChecked()
                                          ? TConditionCombinationKind::cckAnd
                                          : TConditionCombinationKind::cckOr;
    return result;
}

// Uses nothing of the panel but the abbreviation columns, so it also serves conditions that were
// not read from the controls, such as those an executor passes to the builder in DoFind. The data
// file object must exist.
QString TAdvancedFindForm::FindConditionToSQL(const TFindCondition& ACondition) const
{
    return TFindConditionBuilder::ConditionToSQL(TXoDBFileBase::Sole()->Conn(), FAbbrFieldNames, ACondition);
}

// ---- Searching -----------------------------------------------------------------------------------------

void TAdvancedFindForm::Find()
{
    DoFind(true);
}

void TAdvancedFindForm::DoFind(bool AFocusText)
{
    // The destructor moves the panel to the completed state on every way out of DoFind, exceptions
    // included, so the prompt cannot stay at "searching".
    struct TCompletion {
        TAdvancedFindForm* Form;
        bool FocusText;
        ~TCompletion()
        {
            Form->SetFindState(TFindState::fsSearchCompleted);
            if (FocusText)
                Form->FedtTextCondition->setFocus();
        }
    };
    const TWaitCursor busy;
    // Declared after the wait cursor and so destroyed before it: the prompt changes while the
    // cursor is still busy.
    const TCompletion completion{this, AFocusText};
    SetFindState(TFindState::fsInSearching);
    // The search runs inside this call, before the event loop can paint again, so the new prompt
    // is painted at once.
    repaint();
    if (!FFindExecutor)
        throw EInvalidOperation(QStringLiteral("The find panel has no executor"));
    const TFindCondition condition = GetFindCondition();
    const QString sql = FindConditionToSQL(condition);
    // Comes after the SQL was built and before it is run: a text is remembered even if the
    // executor then throws, but not if building the condition failed.
    RememberFindText();
    // The function captures this panel by pointer, so it must not be called after the panel is
    // destroyed.
    const TFindConditionToSQLFunc builder = [this](const TFindCondition& ACondition) {
        return FindConditionToSQL(ACondition);
    };
    // The count is stored before the completion object is destroyed, so the closing prompt already
    // shows the new number.
    FFindResultRecordCount = FFindExecutor->ExecuteFind(sql, condition, builder);
}

void TAdvancedFindForm::RememberFindText()
{
    const QString text = FedtTextCondition->currentText();
    // The comparison covers the whole text and respects case, so "Smith" and "smith" are two
    // entries. A text already listed keeps its place and is not moved to the top.
    if (text.isEmpty() || FedtTextCondition->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
        return;
    const QSignalBlocker blocker(FedtTextCondition);
    FedtTextCondition->insertItem(0, text);
    // Selecting the new first entry keeps the searched text in the edit field.
    FedtTextCondition->setCurrentIndex(0);
}

void TAdvancedFindForm::NewSearch()
{
    // Unlike DoFind, a missing executor is accepted here, since there is then no result to clear.
    // The conditions stay as they are.
    if (FFindExecutor)
        FFindExecutor->ClearFindResult();
    FFindResultRecordCount = 0;
    SetFindState(TFindState::fsNewSearch);
    FedtTextCondition->setFocus();
}

// ---- The prompt ----------------------------------------------------------------------------------------

void TAdvancedFindForm::SetFindState(TFindState AValue)
{
    // The prompt is built from the state and the record count together, so a new count has to be
    // stored before this call.
    FFindState = AValue;
    UpdatePrompt();
}

QString TAdvancedFindForm::PromptText() const
{
    const TXoRSStore* texts = TXoRSStore::Sole();
    switch (FFindState) {
    case TFindState::fsNoInit:
        return QString();
    case TFindState::fsNewSearch:
        return texts->AdvancedFindPrompt_NewSearch();
    case TFindState::fsInSearching:
        return texts->AdvancedFindPrompt_InSearching();
    case TFindState::fsSearchCompleted:
        // Zero and negative counts both give the "not found" text; a count of 12 is put into the
        // format text.
        return FFindResultRecordCount > 0
                   ? Format(texts->AdvancedFindPrompt_SearchCompletedFmt(), FFindResultRecordCount)
                   : texts->AdvancedFindPrompt_SearchCompletedNotFound();
    }
    return QString();
}

void TAdvancedFindForm::UpdatePrompt()
{
    const QString text = PromptText();
    FpnlPrompt->SetCaption(text.isEmpty() ? QString() : QLatin1Char(' ') + text);
}

void TAdvancedFindForm::AppLanguageChanged()
{
    LoadLists();
    UpdatePrompt();
}

// ---- The contact options ---------------------------------------------------------------------------------

void TAdvancedFindForm::AddOptionsListener()
{
    // Nothing here guards against a second registration; Initialize calls RemoveOptionsListener
    // first for that reason.
    TOptionsNotificationMgr::Sole()->AddOnOptionsModifiedEvent(TMethod(this, &TAdvancedFindForm::OptionsModified));
    FHasAddedOnOptionsModifiedEvent = true;
}

void TAdvancedFindForm::RemoveOptionsListener()
{
    if (!FHasAddedOnOptionsModifiedEvent)
        return;
    FHasAddedOnOptionsModifiedEvent = false;
    // Removal passes the same pair of object and method as the registration did. The manager may
    // no longer exist when the panel is destroyed.
    if (TOptionsNotificationMgr* mgr = TOptionsNotificationMgr::Sole(false))
        mgr->RemoveOnOptionsModifiedEvent(TMethod(this, &TAdvancedFindForm::OptionsModified));
}

void TAdvancedFindForm::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    // The text groups are reloaded for contact options alone; the date groups and the conditions
    // stay, and the chosen group is kept by position.
    if (!AModifiedOptionsKinds.Contains(TOptionsKind::okContact))
        return;
    LoadFieldInfos(TFieldDataKind::fdkText);
    FillTextFieldList();
}

#include "moc_AdvancedFindFrm.cpp"
