#pragma once

// The label items of one or more sub-menus, in one of two modes:
// - set label: one check item per label with its colour swatch, a separator
//   and "&Edit Labels..."; the item of the first selected record's label (of
//   its changed occurrence, when one is selected) is pressed when the menu
//   opens, and clicking an item gives the selected records that label;
// - select labels: one check item per event label, pressed when the calendar
//   shows the label; clicking toggles it; "&Select Labels..." picks the shown
//   labels in a dialog.
// The items are built again whenever the labels of the kind change.
//
// The label manager and the label picker are windows of the record editors,
// a layer above: they install their openers here (SetLabelDialogs) from their
// registration function; without them the two actions raise EInvalidOperation.

#include "EventTaskLabelBase.h"
#include "InfoObject.h"
#include "OptionsNotificationMgr.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenu;

// How the selected records are handed over.
enum class TIDOrObjectKind { idokID, idokObject };

// The selected records: ids (idokID) or objects the caller owns (idokObject).
struct TSelectedInfoObjects {
    TIDOrObjectKind Kind = TIDOrObjectKind::idokID;
    TInfoClass InfoClass = nullptr;
    TIntegerDynArray IDs;
    QList<TInfoObject*> Objects;
    int Count() const { return Kind == TIDOrObjectKind::idokID ? IDs.size() : Objects.size(); }
};

using TGetSelectedInfoObjectsFunc = std::function<TSelectedInfoObjects(bool ACheckIfRecordsDeletedByOtherUser)>;
// Element i is the occurrence time of selected record i.
using TGetSelectedEventScheduledTimesFunc = std::function<QList<TDateTime>(bool ACheckIfRecordsDeletedByOtherUser)>;
// Runs a procedure (a list page wraps it in its batch of changes).
using TProcParaProc = std::function<void(const std::function<void()>& AProc)>;

// The dialogs of the label actions, installed by the record editors.
struct TLabelDialogs {
    std::function<void(TEventTaskLabelBaseClass ALabelClass)> ExecuteLabelManager;
    std::function<bool(TEventTaskLabelBaseClass ALabelClass, TIntegerDynArray& ASelectedLabelIDs)> ExecuteSelectLabels;
};

class TLabelMenuManager : public QObject, public IOptionsObserver {
    Q_OBJECT
public:
    ~TLabelMenuManager() override;

    // The installed dialogs; the previous ones are answered.
    static TLabelDialogs SetLabelDialogs(TLabelDialogs ADialogs);
    static const TLabelDialogs& LabelDialogs();

    // More selected records than this open the please-wait box.
    static constexpr int BusyFormRecordCount = 20;

    virtual TEventTaskLabelBaseClass GetLabelClass() const = 0;
    virtual bool IsLabelsChanged(TOptionsKinds AChangedKinds) const = 0;
    virtual bool CanEditLabels() const = 0;

    bool SetLabelMode() const { return static_cast<bool>(FGetSelectedInfoObjectsFunc); }
    // Re-reads the captions of the actions.
    void AppLanguageChanged();
    // Builds the items of every sub-menu again.
    void RebuildLabelItems();
    // The label items of a sub-menu (all but the separator and the action).
    QList<QAction*> LabelItems(QMenu* AParentItem) const;
    QAction* EditLabelsAction() const { return FEditLabelsAction; }
    QAction* SelectLabelsAction() const { return FSelectLabelsAction; }
    int32_t SelectedLabelID() const { return FSelectedLabelID; }

    // What the sub-menu shows when it opens.
    void ParentItemPopup(QMenu* AParentItem);
    // A label item was clicked.
    void LabelItemOnClick(QAction* AItem);
    // Gives the selected records the label of the last clicked item.
    void DoSetLabel();

    void OptionsModified(TOptionsKinds AModifiedOptionsKinds) override;

protected:
    // Set-label mode with the selected-records function; select mode without.
    TLabelMenuManager(const QList<QMenu*>& AParentItems, TGetSelectedInfoObjectsFunc AGetSelectedInfoObjectsFunc,
                      bool AImmediatelySave, TProcParaProc AExecuteCaller,
                      TGetSelectedEventScheduledTimesFunc AGetSelectedEventScheduledTimesFunc);
    // Completes the construction: the kind's answers are needed.
    void Initialize();

private:
    struct TLabelEntry {
        int32_t ID;
        QString Name;
        TColor Color;
    };
    QList<TLabelEntry> ReadLabels() const;
    static QIcon LabelGlyph(TColor AColor);
    // The label the target of one selected record should get; nothing when it
    // has it already. Answers whether the record was changed.
    bool SetLabelOf(TInfoObject* ARecord, bool AOwnedByUs, bool AHasTime, TDateTime ATime, bool ASaveNow);

    QList<QPointer<QMenu>> FParentItems;
    QAction* FEditLabelsAction = nullptr;
    QAction* FSelectLabelsAction = nullptr;
    TGetSelectedInfoObjectsFunc FGetSelectedInfoObjectsFunc;
    TGetSelectedEventScheduledTimesFunc FGetSelectedEventScheduledTimesFunc;
    bool FImmediatelySave = false;
    TProcParaProc FExecuteCaller;
    int32_t FSelectedLabelID = NullID;
};

class TEventLabelMenuManager : public TLabelMenuManager {
    Q_OBJECT
public:
    static TEventLabelMenuManager* CreateForSetLabel(const QList<QMenu*>& AParentItems,
                                                     TGetSelectedInfoObjectsFunc AGetSelectedInfoObjectsFunc,
                                                     bool AImmediatelySave, TProcParaProc AExecuteCaller,
                                                     TGetSelectedEventScheduledTimesFunc AGetTimes = {});
    static TEventLabelMenuManager* CreateForSelectLabels(const QList<QMenu*>& AParentItems);
    TEventTaskLabelBaseClass GetLabelClass() const override;
    bool IsLabelsChanged(TOptionsKinds AChangedKinds) const override;
    bool CanEditLabels() const override;

private:
    using TLabelMenuManager::TLabelMenuManager;
};

class TTaskLabelMenuManager : public TLabelMenuManager {
    Q_OBJECT
public:
    static TTaskLabelMenuManager* CreateForSetLabel(const QList<QMenu*>& AParentItems,
                                                    TGetSelectedInfoObjectsFunc AGetSelectedInfoObjectsFunc,
                                                    bool AImmediatelySave, TProcParaProc AExecuteCaller);
    TEventTaskLabelBaseClass GetLabelClass() const override;
    bool IsLabelsChanged(TOptionsKinds AChangedKinds) const override;
    bool CanEditLabels() const override;

private:
    using TLabelMenuManager::TLabelMenuManager;
};
