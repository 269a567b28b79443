#pragma once

// The rules of the option pages that need no widgets: reading a spin edit's
// typed text, checking the messenger titles, the display percentage's steps,
// the state a box over several confirmation questions shows, the recently-used
// lists the privacy page offers and the comparison of stored font texts.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class TOptionsPageRules {
public:
    TOptionsPageRules() = delete;

    // ---- Spin edits
    // The integer a typed text gives (blanks around it ignored), AMin when it
    // is no number, kept between AMin and AMax. Never an error.
    static int ReadSpinEditText(const QString& AText, int AMin, int AMax);

    // ---- Messenger titles
    enum class TTitleFault { tfNone, tfEmpty, tfDuplicated };
    struct TTitleCheck {
        // The position (0 to 3) of the first title at fault; -1 when none is.
        int Index = -1;
        TTitleFault Fault = TTitleFault::tfNone;
    };
    // Checks the titles in order, each trimmed: an empty one, or one equal to
    // another of the titles when letter case is ignored, is at fault. The
    // first title at fault is answered.
    static TTitleCheck CheckMessengerTitles(const QStringList& ATitles);

    // ---- Display percentage
    static constexpr int MinDpiPercent = 80;
    static constexpr int MaxDpiPercent = 200;
    static constexpr int DpiPercentStep = 10;
    static int ClampDpiPercent(int APercent);
    static bool CanIncDpiPercent(int APercent) { return APercent < MaxDpiPercent; }
    static bool CanDecDpiPercent(int APercent) { return APercent > MinDpiPercent; }
    // The caption of the button that sets 100: the percentage and "%".
    static QString DpiPercentCaption(int APercent);

    // ---- A box over several confirmation questions
    enum class TQuestionsState { qsNone, qsSome, qsAll };
    // qsAll when every question is asked, qsNone when none is (or there are
    // none), else qsSome.
    static TQuestionsState QuestionsState(const QList<bool>& AAsked);

    // ---- Recently typed texts
    // The recently-used list types in the order of the lines of their names
    // (the text MRUItemTypeNames).
    static const std::array<QString, 10>& MRUItemTypes();
    // The lines of a names text (any line break; a last empty line dropped).
    static QStringList MRUItemTypeNameLines(const QString& ANames);
    // The type of a line 0 to 9; empty for any other line.
    static QString MRUItemTypeOfLine(int ALine);

    // ---- Fonts
    // Two stored font texts name the same font: equal when letter case is ignored.
    static bool SameFontText(const QString& AText1, const QString& AText2);
};
