/*
 * Keeps an editable combo box filled with selectable times and turns its text into a time of day
 * and back. Choosing an item and ending typing both lead to TimeEntered, whose receiver reads the
 * value through Time.
 */
#include "TimeComboBox.h"

#include "DateTimeCore.h"
#include "EventTaskUtils.h"
#include "StringList.h"
#include "qvDateUtils.h"
#include "qvUIUtils.h"

#include <QLineEdit>

#include <cmath>

TTimeComboBox::TTimeComboBox(QWidget* AParent) : QComboBox(AParent)
{
    TUIUtils::MakeTypedValueBox(this);
    FillTimes();
    TUIUtils::ConnectGuarded(this, &QComboBox::activated, this, [this] { emit TimeEntered(); });
    TUIUtils::ConnectGuarded(lineEdit(), &QLineEdit::editingFinished, this, [this] {
        TUIUtils::MarkEditWritten(this);
        emit TimeEntered();
    });
}

void TTimeComboBox::FillTimes()
{
    const QString text = currentText();
    // Clearing and refilling change the current item and text, so signals are held back and the
    // text saved above is put back last.
    const QSignalBlocker quiet(this);
    clear();
    TStringList times;
    TEventTaskUtils::FillSelectionTimeList(times);
    for (int i = 0; i < times.Count(); ++i)
        addItem(times[i]);
    setEditText(text);
}

bool TTimeComboBox::ParseTime(const QString& AText, TDateTime& ATime)
{
    constexpr TDateTime NoTime = -1.0;
    const TDateTime time = TEventTaskUtils::StrToTime(AText.trimmed(), NoTime, false, {});
    if (time == NoTime)
        return false;
    // Rounds to whole minutes and wraps at midnight: 23:59:40 is 1439.67 minutes, rounds to 1440,
    // and 1440 % 1440 gives 00:00.
    ATime = static_cast<double>(std::llround(time * MinsPerDay) % MinsPerDay) / MinsPerDay;
    return true;
}

void TTimeComboBox::SetTime(TDateTime ATime)
{
    // (a time the box shows already is not set again: it keeps its undo steps)
    const QString text = TDateUtils::FormatShortTime(TDateUtils::TimeOf(ATime));
    if (currentText() != text)
        setEditText(text);
}

#include "moc_TimeComboBox.cpp"
