#pragma once

#include "DialogTypes.h"
#include "Graphics.h"
#include "SmallSet.h"
#include "qvApplicationEvents.h"

#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class TqvMessageForm;

// The procedure an auto-run message dialog calls: first 100 ms after the
// dialog appears, then every AWaitSeconds seconds (at least 1) for as long as
// it sets ARetry. When it leaves ARetry false the dialog closes with OK,
// unless the procedure gave the form a modal result itself.
using TAutoExecProc = std::function<void(TqvMessageForm* ASender, bool& ARetry, int& AWaitSeconds)>;

// The library's message dialog: an icon of its kind, the message, buttons
// with the library's captions, optionally a check box that turns the message
// off, an auto-run procedure and a help button.
class TqvMessageForm : public QDialog {
    Q_OBJECT
public:
    explicit TqvMessageForm(QWidget* AOwner = nullptr);
    ~TqvMessageForm() override;

    QLabel* Message() const { return FMessage; }
    // The buttons in creation (placement) order.
    QList<QPushButton*> Buttons() const { return FButtons; }
    QPushButton* Button(TMsgDlgBtn AButton) const;
    QPushButton* CancelButton() const { return FCancelButton; }
    QCheckBox* DontShowAgain() const { return FDontShowAgain; }

    void SetAutoExecProc(TAutoExecProc AProc);
    bool HasAutoExecProc() const { return static_cast<bool>(FAutoExecProc); }
    // The timer that runs the auto-run procedure; nullptr without one.
    QTimer* Timer() const { return FTimer; }
    void SetHtmlHelp(const QString& AFile, const QString& ATopic);
    QString HtmlHelpFile() const { return FHtmlHelpFile; }
    QString HtmlHelpTopic() const { return FHtmlHelpTopic; }

    TModalResult ModalResult() const { return FModalResult; }
    // A result other than mrNone closes the form when it is shown modally.
    void SetModalResult(TModalResult AResult);
    // Shows the form modally, known to the modal-form monitor meanwhile.
    TModalResult ShowModal();
    // One run of the auto-run procedure, as the timer does it.
    void DoAutoExec();
    // The text that Ctrl+C copies.
    QString GetFormText() const;

    // Used while building the form.
    void AddButton(TMsgDlgBtn AButton, QPushButton* AWidget);
    void SetCancelButton(QPushButton* AButton) { FCancelButton = AButton; }
    void SetDontShowAgain(QCheckBox* ACheckBox) { FDontShowAgain = ACheckBox; }
    void SetMessage(QLabel* ALabel) { FMessage = ALabel; }

public slots:
    void done(int AResult) override;
    void reject() override;

protected:
    bool event(QEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void Activated();

    QLabel* FMessage = nullptr;
    QList<QPushButton*> FButtons;
    QList<TMsgDlgBtn> FButtonKinds;
    QPushButton* FCancelButton = nullptr;
    QCheckBox* FDontShowAgain = nullptr;
    TAutoExecProc FAutoExecProc;
    QTimer* FTimer = nullptr;
    bool FActivated = false;
    bool FDoingTimer = false;
    bool FInModalLoop = false;
    TModalResult FModalResult = mrNone;
    QString FHtmlHelpFile;
    QString FHtmlHelpTopic;
};

// Shows the help of a message dialog's Help button (the file and topic the
// dialog names, the dialog as owner). The help utilities (qvHelpUtils) sit
// above this unit: the application object (TqvApplication) installs them.
using TMessageDialogHelpShower = std::function<void(const QString& AHelpFile, const QString& ATopic, QWidget* AOwner)>;
void SetMessageDialogHelpShower(TMessageDialogHelpShower AShower);

// Builds the message dialog (not shown).
TqvMessageForm* CreateMessageDialog(QWidget* AOwner, const QString& AMsg, TMsgDlgType ADlgType, bool AShowDontShowAgain,
                                    TMsgDlgButtons AButtons);
// Shows a message dialog modally and answers its modal result. With
// ADontShowAgain the dialog has the check box, which starts in its state and
// whose final state is written back. ALeft and ATop place the form when they
// are 0 or more; with both negative it is centred on its owner or the screen.
TModalResult MessageDlgEx(QWidget* AOwner, const QString& AMsg, TMsgDlgType ADlgType, TAutoExecProc AAutoExecProc,
                          const QString& AHelpTopic, const QString& AHelpFile, bool* ADontShowAgain, int ATop,
                          int ALeft, TMsgDlgButtons AButtons);
TModalResult MessageDlgWithAutoExec(QWidget* AOwner, const QString& AMsg, TMsgDlgType ADlgType,
                                    TAutoExecProc AAutoExecProc, TMsgDlgButtons AButtons);
TModalResult MessageDlgWithDontShowAgain(QWidget* AOwner, const QString& AMsg, TMsgDlgType ADlgType,
                                         bool& ADontShowAgain, TMsgDlgButtons AButtons);

// The folder browser. A directory that does not exist is emptied first; the
// chosen folder goes to ADirectory.
bool SelectDirectory(QWidget* AOwner, const QString& ACaption, const QString& ARoot, QString& ADirectory);

// The common dialogs. While one runs it is the modal-form monitor's showing
// dialog, and its window is owned by the form of the dialog's owner, else by
// the active form.
class TqvCommonDialog : public QObject, public IqvShownDialog {
    Q_OBJECT
public:
    explicit TqvCommonDialog(QObject* AOwner = nullptr);
    ~TqvCommonDialog() override;

    QString Title() const { return FTitle; }
    void SetTitle(const QString& ATitle) { FTitle = ATitle; }
    // Runs the dialog; true when the user accepted it.
    bool Execute();
    // The dialog's window while it runs.
    QWidget* Window() const { return FWindow; }
    QWidget* ShownWindow() const override { return Window(); }
    // The window that owns the dialog's window: the form of the dialog's
    // owner, else the active form.
    QWidget* OwnerWindow() const;

protected:
    virtual bool DoExecute(QWidget* AOwnerWindow) = 0;
    void SetWindow(QWidget* AWindow) { FWindow = AWindow; }

private:
    QString FTitle;
    QPointer<QWidget> FWindow;
};

enum class TOpenOption {
    ofOverwritePrompt,
    ofHideReadOnly,
    ofAllowMultiSelect,
    ofPathMustExist,
    ofFileMustExist,
    ofEnableSizing
};
using TOpenOptions = TSmallSet<TOpenOption>;

// A file dialog with the program's filters ("description|mask|...").
class TqvFileDialog : public TqvCommonDialog {
    Q_OBJECT
public:
    using TqvCommonDialog::TqvCommonDialog;

    QString Filter() const { return FFilter; }
    void SetFilter(const QString& AFilter) { FFilter = AFilter; }
    // 1-based index of the chosen filter.
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int AIndex) { FFilterIndex = AIndex; }
    // The filters as the dialog shows them; raises EConvertError for a
    // malformed filter text.
    QStringList NameFilters() const;
    QString DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString& AExt) { FDefaultExt = AExt; }
    QString InitialDir() const { return FInitialDir; }
    void SetInitialDir(const QString& ADir) { FInitialDir = ADir; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& AName) { FFileName = AName; }
    QStringList Files() const { return FFiles; }
    void SetFiles(const QStringList& AFiles);
    TOpenOptions Options() const { return FOptions; }
    void SetOptions(TOpenOptions AOptions) { FOptions = AOptions; }
    virtual bool IsSaveDialog() const = 0;

protected:
    bool DoExecute(QWidget* AOwnerWindow) override;

private:
    QString FFilter;
    int FFilterIndex = 1;
    QString FDefaultExt;
    QString FInitialDir;
    QString FFileName;
    QStringList FFiles;
    TOpenOptions FOptions{TOpenOption::ofHideReadOnly, TOpenOption::ofEnableSizing};
};

class TqvOpenDialog : public TqvFileDialog {
    Q_OBJECT
public:
    using TqvFileDialog::TqvFileDialog;
    bool IsSaveDialog() const override { return false; }
};

class TqvOpenPictureDialog : public TqvOpenDialog {
    Q_OBJECT
public:
    using TqvOpenDialog::TqvOpenDialog;
};

class TqvSaveDialog : public TqvFileDialog {
    Q_OBJECT
public:
    using TqvFileDialog::TqvFileDialog;
    bool IsSaveDialog() const override { return true; }
};

class TqvColorDialog : public TqvCommonDialog {
    Q_OBJECT
public:
    using TqvCommonDialog::TqvCommonDialog;
    TColor Color() const { return FColor; }
    void SetColor(TColor AColor) { FColor = AColor; }

protected:
    bool DoExecute(QWidget* AOwnerWindow) override;

private:
    TColor FColor = clBlack;
};

class TqvFontDialog : public TqvCommonDialog {
    Q_OBJECT
public:
    using TqvCommonDialog::TqvCommonDialog;
    QFont Font() const { return FFont; }
    void SetFont(const QFont& AFont) { FFont = AFont; }

protected:
    bool DoExecute(QWidget* AOwnerWindow) override;

private:
    QFont FFont;
};
