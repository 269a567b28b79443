#pragma once

// Asks what to do with a very large file the user wants to attach: add it as a
// link to the file (recommended, preselected) or still store it in the data
// file.

#include "qvBaseFrm.h"

#include <cstdint>

class QLabel;
class QPushButton;
class QRadioButton;

class TInsertLargeAttachFilePromptForm : public TqvBaseForm {
    Q_OBJECT
public:
    TInsertLargeAttachFilePromptForm(QWidget* AOwner, const QString& AAttachFile, int32_t ALargeAttachFileMinSizeMBytes,
                                     bool AInsertAsAttach);

    // Shows the prompt (owner: AOwner, else the active form). True on OK, and
    // then AInsertAsAttach tells whether the file is to be stored; false on
    // Cancel, AInsertAsAttach unchanged.
    static bool Execute(const QString& AAttachFile, int32_t ALargeAttachFileMinSizeMBytes, QWidget* AOwner,
                        bool& AInsertAsAttach);

    QLabel* lblInfo() const { return FlblInfo; }
    QRadioButton* rbFileLink() const { return FrbFileLink; }
    QRadioButton* rbAttach() const { return FrbAttach; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }
    bool InsertAsAttach() const;

private:
    QString FAttachFile;
    int32_t FLargeAttachFileMinSizeMBytes;
    QLabel* FlblInfo;
    QRadioButton* FrbFileLink;
    QRadioButton* FrbAttach;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};
