#include "PasswordPagesEndToEndStep.h"

#include "EndToEndRun.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "InfoViewBaseFrm.h"
#include "InfoViewDataSet.h"
#include "MainFrm.h"
#include "OptionsNotificationMgr.h"
#include "PasswordKinds.h"
#include "ViewsEndToEndSteps.h"
#include "WorkPageIntf.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"
#include "qvCxGrid.h"

#include <QCoreApplication>
#include <QMenu> // the base page keeps a guarded menu

namespace {

constexpr int32_t PasswordKind = 7;


// Focuses the row of the record with that key (the first row when none).
void FocusRecord(TInfoViewBaseForm* APage, int32_t AKey)
{
    TqvGridView* view = APage->grdListMainView();
    if (view->DataController()->rowCount() == 0)
        return;
    int row = 0;
    if (APage->InfoViewDataSet()) {
        TDataSet* dataSet = APage->InfoViewDataSet()->DataSet();
        if (TField* id = dataSet->FindField(QStringLiteral("C_ID")))
            for (int i = 0; i < dataSet->RecordCount(); ++i)
                if (dataSet->RecordValue(i, id->Index()).toInt() == AKey)
                    row = i;
    }
    view->SelectionModel()->setCurrentIndex(view->DataController()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCoreApplication::processEvents();
}

void SetHidePasswordInView(bool AHide)
{
    TFileOptions::Sole()->GeneralFileOptionsObj()->SetHidePasswordInView(AHide);
    TOptionsNotificationMgr::Sole()->OptionsModified(TOptionsKinds{TOptionsKind::okHidePassword});
    QCoreApplication::processEvents();
}

void CapturePasswordPage(TEndToEndRun& ARun, bool AHide, const QString& AName)
{
    TMainForm* window = ARun.MainForm();
    if (!window)
        return;
    const int32_t key = FillFirstPassword();
    const bool before = TFileOptions::Sole()->GeneralFileOptionsObj()->HidePasswordInView();
    window->ShowWorkPage(TWorkPageKind::wpkInfo, PasswordKind);
    auto* page = dynamic_cast<TInfoViewBaseForm*>(window->CurrWorkPage());
    if (!page)
        return;
    page->RefreshView();
    FocusRecord(page, key);
    SetHidePasswordInView(AHide);
    ARun.Capture(window, AName);
    SetHidePasswordInView(before);
}

} // namespace

void RegisterPasswordPagesEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("PasswordPageMasked"), [](TEndToEndRun& ARun) {
        CapturePasswordPage(ARun, true, QStringLiteral("PasswordPageMasked"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("PasswordPageUnmasked"), [](TEndToEndRun& ARun) {
        CapturePasswordPage(ARun, false, QStringLiteral("PasswordPageUnmasked"));
    });
}
