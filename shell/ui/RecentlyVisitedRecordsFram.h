#pragma once

// One record kind's tab of the Recently Visited Records window: the records
// the logged-in user opened most recently, newest first (the ids kept in the
// kind's recently visited view of the open data file), in a read-only grid
// whose column layout is kept in that view. Edit (Ctrl+O, the pop-up menu, a
// plain double-click) opens the focused record in its editor; Refresh (Ctrl+R)
// reads the list again. A record taken out of the list (deleted) loses its
// row at once; a record visited meanwhile shows after Refresh.

#include "DataSetSource.h"
#include "InfoObject.h"
#include "qvBaseFram.h"
#include "qvDomainDataSet.h"
#include "qvTypes.h"

#include <QString>

#include <cstdint>
#include <memory>

class QAction;
class QMenu;
class QToolBar;
class TGeneralViewSetting;
class TMemDataSet;
class TcxGridViewCustomizer;
class TqvConnectionBase;
class TqvGrid;
class TqvGridView;

// One row read from the data file.
struct TRecordInfo {
    int32_t ID = NullID;
    // The id's position in the kind's recently visited ids, 0 = most recent.
    int32_t Order = 0;
    QString Title;
    TDateTime CreationTime = NullDateTime;
    TDateTime LastModificationTime = NullDateTime;
};

class TRecentlyVisitedRecordsFrame : public TqvBaseFrame {
    Q_OBJECT
public:
    TRecentlyVisitedRecordsFrame(QWidget* AOwner, int32_t AInfoTypeID);
    ~TRecentlyVisitedRecordsFrame() override;

    // Reads the kind's records of the stored ids again (none without ids).
    void RefreshList();
    // Opens the focused record in its editor after checking that no other
    // user deleted it.
    void EditRecord();
    // A row is focused.
    bool CanEditRecord() const;
    // Appends the rows of a reader, ordered by the ids' positions.
    void AddToTableView(const IDataSetSourcePtr& ADataSetSource);
    // The kind's list lost an id: its row goes.
    void RecordIDRemoved(TGeneralViewSetting* ASender, int32_t AID);

    // The query of the records of the ids (built from the numbers alone);
    // empty for no ids.
    static QString BuildQuery(TInfoClass AInfoClass, TqvConnectionBase& AConn, const TIntegerDynArray& AIDs);

    int32_t InfoTypeID() const { return FInfoTypeID; }
    TInfoClass InfoClass() const { return FInfoClass; }
    // The ids of the rows, top to bottom.
    TIntegerDynArray RowIDs() const;
    // How many queries RefreshList ran.
    int QueryCount() const { return FQueryCount; }
    QWidget* GetBarManager() override;

    // The width the frame needs to show its shown columns side by side.
    int BestWidth() const;

    TqvGrid* grdList() const { return FgrdList; }
    TqvGridView* grdListMainView() const { return FgrdListMainView; }
    QToolBar* tbMain() const { return FtbMain; }
    QMenu* pmList() const { return FpmList; }
    QAction* actEdit() const { return FactEdit; }
    QAction* actRefresh() const { return FactRefresh; }

protected:
    void EndLocalize() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TGeneralViewSetting* RecentlyVisitedSetting() const;
    class TViewSetting* RecentlyVisitedView() const;
    void ClearRows();
    void UpdateActions();

    int32_t FInfoTypeID;
    TInfoClass FInfoClass = nullptr;
    int FQueryCount = 0;
    TMemDataSet* FRows = nullptr; // owned by FDataSet's holder
    TDomainDataSetPtr<> FDataSet;
    std::unique_ptr<TcxGridViewCustomizer> FGridViewCustomizer;
    TqvGrid* FgrdList;
    TqvGridView* FgrdListMainView;
    QToolBar* FtbMain;
    QMenu* FpmList;
    QAction* FactEdit;
    QAction* FactRefresh;
};
