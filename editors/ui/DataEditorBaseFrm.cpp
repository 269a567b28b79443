/*
 * Gives record-editing forms neutral answers to the data checker's questions, so that a derived
 * form needs to override just the ones that differ for it.
 */
#include "DataEditorBaseFrm.h"

TDataEditorBaseForm::TDataEditorBaseForm(QWidget* AOwner) : TqvBaseForm(AOwner) {}

TDataCheckOptions TDataEditorBaseForm::GetCheckOptions()
{
    return {TDataCheckOption::dcoDataField, TDataCheckOption::dcoNameEquals, TDataCheckOption::dcoNameContains,
            TDataCheckOption::dcoMapFirst};
}

QWidget* TDataEditorBaseForm::GetEditorControl()
{
    return this;
}

void TDataEditorBaseForm::FillCtrlFieldMap(TCtrlFieldMap& AMap)
{
    (void)AMap;
}

QString TDataEditorBaseForm::GetDefaultTableName()
{
    return QString();
}

#include "moc_DataEditorBaseFrm.cpp"
