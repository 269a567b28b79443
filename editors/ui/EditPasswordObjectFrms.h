#pragma once

// The editors of the five password-type record kinds: passwords, software
// registration codes, e-mail accounts, FTP accounts and favourite web
// addresses. They share one layout (General, optionally Advanced, and
// Comment pages), the password boxes with the generator pop-up and the
// "Hide password" boxes, which write the shared option HidePasswordInEdit
// so that every editor opened later follows.

#include "EditInfoBaseFrm.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QTabWidget;
class TEditInfoAssociatedInfosFrame;
class TqvDBPasswordEdit;
class TqvDBRichViewEdit;

class TEditPasswordObjectForm : public TEditInfoBaseForm {
    Q_OBJECT
public:
    TEditPasswordObjectForm();

    // Registers (takes back) the five editors.
    static void RegisterAll();
    static void UnregisterAll();

    QList<TqvDBRichViewEdit*> GetDBRichViewEdits() override;
    void ConfigByInfoClass() override;
    void ShowAllFieldsFrame() override;
    void FreeInfoObject() override;
    QWidget* GetFirstFocusControl() override;
    void ApplyUserRights() override;

    // A control by its name (edtTitle, edtPassword, cbHidePassword ...).
    QWidget* Control(const QString& AName) const { return FControls.value(AName); }
    QList<TqvDBPasswordEdit*> PasswordEdits() const { return FPasswordEdits; }
    QList<QCheckBox*> HideBoxes() const { return FHideBoxes; }
    // The ellipsis of an address box: opens its text (web or mail).
    void OpenAddress(const QString& AEditName);

    QTabWidget* pcMain = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsAdvanced = nullptr;
    // nullptr when the kind has no all-fields pane
    QWidget* tsAllFields = nullptr;
    QWidget* tsComment = nullptr;
    TqvDBRichViewEdit* edtComment1 = nullptr;
    TqvDBRichViewEdit* edtComment2 = nullptr;
    TEditInfoAssociatedInfosFrame* fraContactsCategories = nullptr;

protected:
    enum class TAddressKind { akNone, akWeb, akMail };
    // The general page's form (or the advanced one's).
    QFormLayout* GeneralLayout() const { return FGeneralLayout; }
    QFormLayout* AdvancedLayout();
    QLineEdit* AddText(QFormLayout* ALayout, const QString& ACaption, const QString& AName, const QString& AField,
                       TAddressKind AAddressKind = TAddressKind::akNone);
    QLineEdit* AddPort(QFormLayout* ALayout, const QString& ACaption, const QString& AName, const QString& AField);
    TqvDBPasswordEdit* AddPassword(QFormLayout* ALayout, const QString& ACaption, const QString& AName,
                                   const QString& AField, const QString& AHideName, const QString& AHideCaption);
    QCheckBox* AddCheck(QFormLayout* ALayout, const QString& ACaption, const QString& AName, const QString& AField);
    QComboBox* AddAuthenticationTypes(QFormLayout* ALayout, const QString& ACaption, const QString& AName,
                                      const QString& AField);
    void FinishLayout(const QString& AFirstFocus);

private:
    void HideBoxToggled(bool AChecked);
    void FillAuthenticationTypes();

    QFormLayout* FGeneralLayout = nullptr;
    QFormLayout* FAdvancedLayout = nullptr;
    QHash<QString, QWidget*> FControls;
    QList<TqvDBPasswordEdit*> FPasswordEdits;
    QList<QCheckBox*> FHideBoxes;
    QList<QComboBox*> FAuthenticationTypes;
    QString FFirstFocus;
    int FHideSwitch = 0;
};

class TEditPasswordForm : public TEditPasswordObjectForm {
    Q_OBJECT
public:
    TEditPasswordForm();
    TInfoClass GetInfoClass() const override;
};

class TEditSoftRegCodeForm : public TEditPasswordObjectForm {
    Q_OBJECT
public:
    TEditSoftRegCodeForm();
    TInfoClass GetInfoClass() const override;
};

class TEditEmailAccountForm : public TEditPasswordObjectForm {
    Q_OBJECT
public:
    TEditEmailAccountForm();
    TInfoClass GetInfoClass() const override;
};

class TEditFTPAccountForm : public TEditPasswordObjectForm {
    Q_OBJECT
public:
    TEditFTPAccountForm();
    TInfoClass GetInfoClass() const override;
};

class TEditFavoriteURLForm : public TEditPasswordObjectForm {
    Q_OBJECT
public:
    TEditFavoriteURLForm();
    TInfoClass GetInfoClass() const override;
};
