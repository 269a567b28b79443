#pragma once

// The Add/Edit Custom Field dialog: the record kind, title and type of one
// custom field. Adding asks all three; editing changes only the title (the
// kind and the type of a field are fixed). The work is done by
// TCustomFieldManager::Sole().

#include "qvBaseFrm.h"

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TEditCustomFieldForm : public TqvBaseForm {
    Q_OBJECT
public:
    // Add mode when ADBFieldName is empty, else edit mode for that column.
    TEditCustomFieldForm(QWidget* AOwner, int32_t AInfoTypeID, const QString& ADBFieldName);
    ~TEditCustomFieldForm() override;

    // True when the dialog closed with OK (the field added or renamed).
    static bool Execute(QWidget* AOwner, int32_t AInfoTypeID, const QString& ADBFieldName);

    // The title as it is taken: the edit's text without leading and trailing
    // blanks and control characters.
    static QString CleanTitle(const QString& AText);

    bool Adding() const { return FDBFieldName.isEmpty(); }
    QLabel* lblInfoType() const { return FlblInfoType; }
    QComboBox* cbInfoType() const { return FcbInfoType; }
    QLabel* lblFieldTitle() const { return FlblFieldTitle; }
    QLineEdit* edtFieldTitle() const { return FedtFieldTitle; }
    QLabel* lblFieldType() const { return FlblFieldType; }
    QComboBox* cbFieldType() const { return FcbFieldType; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

protected:
    void EndLocalize() override;

private:
    void OKClicked();
    // Adds or renames; false when the dialog must stay open.
    bool Apply();
    int32_t SelectedInfoTypeID() const;

    QString FDBFieldName;
    QString FOldTitle;
    QLabel* FlblInfoType;
    QComboBox* FcbInfoType;
    QLabel* FlblFieldTitle;
    QLineEdit* FedtFieldTitle;
    QLabel* FlblFieldType;
    QComboBox* FcbFieldType;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};

// Fills a combo box with the record kinds that can take custom fields: their
// plural names and small pictures, the kind id as each item's data; selects
// AInfoTypeID.
void FillCustomFieldInfoTypeCombo(QComboBox* ACombo, int32_t AInfoTypeID);
