/*
 * Turns Qt values into readable text on a standard stream. Strings and byte arrays share one
 * escaping routine; a variant picks a branch by its type and hands the value to the matching
 * overload. List items go back through the overloads, so a list inside a list of variants prints
 * nested.
 */
#include "QtPrinters.h"

#include <QMetaType>
#include <QStringList>

namespace {

void PutEscaped(const QByteArray& AUtf8, bool AKeepHighBytes, std::ostream& AOut)
{
    static const char hex[] = "0123456789ABCDEF";
    AOut << '"';
    for (char c : AUtf8) {
        // char may be signed: 0xE9 would then compare as below 0x20 and give a negative index into
        // hex.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            AOut << "\\\"";
            break;
        case '\\':
            AOut << "\\\\";
            break;
        case '\n':
            AOut << "\\n";
            break;
        case '\r':
            AOut << "\\r";
            break;
        case '\t':
            AOut << "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !AKeepHighBytes))
                AOut << "\\x" << hex[byte >> 4] << hex[byte & 0x0F];
            else
                AOut << c;
        }
    }
    AOut << '"';
}

template <class TList> void PutItems(const TList& AItems, std::ostream& AOut)
{
    AOut << '{';
    for (qsizetype i = 0; i < AItems.size(); ++i) {
        if (i > 0)
            AOut << ", ";
        PrintTo(AItems[i], &AOut);
    }
    AOut << '}';
}

} // namespace

void PrintTo(const QString& AValue, std::ostream* AOut)
{
    PutEscaped(AValue.toUtf8(), true, *AOut);
}

void PrintTo(const QByteArray& AValue, std::ostream* AOut)
{
    // Arbitrary bytes need not be valid UTF-8, so those from 0x80 up are written in hex: 0xE9 as
    // \xE9.
    PutEscaped(AValue, false, *AOut);
}

void PrintTo(const QVariant& AValue, std::ostream* AOut)
{
    // Tested first, because an invalid variant has no type name to stream.
    if (!AValue.isValid()) {
        *AOut << "QVariant()";
        return;
    }
    *AOut << "QVariant(" << AValue.metaType().name() << ", ";
    // A typed null would otherwise print as a default value, a null int as 0.
    if (AValue.isNull()) {
        *AOut << "null";
    } else if (AValue.typeId() == QMetaType::QString) {
        PrintTo(AValue.toString(), AOut);
    } else if (AValue.typeId() == QMetaType::QByteArray) {
        PrintTo(AValue.toByteArray(), AOut);
    } else if (AValue.typeId() == QMetaType::QDateTime) {
        // A date-time also converts to a string, so it is caught before the generic branch to keep
        // the zone name.
        PrintTo(AValue.toDateTime(), AOut);
    } else if (AValue.typeId() == QMetaType::QStringList) {
        PutItems(AValue.toStringList(), *AOut);
    } else if (AValue.canConvert<QVariantList>()) {
        PutItems(AValue.toList(), *AOut);
    } else if (AValue.canConvert<QString>()) {
        *AOut << AValue.toString().toStdString();
    } else {
        *AOut << "...";
    }
    *AOut << ')';
}

void PrintTo(const QDateTime& AValue, std::ostream* AOut)
{
    if (!AValue.isValid()) {
        *AOut << "QDateTime(invalid)";
        return;
    }
    *AOut << AValue.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString() << ' '
          << AValue.timeZoneAbbreviation().toStdString();
}
