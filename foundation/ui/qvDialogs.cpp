/*
 * Runs modal dialogs of three sorts: a message form built by hand, a folder browser, and wrappers
 * around Qt's file, colour and font dialogs. Each sort first makes itself known to the modal-form
 * monitor, then offers the question to the answerer if one is installed, and opens a real window
 * when that declines. For messages, MessageDlgEx builds the form, adds procedure and position, and
 * calls ShowModal; button clicks come back through SetModalResult. For the wrappers, Execute does
 * the shared work around a virtual DoExecute, which copies the fields into a short-lived Qt dialog
 * and reads them back on acceptance.
 */
#include "qvDialogs.h"

#include "Exception.h"
#include "StateKeepers.h"
#include "qvApplicationEvents.h"
#include "qvDialogAnswers.h"
#include "qvErrorReport.h"
#include "qvFileFilter.h"
#include "qvGraphicsUtils.h"
#include "qvMsgDlgRules.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"
#include "qvUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

// ---------------------------------------------------------------------------
// The message form

TqvMessageForm::TqvMessageForm(QWidget* AOwner) : QDialog(AOwner)
{
    // CreateMessageDialog measures text with this font, so it has to be set before any measuring.
    setFont(QApplication::font("QMessageBox"));
}

TqvMessageForm::~TqvMessageForm() = default;

QPushButton* TqvMessageForm::Button(TMsgDlgBtn AButton) const
{
    // FButtonKinds and FButtons are parallel lists, so an index found in one is valid in the
    // other. A kind the form does not have gives nullptr.
    const qsizetype index = FButtonKinds.indexOf(AButton);
    return index < 0 ? nullptr : FButtons[index];
}

// Both lists must grow together, or Button returns the wrong widget. The form's text lists the
// captions in this order too.
void TqvMessageForm::AddButton(TMsgDlgBtn AButton, QPushButton* AWidget)
{
    FButtonKinds << AButton;
    FButtons << AWidget;
}

// The timer exists just while there is a procedure. Replacing one procedure by another keeps the
// timer and its current interval; an empty procedure deletes it.
void TqvMessageForm::SetAutoExecProc(TAutoExecProc AProc)
{
    FAutoExecProc = std::move(AProc);
    if (FAutoExecProc && !FTimer) {
        FTimer = new QTimer(this);
        FTimer->setObjectName(QStringLiteral("Timer"));
        FTimer->setInterval(100);
        FTimer->setSingleShot(false);
        TUIUtils::ConnectGuarded(FTimer, &QTimer::timeout, this, &TqvMessageForm::DoAutoExec);
        // On a form that has already appeared, Activated will not start the timer again, so it is
        // started here.
        if (FActivated)
            FTimer->start();
    } else if (!FAutoExecProc && FTimer) {
        delete FTimer;
        FTimer = nullptr;
    }
}

void TqvMessageForm::SetHtmlHelp(const QString& AFile, const QString& ATopic)
{
    FHtmlHelpFile = AFile;
    FHtmlHelpTopic = ATopic;
}

// Outside the modal loop the result is merely stored. Inside it, a value other than mrNone also
// ends exec, through the base done because FModalResult is already set.
void TqvMessageForm::SetModalResult(TModalResult AResult)
{
    FModalResult = AResult;
    if (AResult != mrNone && FInModalLoop)
        QDialog::done(AResult);
}

// Qt's own ways of ending a dialog, such as accept(), arrive here, which keeps FModalResult in
// step with the code exec returns.
void TqvMessageForm::done(int AResult)
{
    FModalResult = AResult;
    QDialog::done(AResult);
}

void TqvMessageForm::reject()
{
    // Escape presses the cancel button; a form without one stays open.
    if (FCancelButton)
        FCancelButton->click();
}

void TqvMessageForm::closeEvent(QCloseEvent* AEvent)
{
    // A dialog without buttons that runs a procedure cannot be closed by the
    // user; otherwise the close box presses the cancel button, or answers
    // Cancel when there is none.
    if (FButtons.isEmpty() && FAutoExecProc) {
        AEvent->ignore();
        return;
    }
    // The base handler is not called: for a visible dialog it goes through reject(), which does
    // nothing without a cancel button, and the form would then stay open.
    AEvent->accept();
    if (FCancelButton)
        FCancelButton->click();
    else
        done(mrCancel);
}

TModalResult TqvMessageForm::ShowModal()
{
    // A result left from an earlier showing would otherwise be taken as the answer to this one.
    FModalResult = mrNone;
    TqvShowingModalFormGuard guard(this);
    if (IqvDialogAnswerer* answerer = TqvDialogAnswers::Answerer()) {
        TModalResult answer = mrNone;
        // A true return means the answerer dealt with the form, so no window opens and its answer
        // is final, even mrNone.
        if (answerer->AnswerModalForm(*this, answer)) {
            FModalResult = answer;
            return answer;
        }
    }
    FInModalLoop = true;
    // Clears the flag on every way out, an exception from exec included, so that a later
    // SetModalResult does not try to close a form that is no longer running.
    struct TLeave {
        bool& Flag;
        ~TLeave() { Flag = false; }
    } leave{FInModalLoop};
    // An answerer that declined may still have set a result on the form, for example by clicking a
    // button. The question is then settled and exec is skipped.
    if (FModalResult == mrNone)
        exec();
    return FModalResult;
}

bool TqvMessageForm::event(QEvent* AEvent)
{
    // Whichever of the two events comes first counts as the appearance; Activated ignores the
    // later ones.
    if (AEvent->type() == QEvent::WindowActivate || AEvent->type() == QEvent::Show)
        Activated();
    return QDialog::event(AEvent);
}

void TqvMessageForm::Activated()
{
    if (FActivated)
        return;
    // Stays set for the life of the form, so the first appearance starts the timer and later ones
    // do not.
    FActivated = true;
    if (FTimer)
        FTimer->start();
}

// Runs the procedure once and then either closes the form, arms the timer for another run, or does
// neither if a result is already set. The flag turns away a nested call, which can happen because
// this method is public and the procedure may call it or run an event loop.
void TqvMessageForm::DoAutoExec()
{
    if (FDoingTimer || !FAutoExecProc)
        return;
    FDoingTimer = true;
    // Stopped first, so that a procedure that takes longer than the interval, or processes events,
    // is not timed again while it runs.
    if (FTimer)
        FTimer->stop();
    bool retry = false;
    int waitSeconds = 1;
    std::exception_ptr error;
    try {
        FAutoExecProc(this, retry, waitSeconds);
        // A result the procedure set itself wins over OK. An exception skips this line, so a
        // failed run leaves the form open.
        if (!retry && FModalResult == mrNone)
            SetModalResult(mrOk);
    } catch (...) {
        // Held back until the timer and the flag are restored; handling it here could leave the
        // form stuck with FDoingTimer set.
        error = std::current_exception();
    }
    // the procedure runs again after the wait whatever happened; a closed form
    // stops its timer with the modal loop
    if (FTimer && FModalResult == mrNone) {
        // A wait of 3 gives 3000 ms, while 0 or a negative value is raised to 1 second.
        FTimer->setInterval(qMax(1, waitSeconds) * 1000);
        FTimer->start();
    }
    FDoingTimer = false;
    if (error)
        TUIUtils::HandleException(error);
}

// Captions are taken as the buttons hold them, with any mnemonic sign, in placement order. A form
// without a message label contributes an empty message.
QString TqvMessageForm::GetFormText() const
{
    QStringList captions;
    for (QPushButton* button : FButtons)
        captions << button->text();
    return TqvMsgDlgRules::FormText(windowTitle(), FMessage ? FMessage->text() : QString(), captions);
}

void TqvMessageForm::keyPressEvent(QKeyEvent* AEvent)
{
    // Matches the platform's copy shortcuts, not one fixed key. Other keys go to the base class,
    // which handles Enter and Escape.
    if (AEvent->matches(QKeySequence::Copy)) {
        QApplication::beep();
        QGuiApplication::clipboard()->setText(GetFormText());
        AEvent->accept();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

// ---------------------------------------------------------------------------
// Building and showing the message dialog

namespace {

// Holds the one installed shower, empty until SetMessageDialogHelpShower is called. The second
// static makes KeepState run once, on first use, when the shower already exists.
TMessageDialogHelpShower& MessageDialogHelpShower()
{
    static TMessageDialogHelpShower shower;
    [[maybe_unused]] static const bool kept = KeepState(shower);
    return shower;
}

void ShowMessageDialogHelp(const QString& AHelpFile, const QString& ATopic, QWidget* AOwner)
{
    // Calling an empty std::function throws, so the missing shower is tested for and reported
    // instead.
    if (const TMessageDialogHelpShower& shower = MessageDialogHelpShower())
        shower(AHelpFile, ATopic, AOwner);
    else
        ReportHandledError(QStringLiteral("the Help button of a message with no help to show"));
}

} // namespace

// Replaces the former shower; an empty one brings back the report.
void SetMessageDialogHelpShower(TMessageDialogHelpShower AShower)
{
    MessageDialogHelpShower() = std::move(AShower);
}

namespace {

// Caption widths of the buttons, per caption and font: a translated caption
// gets its own width.
int CachedButtonWidth(const QString& ACaption, const QFont& AFont)
{
    // Grows by one entry per font and caption and is not emptied. It has no lock, so calls must
    // stay on the GUI thread.
    static QHash<QString, int> widths;
    // The line break keeps the end of the font key and the start of the caption apart.
    const QString key = AFont.key() + QLatin1Char('\n') + ACaption;
    auto it = widths.constFind(key);
    if (it != widths.constEnd())
        return *it;
    // TextShowMnemonic leaves the "&" marker out of the measure. The 8 is added room: a caption 42
    // pixels wide gives 50.
    const int width = QFontMetrics(AFont).size(Qt::TextSingleLine | Qt::TextShowMnemonic, ACaption).width() + 8;
    widths.insert(key, width);
    return width;
}

// The returned value means something only when AHasIcon comes back true; for mtCustom it is a mere
// filler.
QStyle::StandardPixmap IconOf(TMsgDlgType AType, bool& AHasIcon)
{
    AHasIcon = true;
    switch (AType) {
    case TMsgDlgType::mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::mtError:
        return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::mtInformation:
        return QStyle::SP_MessageBoxInformation;
    case TMsgDlgType::mtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case TMsgDlgType::mtCustom:
        break;
    }
    AHasIcon = false;
    return QStyle::SP_MessageBoxInformation;
}

QRect ScreenGeometryOf(QWidget* AWidget)
{
    QScreen* screen = AWidget && AWidget->screen() ? AWidget->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, a fixed size keeps the wrapping width and the centring usable.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

// Works in three steps: measure texts and captions, let TqvMsgDlgLayout compute the rectangles,
// then create the widgets at those places. Font and layout direction must be settled before
// measuring. The form is returned hidden and is a child of AOwner when there is one, though the
// caller may delete it earlier.
TqvMessageForm* CreateMessageDialog(QWidget* AOwner, const QString& AMsg, TMsgDlgType ADlgType, bool AShowDontShowAgain,
                                    TMsgDlgButtons AButtons)
{
    auto* form = new TqvMessageForm(AOwner);
    form->setLayoutDirection(QGuiApplication::layoutDirection());
    const QFontMetrics metrics(form->font());

    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    TqvMsgDlgMetrics m;
    // The average over the 52 letters, rounded down: a total of 370 pixels gives 7.
    m.AvgCharWidth = metrics.horizontalAdvance(letters) / 52;
    m.AvgCharHeight = metrics.height();
    const QRect screen = ScreenGeometryOf(AOwner);
    // The text wraps at half the screen width, 960 pixels on a 1920 pixel screen; the zero height
    // does not limit it, and the result tells how tall it became.
    const QRect textRect =
        metrics.boundingRect(QRect(0, 0, screen.width() / 2, 0), Qt::TextWordWrap | Qt::TextExpandTabs, AMsg);
    m.TextWidth = textRect.width();
    m.TextHeight = textRect.height();
    bool hasIcon = false;
    const QStyle::StandardPixmap icon = IconOf(ADlgType, hasIcon);
    m.HasIcon = hasIcon;
    // This list fixes the button order; ButtonRects is read below with the same indexes.
    const QList<TMsgDlgBtn> buttons = TqvMsgDlgRules::ButtonsOf(AButtons);
    m.ButtonCount = static_cast<int>(buttons.size());
    for (TMsgDlgBtn button : buttons)
        m.WidestButtonCaption =
            qMax(m.WidestButtonCaption, CachedButtonWidth(TqvMsgDlgRules::ButtonCaption(button), form->font()));
    m.ShowCheckBox = AShowDontShowAgain;
    m.RightToLeft = form->layoutDirection() == Qt::RightToLeft;
    // Measured from the same text that becomes the window title below.
    m.TitleWidth = TUIUtils::TitleBarWidth(form, TqvUtils::GetProductNameFromAppTitle());
    const TqvMsgDlgLayout layout = TqvMsgDlgLayout::Compute(m);

    // The widgets sit at fixed places with no Qt layout, so they would not follow a resize.
    form->setFixedSize(layout.ClientWidth, layout.ClientHeight);
    // The screen's own offset counts on a second monitor: with a 1920 by 1080 screen starting at
    // 1920, 0 and a 400 by 150 form, the position is 2680, 465.
    form->move(screen.left() + screen.width() / 2 - layout.ClientWidth / 2,
               screen.top() + screen.height() / 2 - layout.ClientHeight / 2);
    form->setWindowTitle(TqvUtils::GetProductNameFromAppTitle());

    if (hasIcon) {
        auto* image = new QLabel(form);
        image->setObjectName(QStringLiteral("Image"));
        image->setGeometry(layout.IconRect);
        image->setPixmap(form->style()->standardIcon(icon, nullptr, form).pixmap(32, 32));
    }
    auto* message = new QLabel(form);
    message->setObjectName(QStringLiteral("Message"));
    message->setWordWrap(true);
    // QLabel would otherwise guess the format and could treat tags in the message as markup, which
    // would also no longer match the size measured above.
    message->setTextFormat(Qt::PlainText);
    message->setText(AMsg);
    message->setGeometry(layout.MessageRect);
    form->SetMessage(message);

    // Both may be empty, and an empty optional compares unequal to every kind, so then no button
    // gets that role.
    const std::optional<TMsgDlgBtn> defaultButton = TqvMsgDlgRules::DefaultButton(AButtons);
    const std::optional<TMsgDlgBtn> cancelButton = TqvMsgDlgRules::CancelButton(AButtons);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const TMsgDlgBtn kind = buttons[i];
        auto* button = new QPushButton(TqvMsgDlgRules::ButtonCaption(kind), form);
        button->setObjectName(TqvMsgDlgRules::ButtonName(kind));
        button->setGeometry(layout.ButtonRects[i]);
        // Push buttons in a dialog are auto-default from the start, and a focused one would take
        // Enter over from the default button.
        button->setAutoDefault(false);
        if (defaultButton == kind) {
            button->setDefault(true);
            button->setFocus();
        }
        if (cancelButton == kind)
            form->SetCancelButton(button);
        // Help opens the help and leaves the form open. Another kind whose result is mrNone gets
        // no handler, so clicking it does nothing.
        const TModalResult result = TqvMsgDlgRules::ButtonModalResult(kind);
        if (kind == TMsgDlgBtn::mbHelp)
            TUIUtils::ConnectGuarded(button, &QPushButton::clicked, form,
                                     [form] { ShowMessageDialogHelp(form->HtmlHelpFile(), form->HtmlHelpTopic(), form); });
        else if (result != mrNone)
            TUIUtils::ConnectGuarded(button, &QPushButton::clicked, form, [form, result] { form->SetModalResult(result); });
        form->AddButton(kind, button);
    }

    if (AShowDontShowAgain) {
        auto* check = new QCheckBox(TqvRSStore::Sole()->MsgDlgDontShowAgain(), form);
        check->setObjectName(QStringLiteral("DontShowAgain"));
        QRect rect = layout.CheckBoxRect;
        // The layout sets position and width, but the height comes from the check box itself, as
        // it depends on style and font.
        rect.setHeight(check->sizeHint().height());
        check->setGeometry(rect);
        form->SetDontShowAgain(check);
    }
    return form;
}

// Mind the argument order: topic comes before file here, while SetHtmlHelp takes the file first,
// and ATop comes before ALeft.
TModalResult MessageDlgEx(QWidget* AOwner, const QString& AMsg, TMsgDlgType ADlgType, TAutoExecProc AAutoExecProc,
                          const QString& AHelpTopic, const QString& AHelpFile, bool* ADontShowAgain, int ATop,
                          int ALeft, TMsgDlgButtons AButtons)
{
    // Deletes the form on return or exception; waiting for AOwner would let finished forms pile up
    // under it.
    std::unique_ptr<TqvMessageForm> form(
        CreateMessageDialog(AOwner, AMsg, ADlgType, ADontShowAgain != nullptr, AButtons));
    form->SetAutoExecProc(std::move(AAutoExecProc));
    // Set after the buttons were made, which works because the Help handler reads file and topic
    // at the click.
    form->SetHtmlHelp(AHelpFile, AHelpTopic);
    // A negative coordinate keeps the screen-centred value from CreateMessageDialog: ALeft 40 with
    // ATop -1 moves the form sideways only.
    if (ALeft >= 0 || ATop >= 0) {
        form->move(ALeft >= 0 ? ALeft : form->x(), ATop >= 0 ? ATop : form->y());
    } else if (QWidget* ownerForm = TUIUtils::GetFormOfControlAt(AOwner)) {
        const QRect owner = ownerForm->frameGeometry();
        // An 800 by 600 owner at 100, 100 has its centre at 499, 399, so a 400 by 200 form goes to
        // 299, 299.
        form->move(owner.center() - QPoint(form->width() / 2, form->height() / 2));
    }
    if (ADontShowAgain && form->DontShowAgain())
        form->DontShowAgain()->setChecked(*ADontShowAgain);
    // Without buttons the procedure alone ends the form, so the close box is removed, in line with
    // closeEvent, which ignores it. Changing the flags hides a visible window, hence before
    // ShowModal.
    if (AButtons.IsEmpty() && form->HasAutoExecProc())
        form->setWindowFlags((form->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                             ~(Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
    const TModalResult result = form->ShowModal();
    // Written back whichever button was pressed, Cancel included; the caller decides whether the
    // tick counts for that answer.
    if (ADontShowAgain && form->DontShowAgain())
        *ADontShowAgain = form->DontShowAgain()->isChecked();
    return result;
}

// The null pointer means no check box, and the two -1 values ask for centring.
TModalResult MessageDlgWithAutoExec(QWidget* AOwner, const QString& AMsg, TMsgDlgType ADlgType,
                                    TAutoExecProc AAutoExecProc, TMsgDlgButtons AButtons)
{
    return MessageDlgEx(AOwner, AMsg, ADlgType, std::move(AAutoExecProc), QString(), QString(), nullptr, -1, -1,
                        AButtons);
}

TModalResult MessageDlgWithDontShowAgain(QWidget* AOwner, const QString& AMsg, TMsgDlgType ADlgType,
                                         bool& ADontShowAgain, TMsgDlgButtons AButtons)
{
    // The active form stands in for a missing owner, so the message is centred over it. The
    // nullptr procedure becomes an empty function, and no timer is made.
    QWidget* owner = AOwner ? AOwner : TUIUtils::GetActualActiveForm();
    return MessageDlgEx(owner, AMsg, ADlgType, nullptr, QString(), QString(), &ADontShowAgain, -1, -1, AButtons);
}

// ---------------------------------------------------------------------------
// The folder browser

bool SelectDirectory(QWidget* AOwner, const QString& ACaption, const QString& ARoot, QString& ADirectory)
{
    // This changes the caller's string at once, so a missing folder stays cleared even when the
    // user cancels.
    if (!ADirectory.isEmpty() && !QFileInfo(ADirectory).isDir())
        ADirectory.clear();
    QWidget* owner = TUIUtils::GetFormOfControlAt(AOwner);
    if (!owner)
        owner = TUIUtils::GetActualActiveForm();
    if (!owner)
        owner = TUIUtils::MainForm();

    TModalFormMonitor* monitor = TModalFormMonitor::Sole();
    // Resets the monitor on every way out: an answered question, a cancel, a choice or an
    // exception.
    struct TClearOwner {
        TModalFormMonitor* Monitor;
        ~TClearOwner() { Monitor->SetOwnerWndHandleOfShowingMessageBox(nullptr); }
    } clearOwner{monitor};
    monitor->SetOwnerWndHandleOfShowingMessageBox(owner);

    if (IqvDialogAnswerer* answerer = TqvDialogAnswers::Answerer()) {
        // The answerer works on a copy, so what it writes is dropped unless it also reports a
        // choice.
        QString directory = ADirectory;
        bool chosen = false;
        if (answerer->AnswerSelectDirectory(ACaption, ARoot, directory, chosen)) {
            if (chosen)
                ADirectory = directory;
            return chosen;
        }
    }
    // ARoot is just the starting folder when there is no current one; the user can still browse
    // above it.
    QFileDialog dialog(owner, ACaption, ADirectory.isEmpty() ? ARoot : ADirectory);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Told again now that there is a dialog to name; the first call had just the owner.
    monitor->SetOwnerWndHandleOfShowingMessageBox(owner, &dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    ADirectory = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    return true;
}

// ---------------------------------------------------------------------------
// Common dialogs

TqvCommonDialog::TqvCommonDialog(QObject* AOwner) : QObject(AOwner) {}

TqvCommonDialog::~TqvCommonDialog() = default;

// The parent need not belong to a form, it may be the application object, hence the step to the
// active form.
QWidget* TqvCommonDialog::OwnerWindow() const
{
    if (QWidget* form = TUIUtils::GetFormOfComponentAt(parent()))
        return form;
    return TUIUtils::GetActualActiveForm();
}

// The fixed frame around each common dialog; subclasses supply DoExecute. The clean-up object also
// runs when an answerer or DoExecute throws, for instance on a malformed filter.
bool TqvCommonDialog::Execute()
{
    TModalFormMonitor* monitor = TModalFormMonitor::Sole();
    monitor->SetShowingDialog(this);
    struct TClear {
        TqvCommonDialog* Dialog;
        TModalFormMonitor* Monitor;
        ~TClear()
        {
            // another dialog may have taken the place meanwhile
            if (Monitor->ShowingDialog() == Dialog)
                Monitor->SetShowingDialog(nullptr);
            // The Qt dialog is a local of DoExecute and is gone by now, so Window() must give
            // nullptr.
            Dialog->SetWindow(nullptr);
        }
    } clear{this, monitor};
    if (IqvDialogAnswerer* answerer = TqvDialogAnswers::Answerer()) {
        bool accepted = false;
        // The return value says whether the answerer took the dialog, and accepted what the user
        // would have chosen; a handled cancel is true with accepted false.
        if (answerer->AnswerCommonDialog(*this, accepted))
            return accepted;
    }
    return DoExecute(OwnerWindow());
}

QStringList TqvFileDialog::NameFilters() const
{
    return TqvFileFilter::ToNameFilters(FFilter);
}

void TqvFileDialog::SetFiles(const QStringList& AFiles)
{
    FFiles = AFiles;
    // Keeps the single name equal to the first file; an empty list clears it, since value(0) then
    // gives an empty string.
    FFileName = AFiles.value(0);
}

bool TqvFileDialog::DoExecute(QWidget* AOwnerWindow)
{
    const QStringList nameFilters = NameFilters(); // a malformed filter fails before anything shows
    QFileDialog dialog(AOwnerWindow, Title(), FInitialDir);
    SetWindow(&dialog);
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        // The index is 1-based: 2 selects nameFilters[1]. A value out of range is passed over, and
        // Qt's own selection stands.
        if (FFilterIndex >= 1 && FFilterIndex <= nameFilters.size())
            dialog.selectNameFilter(nameFilters[FFilterIndex - 1]);
    }
    if (IsSaveDialog()) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !FOptions.Contains(TOpenOption::ofOverwritePrompt));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Multi-selection is tested first because Qt has one mode for it, ExistingFiles, which
        // requires existing files whether or not ofFileMustExist is set.
        if (FOptions.Contains(TOpenOption::ofAllowMultiSelect))
            dialog.setFileMode(QFileDialog::ExistingFiles);
        else if (FOptions.Contains(TOpenOption::ofFileMustExist))
            dialog.setFileMode(QFileDialog::ExistingFile);
        else
            dialog.setFileMode(QFileDialog::AnyFile);
    }
    if (!FDefaultExt.isEmpty())
        dialog.setDefaultSuffix(FDefaultExt);
    if (!FFileName.isEmpty())
        dialog.selectFile(FFileName);
    // Cancelling returns before any field is written, so files, name and filter index keep their
    // former values.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QStringList files;
    for (const QString& file : dialog.selectedFiles())
        files << QDir::toNativeSeparators(file);
    SetFiles(files);
    // Turns the chosen filter back into the 1-based index, so the next run starts with it. If two
    // filters have the same text the first one is recorded; if none matches, the old index stays.
    const qsizetype index = nameFilters.indexOf(dialog.selectedNameFilter());
    if (index >= 0)
        FFilterIndex = static_cast<int>(index) + 1;
    return !files.isEmpty();
}

bool TqvColorDialog::DoExecute(QWidget* AOwnerWindow)
{
    QColorDialog dialog(TGraphicsUtils::ColorToQColor(FColor), AOwnerWindow);
    if (!Title().isEmpty())
        dialog.setWindowTitle(Title());
    // Window() becomes valid here, before exec, so that code running during the modal loop can
    // reach the dialog.
    SetWindow(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // FColor is both the colour shown at the start and the result, and a cancel leaves it as it
    // was.
    FColor = TGraphicsUtils::QColorToColor(dialog.selectedColor());
    return true;
}

bool TqvFontDialog::DoExecute(QWidget* AOwnerWindow)
{
    QFontDialog dialog(FFont, AOwnerWindow);
    if (!Title().isEmpty())
        dialog.setWindowTitle(Title());
    SetWindow(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Read after acceptance, since selectedFont is the confirmed choice while currentFont follows
    // the user's browsing.
    FFont = dialog.selectedFont();
    return true;
}

#include "moc_qvDialogs.cpp"
