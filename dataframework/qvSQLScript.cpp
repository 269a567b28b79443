/*
 * Scans a script once from left to right, gathering characters until the current terminator closes
 * the statement. Quoted parts are copied whole and comments skipped before the terminator is
 * looked for, so a terminator inside them ends nothing. Each gathered text is either a SET TERM,
 * which changes the terminator for the rest of the scan, or a statement for the result.
 */
#include "qvSQLScript.h"

#include "Exception.h"

#include <QRegularExpression>

namespace {

int LineOf(const QString& AText, qsizetype APos)
{
    return static_cast<int>(QStringView(AText).left(APos).count(QLatin1Char('\n'))) + 1;
}

[[noreturn]] void RaiseUnterminated(const QString& AScript, qsizetype APos, const char* AWhat)
{
    throw EConvertError(QStringLiteral("The script has %1 that is not closed (line %2)")
                            .arg(QLatin1String(AWhat))
                            .arg(LineOf(AScript, APos)));
}

} // namespace

QStringList TqvSQLScript::SplitStatements(const QString& AScript)
{
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList result;
    QString terminator = QStringLiteral(";");
    QString current;
    // With ";" in force, "SET TERM ^ ;" arrives here as "SET TERM ^" and makes "^" the terminator;
    // "SET TERM ; ^" turns it back.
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
    const qsizetype n = AScript.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = AScript.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside is read as the end of one part and the start of the next.
            const qsizetype close = AScript.indexOf(c, i + 1);
            if (close < 0)
                RaiseUnterminated(AScript, i, c == QLatin1Char('\'') ? "a quoted text" : "a quoted name");
            current += QStringView(AScript).mid(i, close + 1 - i);
            i = close + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && AScript.at(i + 1) == QLatin1Char('-')) {
            const qsizetype eol = AScript.indexOf(QLatin1Char('\n'), i);
            // The line feed is left to be copied, so it still separates the words around the
            // comment.
            i = eol < 0 ? n : eol;
        } else if (c == QLatin1Char('/') && i + 1 < n && AScript.at(i + 1) == QLatin1Char('*')) {
            const qsizetype close = AScript.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0)
                RaiseUnterminated(AScript, i, "a comment");
            current += QLatin1Char(' ');
            i = close + 2;
        } else if (QStringView(AScript).mid(i, terminator.size()) == terminator) {
            // Step over this terminator before a SET TERM statement changes it.
            i += terminator.size();
            finish();
        } else {
            current += c;
            ++i;
        }
    }
    // The last statement may lack a terminator.
    finish();
    return result;
}
