/*
 * Collects the exportable fields of a record kind by building its list page without an owner and
 * reading the page's grid. GetExportableFieldInfos finds the page class from the kind's ID, then
 * lets the page answer or passes it to GetBaseExportableFieldInfos. Both clear the caller's array
 * before adding to it, so an early return leaves it empty.
 */
#include "ExportableFieldInfoProvider.h"

#include "InfoObject.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "XoMultiLang.h"
#include "qvCxGrid.h"
#include "qvGridViewSetting.h"

#include <QMenu>

#include <memory>

void TExportableFieldInfoProvider::GetBaseExportableFieldInfos(TInfoViewBaseForm& APage,
                                                               TGridViewSetting* AGridViewSetting,
                                                               TExportableFieldInfoDynArray& AInfos)
{
    AInfos.clear();
    TqvGridView* view = APage.grdListMainView();
    // Without settings or a table view the column part is skipped, and the list holds just the
    // comment, where the kind has one, and the folder.
    if (AGridViewSetting != nullptr && view != nullptr) {
        for (int i = 0; i < AGridViewSetting->ColumnCount(); ++i) {
            const TGridColumnInfo* column = AGridViewSetting->Columns(i);
            const TqvGridItem* item = view->FindItemByName(column->ColumnName());
            // The null test must stay first, because a saved column may name an item the view
            // lacks.
            if (item == nullptr || !item->HasDataBinding() || !item->Editing())
                continue;
            // The settings give the order; caption and width come from the view's item.
            AInfos.append(TExportableFieldInfo{item->FieldName(), item->Caption(), item->Name(), item->Width()});
        }
    }
    const TInfoClass infoClass = APage.GetInfoClass();
    if (infoClass != nullptr
        && infoClass->GetCommentFieldName().compare(QLatin1String("C_Comment"), Qt::CaseInsensitive) == 0) {
        QString caption = infoClass->GetCommentFieldDisplayName();
        if (caption.isEmpty())
            caption = TXoRSStore::Sole()->Comment();
        // Drops the accelerator marks, so "&Comment" becomes "Comment".
        caption.remove(QLatin1Char('&'));
        AInfos.append(TExportableFieldInfo{QStringLiteral("C_Comment"), caption, QString(), 0});
    }
    AInfos.append(TExportableFieldInfo{QStringLiteral("C_FolderID"), TXoRSStore::Sole()->Folder(), QString(), 0});
}

void TExportableFieldInfoProvider::GetExportableFieldInfos(TGridViewSetting* AGridViewSetting,
                                                           TExportableFieldInfoDynArray& AInfos)
{
    AInfos.clear();
    const TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(FInfoTypeID);
    if (infoClass == nullptr)
        return;
    const TInfoViewFormClass pageClass = TInfoViewBaseForm::GetInfoViewForm(infoClass);
    if (pageClass == nullptr)
        return;
    // The page is freed on return, and provider points into it, so it must not be deleted or kept.
    const std::unique_ptr<TInfoViewBaseForm> page(pageClass->Create(nullptr));
    if (auto* provider = dynamic_cast<IExportableFieldInfoProvider*>(page.get()))
        provider->GetExportableFieldInfos(AGridViewSetting, AInfos);
    else
        GetBaseExportableFieldInfos(*page, AGridViewSetting, AInfos);
}
