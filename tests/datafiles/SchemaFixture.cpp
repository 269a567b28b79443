/*
 * Builds a new database in a test folder from one of the two schema scripts and fills it as a new
 * file would be filled. The constructor sets the order: section 0 makes the tables,
 * InsertFirstRows writes the rows, and RunPrivileges then gives the users their grants. This work
 * runs on the SYSDBA attachment, which the constructor puts into the map that As reads, so Admin
 * finds it there. The script choice in FScript decides the file extension, the character set and
 * the form of the rows.
 */
#include "SchemaFixture.h"

#include "BuiltInFiles.h"
#include "XoDBFileSQLProvider.h"
#include "qvSQLScript.h"

// Super stands before Active here, but the T_User rows below take Active first, so the two flags
// must not be copied over in this order.
const TFixtureUser KFixtureUsers[5] = {
    {1, "SYSDBA", true, true}, {2, "ALICE", false, true}, {3, "BOB", false, true},
    {4, "CAROL", true, true},  {5, "DAVE", false, false},
};

QString SchemaScriptText(TSchemaScript AScript)
{
    const char* path = AScript == TSchemaScript::Current ? BuiltInFirebirdSqlScript : BuiltInFirebirdSqlV3Script;
    return QString::fromLatin1(ReadBuiltInFile(QString::fromLatin1(path)));
}

QString SchemaScriptSection(TSchemaScript AScript, int AIndex)
{
    // value() gives an empty text, without an assertion, for an index past the last section.
    return TXoDBFileSQLProvider::SplitSections(SchemaScriptText(AScript)).value(AIndex);
}

const char* SchemaScriptName(TSchemaScript AScript)
{
    return AScript == TSchemaScript::Current ? "Current" : "V3";
}

TSchemaFile::TSchemaFile(TSchemaScript AScript) : FScript(AScript)
{
    FPath = FDir.FilePath(IsCurrent() ? QStringLiteral("test.cvqw") : QStringLiteral("test.cvqx"));
    // A format-3 file has no default character set and is used without one.
    FAttachments[QStringLiteral("SYSDBA")] = TFbTestDb::Create(FPath, IsCurrent());
    Admin().ExecuteAll(TqvSQLScript::SplitStatements(SchemaScriptSection(FScript, 0)));
    InsertFirstRows();
    for (const TFixtureUser& user : KFixtureUsers) {
        if (user.Key == 1)
            continue;
        // Revoke first, then grant: the other way round, section 1 would take the new rights away
        // again. CAROL gets section 3; ALICE, BOB and DAVE get section 2.
        RunPrivileges(1, QString::fromLatin1(user.Name));
        RunPrivileges(user.Super ? 3 : 2, QString::fromLatin1(user.Name));
    }
}

TFbTestDb& TSchemaFile::As(const QString& AUser)
{
    // The index operator adds an empty slot for a new name. If Attach throws, the slot stays empty
    // and the next call tries again. A returned reference stays valid when more users are added,
    // because the map holds pointers.
    std::unique_ptr<TFbTestDb>& slot = FAttachments[AUser];
    if (!slot)
        slot = TFbTestDb::Attach(FPath, AUser, IsCurrent());
    return *slot;
}

void TSchemaFile::RunPrivileges(int ASection, const QString& AUser)
{
    // The name goes in before the text is split, so a semicolon inside it must already stand
    // within quotes when the splitter meets it.
    Admin().ExecuteAll(TqvSQLScript::SplitStatements(
        TXoDBFileSQLProvider::ReplaceUserName(SchemaScriptSection(FScript, ASection), AUser)));
}

// The first rows in the forms the new-file code writes them (positional
// INSERTs, so the column order of the tables matters).
void TSchemaFile::InsertFirstRows()
{
    QStringList sql;
    const QString now = QStringLiteral("'2024-05-06 07:08:09'");
    if (IsCurrent()) {
        sql << QStringLiteral("INSERT INTO T_Common VALUES(1, '{6F1C1D7E-6E0B-4F0B-9A43-0B1D7A5A1C01}', 60, "
                              "'{9B17D4A0-2C6E-4F31-8D52-E0A9B7C3F614}', 5, 2, 10, 0)");
        // arg() fills every place of the lowest marker, so %4 puts Super into both C_Super and
        // C_CanEditLabelType. CAROL gives 4, 'CAROL', NULL, 1, 1, 0, 1, 1, 0, 0.
        for (const TFixtureUser& user : KFixtureUsers)
            sql << QStringLiteral("INSERT INTO T_User (C_ID, C_Name, C_Password, C_Active, C_Super, C_ReadOnly, "
                                  "C_CanEditFolder, C_CanEditLabelType, C_Rights, C_Level) "
                                  "VALUES(%1, '%2', NULL, %3, %4, 0, 1, %4, 0, 0)")
                       .arg(user.Key)
                       .arg(QLatin1String(user.Name))
                       .arg(int(user.Active))
                       .arg(int(user.Super));
        sql << QStringLiteral("INSERT INTO T_GlobalFileOptions(C_ID) VALUES(1)");
        sql << QStringLiteral("INSERT INTO T_FileOptions (C_ID, C_UserID, C_CalendarTaskPaneGVSetting, "
                              "C_GlobalSearchResultGVSetting) VALUES(1, 1, '<a/>', '<b/>')");
        sql << QStringLiteral("INSERT INTO T_Calendar (C_ID, C_CalendarGUID, C_IsGregorianCalendar) VALUES (1, "
                              "'{00000000-0000-0000-0000-0000000000C1}', 1)");
        sql << QStringLiteral("INSERT INTO T_Calendar (C_ID, C_CalendarGUID, C_IsGregorianCalendar) VALUES (2, "
                              "'{00000000-0000-0000-0000-0000000000C2}', 0)");
        for (int n = 1; n <= 11; ++n) {
            // Padding to two digits keeps the last group at twelve: 7 ends in 07, 11 in 11.
            const QString guid =
                QStringLiteral("'{00000000-0000-0000-0000-0000000000%1}'").arg(n, 2, 10, QLatin1Char('0'));
            sql << QStringLiteral("INSERT INTO T_InfoType VALUES (%1, %2)").arg(n).arg(guid);
            // n is the key, the info type and the order at once. The arg() with two texts then
            // fills both places of %2 and the one of %3 in a single pass.
            sql << QStringLiteral("INSERT INTO T_Folder VALUES (%1, 1, 1, %2, %2, %3, 0, NULL, %1, %1, NULL, 1, 1)")
                       .arg(n)
                       .arg(now, guid);
        }
    } else {
        sql << QStringLiteral("INSERT INTO T_Common VALUES(1, '{9B17D4A0-2C6E-4F31-8D52-E0A9B7C3F614}', 3, 0, 0, 0)");
        for (const TFixtureUser& user : KFixtureUsers)
            sql << QStringLiteral("INSERT INTO T_User VALUES(%1, '%2', NULL, %3, %4, 0, 1, %4)")
                       .arg(user.Key)
                       .arg(QLatin1String(user.Name))
                       .arg(int(user.Active))
                       .arg(int(user.Super));
        sql << QStringLiteral("INSERT INTO T_GlobalFileOptions VALUES(1, NULL, NULL, NULL, NULL)");
        sql << QStringLiteral("INSERT INTO T_FileOptions VALUES(1, 1, NULL, '<a/>', '<b/>')");
        sql << QStringLiteral("INSERT INTO T_Calendar VALUES (1, '{00000000-0000-0000-0000-0000000000C1}', NULL, 1)");
        sql << QStringLiteral("INSERT INTO T_Calendar VALUES (2, '{00000000-0000-0000-0000-0000000000C2}', NULL, 0)");
        for (int n = 1; n <= 11; ++n) {
            sql << QStringLiteral("INSERT INTO T_InfoType VALUES (%1, '{00000000-0000-0000-0000-0000000000%2}')")
                       .arg(n)
                       .arg(n, 2, 10, QLatin1Char('0'));
            sql << QStringLiteral("INSERT INTO T_Folder VALUES (%1, 1, 1, %2, %2, NULL, %1, %1, NULL, 1)")
                       .arg(n)
                       .arg(now);
        }
    }
    // Indexed by i in the loop below, so the count of entries and the loop's upper bound must
    // change together. The first entry, 0x20000000, is the same number as the 536870912 of the
    // rows from 13 on.
    const int colours[12] = {0x20000000, 0x8496FC, 0xE49E84, 0x64DEA4, 0xD4E6E4, 0x74B6FC,
                             0xF4EE84,   0x84CED4, 0xF4A6C4, 0xC4CEA4, 0x74E6FC, 0xBFFFCC};
    for (const char* table : {"T_EventLabel", "T_TaskLabel"}) {
        for (int i = 0; i <= 11; ++i)
            sql << QStringLiteral("INSERT INTO %1 VALUES (%2, 0, %2,NULL, %3, %4)")
                       .arg(QLatin1String(table))
                       .arg(i + 1)
                       .arg(i)
                       .arg(colours[i]);
        // Keys 13 to 50 are 38 rows in each table, marked deleted and with label type -1.
        for (int id = 13; id <= 50; ++id)
            sql << QStringLiteral("INSERT INTO %1 VALUES (%2, 1, %2, NULL, -1, 536870912)")
                       .arg(QLatin1String(table))
                       .arg(id);
    }
    // Stands last in the list, after the rows of the new file.
    sql << QStringLiteral("UPDATE T_Common SET C_CreateOK = 1");
    Admin().ExecuteAll(sql);
}
