#pragma once

// Stepping through the records of the list shown: record editors ask it for
// the first, previous, next and last record relative to the record they show.
// The main window implements it (forwarding to the record list shown) and
// installs itself while it exists; record lists and their data sets implement
// it too.

#include "Method.h"

#include <cstdint>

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
