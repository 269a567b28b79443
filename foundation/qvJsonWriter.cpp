#include "qvJsonWriter.h"

TqvJsonObjectWriter& TqvJsonObjectWriter::Add(const QString& AName, const QString& AValue)
{
    AddMember(AName, QuoteString(AValue));
    return *this;
}

TqvJsonObjectWriter& TqvJsonObjectWriter::Add(const QString& AName, bool AValue)
{
    AddMember(AName, AValue ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
    return *this;
}

TqvJsonObjectWriter& TqvJsonObjectWriter::Add(const QString& AName, int64_t AValue)
{
    AddMember(AName, QByteArray::number(static_cast<qlonglong>(AValue)));
    return *this;
}

QByteArray TqvJsonObjectWriter::Text() const
{
    return '{' + FMembers + '}';
}

void TqvJsonObjectWriter::AddMember(const QString& AName, const QByteArray& AValueText)
{
    if (!FMembers.isEmpty())
        FMembers += ',';
    FMembers += QuoteString(AName) + (FCompact ? ":" : ": ") + AValueText;
}

QByteArray TqvJsonObjectWriter::QuoteString(const QString& AValue)
{
    const QByteArray utf8 = AValue.toUtf8();
    QByteArray result;
    result.reserve(utf8.size() + 2);
    result += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"':
            result += "\\\"";
            break;
        case '\\':
            result += "\\\\";
            break;
        case '\b':
            result += "\\b";
            break;
        case '\f':
            result += "\\f";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\t':
            result += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                result += "\\u00";
                result += hex[(c >> 4) & 0xF];
                result += hex[c & 0xF];
            } else {
                result += c;
            }
        }
    }
    result += '"';
    return result;
}
