#pragma once

// The "Contacts" record-list page: the contact columns (names, company,
// business and home addresses and phones, e-mail and instant-messaging
// addresses, personal details), the gender names, the four messenger columns
// captioned by the data file's shared options (again whenever the contact
// options change), and the reminder and lunar-calendar flags among the import
// and export fields (the lunar flags only under a Chinese language file).

#include "InfoViewBaseFrm.h"

class TContactViewForm : public TInfoViewBaseForm {
    Q_OBJECT
public:
    explicit TContactViewForm(QWidget* AOwner = nullptr);
    ~TContactViewForm() override;
    TInfoClass GetInfoClass() const override;

    static TInfoViewFormClass ClassType();
    // Registers the page for the contact kind (replacing the stand-in).
    static void Register();
    static void Unregister();

    void AppLanguageChanged() override;
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds) override;
    void GetImportableFields(TFieldNameDisplayNamePairDynArray& AFields) override;
    void GetExportableFieldInfos(TGridViewSetting* AGridViewSetting, TExportableFieldInfoDynArray& AInfos) override;

    // The captions of the messenger columns from the shared options.
    void SetIMCaptions();
    // The gender names of the gender column (and the card view's row).
    void FillGenderLists();

private:
    void AddContactColumns();
};
