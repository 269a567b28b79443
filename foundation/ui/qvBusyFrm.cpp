/*
 * Runs a procedure inside a modal dialog and carries its outcome back to the caller. Show builds
 * the form, makes it current and enters the modal loop; showEvent starts a short single-shot
 * timer, whose tick enters RunProcedure, so the work begins only once the box is up. Progress
 * calls find the form through the file-wide GCurrent, convert their values with FProgress and move
 * the bar. An exception is kept in FError while the dialog closes and is rethrown by Show after
 * the modal loop has ended.
 */
#include "qvBusyFrm.h"

#include "qvUIUtils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

namespace {

// The form that the static progress methods act on. Show sets it and puts back the former value,
// so boxes can nest; being a QPointer, it turns null if its form is destroyed.
QPointer<TqvBusyForm> GCurrent;

// A text cut with an ellipsis so that, word-wrapped, it fits the rectangle.
QString FitText(const QString& AText, const QFont& AFont, const QSize& ASize)
{
    // Binary search for the longest prefix that fits together with the ellipsis. It relies on
    // longer prefixes never being lower in height than shorter ones. If not even one character
    // fits, low stays 0 and the ellipsis alone is returned.
    const QFontMetrics metrics(AFont);
    const int flags = Qt::TextWordWrap | Qt::AlignHCenter;
    auto fits = [&](const QString& AValue) {
        return metrics.boundingRect(QRect(0, 0, ASize.width(), 0), flags, AValue).height() <= ASize.height();
    };
    if (fits(AText))
        return AText;
    const QString ellipsis(QChar(0x2026));
    qsizetype low = 0, high = AText.size();
    while (low < high) {
        // Rounding up keeps the loop moving: with low 4 and high 5, mid is 5, so either low
        // becomes 5 or high becomes 4. Rounding down would give 4 and, when that fits, repeat
        // forever.
        const qsizetype mid = (low + high + 1) / 2;
        if (fits(AText.left(mid).trimmed() + ellipsis))
            low = mid;
        else
            high = mid - 1;
    }
    return AText.left(low).trimmed() + ellipsis;
}

} // namespace

TqvBusyForm::TqvBusyForm(QWidget* AOwner, const QString& AInfo, std::function<void()> AProc)
    : TqvBaseForm(AOwner ? AOwner : TUIUtils::MainForm()), FProc(std::move(AProc))
{
    setObjectName(QStringLiteral("qvBusyForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(366, 100);
    setCursor(Qt::WaitCursor);

    FInfo = new QLabel(this);
    FInfo->setObjectName(QStringLiteral("lblInfo"));
    FInfo->setGeometry(24, 20, 317, 49);
    FInfo->setAlignment(Qt::AlignCenter);
    FInfo->setWordWrap(true);
    FInfo->setTextFormat(Qt::PlainText);
    FInfo->setText(QStringLiteral("Please wait..."));

    FBar = new QProgressBar(this);
    FBar->setObjectName(QStringLiteral("pb"));
    FBar->setGeometry(24, 75, 317, 17);
    FBar->setTextVisible(false);
    FBar->setRange(0, FBar->width()); // one step per pixel
    FBar->setValue(0);
    // The progress object gets the same maximum as the bar, 317, so the positions it returns can
    // be passed straight to SetPosition.
    FProgress = TqvBusyProgress(FBar->maximum());

    FTimer = new QTimer(this);
    FTimer->setObjectName(QStringLiteral("tmr"));
    FTimer->setSingleShot(true);
    FTimer->setInterval(100);
    TUIUtils::ConnectGuarded(FTimer, &QTimer::timeout, this, &TqvBusyForm::RunProcedure);

    AfterConstruction();
    if (!AInfo.isEmpty())
        SetInfo(AInfo);
    else
        SetInfo(FInfo->text());

    if (QWidget* owner = parentWidget()) {
        // The frame geometry of the owner's top-level window is in screen coordinates, which is
        // what move expects of a dialog. Half the fixed size, 183 by 50, is taken off the centre
        // to get the top left corner.
        const QRect area = owner->window()->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

TqvBusyForm::~TqvBusyForm() = default;

void TqvBusyForm::SetInfo(const QString& AInfo)
{
    FInfo->setText(FitText(AInfo, FInfo->font(), FInfo->size()));
}

void TqvBusyForm::Show(QWidget* AOwner, const QString& AInfo, std::function<void()> AProc,
                       std::function<bool()> AShowPredicate)
{
    // Without a box the procedure's exceptions reach the caller directly, and GCurrent is left
    // alone, so progress calls still go to an outer box if one is open.
    if (AShowPredicate && !AShowPredicate()) {
        if (AProc)
            AProc();
        return;
    }
    std::unique_ptr<TqvBusyForm> form(new TqvBusyForm(AOwner, AInfo, std::move(AProc)));
    QPointer<TqvBusyForm> previous = GCurrent;
    GCurrent = form.get();
    // Locals are destroyed in reverse order, on a throw as well: the busy state ends first, then
    // the previous box becomes current again, and the form itself goes last.
    struct TRestore {
        QPointer<TqvBusyForm> Previous;
        ~TRestore() { GCurrent = Previous; }
    } restore{previous};

    TUIUtils::DoBusy(true);
    struct TNotBusy {
        ~TNotBusy() { TUIUtils::DoBusy(false); }
    } notBusy;
    QCoreApplication::processEvents();
    form->ShowModal();
    // The procedure must run exactly once even if the modal loop ended before the timer fired. The
    // box is then hidden, so RunProcedure only sets the result.
    if (!form->FRan)
        form->RunProcedure(); // the box closed before its procedure ran
    if (form->FError)
        std::rethrow_exception(form->FError);
}

void TqvBusyForm::showEvent(QShowEvent* AEvent)
{
    TqvBaseForm::showEvent(AEvent);
    // A box shown again after its procedure has started must not arm the timer a second time.
    if (!FRan)
        FTimer->start();
}

void TqvBusyForm::RunProcedure()
{
    if (FRan)
        return;
    // Set before any events are processed, because a nested event loop could otherwise enter this
    // method again and run the procedure twice.
    FRan = true;
    FTimer->stop();
    // Gives the box a chance to paint before the procedure occupies the thread.
    QCoreApplication::processEvents();
    try {
        if (FProc)
            FProc();
        // Fills the bar even when the procedure reported no progress; after an exception this is
        // skipped and the bar stays where it was.
        SetPosition(FBar->maximum());
        QCoreApplication::processEvents();
    } catch (...) {
        // Qt does not support exceptions passing through its event loop, so the error is stored
        // here and Show throws it once the loop has returned.
        FError = std::current_exception();
    }
    // Must precede done, since closeEvent ignores close requests while this is false.
    FMayClose = true;
    if (isVisible())
        done(mrOk);
    else
        setResult(mrOk);
}

void TqvBusyForm::SetPosition(int APosition)
{
    // Out-of-range positions are clamped: 400 becomes 317 and -5 becomes 0. The repaint is
    // immediate because the procedure may not return to the event loop for a while.
    FBar->setValue(qBound(0, APosition, FBar->maximum()));
    FBar->repaint();
}

void TqvBusyForm::reject()
{
    // Escape does not close the box
}

void TqvBusyForm::closeEvent(QCloseEvent* AEvent)
{
    // neither the close command nor Alt+F4 closes the box while it works
    if (!FMayClose) {
        AEvent->ignore();
        return;
    }
    TqvBaseForm::closeEvent(AEvent);
}

void TqvBusyForm::paintEvent(QPaintEvent* AEvent)
{
    TqvBaseForm::paintEvent(AEvent);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // A one-pixel outline extends one pixel beyond the given width and height, so the rectangle is
    // reduced to 365 by 99 to keep the right and bottom edges inside the form.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

TqvBusyForm* TqvBusyForm::Current()
{
    return GCurrent;
}

void TqvBusyForm::StartSubTask(float APercent)
{
    if (TqvBusyForm* form = GCurrent)
        form->FProgress.StartSubTask(APercent);
}

void TqvBusyForm::EndSubTask()
{
    if (TqvBusyForm* form = GCurrent)
        form->FProgress.EndSubTask();
}

void TqvBusyForm::UpdateProgress(float APercent)
{
    TqvBusyForm* form = GCurrent;
    if (!form)
        return;
    form->SetPosition(form->FProgress.UpdateProgress(APercent));
    // Keeps the window responsive during the work. Handlers run from here, inside the procedure's
    // own call, so the form pointer is not used afterwards.
    QCoreApplication::processEvents();
}

void TqvBusyForm::UpdateProgress(int APosition, int AMax)
{
    TqvBusyForm* form = GCurrent;
    if (!form)
        return;
    form->SetPosition(form->FProgress.UpdateProgress(APosition, AMax));
    QCoreApplication::processEvents();
}

#include "moc_qvBusyFrm.cpp"
