#pragma once

// What to do with a data file the user cannot write: clear its read-only
// attribute and open it, or make a writable copy and open that. On read-only
// media only the copy is offered.

#include "qvBaseFrm.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TQueryOpenReadOnlyFileForm : public TqvBaseForm {
    Q_OBJECT
public:
    TQueryOpenReadOnlyFileForm(QWidget* AOwner, const QString& AFile);
    // AFile in, and out the file to open (itself or the copy); false on Cancel.
    static bool Execute(QString& AFile, QWidget* AOwner = nullptr);

    // The file to open after OK.
    const QString& File() const { return FFile; }
    QLabel* lblPrompt() const { return FPrompt; }
    QRadioButton* rbClearReadOnly() const { return FClearReadOnly; }
    QRadioButton* rbMakeCopy() const { return FMakeCopy; }
    QLineEdit* edtCopiedFile() const { return FCopiedFile; }
    QAction* actBrowse() const { return FBrowse; }
    QPushButton* btnOK() const { return FOK; }

protected:
    void EndLocalize() override;

private:
    void UpdatePrompt();
    void UpdateBrowse();
    void Browse();
    void OKClick();
    // Copies the file to the copy's name; false (after telling the user) on failure.
    bool CopyFile(const QString& ACopy);

    QString FFile;
    QLabel* FPrompt;
    QRadioButton* FClearReadOnly;
    QRadioButton* FMakeCopy;
    QLineEdit* FCopiedFile;
    QAction* FBrowse;
    QPushButton* FOK;
};
