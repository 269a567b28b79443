#pragma once

// A calendar row of the data file (T_Calendar): one per calendar system, named
// by the system's GUID. Events, tasks and contact dates refer to a row by its key.

#include "CalendarArithmetic.h"
#include "qvDomainBase.h"

#include <QList>

#include <memory>

class TCalendar : public TDomainObject {
    QV_DOMAIN_CLASS(TCalendar, TDomainObject)
public:
    TCalendar();
    ~TCalendar() override;

    // C_CalendarGUID; reading raises EConvertError when it is not a GUID.
    TGUID CalendarGUID() const;
    // Written in braces, upper case.
    void SetCalendarGUID(const TGUID& AValue);
    // C_IsGregorianCalendar.
    bool IsGregorianCalendar() const;
    void SetIsGregorianCalendar(bool AValue);
    // The calendar system of the row's GUID, made on first use and kept with the
    // row; nullptr for an unknown or malformed GUID (tried again at the next use).
    TCalendarArithmetic* CalendarArithmetic() const;

protected:
    // The calendar system's name; empty without one.
    QString GetName() const override;
    // A new row is not the Gregorian one.
    void InitNewObject() override;
    // The shared holder moved to another row: its calendar system goes.
    void ResetOtherInfo() override;

private:
    mutable std::unique_ptr<TCalendarArithmetic> FCalendarArithmetic;
};

// Calendar rows, not owned.
using TCalendarDynArray = QList<TCalendar*>;
