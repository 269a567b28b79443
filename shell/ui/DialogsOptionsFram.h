#pragma once

// The pages of the options dialog for confirmation questions, privacy and the
// network edition: which questions are asked (and bringing back every one the
// user turned off), how many recently opened files are listed and clearing
// the lists of recently typed texts, and whether new records of each kind
// start private. None of them reports a kind of change: they write settings
// nobody watches.

#include "OptionsBaseFram.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QWidget;
class TqvGroupLine;
class TqvSepLine;

class TDialogsOptionsFrame : public TOptionsBaseFrame {
    Q_OBJECT
public:
    explicit TDialogsOptionsFrame(QWidget* AOwner = nullptr);
    ~TDialogsOptionsFrame() override;

    // "Action Confirmation".
    QString GetTitle() override;
    void Initialize() override;
    // Writes the delete and cut questions only when their box was clicked,
    // brings every question back when the recover box is checked, and
    // writes the encryption question. The empty set.
    TOptionsKinds SaveData() override;

    bool QueryDeleteClicked() const { return FQueryDeleteClicked; }
    bool QueryCutClicked() const { return FQueryCutClicked; }

private:
    void RecoverClicked();

    QCheckBox* cbQueryDelete = nullptr;
    QCheckBox* cbQueryCut = nullptr;
    TqvSepLine* slQueryEncryptFile = nullptr;
    QCheckBox* cbQueryEncryptFile = nullptr;
    QCheckBox* cbRecoverConfirmation = nullptr;
    bool FQueryDeleteClicked = false;
    bool FQueryCutClicked = false;
};

class TPrivacyOptionsFrame : public TOptionsBaseFrame {
    Q_OBJECT
public:
    explicit TPrivacyOptionsFrame(QWidget* AOwner = nullptr);
    ~TPrivacyOptionsFrame() override;

    // "Privacy".
    QString GetTitle() override;
    // Lists only the recently-used lists that hold entries; hides the lower
    // part when none does.
    void Initialize() override;
    // Writes a changed count; frees the pooled record editors and then clears
    // each checked list. The empty set.
    TOptionsKinds SaveData() override;

private:
    TqvGroupLine* glRecentFiles = nullptr;
    QComboBox* cbRecentFilesMaxCount = nullptr;
    TqvGroupLine* glRecentTypedTexts = nullptr;
    QLabel* lblRecentTypedTexts = nullptr;
    QListWidget* clbRecentTypedTexts = nullptr;
};

class TNetworkEditionOptionsFrame : public TOptionsBaseFrame {
    Q_OBJECT
public:
    explicit TNetworkEditionOptionsFrame(QWidget* AOwner = nullptr);
    ~TNetworkEditionOptionsFrame() override;

    // "Network Edition".
    QString GetTitle() override;
    // One row per record kind; without an open data file the rows show the
    // defaults and are disabled.
    void Initialize() override;
    // Writes every row's choice into the open file's settings and stores
    // them; nothing without an open data file. The empty set.
    TOptionsKinds SaveData() override;

    // The lists of the rows, in the order of the record kinds.
    const QList<QComboBox*>& AccessLists() const { return FAccessLists; }

private:
    TqvGroupLine* glGeneralTitle = nullptr;
    QWidget* FRows = nullptr;
    QList<QComboBox*> FAccessLists;
};
