/*
 * Gives the in-memory ini a save that defaults to its own file name.
 */
#include "qvIniFiles.h"

TUTF8IniFile::TUTF8IniFile(const QString& AFileName) : TMemIniFile(AFileName) {}

void TUTF8IniFile::SaveIniFile(const QString& AFileName) const
{
    SaveToFile(AFileName.isEmpty() ? FileName() : AFileName);
}
