#pragma once

// The quick filter of the event list: which events by the start of the shown
// occurrence. The condition is made only from the kind's own texts and the
// connection's literals of today's date and of integers.

#include "DateTimeCore.h"
#include "InfoViewFilter.h"

#include <functional>

class TqvConnectionBase;

class TEventViewFilter : public TInfoViewFilter {
    Q_OBJECT
public:
    // Stored as ordinals.
    enum class TEventFilterKind {
        efkAll,
        efkToday,
        efkLater7Days,
        efkLater30Days,
        efkNotOverdue,
        efkOverdue,
        efkHighPriority
    };
    Q_ENUM(TEventFilterKind)

private:
    Q_PROPERTY(TEventFilterKind FilterKind READ FilterKind WRITE SetFilterKind)

public:
    explicit TEventViewFilter(QObject* AParent = nullptr) : TInfoViewFilter(AParent) {}

    TEventFilterKind FilterKind() const { return FFilterKind; }
    void SetFilterKind(TEventFilterKind AValue) { FFilterKind = AValue; }

    // The condition with today from the program clock (Date()) and the
    // literals of the open data file's connection.
    void GetAsSQL(QString& ASQL) const override;
    using TInfoViewFilter::GetAsSQL;

    // The condition of a kind for a day (its time of day is dropped), with the
    // literals of the given connection. A value outside the kinds gives none.
    static QString GetFilterSQL(TEventFilterKind AKind, TDateTime AToday, TqvConnectionBase& AConnection);

    // The lowest importance the "High Importance" kind lists.
    static constexpr int HighPriority = 3;

private:
    TEventFilterKind FFilterKind = TEventFilterKind::efkAll;
};

using TEventFilterKind = TEventViewFilter::TEventFilterKind;
