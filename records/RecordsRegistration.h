#pragma once

#include "XoDBFileServices.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The start-up registrations of the record model: the calendar systems (lunar
// first, then Gregorian) with the lunar calendar's language listener, the
// calendar manager (data-file and options observer, the date controls'
// calendar store), the calendar arithmetic the data files' upgrades use, the
// folder mapper, the info-type manager and the reminder manager as data-file
// observers, the record model the data files ask for, and what a record asks
// of the units above its own (TInfoObject::SetAssociates: the contacts and
// folders it links to, the default folders, the fields of the user's own;
// TInfoTypeMgr::SetDefaultFoldersReader). Called once by main (and by test
// programs that need them), after the data files' registrations.
void RegisterRecordUnits();
// Undoes RegisterRecordUnits in reverse order (program end, tests).
void UnregisterRecordUnits();

// The record model as the data files see it (installed by RegisterRecordUnits).
class TXoRecordModel : public IXoRecordModel {
public:
    QStringList InfoTypeGUIDs() override;
    QList<TXoCalendarSystemInfo> CalendarSystems() override;
    // The password-type kinds' views and secret columns.
    QList<TXoPasswordKindInfo> PasswordKinds() override;
    // The kinds' own stored form of secrets (TPasswordDataSetConverter, UTF-8).
    std::optional<QString> DecodeSecret(const QString& AStoredText, const QString& APassword) override;
    QString EncodeSecret(const QString& APlainText, const QString& APassword) override;
    QList<TXoInfoTypeInfo> InfoTypes() override;
    TDomainObjectPtr<> CreateRecentlyVisitedViewSetting(int32_t AInfoTypeID) override;
};
