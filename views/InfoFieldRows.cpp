/*
 * Keeps the ordered rows of the all-fields pane and works out which are shown. Grouping is by
 * position alone: an editor row belongs to the nearest category row above it, so moving a row can
 * change its category. Add refuses a repeated name, which lets the lookups by name stop at the
 * first match.
 */
#include "InfoFieldRows.h"

#include "DataSet.h"
#include "Exception.h"
#include "XoTypes.h"

namespace {
const QLatin1String PriorityFieldName("C_Priority");
} // namespace

int TInfoFieldRows::IndexOfName(const QString& AName) const
{
    for (int i = 0; i < Count(); ++i)
        if (FRows[static_cast<size_t>(i)].Name == AName)
            return i;
    return -1;
}

// The pointer leads into the vector, so a later Add or Move can make it invalid.
TInfoFieldRow* TInfoFieldRows::FindRow(const QString& AName)
{
    const int index = IndexOfName(AName);
    return index < 0 ? nullptr : &FRows[static_cast<size_t>(index)];
}

int TInfoFieldRows::Add(const TInfoFieldRow& ARow)
{
    if (ARow.Name.isEmpty())
        throw EArgumentException(QStringLiteral("A row of the all-fields pane needs a name"));
    if (IndexOfName(ARow.Name) >= 0)
        throw EArgumentException(QStringLiteral("The all-fields pane has a row named \"%1\" already").arg(ARow.Name));
    FRows.push_back(ARow);
    return Count() - 1;
}

void TInfoFieldRows::Move(int AFromIndex, int AToIndex)
{
    if (AFromIndex < 0 || AFromIndex >= Count() || AToIndex < 0 || AToIndex >= Count())
        throw EArgumentException(QStringLiteral("No row %1 or %2 to move").arg(AFromIndex).arg(AToIndex));
    if (AFromIndex == AToIndex)
        return;
    TInfoFieldRow row = std::move(FRows[static_cast<size_t>(AFromIndex)]);
    FRows.erase(FRows.begin() + AFromIndex);
    // AToIndex counts in the list without the row, so the row ends exactly there: in A B C D,
    // moving 0 to 2 leaves B C D, then gives B C A D.
    FRows.insert(FRows.begin() + AToIndex, std::move(row));
}

int TInfoFieldRows::CategoryOf(int AIndex) const
{
    if (Row(AIndex).IsCategory)
        return -1;
    for (int i = AIndex - 1; i >= 0; --i)
        if (FRows[static_cast<size_t>(i)].IsCategory)
            return i;
    return -1;
}

void TInfoFieldRows::RefreshVisible(const std::function<bool(const TInfoFieldRow&)>& AIsRowShown)
{
    for (TInfoFieldRow& row : FRows)
        if (!row.IsCategory)
            row.Visible = AIsRowShown(row);
    // from the last row up: a category row sees the rows below it up to the next category
    bool anyShownBelow = false;
    for (auto row = FRows.rbegin(); row != FRows.rend(); ++row) {
        if (row->IsCategory) {
            row->Visible = anyShownBelow;
            // Reset so that rows of this category do not show the one above; a category without
            // editor rows is hidden.
            anyShownBelow = false;
        } else if (row->Visible) {
            anyShownBelow = true;
        }
    }
}

bool TInfoFieldRows::IsFieldInShowFieldRange(int ARange, const TField* AField)
{
    if (!AField)
        return false;
    switch (ARange) {
    case ShowAllFields:
        return true;
    case ShowFilledFields:
        // This exception applies to the filled range alone, so a normal priority that has a text
        // is in neither the filled nor the empty range.
        if (AField->FieldName().compare(PriorityFieldName, Qt::CaseInsensitive) == 0)
            return AField->AsInteger() != static_cast<int>(TXoPriority::xopNormal);
        return !AField->IsNull() && !AField->AsString().isEmpty();
    case ShowEmptyFields:
        return AField->IsNull() || AField->AsString().isEmpty();
    default:
        return false;
    }
}

int RowHeaderWidthToApply(int AStoredWidth, int AMinWidth)
{
    return AStoredWidth >= AMinWidth ? AStoredWidth : -1;
}
