#pragma once

// The "All Fields" pane of a record editor: a field-group chooser above the
// all-fields grid that the record's kind registered.

#include "InfoObject.h"
#include "qvBaseFram.h"
#include "qvMultiLang.h"

class QComboBox;
class QLabel;
class QWidget;
class TInfoAllFieldsFrame;

class TEditInfoAllFieldsFrame : public TqvBaseFrame, public IAppLanguageChangedListener {
    Q_OBJECT
public:
    TEditInfoAllFieldsFrame(QWidget* AOwner, TInfoObject* AInfoObject);

    // Made with AParent's window (the editor) as owner and no parent: the
    // editor places it on its "All Fields" tab the first time that is shown.
    static TEditInfoAllFieldsFrame* ShowEditInfoAllFieldsFrame(QWidget* AParent, TInfoObject* AInfoObject);

    void SetInfoObject(TInfoObject* AInfoObject);
    void AppLanguageChanged() override;

    TInfoAllFieldsFrame* InfoAllFieldsFrame() const { return FInfoAllFieldsFrame; }
    QComboBox* cboFieldRangeTypes() const { return FcboFieldRangeTypes; }

private:
    void FillFieldRangeTypes();

    TInfoAllFieldsFrame* FInfoAllFieldsFrame = nullptr;
    QLabel* FlblFieldRangeTypes;
    QComboBox* FcboFieldRangeTypes;
};
