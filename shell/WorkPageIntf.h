#pragma once

// What the main window and the pages it shows both know of the work pages,
// without widgets: the table of work pages (the Go menu and the general
// options list it), the interface through which pages, navigators and commands
// ask the main window to show a page (IWorkPageShower), and the one through
// which record editors step through the record list shown
// (IInfoRecordNavigator). The main window implements both and installs itself
// while it exists; the record views use them from above.

#include "FileOptionTypes.h"
#include "InfoObject.h"
#include "Method.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

// ----- The table of work pages

// One entry of the work-page table.
struct TWorkPageKindInfo {
    TWorkPageKind WorkPageKind = TWorkPageKind::wpkInfo;
    // The record kind of a record list; nullptr for the other pages.
    TInfoClass InfoClass = nullptr;
    QString WorkPageCaption;
    // Index in the shared image lists.
    int32_t ImageIndex = -1;
    // The shortcut text that opens the page ("Ctrl+1"); empty when it has none.
    QString GotoShortCut;
};
using TWorkPageKindInfoDynArray = QList<TWorkPageKindInfo>;

// Clears the array and fills it with the work-page table, in this order: Today,
// Calendar, the record list of each record kind in the order of the kinds'
// table, Search, Recycle Bin. Captions are read from the text store each time,
// so they follow the language; a record kind that is not registered is left out.
void FillWorkPageKindInfos(TWorkPageKindInfoDynArray& AWorkPageKindInfos);
// Fill one entry as the table has it (kind, no record kind, caption, image);
// the shortcut is left as it was.
void GetAdvancedFindWorkPageKindInfo(TWorkPageKindInfo& AInfo);
void GetRecycleBinWorkPageKindInfo(TWorkPageKindInfo& AInfo);

// ----- Showing a page

class IWorkPageShower {
public:
    virtual ~IWorkPageShower() = default;
    // Shows the page of the kind: for wpkInfo the record list of the kind with
    // that id, for wpkAdvancedFind the find page on that kind.
    virtual void ShowWorkPage(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID) = 0;
    // The kind of the page shown and, for a record list or the find page, its
    // record kind id.
    virtual void GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID) = 0;
};

// The main window's shower; nullptr while there is no main window.
IWorkPageShower* GetWorkPageShower();
// The main window installs itself when it is made and removes itself (nullptr)
// when it goes.
void SetWorkPageShower(IWorkPageShower* AShower);

// ----- Stepping through the records of the list shown

// Record editors ask it for the first, previous, next and last record relative
// to the record they show. The main window implements it (forwarding to the
// record list shown); record lists and their data sets implement it too.
class IInfoRecordNavigator {
public:
    virtual ~IInfoRecordNavigator() = default;
    // The record kind whose records the navigator walks.
    virtual int32_t GetInfoTypeID() = 0;
    virtual bool CanViewFirstRecord(int32_t ARecordID) = 0;
    virtual bool CanViewPriorRecord(int32_t ARecordID) = 0;
    virtual bool CanViewNextRecord(int32_t ARecordID) = 0;
    virtual bool CanViewLastRecord(int32_t ARecordID) = 0;
    // The id of the record moved to.
    virtual int32_t ViewFirstRecord(int32_t ARecordID) = 0;
    virtual int32_t ViewPriorRecord(int32_t ARecordID) = 0;
    virtual int32_t ViewNextRecord(int32_t ARecordID) = 0;
    virtual int32_t ViewLastRecord(int32_t ARecordID) = 0;
    // AListener (signature void(TObject* ASender)) is called whenever the
    // list's rows, order or filter change; it is removed by an equal method.
    virtual void AddOnChangedListener(const TMethod& AListener) = 0;
    virtual void RemoveOnChangedListener(const TMethod& AListener) = 0;
};

// The main window's navigator; nullptr while there is no main window.
IInfoRecordNavigator* GetInfoRecordNavigator();
// The main window installs itself when it is made and removes itself (nullptr)
// when it goes.
void SetInfoRecordNavigator(IInfoRecordNavigator* ANavigator);

// ----- The main window's search text

// The text of the main window's quick search box, which the find panels take
// as their first text condition. The main window installs the getter while it
// exists (an empty getter: none); without one the text is empty.
using TMainSearchTextGetter = std::function<QString()>;
QString GetMainSearchText();
void SetMainSearchTextGetter(TMainSearchTextGetter AGetter);
