#pragma once

#include "Graphics.h"
#include "qvOfficeTheme.h"

#include <QPalette>
#include <QString>
#include <QStringList>

// A skin as it is read from its file: the palette of the whole program, the
// colours the program paints with itself, and an optional style sheet.
//
// A skin file "<name>.skn" in the program's "Skins" folder is a UTF-8 ini text:
//   [Palette]  colour roles of Qt's palette (Window, WindowText, Base,
//              AlternateBase, Text, Button, ButtonText, Highlight, ...);
//   [Colors]   the painter's colours (Header, HeaderTo, HeaderText, Content,
//              ContentTo, ContentText, ContentEven, ContentOdd, Border,
//              Separator, SeparatorTo, SizeGripArea, FormContent,
//              FormContentText, FooterText, and NavPaneHeader, NavPaneHeaderTo,
//              NavPaneHeaderText for skins that draw pane captions themselves);
//   [General]  StyleSheet = a style-sheet file beside the skin ("<name>.qss"
//              is used when the key is missing and that file exists).
// Colours are "#rrggbb" or the stored colour forms ("clRed", "$00FF8000").
// Colours a skin leaves out come from its palette, palette roles from the
// plain look (Qt's Fusion style).
struct TqvSkin {
    QString Name;
    QPalette Palette;
    TqvPainterColors Colors;
    QString StyleSheet;

    // Reads a skin file; raises EFOpenError when it cannot be read and
    // EConvertError naming the key for a colour that is no colour.
    static TqvSkin LoadFromFile(const QString& AFileName);
};

// The colours of the active skin for code that paints by itself.
class TqvSkinInfo {
public:
    TColor ContentEvenColor() const;
    TColor ContentOddColor() const;
    TColor FormContentColor() const;
    TColor FormContentTextColor() const;
    TColor FormStatusBarTextColor() const;
};

// Chooses, applies and remembers the program's skin. Qt's Fusion style is the
// base of every skin; without a "Skins" folder the program keeps plain Fusion.
class TQvDxSkins {
public:
    // The program's skin folder ("Skins" beside the program), with a trailing "/".
    static QString SkinsPath();
    // Tests point it elsewhere; empty restores the program's.
    static void SetSkinsPath(const QString& APath);
    // The file of the user's choice: "Skins.ini" in the folder "Skins" of the
    // user's data folder (the program's own "Skins" folder in the portable
    // edition), section "General", key "Skin".
    static QString SkinChoiceFileName();

    // The names of the "*.skn" files of the skin folder, sorted.
    static QStringList GetSkinNames();
    // The user's skin when its file exists, else the program's default skin
    // ("Skins.ini" of the skin folder, key "DefaultSkin") when its file exists,
    // else the first skin; empty when there is none.
    static QString GetActiveSkinName();
    // Loads a skin and applies it to the whole program, tells every window
    // (message 2997 to every control) and remembers the choice. A skin file
    // that cannot be read raises before anything changes.
    static void SetActiveSkin(const QString& ASkinName);
    // The skin in use; empty for the plain look.
    static QString CurrentSkinName();
    // Start-up: the remembered skin when the skin folder exists and holds one,
    // else the plain look. A skin that cannot be loaded leaves the plain look.
    static void Initialize();
    // The plain look: Fusion with its own palette and no style sheet.
    static void UsePlainLook();
    static TqvSkinInfo& GetSkinInfo();

private:
    static void Apply(const TqvSkin* ASkin);
    static void NotifySkinChanged();
};
