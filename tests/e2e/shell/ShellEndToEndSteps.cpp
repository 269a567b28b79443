#include "ShellEndToEndSteps.h"

#include "CustomFieldManagerFrm.h"
#include "CustomFields.h"
#include "EditCustomFieldFrm.h"
#include "EndToEndRun.h"
#include "MainFrm.h"
#include "Options.h"
#include "OptionsFrm.h"
#include "XoTips.h"
#include "qvPasswordGeneratorFrm.h"
#include "qvTipOfTheDayFrm.h"
#include "qvHelpFrm.h"
#include "qvColorPicker.h"
#include "qvHintWindow.h"
#include "InfoTypes.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

constexpr int32_t ContactKind = 1;

} // namespace

void RegisterShellEndToEndSteps()
{
    // The options dialog on its Calendar page.
    TEndToEndRun::RegisterStep(QStringLiteral("OptionsDialog"), [](TEndToEndRun& ARun) {
        std::unique_ptr<TOptionsForm> form(
            TqvBaseForm::Create<TOptionsForm>(ARun.MainForm(), TOptionsSubType::ostCalendar));
        form->show();
        QCoreApplication::processEvents();
        ARun.Capture(form.get(), QStringLiteral("OptionsDialog"));
    });
    // And on its contacts page, with the file's messenger titles.
    TEndToEndRun::RegisterStep(QStringLiteral("OptionsDialogContacts"), [](TEndToEndRun& ARun) {
        std::unique_ptr<TOptionsForm> form(
            TqvBaseForm::Create<TOptionsForm>(ARun.MainForm(), TOptionsSubType::ostContact));
        form->show();
        QCoreApplication::processEvents();
        ARun.Capture(form.get(), QStringLiteral("OptionsDialogContacts"));
    });
    // The options dialog on its desktop-notes page, the background colour's
    // grid of colours dropped down.
    TEndToEndRun::RegisterStep(QStringLiteral("OptionsDialogStickyNotes"), [](TEndToEndRun& ARun) {
        std::unique_ptr<TOptionsForm> form(
            TqvBaseForm::Create<TOptionsForm>(ARun.MainForm(), TOptionsSubType::ostStickyNote));
        form->show();
        QCoreApplication::processEvents();
        ARun.Capture(form.get(), QStringLiteral("OptionsDialogStickyNotes"));
        auto* edit = form->findChild<TqvColorEdit*>(QStringLiteral("edtDefaultBackColor"));
        if (!edit)
            return;
        edit->DropDown()->popup(edit->mapToGlobal(QPoint(0, edit->height())));
        QCoreApplication::processEvents();
        ARun.Capture(edit->DropDown(), QStringLiteral("StickyNoteColorDropDown"));
        edit->DropDown()->hide();
        QCoreApplication::processEvents();
    });
    // The hint of the main toolbar's first button, in the application's hint window.
    TEndToEndRun::RegisterStep(QStringLiteral("HintWindow"), [](TEndToEndRun& ARun) {
        TMainForm* main = ARun.MainForm();
        auto* toolbar = main ? main->findChild<QToolBar*>() : nullptr;
        QToolButton* button = nullptr;
        for (QToolButton* candidate : toolbar ? toolbar->findChildren<QToolButton*>() : QList<QToolButton*>())
            if (candidate->isVisible() && !candidate->toolTip().isEmpty()) {
                button = candidate;
                break;
            }
        if (!button)
            return;
        const QPoint pos = button->rect().center();
        QHelpEvent help(QEvent::ToolTip, pos, button->mapToGlobal(pos));
        QCoreApplication::sendEvent(button, &help);
        QDeadlineTimer settled(200);
        while (!settled.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (TqvHintWindow* hint = TqvHintWindow::Application()) {
            ARun.Capture(hint, QStringLiteral("HintWindow"));
            TqvHintWindow::HideApplicationHint();
        }
    });
    TEndToEndRun::RegisterStep(QStringLiteral("PasswordGenerator"), [](TEndToEndRun& ARun) {
        std::unique_ptr<TqvPasswordGeneratorForm> form(
            TqvBaseForm::Create<TqvPasswordGeneratorForm>(ARun.MainForm(), false, LoadPasswordGeneratorOptions()));
        form->show();
        QCoreApplication::processEvents();
        ARun.Capture(form.get(), QStringLiteral("PasswordGenerator"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("TipOfTheDay"), [](TEndToEndRun& ARun) {
        TTipOfTheDayForm::Execute(TOptions::Sole(), nullptr, &TXoTips::GetTips);
        QCoreApplication::processEvents();
        ARun.Capture(TTipOfTheDayForm::GetForm(), QStringLiteral("TipOfTheDay"));
        TTipOfTheDayForm::FreeForm();
    });
    // F1 on the task list: the help window at the tasks' topic
    TEndToEndRun::RegisterStep(QStringLiteral("HelpWindow"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        window->ShowWorkPage(TWorkPageKind::wpkInfo, TInfoClassInfo::InfoTypeIDOfClassName(QStringLiteral("TTask")));
        if (auto* help = window->findChild<QAction*>(QStringLiteral("actHelpContents")))
            help->trigger();
        TqvHelpForm* form = TqvHelpForm::GetForm();
        if (!form)
            return;
        // the contents are read in the background
        QHelpContentModel* contents = form->HelpFile().Engine()->contentModel();
        const QDeadlineTimer deadline(30000);
        while (contents->rowCount() == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        form->tabNavigation()->setCurrentWidget(form->tsContents());
        QCoreApplication::processEvents();
        ARun.Capture(form, QStringLiteral("HelpWindow"));
        TqvHelpForm::FreeForm();
    });
    TEndToEndRun::RegisterStep(QStringLiteral("EditCustomField"), [](TEndToEndRun& ARun) {
        std::unique_ptr<TEditCustomFieldForm> form(
            TqvBaseForm::Create<TEditCustomFieldForm>(ARun.MainForm(), ContactKind, QString()));
        form->edtFieldTitle()->setText(QString::fromUtf8(EndToEndCustomFieldTitle));
        form->show();
        QCoreApplication::processEvents();
        ARun.Capture(form.get(), QStringLiteral("EditCustomField"));
        form->btnOK()->click();
    });
    TEndToEndRun::RegisterStep(QStringLiteral("CustomFieldManager"), [](TEndToEndRun& ARun) {
        std::unique_ptr<TCustomFieldManagerForm> form(
            TqvBaseForm::Create<TCustomFieldManagerForm>(ARun.MainForm(), ContactKind));
        if (TCustomFieldInfo* last = TCustomFieldManager::Sole()->GetLastAddedField())
            form->SelectField(last->DBFieldName());
        form->UpdateActions();
        form->show();
        QCoreApplication::processEvents();
        ARun.Capture(form.get(), QStringLiteral("CustomFieldManager"));
    });
}
