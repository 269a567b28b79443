#pragma once

// The schema scripts of the data files, built into the program
// (resources/sql): the current format's and format 3's. Each script has four
// sections split at lines holding only ";;;;": the schema, then the REVOKE,
// ordinary-user GRANT and super-user GRANT statements for one server user named
// by the placeholder "%USER_NAME%". Every call reads the script again.

#include <QString>
#include <QStringList>

// Which script: the current format's or format 3's.
enum class TXoDBFileSQLVer { current, v3 };

class TXoDBFileSQLProvider {
public:
    // The schema section.
    static QString GetCreateTablesSQL(TXoDBFileSQLVer AVer = TXoDBFileSQLVer::current);
    // The privilege sections for one user. The user name replaces every
    // "%USER_NAME%" (letter case ignored) as a quoted identifier: in double
    // quotes, each double quote inside doubled, so the name keeps its letter case
    // and no name can change what the statements do.
    static QString GetRevokePrivilegesSQL(const QString& AUsername, TXoDBFileSQLVer AVer = TXoDBFileSQLVer::current);
    static QString GetGrantPrivilegesToStandardUsersSQL(const QString& AUsername,
                                                        TXoDBFileSQLVer AVer = TXoDBFileSQLVer::current);
    static QString GetGrantPrivilegesToSuperUsersSQL(const QString& AUsername,
                                                     TXoDBFileSQLVer AVer = TXoDBFileSQLVer::current);

    // The whole text of a script; raises EInvalidOperation when the program
    // lacks it.
    static QString GetScript(TXoDBFileSQLVer AVer);
    // Section AIndex (0 to 3) of a script: the text between separators, with its
    // surrounding line breaks. Raises EInvalidOperation when the script has
    // fewer sections.
    static QString GetSection(TXoDBFileSQLVer AVer, int AIndex);
    // The sections of a script text: the texts between lines that hold only ";;;;".
    static QStringList SplitSections(const QString& AScript);
    // The name as a quoted identifier.
    static QString QuoteIdentifier(const QString& AName);
    // ASection with every "%USER_NAME%" (any letter case) replaced by the quoted name.
    static QString ReplaceUserName(const QString& ASection, const QString& AUsername);

    static constexpr int SectionCount = 4;
};
