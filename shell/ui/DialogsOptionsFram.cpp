/*
 * Implements three option pages that share one cycle: the constructor builds the controls,
 * Initialize loads the stored settings into them, and SaveData writes them back. The confirmation
 * page folds several stored flags into one box and remembers whether the user touched it, so that
 * a mixed state can survive a save. The other two pages tie each row to a fixed index, kept on the
 * list item or combo box, and SaveData uses that index to find what the row stands for. Initialize
 * has to run before SaveData, because it fills the lists that SaveData walks through.
 */
#include "DialogsOptionsFram.h"

#include "Contact.h"
#include "Diary.h"
#include "EditInfoForm.h"
#include "Event.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "MRUItemsManager.h"
#include "Note.h"
#include "Options.h"
#include "OptionsPageRules.h"
#include "OptionsPageWidgets.h"
#include "PasswordKinds.h"
#include "StickyNote.h"
#include "Task.h"
#include "XoMultiLang.h"
#include "qvGroupLine.h"
#include "qvSepLine.h"
#include "qvUIUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A check box that shows a mixed state it is given, but that a click turns
// only checked or unchecked (a mixed box becomes checked).
class TTwoWayCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // Qt calls this on a click. A mixed box is not Checked, so it becomes Checked, and the next
    // click unchecks it. Turning tristate off afterwards keeps the mixed state from being offered
    // again.
    void nextCheckState() override
    {
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        setTristate(false);
    }
};

QCheckBox* MakeCheckBox(QWidget* AParent, const char* AName, const QString& ACaption, bool ATwoWay = false)
{
    QCheckBox* box = ATwoWay ? new TTwoWayCheckBox(ACaption, AParent) : new QCheckBox(ACaption, AParent);
    box->setObjectName(QLatin1String(AName));
    return box;
}

// Shows a group of stored flags as one box. Tristate is switched on only for the mixed case.
// Setting the state from code does not emit clicked, so loading never counts as a user's choice.
void ShowQuestions(QCheckBox* ABox, const QList<bool>& AAsked)
{
    switch (TOptionsPageRules::QuestionsState(AAsked)) {
    case TOptionsPageRules::TQuestionsState::qsAll:
        ABox->setTristate(false);
        ABox->setCheckState(Qt::Checked);
        break;
    case TOptionsPageRules::TQuestionsState::qsSome:
        ABox->setTristate(true);
        ABox->setCheckState(Qt::PartiallyChecked);
        break;
    case TOptionsPageRules::TQuestionsState::qsNone:
        ABox->setTristate(false);
        ABox->setCheckState(Qt::Unchecked);
        break;
    }
}

using TQuestionSetter = void (TOptions::*)(bool);

// One answer is written through all of these setters. The table must cover the same questions as
// the getters passed to ShowQuestions in Initialize; a question present in only one of the two
// places would be shown but not saved, or saved but not shown.
const TQuestionSetter DeleteQuestionSetters[] = {
    &TOptions::SetDeleteRecordConfirmation, &TOptions::SetDeleteRecordInEditFormConfirmation,
    &TOptions::SetDeleteEventInCalendarConfirmation, &TOptions::SetDeleteEventInReminderConfirmation,
    &TOptions::SetDeleteInStickyNoteFormConfirmation};
const TQuestionSetter CutQuestionSetters[] = {&TOptions::SetCutRecordConfirmation,
                                              &TOptions::SetCutEventInCalendarConfirmation};

} // namespace

// ---- TDialogsOptionsFrame ----------------------------------------------------------------------

TDialogsOptionsFrame::TDialogsOptionsFrame(QWidget* AOwner) : TOptionsBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("DialogsOptionsFrame"));
    // Both question boxes are two-way because each stands for several flags that may disagree. The
    // encryption and recover boxes each stand for one value and stay ordinary check boxes.
    cbQueryDelete =
        MakeCheckBox(this, "cbQueryDelete", QStringLiteral("Prompt me to confirm when &deleting a record"), true);
    cbQueryCut = MakeCheckBox(
        this, "cbQueryCut",
        QStringLiteral("Prompt me to confirm when &cutting a record and moving it to the clipboard"), true);
    slQueryEncryptFile = new TqvSepLine(this);
    slQueryEncryptFile->setObjectName(QStringLiteral("slQueryEncryptFile"));
    cbQueryEncryptFile = MakeCheckBox(this, "cbQueryEncryptFile",
                                      QStringLiteral("Prompt me to confirm &encryption when closing a file"));
    cbRecoverConfirmation =
        MakeCheckBox(this, "cbRecoverConfirmation", QStringLiteral("&Recover All Action Confirmation"));

    auto* layout = new QVBoxLayout(this);
    for (QWidget* control : {static_cast<QWidget*>(cbQueryDelete), static_cast<QWidget*>(cbQueryCut),
                             static_cast<QWidget*>(slQueryEncryptFile), static_cast<QWidget*>(cbQueryEncryptFile),
                             static_cast<QWidget*>(cbRecoverConfirmation)})
        layout->addWidget(control);
    layout->addStretch(1);

    // Listens to clicked rather than toggled, since only clicked is limited to user action.
    // ShowQuestions also changes the state and must not set these flags.
    TUIUtils::ConnectGuarded(cbQueryDelete, &QCheckBox::clicked, this, [this] { FQueryDeleteClicked = true; });
    TUIUtils::ConnectGuarded(cbQueryCut, &QCheckBox::clicked, this, [this] { FQueryCutClicked = true; });
    // Only checking the recover box acts on the other two; unchecking it does not put back their
    // earlier states.
    TUIUtils::ConnectGuarded(cbRecoverConfirmation, &QCheckBox::toggled, this, [this](bool AChecked) {
        if (AChecked)
            RecoverClicked();
    });
}

TDialogsOptionsFrame::~TDialogsOptionsFrame() = default;

QString TDialogsOptionsFrame::GetTitle()
{
    return TXoRSStore::Sole()->OptionsSubTypeName_Dialogs();
}

void TDialogsOptionsFrame::Initialize()
{
    const TOptions& options = *TOptions::Sole();
    ShowQuestions(cbQueryDelete,
                  {options.DeleteRecordConfirmation(), options.DeleteRecordInEditFormConfirmation(),
                   options.DeleteEventInCalendarConfirmation(), options.DeleteEventInReminderConfirmation(),
                   options.DeleteInStickyNoteFormConfirmation()});
    ShowQuestions(cbQueryCut, {options.CutRecordConfirmation(), options.CutEventInCalendarConfirmation()});
    cbQueryEncryptFile->setChecked(options.EncryptFileConfirmation());
    // From here on the flags record only what happens after loading. While a flag is false,
    // SaveData leaves that group's stored answers alone.
    FQueryDeleteClicked = false;
    FQueryCutClicked = false;
}

// Previews the recovery by checking both question boxes. A box that is already checked is skipped
// and its flag is left as it was. The flags are set by hand because setCheckState emits no clicked
// signal: with a mixed delete box and a checked cut box, only FQueryDeleteClicked is set here.
void TDialogsOptionsFrame::RecoverClicked()
{
    for (QCheckBox* box : {cbQueryDelete, cbQueryCut}) {
        if (box->checkState() == Qt::Checked)
            continue;
        box->setTristate(false);
        box->setCheckState(Qt::Checked);
        if (box == cbQueryDelete)
            FQueryDeleteClicked = true;
        else
            FQueryCutClicked = true;
    }
}

TOptionsKinds TDialogsOptionsFrame::SaveData()
{
    TOptions& options = *TOptions::Sole();
    // An untouched mixed box is skipped, so its questions keep their differing answers. After a
    // click the box is either checked or unchecked, and that one answer overwrites the whole
    // group.
    if (FQueryDeleteClicked) {
        const bool asked = cbQueryDelete->checkState() == Qt::Checked;
        for (TQuestionSetter setter : DeleteQuestionSetters)
            (options.*setter)(asked);
        // Clearing the flag means a second save without another click does not write the group
        // again.
        FQueryDeleteClicked = false;
    }
    if (FQueryCutClicked) {
        const bool asked = cbQueryCut->checkState() == Qt::Checked;
        for (TQuestionSetter setter : CutQuestionSetters)
            (options.*setter)(asked);
        FQueryCutClicked = false;
    }
    // Recovery runs after the two groups are written, so it has the later word over them. The
    // encryption question is written after it, so there the state of its own box stands.
    if (cbRecoverConfirmation->isChecked())
        options.RecoverAllActionConfirmation();
    options.SetEncryptFileConfirmation(cbQueryEncryptFile->isChecked());
    return {};
}

// ---- TPrivacyOptionsFrame ----------------------------------------------------------------------

TPrivacyOptionsFrame::TPrivacyOptionsFrame(QWidget* AOwner) : TOptionsBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("PrivacyOptionsFrame"));
    using W = TOptionsPageWidgets;
    glRecentFiles = W::GroupLine(this, "glRecentFiles", QStringLiteral("Recently Opened Files"));
    cbRecentFilesMaxCount = W::DropDownList(this, "cbRecentFilesMaxCount");
    QLabel* countLabel = W::Label(this, "lblRecentFilesMaxCount", QStringLiteral("Show this &number of Recent Files:"),
                                  cbRecentFilesMaxCount);
    glRecentTypedTexts = W::GroupLine(this, "glRecentTypedTexts", QStringLiteral("Recently Typed Texts"));
    clbRecentTypedTexts = new QListWidget(this);
    clbRecentTypedTexts->setObjectName(QStringLiteral("clbRecentTypedTexts"));
    // The label is created after the list because it takes the list as its partner control; the
    // layout below still puts it above.
    lblRecentTypedTexts =
        W::Label(this, "lblRecentTypedTexts", QStringLiteral("&Clear my recently typed texts:"), clbRecentTypedTexts);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(countLabel);
    countRow->addWidget(cbRecentFilesMaxCount);
    countRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(glRecentFiles);
    layout->addLayout(countRow);
    layout->addWidget(glRecentTypedTexts);
    layout->addWidget(lblRecentTypedTexts);
    layout->addWidget(clbRecentTypedTexts, 1);
    // With weight 0 this stretch gives way to the list, which has weight 1. When Initialize hides
    // the list, the stretch takes up the spare height and keeps the remaining controls at the top.
    layout->addStretch(0);
}

TPrivacyOptionsFrame::~TPrivacyOptionsFrame() = default;

QString TPrivacyOptionsFrame::GetTitle()
{
    return TXoRSStore::Sole()->Privacy();
}

void TPrivacyOptionsFrame::Initialize()
{
    cbRecentFilesMaxCount->clear();
    for (int i = 1; i <= 10; ++i)
        cbRecentFilesMaxCount->addItem(QString::number(i));
    // The entries run from 1 to 10, so the index is the count minus one: a stored count of 4
    // selects index 3. SaveData adds the one back.
    cbRecentFilesMaxCount->setCurrentIndex(TOptions::Sole()->RecentFilesMaxCount() - 1);

    clbRecentTypedTexts->clear();
    const QStringList names = TOptionsPageRules::MRUItemTypeNameLines(TXoRSStore::Sole()->MRUItemTypeNames());
    for (int i = 0; i < names.size(); ++i) {
        auto* item = new QListWidgetItem(names[i], clbRecentTypedTexts);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // Keeps the line's original index, because the removals below shift the row numbers. If
        // row 2 is removed, the old row 3 moves to row 2 but still carries 3, which
        // MRUItemTypeOfLine needs.
        item->setData(Qt::UserRole, i);
    }
    // Goes backwards so that a removal shifts only rows already examined; going forwards would
    // skip the row after each removed one. takeItem gives up ownership of the item, hence the
    // delete.
    for (int i = clbRecentTypedTexts->count() - 1; i >= 0; --i) {
        const QString type =
            TOptionsPageRules::MRUItemTypeOfLine(clbRecentTypedTexts->item(i)->data(Qt::UserRole).toInt());
        if (type.isEmpty() || !TMRUItemsManager::ContainsMRUItems(type))
            delete clbRecentTypedTexts->takeItem(i);
    }
    const bool anyList = clbRecentTypedTexts->count() > 0;
    glRecentTypedTexts->setVisible(anyList);
    lblRecentTypedTexts->setVisible(anyList);
    clbRecentTypedTexts->setVisible(anyList);
}

TOptionsKinds TPrivacyOptionsFrame::SaveData()
{
    TOptions& options = *TOptions::Sole();
    // Nothing chosen (a stored count outside the list) changes nothing.
    const int index = cbRecentFilesMaxCount->currentIndex();
    // Writes only a real change: index 4 means a count of 5, and nothing is written when 5 is
    // already stored.
    if (index >= 0 && index + 1 != options.RecentFilesMaxCount())
        options.SetRecentFilesMaxCount(index + 1);

    // Makes the pool be emptied at most once per save, before the first list is cleared, and not
    // at all when no row is checked.
    bool editorsFreed = false;
    for (int i = 0; i < clbRecentTypedTexts->count(); ++i) {
        QListWidgetItem* item = clbRecentTypedTexts->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        // Pooled editors hold loaded copies of these lists.
        if (!editorsFreed) {
            TEditInfoFormRegistry::FreeAllFormsInPool();
            editorsFreed = true;
        }
        // The type comes from the index stored on the item, not from the loop counter, which
        // counts only the rows that were kept.
        TMRUItemsManager::ClearMRUItems(TOptionsPageRules::MRUItemTypeOfLine(item->data(Qt::UserRole).toInt()));
    }
    return {};
}

// ---- TNetworkEditionOptionsFrame ---------------------------------------------------------------

namespace {

// The record kinds in the order of the rows.
QList<TInfoClass> RowInfoClasses()
{
    // A kind's position here is its row number and the tag on its combo box. Initialize and
    // SaveData both call this function, so a reordering affects them alike. The stored setting is
    // addressed by domain class and does not depend on the position.
    return {TContact::InfoClass(),      TEvent::InfoClass(),      TTask::InfoClass(),       TDiary::InfoClass(),
            TNote::InfoClass(),         TStickyNote::InfoClass(), TPassword::InfoClass(),   TSoftRegCode::InfoClass(),
            TEmailAccount::InfoClass(), TFTPAccount::InfoClass(), TFavoriteURL::InfoClass()};
}

} // namespace

TNetworkEditionOptionsFrame::TNetworkEditionOptionsFrame(QWidget* AOwner) : TOptionsBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("NetworkEditionOptionsFrame"));
    glGeneralTitle =
        TOptionsPageWidgets::GroupLine(this, "glGeneralTitle", QStringLiteral("Default Access Rights of New Records"));
    // Stays empty until Initialize creates the rows. It has no layout of its own, so the rows are
    // placed by hand.
    FRows = new QWidget(this);
    FRows->setObjectName(QStringLiteral("pnlRows"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addWidget(glGeneralTitle);
    layout->addWidget(FRows);
    layout->addStretch(1);
}

TNetworkEditionOptionsFrame::~TNetworkEditionOptionsFrame() = default;

QString TNetworkEditionOptionsFrame::GetTitle()
{
    return TXoRSStore::Sole()->OptionsSubTypeName_NetworkEdition();
}

void TNetworkEditionOptionsFrame::Initialize()
{
    // Makes a repeated call start afresh. Only direct children are collected: deleting a combo box
    // also destroys its inner widgets, and a recursive list would then hold dangling pointers to
    // them. FAccessLists pointed at the same combo boxes, so it is emptied too.
    qDeleteAll(FRows->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    FAccessLists.clear();
    // Without an open data file the rows show the defaults and change nothing.
    const bool available = FileOptionsAvailable();
    std::unique_ptr<TGeneralFileOptions> defaults;
    TGeneralFileOptions* settings = available ? GeneralFileOptions() : nullptr;
    if (!settings) {
        defaults = std::make_unique<TGeneralFileOptions>();
        settings = defaults.get();
    }
    const QList<TInfoClass> classes = RowInfoClasses();
    // The lists start at 145, or further right when a kind's name needs it.
    QList<QLabel*> labels;
    int listLeft = 145;
    for (int i = 0; i < classes.size(); ++i) {
        auto* label = new QLabel(classes[i]->InfoTypeName() + QLatin1Char(':'), FRows);
        label->setObjectName(QStringLiteral("lblAccess%1").arg(i));
        label->adjustSize();
        label->setEnabled(available);
        // A label 100 wide needs 12 + 100 + 8 = 120, so the lists stay at 145; one 150 wide pushes
        // them to 170. All labels are measured in this first loop because the lists share one left
        // edge, which is final only after the last label.
        listLeft = std::max(listLeft, 12 + label->width() + 8);
        labels << label;
    }
    int top = 0;
    for (int i = 0; i < classes.size(); ++i) {
        auto* list = TOptionsPageWidgets::DropDownList(FRows, "cbAccess");
        list->setObjectName(QStringLiteral("cbAccess%1").arg(i));
        list->addItems({QStringLiteral("Private"), QStringLiteral("Public")});
        list->setProperty("tag", i);
        // Index 0 is Private and 1 is Public, matching the order in which the items were added.
        // SaveData relies on the same order when it tests for index 0.
        list->setCurrentIndex(settings->GetInfoDefaultPrivate(classes[i]->DomainClass()) ? 0 : 1);
        list->setEnabled(available);
        list->adjustSize();
        list->move(listLeft, top);
        // Centres the label on its list: with a list 24 high and a label 16 high it sits 4 below
        // the row's top. The next row then starts 28 further down.
        labels[i]->move(12, top + (list->height() - labels[i]->height()) / 2);
        FAccessLists << list;
        top += list->height() + 4;
    }
    // Without a layout the panel reports no size for its rows, so the outer layout has to be told
    // the height they need.
    FRows->setMinimumHeight(top);
}

TOptionsKinds TNetworkEditionOptionsFrame::SaveData()
{
    // Tested again at saving time instead of relying on what Initialize found, since the rows may
    // have been filled from the defaults.
    if (!FileOptionsAvailable())
        return {};
    TGeneralFileOptions* settings = GeneralFileOptions();
    if (!settings)
        return {};
    const QList<TInfoClass> classes = RowInfoClasses();
    for (QComboBox* list : FAccessLists) {
        const int tag = list->property("tag").toInt();
        // The range check guards the lookup by tag. Each row is written whether or not it was
        // changed.
        if (tag >= 0 && tag < classes.size())
            settings->SetInfoDefaultPrivate(classes[tag]->DomainClass(), list->currentIndex() == 0);
    }
    // Stores the settings once, after all rows have been applied, rather than once per row.
    TFileOptions::Sole()->Save();
    return {};
}

#include "moc_DialogsOptionsFram.cpp"
