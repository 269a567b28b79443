#pragma once

// The editors' time box: an editable list of the 48 half-hour times. A time
// is taken as typed, once: when one is chosen from the list or when typing
// ends (Enter, Tab, a click elsewhere), never while the user is still typing.
// ParseTime reads a text by the program's time rules (the short time format
// and the other forms TEventTaskUtils::StrToTime reads), to the minute; a
// text that is no time is refused, and the owner shows its own time again.

#include "qvTypes.h"

#include <QComboBox>

class TTimeComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TTimeComboBox(QWidget* AParent = nullptr);

    // Fills the list with the half-hour times, keeping the text shown.
    void FillTimes();
    // The time of day of a text, to the minute; false when it is no time.
    static bool ParseTime(const QString& AText, TDateTime& ATime);
    // The time of the text shown; false when it is no time.
    bool Time(TDateTime& ATime) const { return ParseTime(currentText(), ATime); }
    // Shows a time of day in the short time format.
    void SetTime(TDateTime ATime);

signals:
    // A time was chosen from the list or typed (typing ended).
    void TimeEntered();
};
