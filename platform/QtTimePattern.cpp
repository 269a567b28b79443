/*
 * Copies a time pattern character by character, leaving out unquoted runs of s, a fraction after
 * them and the separator before them, so that HH:mm:ss.zzz gives HH:mm and HH:mm:ss AP gives HH:mm
 * AP.
 */
#include "QtTimePattern.h"

QString QtTimePatternWithoutSeconds(const QString& AQtPattern)
{
    QString result;
    bool quoted = false;
    bool dropSeparator = false; // the seconds led: their separator goes after them
    const auto isField = [](QChar AChar) { return AChar.isLetter(); };
    for (qsizetype i = 0; i < AQtPattern.size(); ++i) {
        const QChar c = AQtPattern[i];
        if (c == QLatin1Char('\'')) {
            // A doubled quote toggles twice, leaving the state as it was.
            quoted = !quoted;
            result += c;
            continue;
        }
        if (quoted || c != QLatin1Char('s')) {
            // With ss:mm there was no separator to cut before the seconds, so the colon after them
            // is skipped, giving mm.
            if (dropSeparator && !quoted && !isField(c) && !c.isSpace())
                continue;
            dropSeparator = false;
            result += c;
            continue;
        }
        // the seconds, with a fraction that follows them ("ss.zzz")
        while (i + 1 < AQtPattern.size() && AQtPattern[i + 1] == QLatin1Char('s'))
            ++i;
        qsizetype next = i + 1;
        if (next + 1 < AQtPattern.size() && !isField(AQtPattern[next]) && AQtPattern[next + 1] == QLatin1Char('z'))
            ++next;
        if (next < AQtPattern.size() && AQtPattern[next] == QLatin1Char('z')) {
            while (next < AQtPattern.size() && AQtPattern[next] == QLatin1Char('z'))
                ++next;
            i = next - 1;
        }
        // the separator written before them
        qsizetype end = result.size();
        // A space stops the cut, so mm ss leaves a blank at the end for trimmed() to remove.
        while (end > 0 && !isField(result[end - 1]) && result[end - 1] != QLatin1Char('\'') && !result[end - 1].isSpace())
            --end;
        if (end == 0)
            dropSeparator = true;
        result.truncate(end);
    }
    return result.trimmed();
}
