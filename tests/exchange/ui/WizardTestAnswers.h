#pragma once

// The answers a wizard test gives: the file choosers get ChosenFile (Cancel
// while it is empty) and are counted, the message boxes get Answer and their
// texts are kept. Installed by InstallAnswers, taken back by RemoveAnswers.

#include "qvDialogAnswers.h"
#include "qvDialogs.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>

class TWizardTestAnswers {
protected:
    void InstallAnswers()
    {
        FAnswerer.OnCommonDialog = [this](TqvCommonDialog& ADialog, bool& AAccepted) {
            ++ChooserAsked;
            AAccepted = !ChosenFile.isEmpty();
            if (auto* file = dynamic_cast<TqvFileDialog*>(&ADialog); file && AAccepted)
                file->SetFileName(ChosenFile);
            return true;
        };
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = Answer;
            return true;
        };
        FScope = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
    }
    void RemoveAnswers() { FScope.reset(); }

    QString ChosenFile;
    int ChooserAsked = 0;
    QStringList Messages;
    TModalResult Answer = mrYes;

private:
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScope;
};

// The user types AText into the file box ABox of the shown wizard AForm, as
// into any edit box (what it held selected and deleted first), and presses
// ANext.
inline void TypeFileAndGoOn(QWidget& AForm, QLineEdit* ABox, QAbstractButton* ANext, const QString& AText)
{
    AForm.show();
    ABox->setFocus();
    ABox->selectAll();
    QTest::keyClick(ABox, Qt::Key_Delete);
    QTest::keyClicks(ABox, AText);
    ANext->click();
}
