#pragma once

// The groups strip of a record editor: the record's groups with a button to
// change them and, when the data file is on a server, the record's private
// flag and its modifier (for tasks labelled "Assigned To:"). The contacts
// part exists but stays hidden: related contacts are chosen with the
// editor's own command.

#include "InfoObject.h"
#include "qvBaseFram.h"
#include "qvMultiLang.h"

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataSource;
class TqvFieldDataLink;

class TEditInfoAssociatedInfosFrame : public TqvBaseFrame, public IAppLanguageChangedListener {
    Q_OBJECT
public:
    explicit TEditInfoAssociatedInfosFrame(QWidget* AOwner = nullptr);
    ~TEditInfoAssociatedInfosFrame() override;

    TInfoObject* InfoObject() const { return FInfoObject; }
    void SetInfoObject(TInfoObject* AValue);
    // Binds the private flag and the modifier to the record's row.
    void SetDataSource(TDataSource* AValue);
    bool ReadOnly() const;
    void SetReadOnly(bool AValue);
    bool AutoHideContactsInfo() const { return FAutoHideContactsInfo; }
    void SetAutoHideContactsInfo(bool AValue) { FAutoHideContactsInfo = AValue; }
    // Fills the user list again; a record whose modifier is not among the
    // active users gets user 1.
    Q_INVOKABLE void Refresh();
    bool AllowSkin() override { return false; }

    // The controls placed for the frame's size (96-dpi distances scaled).
    void ArrangeControls();
    void AppLanguageChanged() override;

    QPushButton* btnFolders() const { return FbtnFolders; }
    QLineEdit* edtFolders() const { return FedtFolders; }
    QCheckBox* cbPrivate() const { return FcbPrivate; }
    QComboBox* cbModifier() const { return FcbModifier; }
    QPushButton* btnContacts() const { return FbtnContacts; }
    QLineEdit* edtContacts() const { return FedtContacts; }
    QAction* actContacts() const { return FactContacts; }
    QLabel* AssignedToLabel() const { return FAssignedToLabel; }

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void UpdateState();
    void RefreshFoldersText();
    void RefreshContactsText();
    void HookInfoObject(bool AHook);
    void InfoObjectScrolled(TDomainObject* AObject);
    void InfoObjectFreed(TDomainObject* AObject);
    void FoldersModified(TInfoObject* AObject);
    void ContactsModified(TInfoObject* AObject);
    void FoldersClicked();
    void ContactsExecute();
    void FillUsers();
    int Scaled(int AValue) const;

    TInfoObject* FInfoObject = nullptr;
    bool FAutoHideContactsInfo = false;
    bool FReadOnly = false;
    QLabel* FAssignedToLabel = nullptr;
    QPushButton* FbtnFolders;
    QLineEdit* FedtFolders;
    QCheckBox* FcbPrivate;
    QComboBox* FcbModifier;
    QPushButton* FbtnContacts;
    QLineEdit* FedtContacts;
    QAction* FactContacts;
    std::unique_ptr<TqvFieldDataLink> FPrivateLink;
    std::unique_ptr<TqvFieldDataLink> FModifierLink;
};
