/*
 * Restricts the all-fields pane to custom fields, before its rows are completed.
 */
#include "InfoCustomFieldsFram.h"

TInfoCustomFieldsFrameBase::TInfoCustomFieldsFrameBase(QWidget* AOwner) : TInfoAllFieldsFrame(AOwner)
{
    setObjectName(QStringLiteral("InfoCustomFieldsFrame"));
    SetCustomFieldsOnly(true);
}

#include "moc_InfoCustomFieldsFram.cpp"
