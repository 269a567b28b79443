/*
 * Builds the text of a JSON object piece by piece. Each Add turns its value into JSON text and
 * passes it to AddMember, which appends it to FMembers; Text only puts the braces around that. Add
 * returns the writer, so calls can be chained, and Text can be called between them without ending
 * the object. Names are not compared, so adding one twice writes it twice.
 */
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
    // FMembers is empty only before the first member, so the comma falls between members and not
    // at the end.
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
    // Runs of characters that need no escape are copied whole.
    qsizetype runStart = 0;
    // Copies the pending run up to AEnd, the position of the character to be escaped; nothing when
    // two such characters are adjacent.
    const auto flush = [&](qsizetype AEnd) {
        if (AEnd > runStart)
            result.append(utf8.constData() + runStart, AEnd - runStart);
    };
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        const char* escape = nullptr;
        switch (c) {
        case '"':
            escape = "\\\"";
            break;
        case '\\':
            escape = "\\\\";
            break;
        case '\b':
            escape = "\\b";
            break;
        case '\f':
            escape = "\\f";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\t':
            escape = "\\t";
            break;
        default:
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and
            // parts of UTF-8 characters would be escaped as control characters. The continue
            // leaves the run open.
            if (static_cast<unsigned char>(c) >= 0x20)
                continue;
        }
        flush(i);
        runStart = i + 1;
        if (escape) {
            result += escape;
        } else {
            static const char hex[] = "0123456789abcdef";
            result += "\\u00";
            result += hex[(c >> 4) & 0xF];
            result += hex[c & 0xF];
        }
    }
    // The last run has no escape after it to trigger the copy. In a"b the "b" is written only
    // here.
    flush(utf8.size());
    result += '"';
    return result;
}
