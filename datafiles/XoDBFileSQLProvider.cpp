/*
 * Hands out the SQL that creates a data file and sets one user's privileges on it, cut from
 * scripts built into the program. The public getters each ask GetSection for a fixed index; it
 * loads the text through GetScript and splits it with SplitSections. The privilege getters then
 * pass the section through ReplaceUserName. Nothing is cached but the compiled separator pattern,
 * and a missing script or section ends in an exception, not in empty SQL.
 */
#include "XoDBFileSQLProvider.h"

#include "BuiltInFiles.h"
#include "Exception.h"

#include <QRegularExpression>

namespace {

const QString KUserNamePlaceholder = QStringLiteral("%USER_NAME%");

QString ScriptPath(TXoDBFileSQLVer AVer)
{
    return QString::fromLatin1(AVer == TXoDBFileSQLVer::current ? BuiltInFirebirdSqlScript
                                                                : BuiltInFirebirdSqlV3Script);
}

} // namespace

QStringList TXoDBFileSQLProvider::SplitSections(const QString& AScript)
{
    // Multiline mode lets ^ and $ match at each line, and the optional \r accepts scripts with
    // Windows line ends. "a\n;;;;\nb" gives "a\n" and "\nb".
    static const QRegularExpression separator(QStringLiteral("^[ \\t]*;;;;[ \\t]*\\r?$"),
                                              QRegularExpression::MultilineOption);
    return AScript.split(separator);
}

QString TXoDBFileSQLProvider::GetScript(TXoDBFileSQLVer AVer)
{
    bool found = false;
    const QByteArray bytes = ReadBuiltInFile(ScriptPath(AVer), &found);
    if (!found)
        throw EInvalidOperation(QStringLiteral("The program lacks its schema script %1").arg(ScriptPath(AVer)));
    // The scripts are 7-bit text.
    return QString::fromLatin1(bytes);
}

QString TXoDBFileSQLProvider::GetSection(TXoDBFileSQLVer AVer, int AIndex)
{
    const QStringList sections = SplitSections(GetScript(AVer));
    if (AIndex < 0 || AIndex >= sections.size())
        throw EInvalidOperation(
            QStringLiteral("The schema script %1 has no section %2").arg(ScriptPath(AVer)).arg(AIndex));
    return sections.at(AIndex);
}

QString TXoDBFileSQLProvider::QuoteIdentifier(const QString& AName)
{
    QString quoted = AName;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString TXoDBFileSQLProvider::ReplaceUserName(const QString& ASection, const QString& AUsername)
{
    QString result = ASection;
    // The inserted name is not searched again, so a name that itself contains the placeholder
    // stays as typed.
    result.replace(KUserNamePlaceholder, QuoteIdentifier(AUsername), Qt::CaseInsensitive);
    return result;
}

QString TXoDBFileSQLProvider::GetCreateTablesSQL(TXoDBFileSQLVer AVer)
{
    return GetSection(AVer, 0);
}

QString TXoDBFileSQLProvider::GetRevokePrivilegesSQL(const QString& AUsername, TXoDBFileSQLVer AVer)
{
    return ReplaceUserName(GetSection(AVer, 1), AUsername);
}

QString TXoDBFileSQLProvider::GetGrantPrivilegesToStandardUsersSQL(const QString& AUsername, TXoDBFileSQLVer AVer)
{
    return ReplaceUserName(GetSection(AVer, 2), AUsername);
}

QString TXoDBFileSQLProvider::GetGrantPrivilegesToSuperUsersSQL(const QString& AUsername, TXoDBFileSQLVer AVer)
{
    return ReplaceUserName(GetSection(AVer, 3), AUsername);
}
