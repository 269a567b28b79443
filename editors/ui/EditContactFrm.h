#pragma once

// The contact editor: names in one of two layouts, one address block that
// shows the business or the home address, choosers that pick which of the
// several phone, fax, e-mail, web-page and instant-messaging columns a box
// edits, country/state/city lists with automatic ZIP codes from the region
// data, the photo pages, the linked records (Activities) and the all-fields
// pane.

#include "ContactActionsFram.h"
#include "EditInfoBaseFrm.h"
#include "OptionsNotificationMgr.h"

#include <QPointer>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolBar;
class TContact;
class TFieldTextBinder;
class TNoteDBCheckBox;
class TqvDBDateEdit;
class TqvFieldDataLink;
class TRegionManager;
class TInfoAllFieldsFrame;

class TEditContactForm : public TEditInfoBaseForm {
    Q_OBJECT
public:
    TEditContactForm();
    ~TEditContactForm() override;

    TInfoClass GetInfoClass() const override;
    void ConfigByInfoClass() override;
    void ShowAllFieldsFrame() override;
    void ReleaseInfoObjectLinks() override { FContact = nullptr; }
    QWidget* GetAllFieldsFrameParent() override;
    QList<TqvDBRichViewEdit*> GetDBRichViewEdits() override;
    int GetMaxFormCountInPool() override { return 1; }
    void PostEditValues() override;
    QWidget* GetFirstFocusControl() override;
    void UpdateCaption() override;
    void ApplyUserRights() override;
    // Options listener: a change of the contact options lays the names and
    // the address rows out again and refreshes the IM titles.
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds);

    TContact* Contact() const { return FContact; }
    TRegionManager* RegionManager() const { return FRegionManager.get(); }
    int CurrPhotoIndex() const { return FCurrPhotoIndex; }
    TContactActionsFrame* ContactActionsFrame() const { return FContactActionsFrame; }

    // The name row and the address rows as the options say.
    void LayoutNameFields();
    void LayoutAddressFields();

    // Photos: what "&Add" does with the chosen file; moving; deleting.
    void AddPhotoFile(const QString& AFileName);
    void PriorPhoto();
    void NextPhoto();
    void DeletePhoto();
    // Best fit (true) or actual size.
    void SetBestFit(bool AValue);
    void FitPhoto();
    // The linked records' page's frame, made when that page is entered.
    void ShowPage(QWidget* APage);

    void NewContactFromSameCompany();
    void SaveAndNewContactFromSameCompany();

    // Controls (by their form names)
    QTabWidget* pcMain = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsDetails = nullptr;
    QWidget* tsPhotos = nullptr;
    QWidget* tsActivities = nullptr;
    QWidget* tsAllFields = nullptr;
    QWidget* tsComment = nullptr;
    QLabel* lblLastName = nullptr;
    QLabel* lblFirstName = nullptr;
    QLabel* lblFullName = nullptr;
    QLabel* lblWorkPosition = nullptr;
    QLabel* lblDepartment1 = nullptr;
    QLabel* lblOffice1 = nullptr;
    QLineEdit* edtLastName = nullptr;
    QLineEdit* edtFirstName = nullptr;
    QLineEdit* edtFullName = nullptr;
    QComboBox* cboFullName = nullptr;
    QComboBox* edtCompany = nullptr;
    QComboBox* edtWorkPosition = nullptr;
    QComboBox* edtDepartment1 = nullptr;
    QLineEdit* edtOffice1 = nullptr;
    QComboBox* cboAddressType = nullptr;
    QCheckBox* chkIsMailingAddress = nullptr;
    QLineEdit* edtZipcode = nullptr;
    QComboBox* cboState = nullptr;
    QComboBox* cboCity = nullptr;
    QLineEdit* mmStreet = nullptr;
    QComboBox* cboCountry = nullptr;
    QComboBox* cboBusinessPhoneType = nullptr;
    QComboBox* cboHomePhoneType = nullptr;
    QComboBox* cboFaxType = nullptr;
    QComboBox* cboMobileOrPagerType = nullptr;
    QComboBox* cboEmailType = nullptr;
    QComboBox* cboWebPageType = nullptr;
    QComboBox* cboIMType = nullptr;
    QLineEdit* edtBusinessPhone = nullptr;
    QLineEdit* edtHomePhone = nullptr;
    QLineEdit* edtFax = nullptr;
    QLineEdit* edtMobile = nullptr;
    QLineEdit* edtEmail = nullptr;
    QLineEdit* edtWebPage = nullptr;
    QLineEdit* edtIM = nullptr;
    QPushButton* btnEmail = nullptr;
    QPushButton* btnWebPage = nullptr;
    QComboBox* edtSalutation = nullptr;
    QComboBox* edtDepartment2 = nullptr;
    QLineEdit* edtOffice2 = nullptr;
    QWidget* pnlDepartmentOffice = nullptr;
    QComboBox* cboGender = nullptr;
    QComboBox* edtPersonality = nullptr;
    TqvDBDateEdit* edtBirthday = nullptr;
    TqvDBDateEdit* edtAnniversary = nullptr;
    TNoteDBCheckBox* cbRemindBirthday = nullptr;
    TNoteDBCheckBox* cbRemindAnniversary = nullptr;
    QWidget* pnlDetails = nullptr;
    QToolBar* tbPhotos = nullptr;
    QAction* actPriorPhoto = nullptr;
    QAction* actNextPhoto = nullptr;
    QAction* actAddPhoto = nullptr;
    QAction* actDeletePhoto = nullptr;
    QAction* actBestFit = nullptr;
    QAction* actActualSize = nullptr;
    QAction* actNewContactFromSameCompany = nullptr;
    QAction* actSaveAndNewContactFromSameCompany = nullptr;
    QScrollArea* sbPhoto = nullptr;
    QLabel* imgPhoto = nullptr;
    QLineEdit* edtPhotoComment = nullptr;
    // The comment on the General page and on the Comment page.
    TqvDBRichViewEdit* edtComment1 = nullptr;
    TqvDBRichViewEdit* edtComment2 = nullptr;

    // The column a four-way chooser's value selects ("C_Mobile", "C_Mobile2", ...).
    static QString FourWayColumn(const QString& ABase, int AValue);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void CreateControls();
    QWidget* CreateGeneralPage();
    QWidget* CreateDetailsPage();
    QWidget* CreatePhotosPage();
    TFieldTextBinder* Bind(QLineEdit* AEdit, const QString& AFieldName);
    TFieldTextBinder* Bind(QComboBox* ABox, const QString& AFieldName);
    void SetChoosers();
    void ChooserChanged(QComboBox* AChooser);
    void AddressTypeChanged();
    void UpdateMailingCheckBox();
    void MailingCheckBoxChanged();
    void RegisterFieldHandlers();
    void RefillFullNames();
    void RefillStates();
    void RefillCities();
    void TryZipCode();
    QString ShownAddressColumn(const QString& APart) const;
    QString FieldText(const QString& AFieldName) const;
    void SetIMTexts();
    void StorePhotoComment();
    void ShowPhoto();
    void UpdatePhotoActions();
    void StripPhotoAccelerators(bool AStrip);
    void InitNewFromSameCompany(TInfoObject* ANew, TContact* ASource);
    // The salutation, company, job-title and department lists: loaded when the
    // form is configured, a finished entry added, saved when the form goes
    // (appended to what is stored).
    void LoadMRULists();
    void SaveMRULists();
    static void RememberMRUText(QComboBox* ABox, const QString& AText);
    static QStringList MRUItemsOf(QComboBox* ABox);

    TContact* FContact = nullptr;
    std::unique_ptr<TRegionManager> FRegionManager;
    int FCurrPhotoIndex = -1;
    QPointer<TContactActionsFrame> FContactActionsFrame;
    QImage* FPicture = nullptr;
    bool FBestFit = true;
    bool FUpdatingMailing = false;
    bool FHandlersRegistered = false;
    bool FBinding = false;
    bool FMRUListsLoaded = false;
    std::vector<std::unique_ptr<TqvFieldDataLink>> FFieldWatches;
    QGridLayout* FGeneralLayout = nullptr;
    QHBoxLayout* FNamesLayout = nullptr;
    QGridLayout* FAddressLayout = nullptr;
    QList<QPair<QLabel*, QWidget*>> FAddressRows;
    TFieldTextBinder* FbindZipcode = nullptr;
    TFieldTextBinder* FbindState = nullptr;
    TFieldTextBinder* FbindCity = nullptr;
    TFieldTextBinder* FbindStreet = nullptr;
    TFieldTextBinder* FbindCountry = nullptr;
    QHash<QComboBox*, QPair<TFieldTextBinder*, QString>> FChooserBindings;
};

// Registers the contact editor and the contact all-fields pane.
void RegisterContactEditorUnits();
void UnregisterContactEditorUnits();
