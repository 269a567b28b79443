/*
 * Holds a grid's layout as an owned, ordered list of columns plus a few scalar settings, and turns
 * it into text and back through TXmlSerializer. The position in FColumns is the display order, so
 * moving or sorting columns changes the layout itself. Reading a text fills the object in place,
 * which is why Reset restores the defaults first.
 */
#include "qvGridViewSetting.h"

#include "Exception.h"

#include <algorithm>

TGridColumnInfo::TGridColumnInfo(const QString& AColumnName, int32_t AWidth, bool AVisible, bool AFixed)
    : FColumnName(AColumnName), FWidth(AWidth), FVisible(AVisible), FFixed(AFixed)
{
}

TGridViewSetting::TGridViewSetting(const QString& ADefaultStretchColumnName, const QString& AGridViewSetting)
    : FSortInfo(std::make_unique<TDataSetSortInfo>())
{
    // Reset clears FSortInfo, so the initialiser list has to make it first.
    Reset(ADefaultStretchColumnName, AGridViewSetting);
}

TGridViewSetting::~TGridViewSetting() = default;

void TGridViewSetting::SetAsDefault()
{
    ClearColumns();
    FGridViewType = TGridViewType::gvtAuto;
    FCardLayoutDirection = TCardLayoutDirection::cldHorizontal;
    FCardWidth = DefaultCardWidth;
}

void TGridViewSetting::Reset(const QString& ADefaultStretchColumnName, const QString& AGridViewSetting)
{
    FSortInfo->Clear();
    FFilterInfo.clear();
    SetAsDefault();
    // Set before the text is read: a text with its own stretch column replaces the default, one
    // without keeps it.
    FStretchColumnName = ADefaultStretchColumnName;
    if (!AGridViewSetting.isEmpty())
        SetAsString(AGridViewSetting);
}

void TGridViewSetting::SetGridViewType(TGridViewType AValue)
{
    // The enumeration runs from 0 to 3; a cast ordinal such as 7 leaves the current type.
    if (AValue >= TGridViewType::gvtAuto && AValue <= TGridViewType::gvtTree)
        FGridViewType = AValue;
}

void TGridViewSetting::SetCardLayoutDirection(TCardLayoutDirection AValue)
{
    if (AValue == TCardLayoutDirection::cldHorizontal || AValue == TCardLayoutDirection::cldVertical)
        FCardLayoutDirection = AValue;
}

TGridColumnInfo* TGridViewSetting::AddColumn(const QString& AColumnName, int32_t AWidth, bool AVisible, bool AFixed)
{
    // Names are not checked for duplicates. The setting owns the column; the returned pointer
    // survives moves and sorting and ends with ClearColumns.
    FColumns.push_back(std::make_unique<TGridColumnInfo>(AColumnName, AWidth, AVisible, AFixed));
    return FColumns.back().get();
}

void TGridViewSetting::ClearColumns()
{
    FColumns.clear();
}

TGridColumnInfo* TGridViewSetting::Columns(int AIndex) const
{
    if (AIndex < 0 || AIndex >= ColumnCount())
        throw EArgumentOutOfRangeException(
            QStringLiteral("Column index %1 is outside the %2 columns").arg(AIndex).arg(ColumnCount()));
    return FColumns[static_cast<size_t>(AIndex)].get();
}

TGridColumnInfo* TGridViewSetting::FindColumn(const QString& AColumnName, int& AIndex) const
{
    for (int i = 0; i < ColumnCount(); ++i) {
        if (FColumns[static_cast<size_t>(i)]->ColumnName().compare(AColumnName, Qt::CaseInsensitive) == 0) {
            AIndex = i;
            return FColumns[static_cast<size_t>(i)].get();
        }
    }
    AIndex = -1;
    return nullptr;
}

TGridColumnInfo* TGridViewSetting::FindColumn(const QString& AColumnName) const
{
    int index = -1;
    return FindColumn(AColumnName, index);
}

void TGridViewSetting::SetColumnIndex(const QString& AColumnName, int ANewIndex)
{
    // An unknown name gives nullptr, which the other overload ignores.
    SetColumnIndex(FindColumn(AColumnName), ANewIndex);
}

void TGridViewSetting::SetColumnIndex(TGridColumnInfo* AColumn, int ANewIndex)
{
    auto it = std::find_if(FColumns.begin(), FColumns.end(), [AColumn](const auto& c) { return c.get() == AColumn; });
    if (!AColumn || it == FColumns.end())
        return;
    // Taken out of its slot first, or erase would free the column.
    std::unique_ptr<TGridColumnInfo> column = std::move(*it);
    FColumns.erase(it);
    // Clamped after the removal, so the index counts the remaining columns: in A, B, C, moving A
    // to 2 gives B, C, A; 9 gives the same and -1 puts it first.
    const int index = std::clamp(ANewIndex, 0, ColumnCount());
    FColumns.insert(FColumns.begin() + index, std::move(column));
}

void TGridViewSetting::SortColumn(
    const std::function<int(const QString& AColumnName1, const QString& AColumnName2)>& ACompareColumnOrder)
{
    // Columns that compare equal keep their present order.
    std::stable_sort(FColumns.begin(), FColumns.end(), [&ACompareColumnOrder](const auto& a, const auto& b) {
        return ACompareColumnOrder(a->ColumnName(), b->ColumnName()) < 0;
    });
}

QString TGridViewSetting::AsString()
{
    return TXmlSerializer::Serialize(this);
}

void TGridViewSetting::SetAsString(const QString& AValue)
{
    TXmlSerializer::Deserialize(this, AValue);
}

QObject* TGridViewSetting::AddItem()
{
    // The blank column is already in the list when the caller fills it.
    return AddColumn(QString(), 0, false, false);
}

#include "moc_qvGridViewSetting.cpp"
