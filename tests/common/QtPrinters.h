#pragma once

// How failing assertions show Qt values: as text, not as the bytes of the
// object. Every test source sees these (the test programs include this header
// first), so one printer serves all of them.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <ostream>

// "text" in double quotes, UTF-8, with quotes, backslashes and control
// characters escaped.
void PrintTo(const QString& AValue, std::ostream* AOut);
// The bytes in double quotes: printable ASCII as it is, other bytes as \xNN.
void PrintTo(const QByteArray& AValue, std::ostream* AOut);
// QVariant() for Null without a type; else QVariant(type name, value), the
// value as its text (lists item by item), or "null" for a typed Null.
void PrintTo(const QVariant& AValue, std::ostream* AOut);
// yyyy-MM-ddTHH:mm:ss.zzz with the time zone's name, or QDateTime(invalid).
void PrintTo(const QDateTime& AValue, std::ostream* AOut);
