#pragma once

// The rows of a record's all-fields pane, without widgets: category rows that
// group the editor rows below them (up to the next category row), editor rows
// each bound to one column, which rows a field range shows, and the stored
// width of the row headers.

#include "XoTypes.h"

#include <QString>

#include <functional>
#include <vector>

class TField;

// How an editor row shows and edits its value.
enum class TInfoFieldEditorKind {
    fekDefault,    // by the column's type: a check box for yes/no columns, else text
    fekText,       // a one-line text
    fekNumber,     // a number typed as text
    fekDate,       // a date without time: the time is neither shown nor saved
    fekDateTime,   // a date with its time
    fekImageCombo, // one of a list of values, shown by its description
    fekCheckBox    // yes or no (0 or 1 in an integer column, or a boolean): a check box
};

struct TInfoFieldRow {
    // The grid's name and the field name for an editor row ("grdAllFieldsC_Subject").
    QString Name;
    QString Caption;
    // The column the row is bound to; empty for a category row.
    QString FieldName;
    bool IsCategory = false;
    TInfoFieldEditorKind EditorKind = TInfoFieldEditorKind::fekDefault;
    bool Editable = true;
    bool AlignLeft = false;
    // The values of an image-combo row.
    TXoImageComboItems ComboItems;
    bool Visible = true;
    // The shown text when the row computes it (from several fields of the
    // record, say); empty: the field's own text.
    std::function<QString()> GetDisplayText;
    // Whether the row's value is a secret hidden at the moment: its cell
    // editor then shows the typed text masked too. Empty: never hidden.
    std::function<bool()> IsMasked;
};

// Which rows a pane shows.
enum : int { ShowAllFields = 0, ShowFilledFields = 1, ShowEmptyFields = 2 };

class TInfoFieldRows {
public:
    int Count() const { return static_cast<int>(FRows.size()); }
    const TInfoFieldRow& Row(int AIndex) const { return FRows.at(static_cast<size_t>(AIndex)); }
    TInfoFieldRow& Row(int AIndex) { return FRows.at(static_cast<size_t>(AIndex)); }
    // The row of that name (letter case counts); -1 when none.
    int IndexOfName(const QString& AName) const;
    TInfoFieldRow* FindRow(const QString& AName);

    // Adds the row at the end and answers its index. A row without a name, or
    // with the name of another row, raises EArgumentException and adds nothing.
    int Add(const TInfoFieldRow& ARow);
    // Moves a row to another place; the rows in between shift by one.
    void Move(int AFromIndex, int AToIndex);

    // The category row an editor row belongs to: the nearest category row
    // above it; -1 for a category row and for rows above the first category.
    int CategoryOf(int AIndex) const;

    // Shows each editor row for which AIsRowShown answers true and hides the
    // others; then each category row is shown exactly when one of the editor
    // rows between it and the next category row is shown.
    void RefreshVisible(const std::function<bool(const TInfoFieldRow&)>& AIsRowShown);

    // Whether a field's row belongs to a range: no field never does; range 0
    // takes every field; range 1 (filled) a field with a value whose text is
    // not empty, the priority ("C_Priority") only when it is not normal; range
    // 2 (empty) a null field or one whose text is empty; any other range none.
    static bool IsFieldInShowFieldRange(int ARange, const TField* AField);

private:
    std::vector<TInfoFieldRow> FRows;
};

// The narrowest row-header width a pane takes from the stored settings.
inline constexpr int MinRowHeaderWidth = 24;
// The stored row-header width when a pane may apply it (not below AMinWidth),
// else -1: the pane keeps its own.
int RowHeaderWidthToApply(int AStoredWidth, int AMinWidth = MinRowHeaderWidth);
