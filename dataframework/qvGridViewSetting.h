#pragma once

// The saved layout of a grid: which columns show, their order and widths, the
// sort order, the card layout and a filter text, with its XML text form (the
// serializer's form of the object, root element "TGridViewSetting"). Grids,
// the view settings of each user and the file options store these texts.

#include "qvDataSetSortInfo.h"
#include "qvSole.h"
#include "qvXmlSerializer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// How a list shows its records; stored as its ordinal.
enum class TGridViewType { gvtAuto, gvtTable, gvtCard, gvtTree };
enum class TCardLayoutDirection { cldHorizontal, cldVertical };

// One column of a grid (named after the grid item).
class TGridColumnInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ColumnName READ ColumnName WRITE SetColumnName)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Fixed READ Fixed WRITE SetFixed)
public:
    TGridColumnInfo() = default;
    TGridColumnInfo(const QString& AColumnName, int32_t AWidth, bool AVisible, bool AFixed);

    QString ColumnName() const { return FColumnName; }
    void SetColumnName(const QString& AValue) { FColumnName = AValue; }
    // In pixels.
    int32_t Width() const { return FWidth; }
    void SetWidth(int32_t AValue) { FWidth = AValue; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue) { FVisible = AValue; }
    // The column is not offered for customisation.
    bool Fixed() const { return FFixed; }
    void SetFixed(bool AValue) { FFixed = AValue; }

private:
    QString FColumnName;
    int32_t FWidth = 0;
    bool FVisible = false;
    bool FFixed = false;
};

class TGridViewSetting : public QObject, public TNoRefInterfacedObject, public ISerializableObjectList {
    Q_OBJECT
    Q_PROPERTY(QString StretchColumnName READ StretchColumnName WRITE SetStretchColumnName)
    Q_PROPERTY(TDataSetSortInfo* SortInfo READ SortInfo)
    Q_PROPERTY(QString FilterInfo READ FilterInfo WRITE SetFilterInfo)
    Q_PROPERTY(TGridViewType GridViewType READ GridViewType WRITE SetGridViewType)
    Q_PROPERTY(TCardLayoutDirection CardLayoutDirection READ CardLayoutDirection WRITE SetCardLayoutDirection)
    Q_PROPERTY(int CardWidth READ CardWidth WRITE SetCardWidth)
public:
    // The card width of a new setting.
    static constexpr int32_t DefaultCardWidth = 200;

    // No columns, no sort fields, the defaults, the stretch column; then the
    // text when it is not empty.
    explicit TGridViewSetting(const QString& ADefaultStretchColumnName = QString(),
                              const QString& AGridViewSetting = QString());
    ~TGridViewSetting() override;

    // No columns, table type automatic, horizontal cards 200 pixels wide; the
    // stretch column, the filter and the sort fields stay as they are.
    void SetAsDefault();
    // Makes the setting as new as the constructor does, with the same arguments.
    void Reset(const QString& ADefaultStretchColumnName, const QString& AGridViewSetting);

    QString StretchColumnName() const { return FStretchColumnName; }
    void SetStretchColumnName(const QString& AValue) { FStretchColumnName = AValue; }
    TDataSetSortInfo* SortInfo() const { return FSortInfo.get(); }
    // Kept for the owner of the setting; the grids neither read nor write it.
    QString FilterInfo() const { return FFilterInfo; }
    void SetFilterInfo(const QString& AValue) { FFilterInfo = AValue; }
    TGridViewType GridViewType() const { return FGridViewType; }
    // An ordinal that is no view type is ignored.
    void SetGridViewType(TGridViewType AValue);
    TCardLayoutDirection CardLayoutDirection() const { return FCardLayoutDirection; }
    void SetCardLayoutDirection(TCardLayoutDirection AValue);
    int32_t CardWidth() const { return FCardWidth; }
    void SetCardWidth(int32_t AValue) { FCardWidth = AValue; }

    // ---- Columns, in display order
    TGridColumnInfo* AddColumn(const QString& AColumnName, int32_t AWidth, bool AVisible, bool AFixed);
    void ClearColumns();
    int ColumnCount() const { return static_cast<int>(FColumns.size()); }
    // Raises EArgumentOutOfRangeException for an index outside the list.
    TGridColumnInfo* Columns(int AIndex) const;
    // The first column of that name (letter case ignored) and its index;
    // nullptr and -1 when there is none.
    TGridColumnInfo* FindColumn(const QString& AColumnName, int& AIndex) const;
    TGridColumnInfo* FindColumn(const QString& AColumnName) const;
    // Moves the column to ANewIndex (clamped to the list); nothing for a name
    // or column that is not in the list.
    void SetColumnIndex(const QString& AColumnName, int ANewIndex);
    void SetColumnIndex(TGridColumnInfo* AColumn, int ANewIndex);
    // Sorts the columns by a comparison of two column names (negative: the
    // first goes first); stable.
    void
    SortColumn(const std::function<int(const QString& AColumnName1, const QString& AColumnName2)>& ACompareColumnOrder);

    // ---- Text form
    QString AsString();
    // Reads a text: attributes that are missing leave their values, the columns
    // are refilled from the text; an empty text or one that is not well-formed
    // XML changes nothing.
    void SetAsString(const QString& AValue);

    // ---- ISerializableObjectList: a new column is empty, hidden and not fixed.
    QObject* AddItem() override;
    void Clear() override { ClearColumns(); }
    int Count() const override { return ColumnCount(); }
    QObject* Items(int AIndex) const override { return Columns(AIndex); }

private:
    std::vector<std::unique_ptr<TGridColumnInfo>> FColumns;
    std::unique_ptr<TDataSetSortInfo> FSortInfo;
    QString FStretchColumnName;
    QString FFilterInfo;
    TGridViewType FGridViewType = TGridViewType::gvtAuto;
    TCardLayoutDirection FCardLayoutDirection = TCardLayoutDirection::cldHorizontal;
    int32_t FCardWidth = DefaultCardWidth;
};
