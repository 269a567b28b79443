#pragma once

#include "DialogTypes.h"

#include <QList>
#include <QString>

#include <functional>

class QDialog;
class QWidget;
class TqvCommonDialog;

// What a message box is about to ask.
struct TqvMessageBoxRequest {
    enum class TIcon { None, Information, Warning, Error, Question };
    QString Caption;
    QString Text;
    TIcon Icon = TIcon::None;
    QList<TMsgDlgBtn> Buttons;
    TMsgDlgBtn DefaultButton = TMsgDlgBtn::mbOK;
    QWidget* Owner = nullptr; // the owner window; none for a task-modal box
    bool TaskModal = false;
    bool TopMost = false;
};

// Answers dialogs instead of the user. Every modal dialog of the library asks
// the installed answerer first; an answerer that answers true has answered,
// and the dialog is not shown. Tests install one so that nothing blocks; the
// program installs none.
class IqvDialogAnswerer {
public:
    virtual ~IqvDialogAnswerer() = default;
    // A message box: answer the modal result of the pressed button.
    virtual bool AnswerMessageBox(const TqvMessageBoxRequest& ARequest, TModalResult& AResult);
    // A form about to be shown modally (base forms, the message dialog, the
    // busy box): the answerer may work the form (tick a box, fill a field,
    // run its steps) and answers its modal result.
    virtual bool AnswerModalForm(QDialog& AForm, TModalResult& AResult);
    // A file, colour or font dialog: the answerer sets the dialog's result
    // properties (file names, colour, font) and answers whether it was accepted.
    virtual bool AnswerCommonDialog(TqvCommonDialog& ADialog, bool& AAccepted);
    // The folder browser: set ADirectory and answer whether one was chosen.
    virtual bool AnswerSelectDirectory(const QString& ACaption, const QString& ARoot, QString& ADirectory,
                                       bool& AChosen);
};

class TqvDialogAnswers {
public:
    // The installed answerer; nullptr when none.
    static IqvDialogAnswerer* Answerer();
    static void SetAnswerer(IqvDialogAnswerer* AAnswerer);
};

// Installs an answerer for the guard's lifetime and puts the previous one back.
class TqvScopedDialogAnswerer {
public:
    explicit TqvScopedDialogAnswerer(IqvDialogAnswerer* AAnswerer);
    ~TqvScopedDialogAnswerer();
    TqvScopedDialogAnswerer(const TqvScopedDialogAnswerer&) = delete;
    TqvScopedDialogAnswerer& operator=(const TqvScopedDialogAnswerer&) = delete;

private:
    IqvDialogAnswerer* FPrevious;
};

// An answerer made of functions; a function that is not set does not answer.
class TqvFunctionDialogAnswerer : public IqvDialogAnswerer {
public:
    std::function<bool(const TqvMessageBoxRequest&, TModalResult&)> OnMessageBox;
    std::function<bool(QDialog&, TModalResult&)> OnModalForm;
    std::function<bool(TqvCommonDialog&, bool&)> OnCommonDialog;
    std::function<bool(const QString&, const QString&, QString&, bool&)> OnSelectDirectory;

    bool AnswerMessageBox(const TqvMessageBoxRequest& ARequest, TModalResult& AResult) override;
    bool AnswerModalForm(QDialog& AForm, TModalResult& AResult) override;
    bool AnswerCommonDialog(TqvCommonDialog& ADialog, bool& AAccepted) override;
    bool AnswerSelectDirectory(const QString& ACaption, const QString& ARoot, QString& ADirectory,
                               bool& AChosen) override;
};
