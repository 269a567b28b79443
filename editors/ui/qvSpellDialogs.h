#pragma once

// The spell checker's own dialogs: the check dialog, shown beside the checked
// control while a check waits on a word, and the options dialog. Both use the
// checker's interface fonts, not their parent's. Their captions, labels and
// buttons come from the language file's sections "TqvSpellCheckDialog" and
// "TqvSpellOptionsDialog" (the title under "qvSpellCheckDialog" and
// "qvSpellOptionsDialog"), the texts they make as they go from "Strings".

#include "qvMultiLang.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TRVAddictSpell3;

// What both dialogs are to the language engine: a form translated from the
// section of its class name when made and on every language switch.
class TqvSpellDialogLocalizable : public IqvLocalizable, public IAppLanguageChangedListener {
public:
    TqvLocalizableKind LocalizableKind() const override { return TqvLocalizableKind::Form; }
    void AppLanguageChanged() override { ApplyTexts(); }

protected:
    // Registers with the engine and translates; the dialog's controls exist.
    void LocalizeDialog(QDialog* ADialog);
    void UnRegisterDialog(QDialog* ADialog);
    // Sets the texts the dialog makes itself (after each translation).
    virtual void ApplyTexts() = 0;
};

class TqvSpellCheckDialog : public QDialog, public TqvSpellDialogLocalizable {
    Q_OBJECT
public:
    TqvSpellCheckDialog(TRVAddictSpell3* AChecker, QWidget* AParent = nullptr);
    ~TqvSpellCheckDialog() override;

    QString LangSectionName() const override { return QStringLiteral("TqvSpellCheckDialog"); }

    // Shows the checker's current word, its context and suggestions.
    void Refresh();

    QLabel* lblContext() const { return FlblContext; }
    QLineEdit* edtChangeTo() const { return FedtChangeTo; }
    QListWidget* lbSuggestions() const { return FlbSuggestions; }
    QPushButton* btnIgnore() const { return FbtnIgnore; }
    QPushButton* btnIgnoreAll() const { return FbtnIgnoreAll; }
    QPushButton* btnChange() const { return FbtnChange; }
    QPushButton* btnChangeAll() const { return FbtnChangeAll; }
    QPushButton* btnAdd() const { return FbtnAdd; }
    QPushButton* btnUndo() const { return FbtnUndo; }
    QPushButton* btnOptions() const { return FbtnOptions; }
    QPushButton* btnCancel() const { return FbtnCancel; }

public slots:
    // Closing the dialog ends the check.
    void reject() override;

protected:
    // The word is shown when the checker reports it (right after it opened
    // the dialog), not while the dialog is being made.
    void ApplyTexts() override
    {
        if (FMade)
            Refresh();
    }

private:
    TRVAddictSpell3* FChecker;
    bool FMade = false;
    QLabel* FlblContext;
    QLineEdit* FedtChangeTo;
    QListWidget* FlbSuggestions;
    QPushButton* FbtnIgnore;
    QPushButton* FbtnIgnoreAll;
    QPushButton* FbtnChange;
    QPushButton* FbtnChangeAll;
    QPushButton* FbtnAdd;
    QPushButton* FbtnUndo;
    QPushButton* FbtnOptions;
    QPushButton* FbtnCancel;
};

class TqvSpellOptionsDialog : public QDialog, public TqvSpellDialogLocalizable {
    Q_OBJECT
public:
    TqvSpellOptionsDialog(TRVAddictSpell3* AChecker, QWidget* AParent = nullptr);
    ~TqvSpellOptionsDialog() override;

    QString LangSectionName() const override { return QStringLiteral("TqvSpellOptionsDialog"); }

    QComboBox* cbDictionary() const { return FcbDictionary; }
    QLabel* lblFolders() const { return FlblFolders; }
    QCheckBox* chkIgnoreUpperCase() const { return FchkIgnoreUpperCase; }
    QCheckBox* chkIgnoreNumbers() const { return FchkIgnoreNumbers; }
    QCheckBox* chkIgnoreInternet() const { return FchkIgnoreInternet; }
    QCheckBox* chkCountWords() const { return FchkCountWords; }
    QPushButton* btnOK() const { return FbtnOK; }

public slots:
    // Writes the options, then closes.
    void accept() override;

protected:
    // The folder list and the entry of a chosen dictionary that is not installed.
    void ApplyTexts() override;

private:
    TRVAddictSpell3* FChecker;
    QComboBox* FcbDictionary;
    QLabel* FlblFolders;
    QCheckBox* FchkIgnoreUpperCase;
    QCheckBox* FchkIgnoreNumbers;
    QCheckBox* FchkIgnoreInternet;
    QCheckBox* FchkCountWords;
    QPushButton* FbtnOK;
};
