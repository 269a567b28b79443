#pragma once

// The default paragraph, background and margin settings of new rich-text
// documents, kept in section "RichViewEdit" of the user options file. The
// object keeps nothing but the ini file it is given: every property reads the
// file when asked and writes it when set. Enumerations are stored as their
// ordinals.

#include "Graphics.h"
#include "qvSole.h"

#include <QString>

#include <cstdint>

class TCustomIniFile;

enum class TRVAlignment { rvaLeft, rvaRight, rvaCenter, rvaJustify };
enum class TRVLineSpacingType { rvlsPercent, rvlsSpaceBetween, rvlsLineHeightAtLeast, rvlsLineHeightExact };
enum class TBackgroundStyle {
    bsNoBitmap,
    bsStretched,
    bsTiled,
    bsTiledAndScrolled,
    bsCentered,
    bsTopLeft,
    bsTopRight,
    bsBottomLeft,
    bsBottomRight
};

class TqvRichViewEditOptions {
public:
    TqvRichViewEditOptions() = default;
    TqvRichViewEditOptions(const TqvRichViewEditOptions&) = delete;
    TqvRichViewEditOptions& operator=(const TqvRichViewEditOptions&) = delete;

    static TqvRichViewEditOptions* Sole(bool ACreate = true);

    // The user options file (not owned); the user options hand it over at
    // start-up and take it back when they go. Without one every property
    // answers its default and writes nothing.
    TCustomIniFile* IniFile() const { return FIniFile; }
    void SetIniFile(TCustomIniFile* AIniFile) { FIniFile = AIniFile; }

    TRVAlignment DefaultParaAlignment() const;
    void SetDefaultParaAlignment(TRVAlignment AValue);
    int32_t DefaultParaFirstIndent() const;
    void SetDefaultParaFirstIndent(int32_t AValue);
    int32_t DefaultParaLeftIndent() const;
    void SetDefaultParaLeftIndent(int32_t AValue);
    int32_t DefaultParaRightIndent() const;
    void SetDefaultParaRightIndent(int32_t AValue);
    int32_t DefaultParaSpaceBefore() const;
    void SetDefaultParaSpaceBefore(int32_t AValue);
    int32_t DefaultParaSpaceAfter() const;
    void SetDefaultParaSpaceAfter(int32_t AValue);
    // Per cent with the percent spacing type: 130 when the interface language
    // is Chinese (simplified or traditional), else 100, when not stored.
    int32_t DefaultParaLineSpacing() const;
    void SetDefaultParaLineSpacing(int32_t AValue);
    TRVLineSpacingType DefaultParaLineSpacingType() const;
    void SetDefaultParaLineSpacingType(TRVLineSpacingType AValue);
    // clNone when not stored.
    TColor DefaultBackgroundColor() const;
    void SetDefaultBackgroundColor(TColor AValue);
    TBackgroundStyle DefaultBackgroundStyle() const;
    void SetDefaultBackgroundStyle(TBackgroundStyle AValue);
    // Stored as the file name alone; read as the options file's folder plus
    // that name, or empty when nothing is stored or no such file lies there.
    QString DefaultBackgroundBitmap() const;
    void SetDefaultBackgroundBitmap(const QString& AValue);
    // -1 (the editor's own margin) when not stored.
    int32_t DefaultLeftMargin() const;
    void SetDefaultLeftMargin(int32_t AValue);
    int32_t DefaultRightMargin() const;
    void SetDefaultRightMargin(int32_t AValue);
    int32_t DefaultTopMargin() const;
    void SetDefaultTopMargin(int32_t AValue);
    int32_t DefaultBottomMargin() const;
    void SetDefaultBottomMargin(int32_t AValue);

private:
    int32_t ReadInt(const char* AKey, int32_t ADefault) const;
    void WriteInt(const char* AKey, int32_t AValue);

    TCustomIniFile* FIniFile = nullptr;
};
