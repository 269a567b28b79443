/*
 * Registers two steps around the shared spell checker. The first puts a sentence with two
 * misspellings into a rich-text editor, starts a check and captures the dialog, or logs that none
 * opened. The second captures the options dialog.
 */
#include "SpellEndToEndStep.h"

#include "EndToEndRun.h"
#include "qvAddictSpell.h"
#include "qvDBRichViewEdit.h"
#include "qvDBRichViewEditFrm.h"
#include "qvSpellDialogs.h"

#include <QCoreApplication>
#include <QTextCursor>
#include <QVBoxLayout>

#include <memory>

void RegisterSpellEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("SpellCheck"), [](TEndToEndRun& ARun) {
        auto host = std::make_unique<QWidget>(nullptr, Qt::Window);
        host->setObjectName(QStringLiteral("SpellCheckHost"));
        host->setWindowTitle(QStringLiteral("Note"));
        auto* layout = new QVBoxLayout(host.get());
        auto* edit = new TqvDBRichViewEdit(host.get());
        edit->setObjectName(QStringLiteral("edtContent"));
        edit->SetAdvancedEdit(true);
        layout->addWidget(edit);
        host->resize(760, 420);
        host->show();
        QCoreApplication::processEvents();
        TDBRichViewEditDx* editor = edit->GetRichView();
        editor->QTextEdit::setReadOnly(false);
        QTextCursor cursor = editor->textCursor();
        cursor.insertText(QStringLiteral("Our trip to the mountains was wonderfull. We recieved a warm welcome "
                                         "and the weather stayed kind."));
        // The insertion leaves the cursor behind the last word; from the start, the check meets
        // "wonderfull" before "recieved".
        editor->moveCursor(QTextCursor::Start);
        QCoreApplication::processEvents();
        edit->SpellCheck();
        QCoreApplication::processEvents();
        TqvAddictSpell* spell = TqvAddictSpell::Sole(false);
        if (spell && spell->RVAddictSpell3()->CheckDialog()) {
            QDialog* dialog = spell->RVAddictSpell3()->CheckDialog();
            // Puts the dialog in the note window's lower right corner: with the window's right
            // edge at 859 and a dialog 300 wide, its left is 559.
            dialog->move(host->geometry().right() - dialog->width(), host->geometry().bottom() - dialog->height());
            QCoreApplication::processEvents();
            ARun.Capture(dialog, QStringLiteral("SpellCheck"));
        } else {
            ARun.Log(QStringLiteral("SpellCheck: the check dialog did not open"));
        }
        // Ends the check while the editor still exists, since the host deletes it on leaving the
        // step.
        if (spell)
            spell->CancelCheck();
        QCoreApplication::processEvents();
    });
    TEndToEndRun::RegisterStep(QStringLiteral("SpellOptions"), [](TEndToEndRun& ARun) {
        TqvSpellOptionsDialog dialog(TqvAddictSpell::Sole()->RVAddictSpell3());
        // show() returns at once; exec() would hold the step here until somebody closed the
        // dialog.
        dialog.show();
        QCoreApplication::processEvents();
        ARun.Capture(&dialog, QStringLiteral("SpellOptions"));
    });
}
