#pragma once

// The base of forms that edit records: the data checker finds the control of a
// bad field through IDataEditor.

#include "qvBaseFrm.h"
#include "qvDataChecker.h"

class TDataEditorBaseForm : public TqvBaseForm, public IDataEditor {
    Q_OBJECT
public:
    explicit TDataEditorBaseForm(QWidget* AOwner = nullptr);

    // Bits 2, 4, 8 and 16: binding, name equal, name containing, the map first.
    TDataCheckOptions GetCheckOptions() override;
    // The form itself.
    QWidget* GetEditorControl() override;
    // Adds nothing.
    void FillCtrlFieldMap(TCtrlFieldMap& AMap) override;
    // Empty.
    QString GetDefaultTableName() override;
};
