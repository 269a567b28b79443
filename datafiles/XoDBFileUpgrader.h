#pragma once

// The upgrade of data files of older formats. An older file is never opened
// for work: it is copied, format by format along the upgrade chain, into a new
// file of the current format, and the new file is opened instead. The old file
// is never changed, moved or deleted; the intermediate files of the chain are
// deleted when the upgrade ends, whatever its outcome.
//
// The chain, oldest first (a step goes from one position to the next):
//   0  Access format 1   ".xof"    (registered by the Access formats' unit)
//   1  Access format 2   ".cvq"    (registered by the Access formats' unit)
//   2  Firebird format 3 ".cvqx"   TXoFirebirdDBFile
//   3  current format    ".cvqw"   the data-file singleton's class
//
// Each step's copy is done by the upgrader that the target format's class
// makes (UpgradeFromFileOfPreviousVer); the upgraders run one after the other
// in the upgrade dialog. Everything the user sees or answers goes through the
// installed IXoDBFileUpgradeUI (XoDBFileServices); without one no question is
// answered and the upgraders run without a dialog.
//
// Also the answers about data-file types that the file manager needs: which
// format a file name has, what a new file is called, the filters of the open
// dialogs. Path comparisons are case-sensitive; extensions are compared
// without regard to case.

#include "XoDBFileBase.h"

#include <QString>

class TXoDBFileUpgrader {
public:
    static constexpr int ChainLength = 4;
    static constexpr int CurrentPosition = ChainLength - 1;

    // A position of the chain.
    struct TChainLink {
        // nullptr while the format's classes are not part of the program.
        TDBFileClass Class = nullptr;
        // With the dot.
        QString FileExt;
        // The product version its files are listed under in the filters (0: none).
        int32_t ProductVersion = 0;
        // No file of the format is ever written: a step into it is not run, and
        // the next step reads the older file itself (its upgrader converts
        // the rows in memory).
        bool ReadInMemory = false;
    };
    static TChainLink ChainLink(int APosition);
    // Registers the class of a position (the older formats' units; tests).
    // nullptr puts the default back: none for positions 0 and 1,
    // TXoFirebirdDBFile for 2, the singleton's class for 3. With
    // AReadInMemory the format's files are never written (see TChainLink).
    static void SetChainClass(int APosition, TDBFileClass AClass, bool AReadInMemory = false);
    // The position of a class; -1 for a class outside the chain.
    static int ChainPosition(TDBFileClass AClass);

    // Upgrades AOriginalFile to the current format and answers the new file's
    // name: AOriginalFile itself when it has the current format already; empty
    // when the user cancelled. Raises when a step failed (after the
    // intermediate files were deleted). A nullptr type is detected from the
    // name; an empty display name is AOriginalFile. With AShowSuccessInfo the
    // success is told when a new file was made.
    static QString Upgrade(const QString& AOriginalFile, TDBFileClass AOriginalFileType = nullptr,
                           const QString& AOriginalFileDisplayName = QString(), bool AShowSuccessInfo = true);
    // The class of a file by its extension alone (a trailing "bak" is the
    // backup of the kind it copies); the current class for any other
    // extension. nullptr for an older format that is not part of the program.
    static TDBFileClass AutoDetectFileType(const QString& AFile);
    // The chain position of a file name (as AutoDetectFileType).
    static int DetectChainPosition(const QString& AFile);
    // The name under which a new file is made: an existing file keeps its
    // name; a missing one with the extension of an older format gets the
    // current extension.
    static QString AdjustNewFileName(const QString& AFileName);
    // "*" and the current extension.
    static QString GetXoDBFileExt();
    // The patterns of positions 3, 2 and 1, joined by ";".
    static QString GetXoDBFileExts();
    // The filter of the open dialogs: the current files (with the format-2
    // pattern), the files of product versions 3 and 1, and all files; only the
    // current files and all files with AOnlyLatestVersion.
    static QString GetXoDBFileFilter(bool AOnlyLatestVersion);

    // The name of an intermediate file: the original's folder (the documents
    // folder for a file on a remote file system) and name, the first number
    // for which no file exists, and the extension.
    static QString NumberedFileName(const QString& AOriginalFile, const QString& AFileExt);
    // The lines of a loss report shown at most; the rest are counted.
    static constexpr int MaxLostDataLines = 30;
};
