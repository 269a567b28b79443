/*
 * Finds the widget that edits a given field and hands focus, messages and posting on to the shared
 * UI helpers. FindControl normalises the field name once and Search walks the widget tree,
 * comparing bound data fields and object names with it. The data layer reaches all this through
 * the object that RegisterDataFrameworkUIUnits installs, so that call has to come before the data
 * layer needs a control.
 */
#include "qvDataCheckerUI.h"

#include "qvMsgBoxUtils.h"
#include "qvUIUtils.h"

#include <QWidget>

namespace {

QWidget* Search(QWidget* AControl, const QString& AWanted, TDataCheckOptions AOptions)
{
    if (!AOptions.Contains(TDataCheckOption::dcoMatchTableName) && AOptions.Contains(TDataCheckOption::dcoDataField) &&
        TqvDataCheckerUI::IsBoundDataControl(AControl) &&
        TqvDataChecker::ComparableFieldName(AControl->property("DataField").toString()) == AWanted)
        return AControl;
    for (QObject* child : AControl->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        if (QWidget* found = Search(widget, AWanted, AOptions))
            return found;
    }
    // A widget's own name is tried after its children, so a matching edit wins over a panel around
    // it whose name matches too.
    const QString name = TqvDataChecker::ComparableFieldName(AControl->objectName());
    if (name.isEmpty())
        return nullptr;
    if (AOptions.Contains(TDataCheckOption::dcoNameEquals) && name == AWanted)
        return AControl;
    if (AOptions.Contains(TDataCheckOption::dcoNameContains) && name.contains(AWanted))
        return AControl;
    return nullptr;
}

} // namespace

bool TqvDataCheckerUI::IsBoundDataControl(QWidget* AControl)
{
    if (AControl->property("DataField").toString().isEmpty())
        return false;
    // A link without a data source does not settle the matter; the "DataSource" property is still
    // tried.
    if (auto* owner = dynamic_cast<IqvDataLinkOwner*>(AControl))
        if (TDataLink* link = owner->GetDataLink())
            if (link->DataSource())
                return true;
    const QVariant source = AControl->property("DataSource");
    return source.isValid() && !source.isNull();
}

QWidget* TqvDataCheckerUI::FindControl(QWidget* ARoot, const QString& AFieldName, TDataCheckOptions AOptions)
{
    const QString wanted = TqvDataChecker::ComparableFieldName(AFieldName);
    // An empty name must stop here: every string contains the empty one, so dcoNameContains would
    // accept the first named widget.
    if (!ARoot || wanted.isEmpty())
        return nullptr;
    return Search(ARoot, wanted, AOptions);
}

QWidget* TqvDataCheckerUI::FindControlInTree(QWidget* ARoot, const QString& AFieldName, TDataCheckOptions AOptions)
{
    return FindControl(ARoot, AFieldName, AOptions);
}

void TqvDataCheckerUI::FocusAndSelectAll(QWidget* AControl)
{
    TUIUtils::FocusAndSelectAll(AControl);
}

void TqvDataCheckerUI::ShowInfo(const QString& AMessage)
{
    TMsgBoxUtils::ShowInfo(AMessage);
}

void TqvDataCheckerUI::PostEditValueOfActiveControl()
{
    TUIUtils::PostEditValueOfActiveControl();
}

void RegisterDataFrameworkUIUnits()
{
    TqvDataFrameworkUI::Set(std::make_shared<TqvDataCheckerUI>());
}
