#pragma once

// Writes one flat JSON object as UTF-8 text, members in the order they are
// added: one space after each colon and none elsewhere, as in
// {"name": "JANE","isSuper": false}, or compact without any space, as in
// {"name":"JANE","isSuper":false}. Strings are escaped as JSON requires
// (quote, backslash and control characters); other characters are written as
// they are.

#include <QByteArray>
#include <QString>

class TqvJsonObjectWriter {
public:
    explicit TqvJsonObjectWriter(bool ACompact = false) : FCompact(ACompact) {}
    TqvJsonObjectWriter& Add(const QString& AName, const QString& AValue);
    TqvJsonObjectWriter& Add(const QString& AName, const char* AValue) { return Add(AName, QString::fromUtf8(AValue)); }
    TqvJsonObjectWriter& Add(const QString& AName, bool AValue);
    TqvJsonObjectWriter& Add(const QString& AName, int64_t AValue);
    // The object's text.
    QByteArray Text() const;

    // A JSON string literal of the text, quotes included.
    static QByteArray QuoteString(const QString& AValue);

private:
    void AddMember(const QString& AName, const QByteArray& AValueText);
    QByteArray FMembers;
    bool FCompact;
};
