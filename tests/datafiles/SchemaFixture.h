#pragma once

// Test fixture of the schema tests: a new database built from one of the two
// schema scripts, with the first rows a new file gets and a few users whose
// names stand for server users (the embedded engine trusts any user name).

#include "FbTestDb.h"
#include "TestSupport.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

#include <ostream>

enum class TSchemaScript { Current, V3 };

// The whole text of a built-in script.
QString SchemaScriptText(TSchemaScript AScript);
// Section 0 (the schema) to 3 (grants of a super user) of a built-in script.
QString SchemaScriptSection(TSchemaScript AScript, int AIndex);
const char* SchemaScriptName(TSchemaScript AScript);
inline constexpr TSchemaScript KBothScripts[] = {TSchemaScript::Current, TSchemaScript::V3};
inline void PrintTo(TSchemaScript AScript, std::ostream* AOut)
{
    *AOut << SchemaScriptName(AScript);
}

// The users of the fixture, with their T_User keys: SYSDBA (1, super), ALICE
// (2) and BOB (3) ordinary, CAROL (4) super, DAVE (5) ordinary but inactive.
struct TFixtureUser {
    int Key;
    const char* Name;
    bool Super;
    bool Active;
};
extern const TFixtureUser KFixtureUsers[5];

class TSchemaFile {
public:
    explicit TSchemaFile(TSchemaScript AScript);
    TSchemaScript Script() const { return FScript; }
    bool IsCurrent() const { return FScript == TSchemaScript::Current; }
    const QString& Path() const { return FPath; }
    // The administrator's attachment (SYSDBA).
    TFbTestDb& Admin() { return As(QStringLiteral("SYSDBA")); }
    // An attachment under a user name, opened on first use and kept.
    TFbTestDb& As(const QString& AUser);
    // Runs a privilege section (1 revoke, 2 ordinary, 3 super) for a user.
    void RunPrivileges(int ASection, const QString& AUser);

private:
    void InsertFirstRows();

    TSchemaScript FScript;
    TTestDir FDir;
    QString FPath;
    std::map<QString, std::unique_ptr<TFbTestDb>> FAttachments;
};
