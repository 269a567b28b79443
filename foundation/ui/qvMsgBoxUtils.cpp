#include "qvMsgBoxUtils.h"

#include "qvApplicationEvents.h"
#include "qvDialogAnswers.h"
#include "qvDialogs.h"
#include "qvMsgDlgRules.h"
#include "qvUIUtils.h"
#include "qvUtils.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace {

using TIcon = TqvMessageBoxRequest::TIcon;

QMessageBox::Icon IconOf(TIcon AIcon)
{
    switch (AIcon) {
    case TIcon::Information:
        return QMessageBox::Information;
    case TIcon::Warning:
        return QMessageBox::Warning;
    case TIcon::Error:
        return QMessageBox::Critical;
    case TIcon::Question:
        return QMessageBox::Question;
    case TIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton StandardButtonOf(TMsgDlgBtn AButton)
{
    switch (AButton) {
    case TMsgDlgBtn::mbYes:
        return QMessageBox::Yes;
    case TMsgDlgBtn::mbNo:
        return QMessageBox::No;
    case TMsgDlgBtn::mbCancel:
        return QMessageBox::Cancel;
    case TMsgDlgBtn::mbRetry:
        return QMessageBox::Retry;
    default:
        return QMessageBox::Ok;
    }
}

// Shows one system message box and answers the modal result of the pressed
// button; ADefaultIndex counts the buttons from 0.
TModalResult ShowBox(const QString& AMessage, TIcon AIcon, const QList<TMsgDlgBtn>& AButtons, int ADefaultIndex,
                     QWidget* AOwner, TMsgBoxStyles AStyles)
{
    TqvMessageBoxRequest request;
    request.Caption = TqvUtils::GetProductNameFromAppTitle();
    request.Text = AMessage;
    request.Icon = AIcon;
    request.Buttons = AButtons;
    request.DefaultButton = AButtons.value(ADefaultIndex < AButtons.size() ? ADefaultIndex : 0);
    request.TaskModal = AStyles.Contains(TMsgBoxStyle::mbsTaskModal);
    request.TopMost = AStyles.Contains(TMsgBoxStyle::mbsTopMost);
    QWidget* monitoredOwner = nullptr;
    if (request.TaskModal) {
        monitoredOwner = TUIUtils::GetActualActiveForm();
    } else {
        request.Owner = AOwner;
        if (!request.Owner)
            request.Owner = TUIUtils::GetActualActiveForm();
        if (!request.Owner)
            request.Owner = TUIUtils::MainForm();
        monitoredOwner = request.Owner;
    }

    TModalFormMonitor* monitor = TModalFormMonitor::Sole();
    struct TClearOwner {
        TModalFormMonitor* Monitor;
        ~TClearOwner() { Monitor->SetOwnerWndHandleOfShowingMessageBox(nullptr); }
    } clearOwner{monitor};
    monitor->SetOwnerWndHandleOfShowingMessageBox(monitoredOwner);

    TModalResult result = mrNone;
    if (IqvDialogAnswerer* answerer = TqvDialogAnswers::Answerer())
        if (answerer->AnswerMessageBox(request, result))
            return result;

    QMessageBox box(IconOf(AIcon), request.Caption, AMessage, QMessageBox::NoButton, request.Owner);
    if (request.TaskModal)
        box.setWindowModality(Qt::ApplicationModal);
    if (request.TopMost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QList<QAbstractButton*> buttons;
    for (TMsgDlgBtn button : AButtons) {
        QPushButton* b = box.addButton(StandardButtonOf(button));
        b->setText(TqvMsgDlgRules::ButtonCaption(button));
        buttons << b;
    }
    if (auto* defaultButton = qobject_cast<QPushButton*>(buttons.value(ADefaultIndex)))
        box.setDefaultButton(defaultButton);
    // wide enough for the title, however short the message
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const QMargins margins = grid->contentsMargins();
        const int titleWidth = TUIUtils::TitleBarWidth(&box, box.windowTitle()) - margins.left() - margins.right();
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                      1, qMax(1, grid->columnCount()));
    }
    monitor->SetOwnerWndHandleOfShowingMessageBox(monitoredOwner, &box);
    box.exec();
    const qsizetype pressed = buttons.indexOf(box.clickedButton());
    return pressed < 0 ? mrNone : TqvMsgDlgRules::ButtonModalResult(AButtons[pressed]);
}

int DefaultIndexOf(TMsgBoxResult ADefaultButton)
{
    switch (ADefaultButton) {
    case TMsgBoxResult::mbrNo:
        return 1;
    case TMsgBoxResult::mbrCancel:
        return 2;
    default:
        return 0;
    }
}

TMsgBoxResult ResultOf(TModalResult AResult)
{
    switch (AResult) {
    case mrYes:
        return TMsgBoxResult::mbrYes;
    case mrNo:
        return TMsgBoxResult::mbrNo;
    case mrCancel:
        return TMsgBoxResult::mbrCancel;
    case mrRetry:
        return TMsgBoxResult::mbrRetry;
    default:
        return TMsgBoxResult::mbrNone;
    }
}

} // namespace

void TMsgBoxUtils::ShowInfo(const QString& AMessage, QWidget* AOwner, TMsgBoxStyles AStyles)
{
    ShowBox(AMessage, TIcon::Information, {TMsgDlgBtn::mbOK}, 0, AOwner, AStyles);
}

void TMsgBoxUtils::ShowWarning(const QString& AMessage, QWidget* AOwner, TMsgBoxStyles AStyles)
{
    ShowBox(AMessage, TIcon::Warning, {TMsgDlgBtn::mbOK}, 0, AOwner, AStyles);
}

void TMsgBoxUtils::ShowError(const QString& AMessage, QWidget* AOwner, TMsgBoxStyles AStyles)
{
    ShowBox(AMessage, TIcon::Error, {TMsgDlgBtn::mbOK}, 0, AOwner, AStyles);
}

bool TMsgBoxUtils::ShowYesNo(const QString& AMessage, TMsgBoxResult ADefaultButton, QWidget* AOwner,
                             TMsgBoxStyles AStyles)
{
    const int defaultIndex = ADefaultButton == TMsgBoxResult::mbrNo ? 1 : 0;
    return ShowBox(AMessage, TIcon::None, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, defaultIndex, AOwner, AStyles) ==
           mrYes;
}

TMsgBoxResult TMsgBoxUtils::ShowYesNoCancel(const QString& AMessage, TMsgBoxResult ADefaultButton, QWidget* AOwner,
                                            TMsgBoxStyles AStyles)
{
    const TMsgBoxResult result =
        ResultOf(ShowBox(AMessage, TIcon::None, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel},
                         DefaultIndexOf(ADefaultButton), AOwner, AStyles));
    return result == TMsgBoxResult::mbrRetry ? TMsgBoxResult::mbrNone : result;
}

bool TMsgBoxUtils::ShowRetryCancel(const QString& AMessage, TMsgBoxResult ADefaultButton, QWidget* AOwner,
                                   TMsgBoxStyles AStyles)
{
    const int defaultIndex = ADefaultButton == TMsgBoxResult::mbrCancel ? 1 : 0;
    return ShowBox(AMessage, TIcon::None, {TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbCancel}, defaultIndex, AOwner, AStyles) ==
           mrRetry;
}

void TMsgBoxWithDontShowAgainOptionUtils::ShowInfo(const QString& AMessage, bool& ADontShowAgain, QWidget* AOwner)
{
    MessageDlgWithDontShowAgain(AOwner, AMessage, TMsgDlgType::mtInformation, ADontShowAgain, {TMsgDlgBtn::mbOK});
}

void TMsgBoxWithDontShowAgainOptionUtils::ShowWarning(const QString& AMessage, bool& ADontShowAgain, QWidget* AOwner)
{
    MessageDlgWithDontShowAgain(AOwner, AMessage, TMsgDlgType::mtWarning, ADontShowAgain, {TMsgDlgBtn::mbOK});
}

bool TMsgBoxWithDontShowAgainOptionUtils::ShowYesNo(const QString& AMessage, bool& ADontShowAgain,
                                                    TMsgBoxResult /*ADefaultButton*/, QWidget* AOwner)
{
    return MessageDlgWithDontShowAgain(AOwner, AMessage, TMsgDlgType::mtConfirmation, ADontShowAgain,
                                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) == mrYes;
}

TMsgBoxResult TMsgBoxWithDontShowAgainOptionUtils::ShowYesNoCancel(const QString& AMessage, bool& ADontShowAgain,
                                                                   TMsgBoxResult /*ADefaultButton*/, QWidget* AOwner)
{
    return ResultOf(MessageDlgWithDontShowAgain(AOwner, AMessage, TMsgDlgType::mtConfirmation, ADontShowAgain,
                                                {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}));
}
