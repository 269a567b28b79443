#pragma once

// The priority menus: fills one or more submenus with the five priorities
// (checkable items, the current record's priority ticked when a submenu
// opens) and sets the picked one on the records its owner reports as
// selected. Records given by id are saved at once, each after its own rights
// check; records given as objects are changed in memory (an editor saves
// them later) unless the manager saves immediately. A changed occurrence of a
// recurring event has a priority of its own: with the occurrences' scheduled
// times the occurrence at that time is shown and changed, not the series.

#include "DateTimeCore.h"
#include "InfoObject.h"
#include "XoTypes.h"
#include "qvMultiLang.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;
class TInfoViewBaseForm;

enum class TIDOrObjectKind { idokID, idokObject };

// What an owner reports as its selection: record ids or record objects (not
// owned), and their record class.
struct TSelectedInfoObjects {
    TIDOrObjectKind Kind = TIDOrObjectKind::idokID;
    TInfoClass InfoClass = nullptr;
    TIntegerDynArray IDs;
    QList<TInfoObject*> Objects;
    int Count() const { return Kind == TIDOrObjectKind::idokID ? IDs.size() : Objects.size(); }
};

// AForChange: asked to change the records (true) or only to show the current
// priority (false).
using TGetSelectedInfoObjectsFunc = std::function<TSelectedInfoObjects(bool AForChange)>;
// The scheduled time of each selected occurrence, in the selection's order.
using TGetSelectedEventScheduledTimesFunc = std::function<QList<TDateTime>(bool AForChange)>;
// Receives the change and runs it (the owner may wrap it).
using TPriorityExecuteCaller = std::function<void(const std::function<void()>& AChange)>;

class TPriorityMenuManager : public QObject, public IAppLanguageChangedListener {
    Q_OBJECT
public:
    // Owned by the first submenu's parent (else the first submenu).
    TPriorityMenuManager(const QList<QMenu*>& AParentItems, TGetSelectedInfoObjectsFunc AGetSelectedInfoObjectsFunc,
                         bool AImmediatelySave, TPriorityExecuteCaller AExecuteCaller = {},
                         TGetSelectedEventScheduledTimesFunc AGetSelectedEventScheduledTimesFunc = {});
    ~TPriorityMenuManager() override;

    // Builds the items again (the names follow the language).
    void AppLanguageChanged() override;

    // A manager over a record list's selection: the selected records by id,
    // each saved at once, the change run as the list's batch of changes.
    static TPriorityMenuManager* CreateForInfoView(QMenu* AParentItem, TInfoViewBaseForm* AInfoView);

    // What opening a submenu does: ticks the item of the first selected
    // record's priority (its changed occurrence's, when it has one).
    void UpdateChecks(QMenu* AMenu);
    // What clicking an item does.
    void PriorityItemOnClick(TXoPriority APriority);
    TXoPriority SelectedPriority() const { return FSelectedPriority; }

    // The wait window's size: above this many records it is shown.
    static constexpr int KMaxRecordsWithoutWaitWindow = 20;

private:
    void BuildItems();
    void DoSetPriority();
    // Sets the priority on one record (its occurrence at ATime when it has
    // one and AHasTime); false when it was skipped.
    bool SetPriorityOf(TInfoObject* AInfoObject, bool AByID, bool AHasTime, TDateTime ATime);

    QList<QPointer<QMenu>> FParentItems;
    TGetSelectedInfoObjectsFunc FGetSelectedInfoObjectsFunc;
    TGetSelectedEventScheduledTimesFunc FGetSelectedEventScheduledTimesFunc;
    bool FImmediatelySave;
    TPriorityExecuteCaller FExecuteCaller;
    TXoPriority FSelectedPriority = TXoPriority::xopNormal;
};
