#pragma once

// The Show Fields dialog: the column chooser alone over a grid's layout. OK
// checks the choice, saves it into the layout and applies the layout to the
// grid.

#include "qvBaseFrm.h"
#include "qvGridViewSetting.h"

class QPushButton;
class TCustomizeGridColumnsFrame;
class TGridViewCustomizer;

class TCustomizeGridColumnsForm : public TqvBaseForm {
    Q_OBJECT
public:
    // The customizer first loads the grid's layout into the setting; the
    // chooser is built for the setting's view type.
    TCustomizeGridColumnsForm(QWidget* AOwner, TGridViewSetting* AGridViewSetting,
                              TGridViewCustomizer* AGridViewCustomizer);
    ~TCustomizeGridColumnsForm() override;

    // True when closed with OK (the setting then holds the choice and the
    // grid shows it).
    static bool Execute(TGridViewSetting* AGridViewSetting, TGridViewCustomizer* AGridViewCustomizer, QWidget* AOwner);

    TCustomizeGridColumnsFrame* Frame() const { return FFrame; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }
    // OK: check, save, apply to the grid, close with OK; a failed check
    // leaves the dialog open.
    void OKClicked();

private:
    TGridViewSetting* FGridViewSetting;
    TGridViewCustomizer* FGridViewCustomizer;
    TCustomizeGridColumnsFrame* FFrame;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};
