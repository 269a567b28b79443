#pragma once

// The Password Generator dialog: the generator's settings, a generated
// password, Re-generate and Copy. Shown for generating and copying only
// (Close), or to return the password (OK and Cancel; the password field
// editor of the password kinds embeds it that way).

#include "qvBaseFrm.h"
#include "qvPasswordGenerator.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TqvPasswordGeneratorForm : public TqvBaseForm {
    Q_OBJECT
public:
    // Copies the options, shows OK and Cancel when AReturnPassword is true and
    // Close otherwise, loads the controls and generates a first password.
    TqvPasswordGeneratorForm(QWidget* AOwner, bool AReturnPassword, const TqvPasswordGeneratorOptions& AOptions);
    ~TqvPasswordGeneratorForm() override;

    // The dialog for generating and copying, modal; its settings are written
    // back into AOptions.
    static void Execute(TqvPasswordGeneratorOptions& AOptions, QWidget* AOwner = nullptr);
    // The dialog that returns a password: true on OK with the password in
    // APassword; the settings are written back into AOptions in every case.
    static bool Execute(TqvPasswordGeneratorOptions& AOptions, QString& APassword, QWidget* AOwner = nullptr);

    // The controls' settings (kept as the form's options).
    const TqvPasswordGeneratorOptions& Options();
    // The generated password.
    QString Password() const;
    bool ReturnPassword() const { return FReturnPassword; }

    QGroupBox* gbOptions() const { return FgbOptions; }
    QLabel* lblPasswordLength() const { return FlblPasswordLength; }
    QSpinBox* edtPasswordLength() const { return FedtPasswordLength; }
    QCheckBox* cbUppercase() const { return FcbUppercase; }
    QCheckBox* cbLowercase() const { return FcbLowercase; }
    QCheckBox* cbDigits() const { return FcbDigits; }
    QLabel* lblMinNumberOfDigits() const { return FlblMinNumberOfDigits; }
    QSpinBox* edtMinNumberOfDigits() const { return FedtMinNumberOfDigits; }
    QCheckBox* cbSpecialCharacters() const { return FcbSpecialCharacters; }
    QCheckBox* cbExcludeSimilarCharacters() const { return FcbExcludeSimilarCharacters; }
    QGroupBox* gbPassword() const { return FgbPassword; }
    QLineEdit* edtPassword() const { return FedtPassword; }
    // The copy button inside the password edit.
    QAction* actCopyPassword() const { return FactCopyPassword; }
    QPushButton* btnGenerate() const { return FbtnGenerate; }
    QPushButton* btnCopy() const { return FbtnCopy; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }
    QPushButton* btnClose() const { return FbtnClose; }

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void LoadControls();
    void ReadControls();
    void Generate();
    void Copy();
    void UpdateControls();

    TqvPasswordGeneratorOptions FOptions;
    bool FReturnPassword;

    QGroupBox* FgbOptions;
    QLabel* FlblPasswordLength;
    QSpinBox* FedtPasswordLength;
    QCheckBox* FcbUppercase;
    QCheckBox* FcbLowercase;
    QCheckBox* FcbDigits;
    QLabel* FlblMinNumberOfDigits;
    QSpinBox* FedtMinNumberOfDigits;
    QCheckBox* FcbSpecialCharacters;
    QCheckBox* FcbExcludeSimilarCharacters;
    QGroupBox* FgbPassword;
    QLineEdit* FedtPassword;
    QAction* FactCopyPassword;
    QPushButton* FbtnGenerate;
    QPushButton* FbtnCopy;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
    QPushButton* FbtnClose;
};
