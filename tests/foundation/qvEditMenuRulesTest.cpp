/*
 * Holds two tables of cases against two rule functions that are called without any window. One
 * rule turns the state of an edit into the commands its menu offers; the other decides by class
 * name and a flag whether a window is served as an edit. A row carries the input next to the
 * expected answer, and a failing check prints the row's name, so a new rule starts as a new row.
 */
#include "qvEditMenuRules.h"

#include <gtest/gtest.h>

TEST(qvEditMenuRules, EnablesCommandsByTheEditsState)
{
    struct TCase {
        const char* What;
        bool Selection, Password, ReadOnly, Clipboard, CanUndo;
        bool Undo, Cut, Copy, Paste, Delete;
    } cases[] = {
        {"writable with selection", true, false, false, true, true, true, true, true, true, true},
        {"writable without selection", false, false, false, false, false, false, false, false, false, false},
        {"password edit with selection", true, true, false, true, false, false, false, false, true, false},
        {"read-only with selection", true, false, true, false, false, false, false, true, false, false},
        {"read-only password", true, true, true, true, false, false, false, false, true, false},
    };
    for (const TCase& c : cases) {
        // The arguments are adjacent bools, so a swapped pair would still compile; their order
        // must match the input columns of TCase.
        const TqvEditMenuState s = TqvEditMenuState::Of(c.Selection, c.Password, c.ReadOnly, c.Clipboard, c.CanUndo);
        EXPECT_EQ(s.Undo, c.Undo) << c.What;
        EXPECT_EQ(s.Cut, c.Cut) << c.What;
        EXPECT_EQ(s.Copy, c.Copy) << c.What;
        EXPECT_EQ(s.Paste, c.Paste) << c.What;
        EXPECT_EQ(s.Delete, c.Delete) << c.What;
        EXPECT_TRUE(s.SelectAll) << c.What;
    }
}

TEST(qvEditWindowRules, ServesEditClassesAndTextEditsButNotTheExcludedOnes)
{
    struct TCase {
        const char* ClassName;
        bool TextEdit;
        bool Served;
    } cases[] = {
        {"QLineEdit", true, true},
        {"TcxCustomInnerTextEdit", false, true}, // by its ending
        {"tmemo", false, true},                  // by the list, letter case ignored
        {"TEditControl", false, true},
        {"TRVTableInplaceEdit", true, false}, // the rich-text table cell editor
        {"trvtableinplaceedit", true, false},
        {"QTreeView", false, false},
        {"TNoteViewer", true, true}, // a text edit of another name
        {"", true, false},
    };
    // The flag alone does not decide: the excluded cell editor and the empty name are refused
    // although it is true.
    for (const TCase& c : cases)
        EXPECT_EQ(TqvEditWindowRules::IsEditWindow(QString::fromLatin1(c.ClassName), c.TextEdit), c.Served)
            << c.ClassName;
}
