#include "PasswordPagesEndToEndStep.h"

#include "EndToEndRun.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "InfoViewBaseFrm.h"
#include "InfoViewDataSet.h"
#include "MainFrm.h"
#include "OptionsNotificationMgr.h"
#include "PasswordKinds.h"
#include "PasswordObjectViewFrms.h"
#include "ViewsEndToEndSteps.h"
#include "WorkPageIntf.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"
#include "qvCxGrid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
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

// A press on the band's caption, a move to ATo and a release there, as the mouse gives them.
void DragBand(TqvGridBandHeader* ABands, TqvGridBand* ABand, QPoint ATo)
{
    const QPoint from = ABands->BandRect(ABand).center();
    auto send = [ABands](QEvent::Type AType, QPoint AAt, Qt::MouseButton AButton, Qt::MouseButtons AButtons) {
        QMouseEvent event(AType, AAt, ABands->mapToGlobal(AAt), AButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(ABands, &event);
        QCoreApplication::processEvents();
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (from + ATo) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, ATo, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, ATo, Qt::LeftButton, Qt::NoButton);
}

// The e-mail accounts' page after the outgoing server's band was dragged to
// the front: it goes after the general band, which stays first; the band is
// dragged back afterwards.
void CaptureEmailBandMoved(TEndToEndRun& ARun)
{
    TMainForm* window = ARun.MainForm();
    if (!window)
        return;
    window->ShowWorkPage(TWorkPageKind::wpkInfo, TEmailAccount::InfoClass()->InfoTypeID());
    auto* page = dynamic_cast<TEmailAccountViewForm*>(window->CurrWorkPage());
    if (!page)
        return;
    page->RefreshView();
    QCoreApplication::processEvents();
    TqvGridBandHeader* bands = page->grdList()->BandHeader(page->GetTableView());
    if (!bands)
        return;
    const QRect general = bands->BandRect(page->GeneralBand());
    DragBand(bands, page->OutgoingBand(), QPoint(general.left() + 3, general.center().y()));
    ARun.Capture(window, QStringLiteral("EmailAccountPageBandMoved"));
    const QRect incoming = bands->BandRect(page->IncomingBand());
    DragBand(bands, page->OutgoingBand(), QPoint(incoming.right() - 3, incoming.center().y()));
}

} // namespace

void RegisterPasswordPagesEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("EmailAccountPageBandMoved"), CaptureEmailBandMoved);
    TEndToEndRun::RegisterStep(QStringLiteral("PasswordPageMasked"), [](TEndToEndRun& ARun) {
        CapturePasswordPage(ARun, true, QStringLiteral("PasswordPageMasked"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("PasswordPageUnmasked"), [](TEndToEndRun& ARun) {
        CapturePasswordPage(ARun, false, QStringLiteral("PasswordPageUnmasked"));
    });
}
