/*
 * Translates day numbers, day sets and first-week settings into the scheduler's numbering and
 * reads and fills Qt edits through their common base types. The methods keep no state; GetCxDays
 * builds on GetCxDay, and GetValue clamps with GetMinValue and GetMaxValue.
 */
#include "qvCxUtils.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <cmath>

int TcxUtils::GetCxDay(int ADay)
{
    return ADay == 7 ? 0 : ADay;
}

uint8_t TcxUtils::GetCxDays(TDaysOfWeek ADaysOfWeek)
{
    // Sunday lands in bit 0 and Monday in bit 1, so a set of just those two gives 2 + 1 = 3.
    uint8_t days = 0;
    for (int day = 1; day <= 7; ++day)
        if (ADaysOfWeek.Contains(day))
            days |= static_cast<uint8_t>(1u << GetCxDay(day));
    return days;
}

int TcxUtils::GetCxFirstWeekOfYear(TFirstWeekOfYear AFirstWeekOfYear)
{
    return static_cast<int>(AFirstWeekOfYear);
}

int TcxUtils::GetCxStartOfWeek(int ADay)
{
    return ADay == 7 ? 1 : ADay + 1;
}

int TcxUtils::GetMinValue(const QAbstractSpinBox* ASpinEdit)
{
    // qobject_cast answers null for a null pointer as well as for another class, so both end in
    // the final 0.
    if (auto* spin = qobject_cast<const QSpinBox*>(ASpinEdit))
        return spin->minimum();
    if (auto* spin = qobject_cast<const QDoubleSpinBox*>(ASpinEdit))
        return static_cast<int>(std::trunc(spin->minimum()));
    return 0;
}

int TcxUtils::GetMaxValue(const QAbstractSpinBox* ASpinEdit)
{
    if (auto* spin = qobject_cast<const QSpinBox*>(ASpinEdit))
        return spin->maximum();
    if (auto* spin = qobject_cast<const QDoubleSpinBox*>(ASpinEdit))
        return static_cast<int>(std::trunc(spin->maximum()));
    return 0;
}

int TcxUtils::GetValue(const QAbstractSpinBox* ASpinEdit)
{
    int value = 0;
    if (auto* spin = qobject_cast<const QSpinBox*>(ASpinEdit))
        value = spin->value();
    else if (auto* spin = qobject_cast<const QDoubleSpinBox*>(ASpinEdit))
        value = static_cast<int>(std::trunc(spin->value()));
    return qBound(GetMinValue(ASpinEdit), value, GetMaxValue(ASpinEdit));
}

void TcxUtils::SetTextForMRUEdit(QComboBox* AEdit, const QString& AText)
{
    if (!AEdit)
        return;
    // The item must join the list before the index is looked up below, else a new text would not
    // be found in a combo box that isn't editable.
    if (!AText.isEmpty() && AEdit->findText(AText, Qt::MatchExactly) < 0)
        AEdit->addItem(AText);
    if (AEdit->isEditable())
        AEdit->setEditText(AText);
    else
        AEdit->setCurrentIndex(AEdit->findText(AText, Qt::MatchExactly));
}
