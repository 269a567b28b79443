#pragma once

// The table of work pages (the Go menu and the general options list it) and
// the interface through which pages, navigators and commands ask the main
// window to show a page. The main window implements IWorkPageShower and
// installs itself while it exists.

#include "FileOptionTypes.h"
#include "InfoObject.h"

#include <QList>
#include <QString>

#include <cstdint>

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

// Clears the array and fills it with the work-page table, in this order: Today,
// Calendar, the record list of each record kind in the order of the kinds'
// table, Search, Recycle Bin. Captions are read from the text store each time,
// so they follow the language; a record kind that is not registered is left out.
void FillWorkPageKindInfos(TWorkPageKindInfoDynArray& AWorkPageKindInfos);
// Fill one entry as the table has it (kind, no record kind, caption, image);
// the shortcut is left as it was.
void GetAdvancedFindWorkPageKindInfo(TWorkPageKindInfo& AInfo);
void GetRecycleBinWorkPageKindInfo(TWorkPageKindInfo& AInfo);
