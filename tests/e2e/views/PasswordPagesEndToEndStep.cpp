/*
 * Captures the password list and the e-mail accounts' list in the main window, and writes one
 * account's detail rows to a text file. The steps share that window, the file's options and its
 * records, so a step that changes the masking option or the band order puts it back after its
 * capture, while changed records stay changed. Data is written first, then the page is shown and
 * refreshed, then a row is focused, and only then is the picture taken. A missing window or a page
 * of an unexpected type ends a step early without a capture.
 */
#include "PasswordPagesEndToEndStep.h"

#include "EndToEndRun.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "InfoAllFieldsFram.h"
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
#include <QDir>
#include <QFile>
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
    // Row 0 stays chosen when the data set, the key field or the record is missing. The record's
    // position in the data set is used as the grid's row number, so this counts on both having the
    // same order: a key found at record 3 focuses row 3.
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

// Setting the option and announcing it belong together: the notification tells listeners that the
// masking option changed, and the event pass lets them update before a capture.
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
    // Read before the option is touched, so the value found here can be put back at the end. The
    // early return below comes before the first change and has nothing to restore.
    const bool before = TFileOptions::Sole()->GeneralFileOptionsObj()->HidePasswordInView();
    window->ShowWorkPage(TWorkPageKind::wpkInfo, PasswordKind);
    auto* page = dynamic_cast<TInfoViewBaseForm*>(window->CurrWorkPage());
    if (!page)
        return;
    page->RefreshView();
    // The row is focused after the refresh, since the row number is worked out from the records
    // then loaded.
    FocusRecord(page, key);
    SetHidePasswordInView(AHide);
    ARun.Capture(window, AName);
    SetHidePasswordInView(before);
}

// A press on the band's caption, a move to ATo and a release there, as the mouse gives them.
void DragBand(TqvGridBandHeader* ABands, TqvGridBand* ABand, QPoint ATo)
{
    const QPoint from = ABands->BandRect(ABand).center();
    // Positions are local to the header, and the global position is derived from them for each
    // event. sendEvent() delivers directly, so the event may live on the stack.
    auto send = [ABands](QEvent::Type AType, QPoint AAt, Qt::MouseButton AButton, Qt::MouseButtons AButtons) {
        QMouseEvent event(AType, AAt, ABands->mapToGlobal(AAt), AButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(ABands, &event);
        QCoreApplication::processEvents();
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // A move is caused by no button, so the button is NoButton while the left one is listed as
    // held; on release it is the other way round. The halfway point makes the drag arrive in two
    // moves: from x 200 to x 40 it passes x 120.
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
    // The drop point lies three pixels inside the general band's left edge, which asks for the
    // very first place.
    DragBand(bands, page->OutgoingBand(), QPoint(general.left() + 3, general.center().y()));
    ARun.Capture(window, QStringLiteral("EmailAccountPageBandMoved"));
    // Measured again after the first drag, because the bands have moved since. Dropping near the
    // right edge of the incoming band puts the outgoing one behind it again.
    const QRect incoming = bands->BandRect(page->IncomingBand());
    DragBand(bands, page->OutgoingBand(), QPoint(incoming.right() - 3, incoming.center().y()));
}

// The e-mail accounts' page with the first account's details: its yes/no
// rows show check boxes as the grid does (one of each state). The pane's rows
// with their check states go to "<name>.rows.txt": "<caption> | <text>" and
// " checked=<0|1>" after a row with a check box.
void CaptureEmailDetails(TEndToEndRun& ARun)
{
    const QString name = QStringLiteral("EmailAccountPageDetails");
    TMainForm* window = ARun.MainForm();
    if (!window)
        return;
    TqvConnectionBase* conn = TXoDBFileBase::Sole()->Conn();
    IDataSetSourcePtr rows = conn->ExecuteQuery(
        QStringLiteral("SELECT MIN(C_ID) FROM T_EmailAccount WHERE C_DeletedFlag = %1").arg(conn->BoolToSQL(false)),
        TqvDataSetType::dstReader);
    // MIN() yields a row even when no account matches, with a null in it, so the null check is
    // what catches an empty table.
    rows->First();
    if (rows->Eof() || rows->Fields()[0]->IsNull())
        return;
    const int32_t key = rows->Fields()[0]->AsInteger();
    {
        TDomainObjectPtr<> object = TEmailAccount::ClassType()->Create(key, false);
        auto* account = static_cast<TEmailAccount*>(object.get());
        // Edit mode is entered before the setters and Save() comes last. One value is set to false
        // and three to true, so the details have both check states to show.
        account->EnsureEditMode();
        account->SetIncomingUseSecurePasswordAuth(false);
        account->SetIncomingRequireSSL(true);
        account->SetOutgoingSameAsIncoming(true);
        account->SetOutgoingRequireSSL(true);
        account->Save();
    }
    window->ShowWorkPage(TWorkPageKind::wpkInfo, TEmailAccount::InfoClass()->InfoTypeID());
    auto* page = dynamic_cast<TInfoViewBaseForm*>(window->CurrWorkPage());
    if (!page)
        return;
    page->RefreshView();
    FocusRecord(page, key);
    QCoreApplication::processEvents();
    ARun.Capture(window, name);
    auto* details = dynamic_cast<TInfoAllFieldsFrame*>(page->InfoDetailsFrame());
    if (!details)
        return;
    QStringList lines;
    for (int i = 0; i < details->Rows().Count(); ++i) {
        // Column 1 is the value cell; a row without a valid one is left out of the file.
        const QModelIndex value = details->RowModel()->IndexOfRow(i, 1);
        if (!value.isValid())
            continue;
        QString line = details->Rows().Row(i).Caption + QStringLiteral(" | ") + value.data().toString();
        const QVariant check = value.data(Qt::CheckStateRole);
        // A cell without a check box returns an invalid variant and gets no suffix. A partly
        // checked box would be written as 0.
        if (check.isValid())
            line += QStringLiteral(" checked=%1").arg(check.toInt() == Qt::Checked ? 1 : 0);
        lines << line;
    }
    QFile file(QDir(ARun.OutputFolder()).filePath(name + QStringLiteral(".rows.txt")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Text))
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

} // namespace

void RegisterPasswordPagesEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("EmailAccountPageDetails"), CaptureEmailDetails);
    TEndToEndRun::RegisterStep(QStringLiteral("EmailAccountPageBandMoved"), CaptureEmailBandMoved);
    TEndToEndRun::RegisterStep(QStringLiteral("PasswordPageMasked"), [](TEndToEndRun& ARun) {
        CapturePasswordPage(ARun, true, QStringLiteral("PasswordPageMasked"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("PasswordPageUnmasked"), [](TEndToEndRun& ARun) {
        CapturePasswordPage(ARun, false, QStringLiteral("PasswordPageUnmasked"));
    });
}
