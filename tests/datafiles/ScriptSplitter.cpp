// TEST SCAFFOLDING: see ScriptSplitter.h.

#include "ScriptSplitter.h"

#include <QRegularExpression>

namespace ScriptSplitter {

QStringList SplitSections(const QString& AScript)
{
    // Splits at the separator wherever it stands. The line breaks around it stay in the sections
    // and go when SplitStatements trims.
    return AScript.split(QStringLiteral(";;;;"));
}

QStringList SplitStatements(const QString& ASection)
{
    // Matched against a statement already cut at its terminator: "SET TERM ^ ;" arrives as "SET
    // TERM ^" and captures the ^.
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList result;
    QString terminator = QStringLiteral(";");
    QString current;
    auto finish = [&]() {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty())
            return;
        const QRegularExpressionMatch match = setTerm.match(statement);
        if (match.hasMatch())
            terminator = match.captured(1);
        else
            result << statement;
    };
    const qsizetype n = ASection.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = ASection.at(i);
        // A doubled quote needs no case of its own: 'it''s' is read as two quoted pieces in a row,
        // both copied unchanged. A quote left open runs to the end of the section.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype close = ASection.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? n : close + 1;
            current += ASection.mid(i, end - i);
            i = end;
        } else if (ASection.mid(i, 2) == QLatin1String("--")) {
            // Stops at the line feed, not after it, so the break is still copied and keeps the
            // words on both sides apart.
            const qsizetype eol = ASection.indexOf(QLatin1Char('\n'), i);
            i = eol < 0 ? n : eol;
        } else if (ASection.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype close = ASection.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
            // Without the blank, the words around a comment would run together.
            current += QLatin1Char(' ');
        } else if (ASection.mid(i, terminator.size()) == terminator) {
            finish();
            i += terminator.size();
        } else {
            current += c;
            ++i;
        }
    }
    // Takes the last statement when no terminator follows it.
    finish();
    return result;
}

QString ForUser(const QString& ASection, const QString& AUserName)
{
    QString quoted = AUserName;
    // Inner quotes are doubled before the outer ones are added, or those would be doubled too: a"b
    // becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    QString result = ASection;
    result.replace(QStringLiteral("%USER_NAME%"), quoted, Qt::CaseInsensitive);
    return result;
}

} // namespace ScriptSplitter
