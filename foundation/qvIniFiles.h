#pragma once

#include "IniFiles.h"

// An ini file held in memory: read from disk once when it is created and
// written back as UTF-8 with a byte-order mark only when asked (SaveIniFile).
// Language files, the lunar-calendar texts, holiday files and the tips file use it.
class TUTF8IniFile : public TMemIniFile {
public:
    // Reads AFileName when it names an existing file (EFOpenError when it cannot
    // be read); a missing file gives an empty ini that keeps the name.
    explicit TUTF8IniFile(const QString& AFileName);

    // Writes the whole content to AFileName, or to FileName when AFileName is
    // empty; EFCreateError when the file cannot be written, the old file and the
    // memory copy staying as they were.
    void SaveIniFile(const QString& AFileName = QString()) const;
};
