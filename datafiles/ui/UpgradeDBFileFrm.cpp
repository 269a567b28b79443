/*
 * Shows the upgrade of one or more data files and drives it: the form is both the window and the
 * progress reporter the upgraders call back. btnStartClick runs them one after another inside the
 * click handler; their SetItemState and SetProgress calls process pending events, which lets the
 * window repaint and Cancel get through meanwhile. FStarted decides whether closing leaves at once
 * or asks for an abort. FClosed makes the first result final, whichever of the callbacks, buttons
 * or window events brings it.
 */
#include "UpgradeDBFileFrm.h"

#include "Format.h"
#include "XoMultiLang.h"
#include "qvMsgBoxUtils.h"
#include "qvUIUtils.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The size fits the fixed positions below: 12 + 396 + 12 = 420 across, and the buttons end at 358
// + 26 = 384, which leaves 8 below them.
constexpr int KClientWidth = 420;
constexpr int KClientHeight = 392;

} // namespace

TUpgradeDBFileForm::TUpgradeDBFileForm(QWidget* AOwner, TDBFileUpgraderDynArray ADBFileUpgraders,
                                       bool AShowIsPureFirebirdFileOption)
    : TqvBaseForm(AOwner), FDBFileUpgraders(std::move(ADBFileUpgraders))
{
    setObjectName(QStringLiteral("UpgradeDBFileForm"));
    setWindowTitle(QStringLiteral("Upgrade File"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    FInfo = new QLabel(this);
    FInfo->setObjectName(QStringLiteral("lblInfo"));
    FInfo->setGeometry(12, 12, 396, 40);
    FInfo->setWordWrap(true);
    FInfo->setTextFormat(Qt::PlainText);

    FUpgradeItems = new QLabel(QStringLiteral("Upgrade items:"), this);
    FUpgradeItems->setObjectName(QStringLiteral("lblUpgradeItems"));
    FUpgradeItems->setGeometry(12, 58, 396, 18);

    FItems = new QTreeWidget(this);
    FItems->setObjectName(QStringLiteral("lvUpgradeItems"));
    FItems->setGeometry(12, 78, 396, 180);
    FItems->setColumnCount(2);
    FItems->setRootIsDecorated(false);
    FItems->setHeaderHidden(true);
    FItems->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FItems->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    FProgressInfo = new QLabel(this);
    FProgressInfo->setObjectName(QStringLiteral("lblProgress"));
    FProgressInfo->setGeometry(12, 266, 396, 18);
    FProgressInfo->setTextFormat(Qt::PlainText);

    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("pbProgress"));
    FProgress->setGeometry(12, 288, 396, 18);
    FProgress->setRange(0, 100);
    FProgress->setValue(0);

    FIsPureFirebirdFile = new QCheckBox(this);
    FIsPureFirebirdFile->setObjectName(QStringLiteral("cbIsPureFirebirdFile"));
    FIsPureFirebirdFile->setGeometry(12, 312, 396, 40);
    FIsPureFirebirdFile->setText(
        QStringLiteral("If it is a file on the server (it may be accessed simultaneously by &multiple users), please "
                       "check this option first, then click \"Start\"."));

    FStart = new QPushButton(QStringLiteral("&Start"), this);
    FStart->setObjectName(QStringLiteral("btnStart"));
    FStart->setGeometry(222, 358, 90, 26);
    FStart->setDefault(true);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("btnCancel"));
    FCancel->setGeometry(318, 358, 90, 26);

    int clientHeight = KClientHeight;
    // Without the check box the buttons move up by its height of 40, from 358 to 318, and the
    // client height shrinks from 392 to 352.
    if (!AShowIsPureFirebirdFileOption) {
        FIsPureFirebirdFile->setVisible(false);
        const int shift = FIsPureFirebirdFile->height();
        FStart->move(FStart->x(), FStart->y() - shift);
        // The start button has already moved, so its y is taken as it is; subtracting the shift
        // again would misalign the two.
        FCancel->move(FCancel->x(), FStart->y());
        clientHeight -= shift;
    }
    setFixedSize(KClientWidth, clientHeight);

    TUIUtils::ConnectGuarded(FStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    TUIUtils::ConnectGuarded(FCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    // The upgraders are not owned here and keep a plain pointer to this form, so they must outlive
    // it; the destructor takes the pointer back.
    for (IDBFileUpgrader* upgrader : FDBFileUpgraders)
        upgrader->SetProgressReporter(this);
    if (!FDBFileUpgraders.empty())
        ShowUpgrader(0);
}

TUpgradeDBFileForm::~TUpgradeDBFileForm()
{
    for (IDBFileUpgrader* upgrader : FDBFileUpgraders)
        upgrader->SetProgressReporter(nullptr);
}

bool TUpgradeDBFileForm::Execute(const TDBFileUpgraderDynArray& ADBFileUpgraders, bool AShowIsPureFirebirdFileOption,
                                 QWidget* AOwner)
{
    // The form can be destroyed during the modal loop, for example together with its owner. The
    // QPointer is then null and the delete does nothing.
    QPointer<TUpgradeDBFileForm> form = TqvBaseForm::Create<TUpgradeDBFileForm>(
        TUIUtils::GetOwner(AOwner, TAlternateOwner::aoActiveForm), ADBFileUpgraders, AShowIsPureFirebirdFileOption);
    const TModalResult result = form->ShowModal();
    delete form.data();
    return result == mrOk;
}

void TUpgradeDBFileForm::ShowUpgrader(int AIndex)
{
    IDBFileUpgrader* upgrader = FDBFileUpgraders.at(static_cast<size_t>(AIndex));
    FInfo->setText(
        Format(TXoRSStore::Sole()->NeedUpgradeFileInfoFmt(), QFileInfo(upgrader->GetOriginalFile()).fileName()));
    FItems->setUpdatesEnabled(false);
    FItems->clear();
    const QStringList types = upgrader->GetUpgradeItemTypes();
    for (int i = 0; i < types.size(); ++i) {
        if (!upgrader->IsUpgradeItemVisible(i))
            continue;
        auto* item = new QTreeWidgetItem(FItems, QStringList{types.at(i)});
        // Hidden items get no row, so row and item numbers can differ; each row stores its item
        // number. With items 0, 1, 2 and 1 hidden, row 1 holds 2, and SetItemState(2) finds it by
        // that value.
        item->setData(0, Qt::UserRole, i);
    }
    FItems->setUpdatesEnabled(true);
}

// ---- The reporter ------------------------------------------------------------------------------

void TUpgradeDBFileForm::SetItemState(int32_t AItemIndex, const QString& AState)
{
    // A state for a hidden item matches no row and is ignored.
    for (int i = 0; i < FItems->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = FItems->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() != AItemIndex)
            continue;
        item->setText(1, AState);
        FItems->setCurrentItem(item);
        // Handlers such as Cancel can run in here, so the row is not touched afterwards and the
        // method returns at once.
        QCoreApplication::processEvents();
        return;
    }
}

void TUpgradeDBFileForm::SetProgress(const QString& AInfo, int32_t APosition)
{
    // Unchanged values are skipped, which spares needless updates when reports come often.
    if (FProgressInfo->text() != AInfo)
        FProgressInfo->setText(AInfo);
    if (FProgress->value() != APosition)
        FProgress->setValue(APosition);
    QCoreApplication::processEvents();
}

void TUpgradeDBFileForm::UpgradeFinished()
{
    // Only the last upgrader closes the form: with three, the ends at index 0 and 1 leave it open
    // and index 2 gives mrOk. The size is cast to int before the subtraction, so an empty list
    // gives -1 and not a huge unsigned value.
    if (FCurrentUpgraderIndex == static_cast<int>(FDBFileUpgraders.size()) - 1)
        CloseWith(mrOk);
}

// One aborted upgrader ends the whole run, as btnStartClick starts no other once the form is
// closed.
void TUpgradeDBFileForm::UpgradeAborted()
{
    CloseWith(mrCancel);
}

bool TUpgradeDBFileForm::GetIsPureFirebirdFile()
{
    // The box is disabled when the upgrade starts, so the user cannot change the answer while
    // upgraders ask for it.
    return FIsPureFirebirdFile->isChecked();
}

// ---- Handlers -------------------------------------------------------------------------------------

void TUpgradeDBFileForm::btnStartClick()
{
    if (FStarted)
        return;
    // Set before events are processed, so a second click that is already waiting cannot start a
    // nested run.
    FStarted = true;
    FIsPureFirebirdFile->setEnabled(false);
    FStart->setVisible(false);
    QCoreApplication::processEvents();
    // Upgraders process events while they work, and the form could be destroyed in that time.
    // Members may be used after StartUpgrade only once self has been tested.
    QPointer<TUpgradeDBFileForm> self(this);
    try {
        for (int i = 0; i < static_cast<int>(FDBFileUpgraders.size()); ++i) {
            if (FClosed)
                break;
            FCurrentUpgraderIndex = i;
            // The constructor has already listed the first upgrader's items.
            if (i > 0)
                ShowUpgrader(i);
            FDBFileUpgraders.at(static_cast<size_t>(i))->StartUpgrade();
            if (!self)
                return;
        }
    } catch (const EAbort&) {
        // Cancelled: the upgrader has told the dialog to close.
    } catch (...) {
        // Closes with mrCancel before the error is reported. HandleException needs nothing from
        // the form, so it is called even when the form is gone.
        if (self)
            CloseWith(mrCancel);
        TUIUtils::HandleException(std::current_exception());
        return;
    }
    // An upgrader that stopped without telling: the dialog does not claim success.
    if (self && !FClosed)
        CloseWith(mrCancel);
}

void TUpgradeDBFileForm::btnCancelClick()
{
    if (!FStarted) {
        CloseWith(mrCancel);
        return;
    }
    // After one confirmed abort, or once closed, further clicks are ignored and the question is
    // not repeated.
    if (FAbort || FClosed)
        return;
    if (!TMsgBoxUtils::ShowYesNo(TXoRSStore::Sole()->QueryAbortUpgrade(), TMsgBoxResult::mbrYes, this))
        return;
    // This asks the current upgrader to stop but does not close the form itself; that follows from
    // UpgradeAborted or from the end of btnStartClick.
    FAbort = true;
    if (FCurrentUpgraderIndex < static_cast<int>(FDBFileUpgraders.size()))
        FDBFileUpgraders.at(static_cast<size_t>(FCurrentUpgraderIndex))->Abort();
}

void TUpgradeDBFileForm::closeEvent(QCloseEvent* AEvent)
{
    // A running upgrade must not lose its window, so the close is refused and treated as a click
    // on Cancel.
    if (FStarted && !FClosed) {
        AEvent->ignore();
        btnCancelClick();
        return;
    }
    if (!FClosed) {
        FClosed = true;
        // The window is already closing, so only the result is set; calling done here would begin
        // a second close.
        setResult(mrCancel);
    }
    TqvBaseForm::closeEvent(AEvent);
}

// Escape arrives here without a close event, so the same check for a running upgrade is needed
// again.
void TUpgradeDBFileForm::reject()
{
    if (FStarted && !FClosed) {
        btnCancelClick();
        return;
    }
    CloseWith(mrCancel);
}

void TUpgradeDBFileForm::CloseWith(TModalResult AResult)
{
    if (FClosed)
        return;
    // Set before done, so that a close event caused by it passes through closeEvent without
    // changing the result.
    FClosed = true;
    done(AResult);
}

#include "moc_UpgradeDBFileFrm.cpp"
