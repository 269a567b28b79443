// The record-list page's searches and the field lists it offers to the search
// panel, the import wizard and the export wizard.

#include "AdvancedFindFrm.h"
#include "DataSet.h"
#include "InfoViewBaseFrm.h"
#include "PasswordObject.h"
#include "QvPanel.h"
#include "WorkPageIntf.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvConnection.h"
#include "qvCxGridExtender.h"
#include "qvDxBarUtils.h"

#include <QMenu>
#include <QVBoxLayout>

namespace {

// Text (strings, memos, character large objects) for text, date, time and
// date-time for dates.
bool FieldTypeSuits(TFieldType AType, TFieldDataKind AFieldDataKind)
{
    // Any value other than fdkText takes the date branch, so a further data kind would need a case
    // of its own here.
    return AFieldDataKind == TFieldDataKind::fdkText ? IsTextFieldType(AType) : IsDateTimeFieldType(AType);
}

// Field names are compared without regard to case, so "c_comment" and "C_Comment" count as the
// same field.
bool SameName(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

QString CommentCaption()
{
    // The hot-key mark is stripped because the text serves here as a field title, not as a menu
    // caption.
    return TqvDxBarUtils::StripHotKeyText(TXoRSStore::Sole()->Comment());
}

// These two fields are added to the import and export lists by name, after the grid columns, so
// they can be offered without a column that shows them.
const QString CommentFieldName = QStringLiteral("C_Comment");
const QString FolderIDFieldName = QStringLiteral("C_FolderID");

// The page's answer to the search panel: the page's list, and for dates the
// creation and last modification times at its end.
class TPageFindFieldInfoProvider : public IFindFieldInfoProvider {
public:
    using TGetter = std::function<void(TFieldDataKind, TFindFieldInfoDynArray&)>;
    // The getter is kept and called on each request, so the answer follows the page's columns as
    // they are at that moment.
    explicit TPageFindFieldInfoProvider(TGetter AGetter) : FGetter(std::move(AGetter)) {}
    void GetFindFieldInfos(TFieldDataKind AFieldDataKind, TFindFieldInfoDynArray& AFindFieldInfos) override
    {
        // The getter must run first: the page's GetFindFieldInfos assigns the array instead of
        // appending to it, so entries added before this call would be lost.
        FGetter(AFieldDataKind, AFindFieldInfos);
        if (AFieldDataKind != TFieldDataKind::fdkDateTime)
            return;
        const TXoRSStore* texts = TXoRSStore::Sole();
        TFindUtils::AddFindFieldInfoToArray(AFindFieldInfos, texts->TitleOfCreationTimeField(),
                                            QStringLiteral("C_CreationTime"));
        TFindUtils::AddFindFieldInfoToArray(AFindFieldInfos, texts->TitleOfLastModificationTimeField(),
                                            QStringLiteral("C_LastModificationTime"));
    }

private:
    TGetter FGetter;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The search page

void TInfoViewBaseForm::ShowAdvancedFind()
{
    // 1. no rows until the first search
    ShowInfos(QStringLiteral("1<>1"));
    // The panel is built on the first call only; later calls just empty the list and set the
    // caption border again.
    if (!FAdvancedFindForm) {
        // The page keeps the provider in a member because the panel receives a bare pointer to it,
        // and the lambda captures the page itself. The provider has to stay alive for as long as
        // the panel may ask for fields.
        if (!FFindFieldInfoProvider)
            FFindFieldInfoProvider = std::make_unique<TPageFindFieldInfoProvider>(
                [this](TFieldDataKind AKind, TFindFieldInfoDynArray& AInfos) { GetFindFieldInfos(AKind, AInfos); });
        FAdvancedFindForm = TqvBaseForm::Create<TAdvancedFindForm>(this);
        // A form is a top-level window by default; the plain widget flag lets it sit inside the
        // page's layout.
        FAdvancedFindForm->setWindowFlags(Qt::Widget);
        // the caption bar stays at the very top, the panel directly below it
        PageLayout()->removeWidget(pnlCaption());
        PageLayout()->insertWidget(0, pnlCaption());
        PageLayout()->insertWidget(1, FAdvancedFindForm);
        FAdvancedFindForm->Initialize(GetInfoClass(), FFindFieldInfoProvider.get(), this, GetMainSearchText());
        FAdvancedFindForm->show();
        // the panes share what the panel leaves
        ApplyPaneLayout(false);
    }
    pnlCaption()->SetShowBottomBorder(true);
}

int TInfoViewBaseForm::SearchPaneHeight() const
{
    // Before ShowAdvancedFind has made the panel it takes no height, so the answer is 0.
    return FAdvancedFindForm ? FAdvancedFindForm->height() : 0;
}

// Builds one SQL condition from the chosen groups and the panel's condition, shows the matching
// records and answers their number. The structured condition and the conversion function are not
// used, since ACondition already holds the finished SQL.
int TInfoViewBaseForm::ExecuteFind(const QString& ACondition, const TFindCondition&, const TFindConditionToSQLFunc&)
{
    // 1. the chosen groups (without a navigator: every record not in the recycle bin)
    QString condition;
    if (FFindInfoFoldersConditionInfo)
        condition = FFindInfoFoldersConditionInfo->GetFoldersCondition();
    else
        condition = QStringLiteral("C_DeletedFlag=") + TXoDBFileBase::Sole()->Conn()->BoolToSQL(false);
    // An empty panel condition is left out of the combination, so such a search lists whatever the
    // group condition alone selects.
    if (!ACondition.isEmpty())
        condition = TFindUtils::CombineCondition(TConditionCombinationKind::cckAnd, condition, ACondition);
    ShowInfos(condition);
    // The count is read after ShowInfos so that it belongs to the new condition; without a data
    // set it is 0.
    return FInfoViewDataSet ? FInfoViewDataSet->DataSet()->RecordCount() : 0;
}

void TInfoViewBaseForm::ClearFindResult()
{
    // The condition is false for every row, so the page shows an empty list while its data set and
    // columns stay usable.
    ShowInfos(QStringLiteral("1<>1"));
}

// ---------------------------------------------------------------------------------------------
// The search fields

void TInfoViewBaseForm::GetFindFieldInfos(TFieldDataKind AFieldDataKind, TFindFieldInfoDynArray& AFindFieldInfos)
{
    // The group list in step a is assigned to the output array and the later steps append to it,
    // so step a has to stay first. Whatever the caller had in the array is replaced.
    TInfoClass infoClass = GetInfoClass();
    // a. the kind's groups
    AFindFieldInfos = TFindFieldGroupInfo::GetFindFieldGroups(infoClass, AFieldDataKind);
    // b. the columns whose data-set field suits the data kind; the field types
    // come from the page's data set, else from an empty set of the kind
    TqvGridView* view = GetTableView();
    // Declared outside the branch below because dataSet is a bare pointer into it: the set must
    // outlive the loop that looks up the field types.
    TInfoViewDataSetPtr emptySet;
    TDataSet* dataSet = FInfoViewDataSet ? FInfoViewDataSet->DataSet() : nullptr;
    if (!dataSet) {
        // The false condition fetches no records; the set is needed only for its field
        // definitions.
        emptySet = TInfoViewDataSet::Create(QStringLiteral("1<>1"), infoClass, QString());
        dataSet = emptySet->DataSet();
    }
    for (int i = 0; i < view->ItemCount(); ++i) {
        TqvGridItem* column = view->Items(i);
        // Unbound columns are dropped first, as they have no field that a search condition could
        // name.
        if (!column->HasDataBinding() || !IsFindableColumn(column))
            continue;
        // A column whose field is absent from the data set gives null here and is left out,
        // because its type cannot be checked.
        const TField* field = dataSet->FindField(column->FieldName());
        if (field && FieldTypeSuits(field->DataType(), AFieldDataKind))
            TFindUtils::AddFindFieldInfoToArray(AFindFieldInfos, TqvCxGridUtils::GetColumnActualCaption(column),
                                                column->FieldName());
    }
    // The comment and the contacts are searched as text, so a request for date fields ends here.
    if (AFieldDataKind != TFieldDataKind::fdkText)
        return;
    // c. the comment's plain text
    const QString plainText = infoClass->GetCommentPlainTextFieldName();
    // An empty name means the record class has no plain-text comment field, and no comment entry
    // is added.
    if (!plainText.isEmpty())
        TFindUtils::AddFindFieldInfoToArray(AFindFieldInfos, CommentCaption(), plainText);
    // d. the linked contacts, when no column shows them
    if (!view->GetItemByFieldName(QStringLiteral("C_Contacts")) && infoClass->AllowSetContacts())
        TFindUtils::AddFindFieldInfoToArray(AFindFieldInfos, TXoRSStore::Sole()->Contacts(),
                                            QStringLiteral("C_Contacts"));
}

// Decides in a fixed order: contacts and categories are accepted by name, then columns without
// editing are refused, then password fields. Moving the editing test to the top would lose
// contacts and categories wherever their columns are not editable.
bool TInfoViewBaseForm::IsFindableColumn(TqvGridItem* AColumn)
{
    if (!AColumn)
        return false;
    const QString fieldName = AColumn->FieldName();
    if (SameName(fieldName, QStringLiteral("C_Contacts")) || SameName(fieldName, QStringLiteral("C_Categories")))
        return true;
    if (!AColumn->Editing())
        return false;
    // The cast gives null for other record classes, so this exclusion applies to password records
    // alone. It keeps the fields that hold passwords out of the search panel.
    if (const auto* passwordKind = dynamic_cast<const TPasswordObjectInfo*>(GetInfoClass()))
        if (passwordKind->GetPasswordFieldNames().contains(fieldName, Qt::CaseInsensitive))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Import and export

void TInfoViewBaseForm::GetImportableFields(TFieldNameDisplayNamePairDynArray& AFields)
{
    // The caller's list is replaced, not extended, so repeated calls do not pile up duplicates.
    AFields.clear();
    TqvGridView* view = GetTableView();
    for (int i = 0; i < view->ItemCount(); ++i) {
        TqvGridItem* column = view->Items(i);
        if (IsImportableColumn(column))
            AddFieldNameDisplayNamePair(AFields, column->FieldName(), TqvCxGridUtils::GetColumnActualCaption(column));
    }
    // The comment is offered only if the record class stores it under this very name; a class with
    // another comment field, or none, gets no entry.
    if (SameName(GetInfoClass()->GetCommentFieldName(), CommentFieldName))
        AddFieldNameDisplayNamePair(AFields, CommentFieldName, CommentCaption());
    // The folder is added without a condition and therefore closes the list for each record class.
    AddFieldNameDisplayNamePair(AFields, FolderIDFieldName, TXoRSStore::Sole()->Folder());
}

bool TInfoViewBaseForm::IsImportableColumn(TqvGridItem* AColumn)
{
    // Import follows the editing flag alone: unlike in IsFindableColumn, contacts and categories
    // get no exception, and password fields are not held back.
    return AColumn && AColumn->Editing();
}

void TInfoViewBaseForm::GetExportableFieldInfos(TGridViewSetting* AGridViewSetting,
                                                TExportableFieldInfoDynArray& AInfos)
{
    AInfos.clear();
    TqvGridView* view = GetTableView();
    // The order follows the view setting, not the grid. With a null setting the loop does not run,
    // and the result holds just the comment, where the class has it, and the folder.
    for (int i = 0; AGridViewSetting && i < AGridViewSetting->ColumnCount(); ++i) {
        // The result is not tested here because IsExportableColumn refuses null.
        TqvGridItem* column = view->FindItemByName(AGridViewSetting->Columns(i)->ColumnName());
        if (IsExportableColumn(column))
            AddExportableFieldInfo(AInfos, column->FieldName(), TqvCxGridUtils::GetColumnActualCaption(column),
                                   column->Name(), GetExportableColumnWidth(column));
    }
    // An empty column name and a width of 0 tell the receiver that no grid column stands behind
    // the entry; the folder below is added the same way.
    if (SameName(GetInfoClass()->GetCommentFieldName(), CommentFieldName))
        AddExportableFieldInfo(AInfos, CommentFieldName, CommentCaption(), QString(), 0);
    AddExportableFieldInfo(AInfos, FolderIDFieldName, TXoRSStore::Sole()->Folder(), QString(), 0);
}

bool TInfoViewBaseForm::IsExportableColumn(TqvGridItem* AColumn)
{
    return AColumn && AColumn->Editing();
}

int TInfoViewBaseForm::GetExportableColumnWidth(TqvGridItem* AColumn)
{
    return AColumn ? AColumn->Width() : 0;
}

void TInfoViewBaseForm::AddFieldNameDisplayNamePair(TFieldNameDisplayNamePairDynArray& AFields,
                                                    const QString& AFieldName, const QString& ADisplayName)
{
    // The members are filled by position and both are strings, so swapping field name and caption
    // would still compile.
    AFields.append(TFieldNameDisplayNamePair{AFieldName, ADisplayName});
}

void TInfoViewBaseForm::AddExportableFieldInfo(TExportableFieldInfoDynArray& AInfos, const QString& AFieldName,
                                               const QString& ADisplayName, const QString& AColumnName, int32_t AWidth)
{
    // Three strings in a row are filled by position: field name, caption, then column name. A
    // change in the order of the structure's members has to be repeated here.
    AInfos.append(TExportableFieldInfo{AFieldName, ADisplayName, AColumnName, AWidth});
}
