#pragma once

// The spell checker's own dialogs: the check dialog, shown beside the checked
// control while a check waits on a word, and the options dialog. Both use the
// checker's interface fonts, not their parent's.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TRVAddictSpell3;

class TqvSpellCheckDialog : public QDialog {
    Q_OBJECT
public:
    TqvSpellCheckDialog(TRVAddictSpell3* AChecker, QWidget* AParent = nullptr);
    ~TqvSpellCheckDialog() override;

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

private:
    TRVAddictSpell3* FChecker;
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

class TqvSpellOptionsDialog : public QDialog {
    Q_OBJECT
public:
    TqvSpellOptionsDialog(TRVAddictSpell3* AChecker, QWidget* AParent = nullptr);
    ~TqvSpellOptionsDialog() override;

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
