#pragma once

// The contact's all-fields pane: one row per contact column, names and
// addresses in the order the options give, two more ranges for the business
// and the home fields, and a "filled" rule that does not count the default
// country or an unknown gender.

#include "InfoAllFieldsFram.h"

class TContactAllFieldsFrame : public TInfoAllFieldsFrame {
    Q_OBJECT
public:
    enum : int { ShowBusinessFields = 3, ShowHomeFields = 4 };

    explicit TContactAllFieldsFrame(QWidget* AOwner = nullptr);
    static TDomainClass ClassGetInfoClass();
    TDomainClass GetInfoClass() const override { return ClassGetInfoClass(); }

    bool IsRowInShowFieldRange(const TInfoFieldRow& ARow, const TField* AField) const override;
    void GetShowInfoFieldRangeTypes(TStringList& ARangeTypes) const override;
    void RefreshLocalizedItems() override;
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds) override;

    const QString& DefaultCountry() const { return FDefaultCountry; }

private:
    void SetIMCaptions();
    // The name rows and each address group in the order the contact options give.
    void OrderNameRows();
    void OrderAddressRows();

    QString FDefaultCountry;
    bool FSupportsMiddleName = true;
    bool FNamesMarked = false;
};

void RegisterContactAllFieldsFrame();
void UnregisterContactAllFieldsFrame();
