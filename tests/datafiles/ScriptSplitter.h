#pragma once

// TEST SCAFFOLDING. A tiny reader of the schema scripts, just enough for the
// tests of this folder. The program's own script runner belongs to the
// connection layer; nothing outside the tests uses this.

#include <QString>
#include <QStringList>

namespace ScriptSplitter {

// The sections of a script: the texts between the ";;;;" separators.
QStringList SplitSections(const QString& AScript);

// The statements of a section, without their terminators and trimmed. The
// terminator is ";" until a "SET TERM x ;" statement changes it (the SET TERM
// statements themselves are consumed); quoted text ('...' and "...") is kept
// whole and comments (-- to the line end, /* ... */) are dropped.
QStringList SplitStatements(const QString& ASection);

// A privilege section for one user: every "%USER_NAME%" (any letter case)
// becomes the name as a quoted identifier, double quotes inside doubled.
QString ForUser(const QString& ASection, const QString& AUserName);

} // namespace ScriptSplitter
