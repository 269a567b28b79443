/*
 * Tests the table model with which a user pairs the columns of an import file with target fields.
 * SetTargets gives the model its possible targets, Load fills one row for each source column with
 * the target a mapping proposes, edits change the rows, and ApplyTo hands the result to a mapping.
 * Targets have to be set before Load, because proposals are checked against them and setting new
 * ones empties the rows.
 */
#include "ImportFieldMappingModel.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// A mapping that answers what it was given and keeps what it is told.
class TFixedMapping : public IImportFieldMapping {
public:
    // Stands in for a real mapping on both sides, as the source of proposals for Load and as the
    // receiver for ApplyTo. A column it does not know gives an empty name, which the model takes
    // as unmapped.
    explicit TFixedMapping(QHash<QString, QString> ATargets = {}) : Targets(std::move(ATargets)) {}
    QString GetTargetFieldName(const QString& ASourceFieldName) const override
    {
        return Targets.value(ASourceFieldName);
    }
    void SetTargetFieldName(const QString& ASourceFieldName, const QString& ATargetFieldName) override
    {
        Targets.insert(ASourceFieldName, ATargetFieldName);
    }
    // Public, so that a test can compare everything ApplyTo has stored in one step.
    QHash<QString, QString> Targets;
};

const TFieldNameDisplayNamePairDynArray KTargets{{QStringLiteral("C_FullName"), QStringLiteral("Full Name")},
                                                 {QStringLiteral("C_Company"), QStringLiteral("Company")},
                                                 {QStringLiteral("C_JobTitle"), QStringLiteral("Job Title")}};

// Puts each row into one string through the model's display data, so captions are compared and not
// field names. An unmapped row ends right after the arrow.
QStringList Shown(const TImportFieldMappingModel& AModel)
{
    QStringList rows;
    for (int row = 0; row < AModel.rowCount(); ++row)
        rows << AModel.index(row, 0).data().toString() + QStringLiteral(" -> ") +
                    AModel.index(row, 1).data().toString();
    return rows;
}

TEST(ImportFieldMappingModelTest, TheRowsShowTheFilesColumnsWithTheCaptionsOfTheProposedTargets)
{
    TImportFieldMappingModel model;
    model.SetTargets(KTargets);
    // a proposal in another letter case takes the target's spelling; one that
    // names no target leaves the column unmapped
    model.Load({"Name", "Firm", "Shoe size"},
               TFixedMapping({{"Name", "c_fullname"}, {"Firm", "C_Company"}, {"Shoe size", "C_ShoeSize"}}));
    EXPECT_EQ(Shown(model), (QStringList{"Name -> Full Name", "Firm -> Company", "Shoe size -> "}));
    EXPECT_EQ(model.TargetFieldName(0), QStringLiteral("C_FullName"));
    EXPECT_EQ(model.TargetFieldName(2), QString());
    EXPECT_EQ(model.SourceFieldName(1), QStringLiteral("Firm"));
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Source Field"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Target Field"));
    EXPECT_TRUE(model.HasAnyTarget());
    // rows outside the list answer nothing
    EXPECT_EQ(model.SourceFieldName(3), QString());
    EXPECT_EQ(model.TargetFieldName(-1), QString());
}

TEST(ImportFieldMappingModelTest, EditedTargetsAreWhatTheMappingIsGiven)
{
    TImportFieldMappingModel model;
    model.SetTargets(KTargets);
    model.Load({"Name", "Firm"}, TFixedMapping({{"Name", "C_FullName"}}));
    int changed = 0;
    // Only the target column can be edited, so each change must be reported for column 1.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& ATopLeft, const QModelIndex&) {
        ++changed;
        EXPECT_EQ(ATopLeft.column(), 1);
    });
    model.SetTargetFieldName(0, QString());
    model.SetTargetFieldName(1, QStringLiteral("C_JOBTITLE"));
    model.SetTargetFieldName(5, QStringLiteral("C_Company")); // no such row
    // Clearing row 0 and setting row 1 give one signal each; the call for row 5 changes nothing
    // and stays silent.
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(Shown(model), (QStringList{"Name -> ", "Firm -> Job Title"}));
    TFixedMapping mapping({{"Name", "C_FullName"}});
    model.ApplyTo(mapping);
    // A cleared row is passed on as an empty name instead of being skipped. Otherwise the mapping
    // would keep its old entry and "Name" would still go to C_FullName. The edited name arrives in
    // the target's own spelling, C_JobTitle.
    EXPECT_EQ(mapping.Targets, (QHash<QString, QString>{{"Name", ""}, {"Firm", "C_JobTitle"}}));

    // a name that is no target clears the row
    model.SetTargetFieldName(1, QStringLiteral("C_Unknown"));
    EXPECT_FALSE(model.HasAnyTarget());
    // Captions are looked up in the target list, ignoring case, so a target has one even when no
    // row uses it.
    EXPECT_EQ(model.CaptionOf(QStringLiteral("c_company")), QStringLiteral("Company"));
    EXPECT_EQ(model.CaptionOf(QStringLiteral("C_Unknown")), QString());
}

TEST(ImportFieldMappingModelTest, AnotherKindsTargetsEmptyTheRowsAndTheHeaderTakesTranslatedCaptions)
{
    TImportFieldMappingModel model;
    model.SetTargets(KTargets);
    model.Load({"Name"}, TFixedMapping({{"Name", "C_FullName"}}));
    // The old rows point to fields that the new kind does not have, so they are dropped and Load
    // has to be called again.
    model.SetTargets({{QStringLiteral("C_Subject"), QStringLiteral("Subject")}});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.setHeaderData(0, Qt::Horizontal, QStringLiteral("Quellfeld")));
    // Captions can be set for the two horizontal sections, 0 and 1, alone; other sections and the
    // vertical header are refused with false.
    EXPECT_FALSE(model.setHeaderData(2, Qt::Horizontal, QStringLiteral("none")));
    EXPECT_FALSE(model.setHeaderData(0, Qt::Vertical, QStringLiteral("none")));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Quellfeld"));
}

} // namespace
