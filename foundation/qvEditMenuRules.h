#pragma once

// Which commands of the shared edit menu an edit allows.
struct TqvEditMenuState {
    bool Undo = false;
    bool Cut = false;
    bool Copy = false;
    bool Paste = false;
    bool Delete = false;
    bool SelectAll = true;

    bool operator==(const TqvEditMenuState&) const = default;

    // A selection counts only in an edit that does not hide its text behind a
    // password character: Copy needs it, Cut and Delete need it and a writable
    // edit; Paste needs text on the clipboard, Undo something to undo; Select
    // All is always allowed.
    static constexpr TqvEditMenuState Of(bool ASelectionNotEmpty, bool APasswordEcho, bool AReadOnly,
                                         bool AClipboardHasText, bool ACanUndo)
    {
        const bool hasSelection = ASelectionNotEmpty && !APasswordEcho;
        TqvEditMenuState state;
        state.Undo = ACanUndo;
        state.Copy = hasSelection;
        state.Cut = hasSelection && !AReadOnly;
        state.Delete = state.Cut;
        state.Paste = AClipboardHasText;
        state.SelectAll = true;
        return state;
    }
};

#include <QString>
#include <QStringList>

// Which windows the shared edit menu serves, by class name (compared without
// regard to case): the listed edit classes and every class whose name ends
// with "Edit", except the excluded ones; other classes only when they are
// text edits.
struct TqvEditWindowRules {
    static const QStringList& EditClassNames();
    static const QStringList& ExcludedClassNames();
    static bool IsEditWindow(const QString& AClassName, bool AIsTextEdit);
};
