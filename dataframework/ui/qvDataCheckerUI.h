#pragma once

// The widget side of the data checker and the live data set: finding the
// control of a field in an editor's widget tree, focusing it, message boxes
// and posting the value being typed.
//
// A data-aware widget names its field in the dynamic property "DataField"; it
// counts as bound when it is an IqvDataLinkOwner whose link has a data source,
// or when it carries a non-null dynamic property "DataSource".

#include "qvDataChecker.h"

class TqvDataCheckerUI : public IqvDataFrameworkUI {
public:
    QWidget* FindControlInTree(QWidget* ARoot, const QString& AFieldName, TDataCheckOptions AOptions) override;
    void FocusAndSelectAll(QWidget* AControl) override;
    void ShowInfo(const QString& AMessage) override;
    void PostEditValueOfActiveControl() override;

    // The search of FindControlInTree: depth first from ARoot; at each widget
    // the data-field test (unless table names must match), then its child
    // widgets in order (windows of their own excluded), then its name: equal,
    // then containing the field's name. Names compare without the schema's
    // field-name prefix and without regard to case.
    static QWidget* FindControl(QWidget* ARoot, const QString& AFieldName, TDataCheckOptions AOptions);
    // Whether the widget is a data-aware control bound to a data source.
    static bool IsBoundDataControl(QWidget* AControl);
};

// Installs the widget side into the data layer; called at start-up.
void RegisterDataFrameworkUIUnits();
