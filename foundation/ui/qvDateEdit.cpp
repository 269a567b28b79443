/*
 * Lets a user type or pick a date, in the Gregorian calendar or in another one that the calendar
 * store knows. TqvDateEditBase holds the date (qvNullDate for none) and the calendar id, and shows
 * a TqvCxDateEdit for Gregorian dates or a TqvPopupEdit with a year, month and day panel for other
 * calendars. A change runs in two halves: ChangeDate or ChangeCalendar stores it and tells the
 * program, then DateChanged or CalendarIDChanged brings the inner controls in line. TqvDateEdit is
 * the plain form; TqvDBDateEdit overrides the second half to write to data fields and uses
 * FReading to keep loaded values from being written back. Derived constructors must call
 * Construct, which needs their factory methods.
 */
#include "qvDateEdit.h"

#include "FormatDateTime.h"
#include "qvCalendarStore.h"
#include "qvDateUtils.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Cuts the time of day from a date value: 45000.75 becomes 45000.
TDateTime DayOf(TDateTime ADate)
{
    return std::trunc(ADate);
}

// The lower bound is applied last and so wins when the range is reversed: 5 with a minimum of 10
// and a maximum of 3 gives 10. std::clamp has no defined result there.
TDateTime Clamp(TDateTime AValue, TDateTime AMin, TDateTime AMax)
{
    return std::max(AMin, std::min(AValue, AMax));
}

// The earliest date a date box can show.
const QDate FirstEditDate(100, 1, 1);

// Day, month and year ('D', 'M', 'Y') in the order the format names them;
// day names ("ddd", "dddd") and quoted text do not count.
QString FieldOrder(const QString& AFormat)
{
    // Example: "dddd, d mmmm yyyy" gives "DMY"; the run "dddd" is passed over and the single "d"
    // counts.
    QString order;
    QChar quote;
    for (qsizetype i = 0; i < AFormat.size();) {
        const QChar c = AFormat[i];
        // Between quotes, letters are plain text. A quotation ends at the same kind of mark that
        // opened it, so an apostrophe inside double quotes does not close it.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            ++i;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            ++i;
            continue;
        }
        const QChar letter = c.toUpper();
        // A run of one letter, in either case, is one field: "yyyy" is taken in a single step.
        qsizetype run = 1;
        while (i + run < AFormat.size() && AFormat[i + run].toUpper() == letter)
            ++run;
        i += run;
        if (letter == QLatin1Char('D') && run > 2)
            continue;
        if ((letter == QLatin1Char('D') || letter == QLatin1Char('M') || letter == QLatin1Char('Y')) &&
            !order.contains(letter))
            order += letter;
    }
    // Fields the format does not name are added in the order M, D, Y, so callers can compare
    // positions without meeting -1. An empty format gives "MDY", "yyyy" alone gives "YMD".
    for (QChar missing : {QLatin1Char('M'), QLatin1Char('D'), QLatin1Char('Y')})
        if (!order.contains(missing))
            order += missing;
    return order;
}

// A name compared without regard to case and to a closing full stop.
QString NameKey(const QString& AName)
{
    // " Sept. " and "sept" both become "sept".
    QString key = AName.trimmed().toCaseFolded();
    while (key.endsWith(QLatin1Char('.')))
        key.chop(1);
    return key;
}

// The month (1 to 12) of a month name, 0 when the word is none.
int MonthOfName(const QString& AWord, const TFormatSettings& ASettings)
{
    const QString key = NameKey(AWord);
    // Empty entries are passed over and entries after the twelfth do not count. The list index
    // starts at 0, hence the 1 added for the month number.
    for (const QStringList* names : {&ASettings.LongMonthNames, &ASettings.ShortMonthNames})
        for (qsizetype i = 0; i < names->size() && i < 12; ++i)
            if (!names->at(i).isEmpty() && NameKey(names->at(i)) == key)
                return static_cast<int>(i) + 1;
    return 0;
}

// Lets ReadDateText pass over a weekday in the text; whether the weekday fits the date is not
// checked.
bool IsDayName(const QString& AWord, const TFormatSettings& ASettings)
{
    const QString key = NameKey(AWord);
    for (const QStringList* names : {&ASettings.LongDayNames, &ASettings.ShortDayNames})
        for (const QString& name : *names)
            if (!name.isEmpty() && NameKey(name) == key)
                return true;
    return false;
}

int CurrentYear()
{
    return DateTimeToQDate(::Date()).year();
}

// A two-digit year within 50 years of the current year.
int FullYear(int AValue, int ADigits)
{
    // Three or more typed digits are taken as they stand, so "0026" means the year 26 and not a
    // short form.
    if (ADigits > 2)
        return AValue;
    // The window runs from 50 years back to 49 years ahead. With a current year of 2030 the base
    // is 1980 and the century 1900: 80 gives 1980, while 79 gives 1979, which lies before the base
    // and becomes 2079.
    const int base = CurrentYear() - 50;
    int year = AValue + base / 100 * 100;
    if (year < base)
        year += 100;
    return year;
}

} // namespace

bool SameDateValue(TDateTime A, TDateTime B)
{
    // Null is tested before the days are compared, so that "no date" equals just another "no date"
    // and cannot match a real day by its number.
    const bool nullA = A == qvNullDate;
    const bool nullB = B == qvNullDate;
    if (nullA || nullB)
        return nullA == nullB;
    return DayOf(A) == DayOf(B);
}

// Works in two steps: the scan collects the numbers and a month name from the text, then the count
// of numbers and the short date format decide which number is day, month or year. ADate is written
// on success alone; on false it keeps its former value.
bool ReadDateText(const QString& AText, QDate& ADate, const TFormatSettings& ASettings)
{
    struct TNumber {
        int Value;
        int Digits;
    };
    QList<TNumber> numbers;
    int month = 0;
    const QString text = AText.trimmed();
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c.isDigit()) {
            int value = 0;
            int digits = 0;
            for (; i < text.size() && text[i].isDigit(); ++i, ++digits) {
                // A ninth digit ends the attempt. Eight are enough for yyyymmdd, and the limit
                // keeps the sum within an int.
                if (digits >= 8)
                    return false;
                // digitValue reads decimal digits of other scripts too, matching what isDigit lets
                // through.
                value = value * 10 + text[i].digitValue();
            }
            numbers.append({value, digits});
        } else if (c.isLetter()) {
            qsizetype end = i;
            while (end < text.size() && text[end].isLetter())
                ++end;
            // One full stop belongs to the word before it, as in "Sept."; NameKey removes it for
            // the comparison.
            if (end < text.size() && text[end] == QLatin1Char('.'))
                ++end;
            const QString word = text.mid(i, end - i);
            i = end;
            if (const int named = MonthOfName(word, ASettings)) {
                // Two month names in one text contradict each other or repeat, so the text is
                // refused.
                if (month)
                    return false;
                month = named;
            } else if (!IsDayName(word, ASettings)) {
                // A word that is neither a month nor a weekday refuses the whole text instead of
                // being skipped.
                return false;
            }
        } else if (c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-') ||
                   c == QLatin1Char(',') || c == ASettings.DateSeparator) {
            // Separators just divide the parts, so they may be mixed or repeated: "14 - 3/2025"
            // reads like "14/3/2025".
            ++i;
        } else {
            return false;
        }
    }
    const QString order = FieldOrder(ASettings.ShortDateFormat);
    const bool dayFirst = order.indexOf(QLatin1Char('D')) < order.indexOf(QLatin1Char('M'));
    // Tells a year from a day beside a month name: "2025" by its digits, "45" because no month has
    // 45 days.
    const auto yearLike = [](const TNumber& ANumber) { return ANumber.Digits > 2 || ANumber.Value > 31; };
    int y = 0;
    int m = 0;
    int d = 0;
    if (month) {
        m = month;
        // "5 May" is a day in the current year. "May 2025" has no day and ends in the refusal
        // below.
        if (numbers.size() == 1 && !yearLike(numbers[0])) {
            d = numbers[0].Value;
            y = CurrentYear();
        } else if (numbers.size() == 2) {
            // If just one number looks like a year, it is the year wherever it stands. If both or
            // neither do, the format decides: "5 May 24" under "dd/mm/yyyy" is day 5 of year 24,
            // since D comes before Y.
            bool yearFirst = yearLike(numbers[0]);
            if (yearLike(numbers[0]) == yearLike(numbers[1]))
                yearFirst = order.indexOf(QLatin1Char('Y')) < order.indexOf(QLatin1Char('D'));
            const TNumber& year = numbers[yearFirst ? 0 : 1];
            const TNumber& day = numbers[yearFirst ? 1 : 0];
            if (day.Digits > 2)
                return false;
            d = day.Value;
            y = FullYear(year.Value, year.Digits);
        } else {
            return false;
        }
    } else if (numbers.size() == 1 && numbers[0].Digits == 8) { // ISO 8601 basic: yyyymmdd
        // 20250314 splits into 2025, 314 % 100... that is 20250314 / 100 % 100 = 3, and 14.
        y = numbers[0].Value / 10000;
        m = numbers[0].Value / 100 % 100;
        d = numbers[0].Value % 100;
    } else if (numbers.size() == 2) {
        // Two numbers are day and month of the current year. "03/2025" is refused here, because
        // the day would have to be guessed.
        if (numbers[0].Digits > 2 || numbers[1].Digits > 2)
            return false;
        y = CurrentYear();
        d = numbers[dayFirst ? 0 : 1].Value;
        m = numbers[dayFirst ? 1 : 0].Value;
    } else if (numbers.size() == 3) {
        // The year comes first when the first number is too long for a day or month, or when the
        // format starts with the year and the last number does not look like a full year.
        const bool yearFirst = numbers[0].Digits > 2 || (numbers[2].Digits <= 2 && order.startsWith(QLatin1Char('Y')));
        const TNumber& year = numbers[yearFirst ? 0 : 2];
        const TNumber& first = numbers[yearFirst ? 1 : 0];
        const TNumber& second = numbers[yearFirst ? 2 : 1];
        if (first.Digits > 2 || second.Digits > 2 || (yearFirst && numbers[2].Digits > 2))
            return false;
        y = FullYear(year.Value, year.Digits);
        // a year written first is followed by month and day (as ISO 8601 writes it)
        const bool dm = !yearFirst && dayFirst;
        // "2025-03-14" gives month 3 and day 14 even under a day-first format, while "14/03/25"
        // under that format gives day 14 and month 3.
        d = dm ? first.Value : second.Value;
        m = dm ? second.Value : first.Value;
    } else {
        return false;
    }
    // QDate does the range checks left out above: day 0, month 13 or 30 February give an invalid
    // date.
    const QDate date(y, m, d);
    if (!date.isValid() || date < FirstEditDate)
        return false;
    ADate = date;
    return true;
}

// ---------------------------------------------------------------------------
// TqvCxDateEdit

TqvCxDateEdit::TqvCxDateEdit(QWidget* AParent) : QComboBox(AParent)
{
    // Must come first: a combo box has no line edit until it is editable, and the lines below use
    // lineEdit().
    setEditable(true);
    // Without this, pressing Enter would add the typed text to the combo box's list.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->setObjectName(QStringLiteral("DateText"));
    TUIUtils::ConnectGuarded(lineEdit(), &QLineEdit::editingFinished, this, [this] { ReadText(); });

    // The frame is a child of the box and is deleted with it. As a Qt::Popup window it closes by
    // itself on a click outside.
    FPopup = new QFrame(this, Qt::Popup);
    FPopup->setObjectName(QStringLiteral("DatePopup"));
    FPopup->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(FPopup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(2);
    layout->setSizeConstraint(QLayout::SetFixedSize); // the calendar shows all its weeks
    FCalendar = new QCalendarWidget(FPopup);
    FCalendar->setObjectName(QStringLiteral("Calendar"));
    FCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(FCalendar);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 0, 4, 4);
    FToday = new QPushButton(TqvRSStore::Sole()->DatePopupToday(), FPopup);
    FToday->setObjectName(QStringLiteral("btnToday"));
    FClear = new QPushButton(TqvRSStore::Sole()->DatePopupClear(), FPopup);
    FClear->setObjectName(QStringLiteral("btnClear"));
    buttons->addWidget(FToday);
    buttons->addWidget(FClear);
    buttons->addStretch();
    layout->addLayout(buttons);
    // clicked reports the mouse and activated the Enter key or a double click. When both arrive,
    // the second Choose finds the popup hidden and the date unchanged, so DateValueChanged is not
    // emitted twice.
    TUIUtils::ConnectGuarded(FCalendar, &QCalendarWidget::clicked, this, &TqvCxDateEdit::Choose);
    TUIUtils::ConnectGuarded(FCalendar, &QCalendarWidget::activated, this, &TqvCxDateEdit::Choose);
    // The popup is closed before the value is set, so slots of DateValueChanged run with the
    // calendar already out of the way.
    TUIUtils::ConnectGuarded(FToday, &QPushButton::clicked, this, [this] {
        hidePopup();
        SetDateValue(::Date());
    });
    TUIUtils::ConnectGuarded(FClear, &QPushButton::clicked, this, [this] {
        hidePopup();
        SetDateValue(qvNullDate);
    });
    ShowValue();
}

QString TqvCxDateEdit::DisplayFormat() const
{
    // The program's format is looked up at the time of the call, not stored, so a changed setting
    // shows up when the text is next written.
    return FDisplayFormat.isEmpty() ? FormatSettings().ShortDateFormat : FDisplayFormat;
}

void TqvCxDateEdit::SetDisplayFormat(const QString& AFormat)
{
    FDisplayFormat = AFormat;
    // A rejected text is left standing for the user to correct; ShowValue would replace it with
    // the last good date.
    if (!FTextInvalid)
        ShowValue();
    updateGeometry();
}

QString TqvCxDateEdit::FormatValue(TDateTime ADate) const
{
    // No date is shown as empty text. ReadText relies on this: an empty box whose value is null
    // counts as unchanged.
    return ADate == qvNullDate ? QString() : FormatDateTime(DisplayFormat(), ADate);
}

QString TqvCxDateEdit::Text() const
{
    return lineEdit()->text();
}

QSize TqvCxDateEdit::sizeHint() const
{
    // the widest date of a year: every month and weekday name at a two-digit day
    const QFontMetrics metrics(lineEdit()->font());
    int widest = 0;
    // Days 22 to 28 exist in each month, have two digits and cover the seven weekdays once, so the
    // 84 texts meet each month name with each weekday name.
    for (int month = 1; month <= 12; ++month)
        for (int day = 22; day <= 28; ++day)
            widest = std::max(widest, metrics.horizontalAdvance(FormatValue(QDateToDateTime(QDate(2026, month, day)))));
    // the line edit's own margins and the cursor, and a blank to spare
    const QSize contents(widest + 4 + 1 + metrics.horizontalAdvance(QLatin1Char(' ')), metrics.height());
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QSize hint = style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this);
    // the edit field as the style lays the box out holds the text
    option.rect = QRect(QPoint(0, 0), hint);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Some styles leave the edit field narrower than the contents asked for. With contents of 90
    // and a field of 84 pixels, the box grows by 6.
    hint.rwidth() += std::max(0, contents.width() - field.width());
    hint.setHeight(std::max(hint.height(), QComboBox::sizeHint().height()));
    return hint;
}

QSize TqvCxDateEdit::minimumSizeHint() const
{
    // The minimum width equals the preferred one, so that a layout does not squeeze the box until
    // the date is cut off.
    return QSize(sizeHint().width(), QComboBox::minimumSizeHint().height());
}

// Sets the value from code or from an accepted choice. A date outside the range is moved to the
// nearer limit here, whereas ReadText refuses such a date when it was typed.
void TqvCxDateEdit::SetDateValue(TDateTime ADate)
{
    TDateTime value = ADate == qvNullDate ? qvNullDate : Clamp(DayOf(ADate), FMinDate, FMaxDate);
    const bool changed = !SameDateValue(value, FValue) || (value == qvNullDate) != (FValue == qvNullDate);
    FValue = value;
    // Runs even when the value is the same, to replace a rejected text and remove its red mark.
    ShowValue();
    // Emitted on a real change alone, and after FValue is set, so a slot that sets the same date
    // again does not start a loop.
    if (changed)
        emit DateValueChanged(FValue);
}

void TqvCxDateEdit::SetDateRange(TDateTime AMinDate, TDateTime AMaxDate)
{
    // The lower limit is held at the year 100 or later, and the upper limit is then raised to it
    // if needed, so FMinDate <= FMaxDate holds from here on.
    FMinDate = DayOf(std::max(AMinDate, QDateToDateTime(FirstEditDate)));
    FMaxDate = std::max(FMinDate, DayOf(AMaxDate));
    // The value is moved into the new range without emitting DateValueChanged;
    // TqvDateEditBase::ApplyDateRange adjusts its own date itself. A null value stays null.
    if (FValue != qvNullDate)
        FValue = Clamp(FValue, FMinDate, FMaxDate);
    if (!FTextInvalid)
        ShowValue();
}

void TqvCxDateEdit::SetButtons(TqvDateButtons AButtons)
{
    FToday->setVisible(AButtons.Contains(TqvDateButton::dbToday));
    FClear->setVisible(AButtons.Contains(TqvDateButton::dbClear));
    // The Clear button and the acceptance of an emptied text go together: without dbClear,
    // ReadText marks an empty box as wrong.
    FAllowEmpty = AButtons.Contains(TqvDateButton::dbClear);
}

void TqvCxDateEdit::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
    lineEdit()->setReadOnly(AValue);
    // A calendar already open would still let the user choose a date, so it is closed.
    if (AValue)
        hidePopup();
}

void TqvCxDateEdit::ShowValue()
{
    const QString text = FormatValue(FValue);
    // setText moves the cursor to the end and drops the undo history, so it is avoided when the
    // text is already right.
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
    MarkInvalid(false);
}

void TqvCxDateEdit::MarkInvalid(bool AInvalid)
{
    // FTextInvalid mirrors what is on screen: tool tip, text colour and the frame drawn by
    // paintEvent. If the state is unchanged, there is nothing to redo.
    if (FTextInvalid == AInvalid)
        return;
    FTextInvalid = AInvalid;
    setToolTip(AInvalid ? TqvRSStore::Sole()->DateError() : QString());
    QPalette palette = lineEdit()->palette();
    // this-> is needed because the local variable hides the method palette(). The normal colour
    // comes from the box, not from the line edit, which may still hold red.
    palette.setColor(QPalette::Text, AInvalid ? QColor(Qt::red) : this->palette().color(QPalette::Text));
    lineEdit()->setPalette(palette);
    update();
}

// Turns the typed text into the value. Returns false and marks the box when the text is refused,
// leaving FValue as it was; a read-only box returns true unread.
bool TqvCxDateEdit::ReadText()
{
    if (FReadOnly)
        return true;
    const QString text = lineEdit()->text().trimmed();
    // An untouched text must not be parsed, since a format can lose information: a value in 1925
    // shown as "25" would come back as 2025. ShowValue also removes the mark when the user has
    // restored the old text by hand.
    if (text == FormatValue(FValue)) { // what the box showed
        TUIUtils::MarkEditWritten(lineEdit());
        ShowValue();
        return true;
    }
    if (text.isEmpty()) {
        if (!FAllowEmpty) {
            MarkInvalid(true);
            return false;
        }
        TUIUtils::MarkEditWritten(lineEdit());
        SetDateValue(qvNullDate);
        return true;
    }
    QDate date;
    if (!ReadDateText(text, date)) {
        MarkInvalid(true);
        return false;
    }
    const TDateTime value = QDateToDateTime(date);
    // A typed date out of range is refused, not moved to the limit, so the user sees the mistake
    // instead of finding another date in the box.
    if (value < FMinDate || value > FMaxDate) {
        MarkInvalid(true);
        return false;
    }
    TUIUtils::MarkEditWritten(lineEdit());
    SetDateValue(value);
    return true;
}

// Reached by mouse and by keyboard from the calendar; an invalid date closes the popup and changes
// nothing.
void TqvCxDateEdit::Choose(const QDate& ADate)
{
    hidePopup();
    if (ADate.isValid())
        SetDateValue(QDateToDateTime(ADate));
}

void TqvCxDateEdit::showPopup()
{
    if (FReadOnly || !isEnabled())
        return;
    // a typed date is where the calendar opens
    ReadText();
    const int startOfWeek = TcxFormatController::StartOfWeek(); // 0 Sunday .. 6 Saturday
    // Qt counts Monday as 1 to Sunday as 7, so Sunday changes from 0 to 7 and the other days keep
    // their number.
    FCalendar->setFirstDayOfWeek(static_cast<Qt::DayOfWeek>(startOfWeek == 0 ? 7 : startOfWeek));
    // The range goes in before the selection, because the calendar expects the selected date to
    // lie within it.
    FCalendar->setDateRange(DateTimeToQDate(FMinDate), DateTimeToQDate(FMaxDate));
    // With no date yet, the calendar opens at today, moved into the permitted range if today lies
    // outside it. FValue itself stays null until a day is chosen.
    const QDate shown = DateTimeToQDate(Clamp(FValue == qvNullDate ? DayOf(::Date()) : FValue, FMinDate, FMaxDate));
    FCalendar->setSelectedDate(shown);
    FCalendar->setCurrentPage(shown.year(), shown.month());
    FPopup->setFont(font());
    // The popup is sized before its place is worked out, since the tests below need its height and
    // width.
    FPopup->adjustSize();
    const QSize size = FPopup->sizeHint().expandedTo(FPopup->size());
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (QScreen* area = screen()) {
        const QRect free = area->availableGeometry();
        // Moves above the box when it does not fit below and does fit above. With the box at y
        // 1000 and 24 high, a popup of 250 and a screen ending at 1079, the popup would reach
        // 1274, so it goes to 750.
        if (at.y() + size.height() > free.bottom() && mapToGlobal(QPoint(0, 0)).y() - size.height() >= free.top())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height()); // above the box
        // QRect::right() is the last pixel inside, hence the 1 added. The left edge is applied
        // last and wins when the popup is wider than the screen.
        at.setX(std::max(free.left(), std::min(at.x(), free.right() + 1 - size.width())));
    }
    FPopup->move(at);
    FPopup->show();
    FCalendar->setFocus(Qt::PopupFocusReason);
}

void TqvCxDateEdit::hidePopup()
{
    // showPopup does not open the combo box's own list, so the base method has nothing to close.
    FPopup->hide();
}

void TqvCxDateEdit::focusOutEvent(QFocusEvent* AEvent)
{
    // Opening a popup also takes the focus, but it does not end the typing, so the text is then
    // left unread.
    QComboBox::focusOutEvent(AEvent);
    // (the line edit tells only of a text changed since it last told)
    if (AEvent->reason() != Qt::PopupFocusReason)
        ReadText();
}

void TqvCxDateEdit::paintEvent(QPaintEvent* AEvent)
{
    QComboBox::paintEvent(AEvent);
    if (!FTextInvalid)
        return;
    QPainter painter(this);
    painter.setPen(QPen(QColor(Qt::red), 2));
    // A pen 2 pixels wide reaches one pixel to either side of its line; moving the rectangle in by
    // 1 keeps the frame inside the box.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

// ---------------------------------------------------------------------------
// TqvPopupEdit

TqvPopupEdit::TqvPopupEdit(QWidget* AParent) : QWidget(AParent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FEdit = new QLineEdit(this);
    FEdit->setReadOnly(true);
    FButton = new QToolButton(this);
    FButton->setArrowType(Qt::DownArrow);
    // Clicking the arrow leaves the focus in the edit field, which is also the focus proxy of the
    // whole control.
    FButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(FEdit);
    layout->addWidget(FButton);
    setFocusProxy(FEdit);
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setFrameShape(QFrame::Box);
    FPopup = popup;
    auto* popupLayout = new QVBoxLayout(FPopup);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    TUIUtils::ConnectGuarded(FButton, &QToolButton::clicked, this, &TqvPopupEdit::DropDown);
    // Without a panel there is nothing to drop down; SetPopupControl enables the button.
    FButton->setEnabled(false);
}

QString TqvPopupEdit::Text() const
{
    return FEdit->text();
}

void TqvPopupEdit::SetText(const QString& AText)
{
    FEdit->setText(AText);
}

// Puts the given panel into the popup, or takes it away when APanel is null.
// TqvDateEditBase::SetReadOnly uses null to block the choice without deleting the panel.
void TqvPopupEdit::SetPopupControl(QWidget* APanel)
{
    // removeWidget takes the old panel out of the layout but leaves it a child of the popup, so it
    // is not deleted here.
    if (FPanel && FPanel != APanel)
        FPopup->layout()->removeWidget(FPanel);
    FPanel = APanel;
    if (FPanel) {
        // From here the popup owns the panel and deletes it when it is deleted itself.
        FPanel->setParent(FPopup);
        FPopup->layout()->addWidget(FPanel);
    } else {
        CloseUp();
    }
    FButton->setEnabled(FPanel != nullptr);
}

void TqvPopupEdit::DropDown()
{
    if (!FPanel)
        return;
    // The callback fills the panel before it is shown and measured, so the popup fits the current
    // contents.
    if (OnInitPopup)
        OnInitPopup();
    // setParent hides a widget, and a layout leaves hidden widgets out of its size, so the panel
    // must be shown before adjustSize.
    FPanel->show();
    FPopup->adjustSize();
    FPopup->move(mapToGlobal(QPoint(0, height())));
    FPopup->show();
}

void TqvPopupEdit::CloseUp()
{
    FPopup->hide();
}

bool TqvPopupEdit::DroppedDown() const
{
    return FPopup->isVisible();
}

// ---------------------------------------------------------------------------
// TqvDateEditPopupControl

TqvDateEditPopupControl::TqvDateEditPopupControl(TqvDateEditBase* AEditor, QWidget* AParent)
    : QWidget(AParent), FEditor(AEditor)
{
    setObjectName(QStringLiteral("qvDateEditPopupControl"));
    setFont(AEditor->font());
    setLayoutDirection(AEditor->layoutDirection());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    TqvRSStore* texts = TqvRSStore::Sole();
    auto makeCombo = [this](const char* AName) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QString::fromLatin1(AName));
        combo->setFrame(false);
        return combo;
    };
    FCalendarName = new QLabel(this);
    FCalendarName->setObjectName(QStringLiteral("FCalendarName"));
    FYearList = makeCombo("FYearList");
    FYearUpDown = new QSpinBox(this);
    FYearUpDown->setObjectName(QStringLiteral("FYearUpDown"));
    FYearUpDown->setSingleStep(1);
    FYearUpDown->setGroupSeparatorShown(false);
    FYearUpDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    FMonthList = makeCombo("FMonthList");
    FDayList = makeCombo("FDayList");
    FCorrespondingGregorianDateTitle = new QLabel(texts->DatePopupGregorianDate(), this);
    FCorrespondingGregorianDate = new QLabel(this);
    FCorrespondingGregorianDate->setObjectName(QStringLiteral("FCorrespondingGregorianDate"));
    FToday = new QPushButton(texts->DatePopupToday(), this);
    FToday->setObjectName(QStringLiteral("FToday"));
    FClear = new QPushButton(texts->DatePopupClear(), this);
    FClear->setObjectName(QStringLiteral("FClear"));
    FOK = new QPushButton(texts->DatePopupOK(), this);
    FOK->setObjectName(QStringLiteral("FOK"));

    // the layout: name, the three lists, the Gregorian date, the buttons
    const int rowHeight = std::max(21, FYearList->sizeHint().height());
    FCalendarName->setGeometry(4, 4, 300, FCalendarName->sizeHint().height());
    const int listTop = FCalendarName->geometry().bottom() + 1 + 8;
    // right() is the last pixel of a rectangle, so right() + 1 is the first free one and 8 is the
    // gap. The year list covers 4 to 68, the up-down 69 to 85, the months start at 94 and the days
    // at 175.
    FYearList->setGeometry(4, listTop, 65, rowHeight);
    FYearUpDown->setGeometry(FYearList->geometry().right() + 1, listTop, 17, rowHeight);
    FMonthList->setGeometry(FYearUpDown->geometry().right() + 1 + 8, listTop, 73, rowHeight);
    FDayList->setGeometry(FMonthList->geometry().right() + 1 + 8, listTop, 73, rowHeight);
    const int titleTop = listTop + rowHeight + 8;
    FCorrespondingGregorianDateTitle->setGeometry(4, titleTop, FCorrespondingGregorianDateTitle->sizeHint().width(),
                                                  FCorrespondingGregorianDateTitle->sizeHint().height());
    FCorrespondingGregorianDate->setGeometry(FCorrespondingGregorianDateTitle->geometry().right() + 1 + 8, titleTop,
                                             150, FCorrespondingGregorianDateTitle->height());
    const int buttonTop = FCorrespondingGregorianDateTitle->geometry().bottom() + 1 + 8;
    const int buttonHeight = std::max(21, FOK->sizeHint().height());
    FToday->setGeometry(4, buttonTop, 61, buttonHeight);
    FClear->setGeometry(FToday->geometry().right() + 1 + 8, buttonTop, 61, buttonHeight);
    // Lines the button up with the right edge of the day list: 247 + 1 - 61 = 187.
    FOK->setGeometry(FDayList->geometry().right() + 1 - 61, buttonTop, 61, buttonHeight);
    setFixedSize(FOK->geometry().right() + 1 + 4, FOK->geometry().bottom() + 1 + 4);

    // the signals of the three lists and the up-down (QObject*: not the
    // pointer members themselves)
    for (QObject* control : {static_cast<QObject*>(FYearList), static_cast<QObject*>(FYearUpDown),
                             static_cast<QObject*>(FMonthList), static_cast<QObject*>(FDayList)})
        FEventManager.AddObjectEvent(control);
    TUIUtils::ConnectGuarded(FYearList, &QComboBox::currentIndexChanged, this, &TqvDateEditPopupControl::YearChanged);
    TUIUtils::ConnectGuarded(FYearUpDown, &QSpinBox::valueChanged, this, &TqvDateEditPopupControl::UpDownChanged);
    TUIUtils::ConnectGuarded(FMonthList, &QComboBox::currentIndexChanged, this, &TqvDateEditPopupControl::MonthChanged);
    TUIUtils::ConnectGuarded(FDayList, &QComboBox::currentIndexChanged, this, &TqvDateEditPopupControl::DayChanged);
    TUIUtils::ConnectGuarded(FOK, &QPushButton::clicked, this, &TqvDateEditPopupControl::OKClick);
    TUIUtils::ConnectGuarded(FToday, &QPushButton::clicked, this, &TqvDateEditPopupControl::TodayClick);
    TUIUtils::ConnectGuarded(FClear, &QPushButton::clicked, this, &TqvDateEditPopupControl::ClearClick);
}

TqvDateEditPopupControl::~TqvDateEditPopupControl() = default;

IqvCalendarStore* TqvDateEditPopupControl::Store() const
{
    return GetCalendarStore();
}

// Called each time the popup drops down, to load the panel with the editor's current calendar,
// date and limits. Without a calendar store the controls keep their former contents.
void TqvDateEditPopupControl::Init(int32_t ACalendarID, TDateTime ADate, TDateTime AMinDate, TDateTime AMaxDate,
                                   TqvDateButtons ADateButtons)
{
    IqvCalendarStore* store = Store();
    FCalendarID = ACalendarID;
    FMinDate = AMinDate;
    FMaxDate = AMaxDate;
    if (!store)
        return;
    TDateTime start = Clamp(ADate, AMinDate, AMaxDate);
    // The store's limits are applied after the editor's, so the start date is one that the
    // calendar can convert.
    start = Clamp(start, store->GetMinDate(ACalendarID), store->GetMaxDate(ACalendarID));
    FCalendarName->setText(store->GetCalendarName(ACalendarID));
    FCalendarName->adjustSize();
    const int32_t minYear = SupportsMinYear(store, ACalendarID);
    const int32_t maxYear = SupportsMaxYear(store, ACalendarID);
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    store->FromGregorian(ACalendarID, start, year, month, day);
    {
        // The lists are filled while the event manager is suspended, so that the steps in between,
        // with lists half full, do not run the change handlers.
        TOnChangedEventManager::TSuspension suspension(FEventManager);
        FYearUpDown->setRange(minYear, maxYear);
        FYearList->clear();
        for (int32_t y = minYear; y <= maxYear; ++y)
            FYearList->addItem(QString::number(y), y);
        year = std::clamp(year, minYear, maxYear);
        // The list holds consecutive years, so the index is the distance from the first: with a
        // minimum of 100, year 105 is item 5.
        FYearList->setCurrentIndex(year - minYear);
        FYearUpDown->setValue(year);
        FillMonths(year);
        SelectMonth(month);
        // Asks for the month really selected, since SelectMonth may have fallen back to another
        // one with a different number of days.
        FillDays(year, SelectedMonth());
        SelectDay(day);
    }
    RememberCurrent();
    RefreshGregorianDate();
    ArrangeLists();
    const TDateTime today = ::Date();
    // Today is offered only when the calendar can express it.
    FToday->setVisible(ADateButtons.Contains(TqvDateButton::dbToday) && today >= store->GetMinDate(ACalendarID) &&
                       today <= store->GetMaxDate(ACalendarID));
    FClear->setVisible(ADateButtons.Contains(TqvDateButton::dbClear));
}

int32_t TqvDateEditPopupControl::SelectedYear() const
{
    bool ok = false;
    // With nothing selected the text is empty and toInt fails; the smallest year then stands in.
    int32_t year = FYearList->currentText().toInt(&ok);
    if (!ok)
        year = FYearUpDown->minimum();
    return std::clamp(year, FYearUpDown->minimum(), FYearUpDown->maximum());
}

int32_t TqvDateEditPopupControl::SelectedMonth() const
{
    // Reads the number stored with the item and not its position, because with leap months the two
    // can differ. An empty list gives 0.
    return FMonthList->currentData().toInt();
}

int32_t TqvDateEditPopupControl::SelectedDay() const
{
    return FDayList->currentData().toInt();
}

// The order of the months in the year and their numbers are separate things: index i gives the
// place in the list, and the store supplies the number kept as item data. FCalendarID must be set
// before.
void TqvDateEditPopupControl::FillMonths(int32_t AYear)
{
    IqvCalendarStore* store = Store();
    FMonthList->clear();
    const int32_t count = store->MonthsOfYear(FCalendarID, AYear);
    for (int32_t i = 1; i <= count; ++i) {
        const int32_t month = store->MonthOfYearFromMonthIndex(FCalendarID, AYear, i);
        FMonthList->addItem(store->GetMonthName(FCalendarID, month), month);
    }
}

void TqvDateEditPopupControl::FillDays(int32_t AYear, int32_t AMonth)
{
    IqvCalendarStore* store = Store();
    FDayList->clear();
    const int32_t count = store->DaysOfMonth(FCalendarID, AYear, AMonth);
    for (int32_t day = 1; day <= count; ++day)
        FDayList->addItem(store->GetDayName(FCalendarID, AYear, AMonth, day), day);
}

void TqvDateEditPopupControl::SelectMonth(int32_t AMonth)
{
    // Tries the exact month, then the month without its leap mark, then the first item.
    int index = FMonthList->findData(AMonth);
    if (index < 0) // a leap month the year does not have: the month of that number
        index = FMonthList->findData(Store()->ClearLeapInfoOfMonth(FCalendarID, AMonth));
    FMonthList->setCurrentIndex(std::max(index, 0));
}

void TqvDateEditPopupControl::SelectDay(int32_t ADay)
{
    // A day that the month lacks selects the first item: day 30 in a month of 29 days becomes day
    // 1.
    FDayList->setCurrentIndex(std::max(FDayList->findData(ADay), 0));
}

// Refilling a list clears its selection, so month and day are kept in fields from which
// YearChanged and MonthChanged restore them. Call it after the lists are settled.
void TqvDateEditPopupControl::RememberCurrent()
{
    FCurrMonth = SelectedMonth();
    FCurrDay = SelectedDay();
}

TDateTime TqvDateEditPopupControl::ChosenDate() const
{
    IqvCalendarStore* store = Store();
    if (!store)
        return qvNullDate;
    return store->ToGregorian(FCalendarID, SelectedYear(), SelectedMonth(), SelectedDay());
}

void TqvDateEditPopupControl::RefreshGregorianDate()
{
    FCorrespondingGregorianDate->setText(DateToStr(ChosenDate()));
}

void TqvDateEditPopupControl::ArrangeLists()
{
    TCalendarYMDOrderKind order = Store()->GetYMDOrderKind(FCalendarID);
    if (order == TCalendarYMDOrderKind::cokUseSystem) {
        // the order of the letters of the short date format
        const QString format = FormatSettings().ShortDateFormat.toLower();
        // Compares where each letter first appears. "dd/mm/yyyy" gives d 0, m 3, y 6, fails the
        // five tests and ends as cokDMY. A letter that is missing has position -1 and so counts as
        // first.
        const qsizetype y = format.indexOf(QLatin1Char('y'));
        const qsizetype m = format.indexOf(QLatin1Char('m'));
        const qsizetype d = format.indexOf(QLatin1Char('d'));
        if (y <= m && m <= d)
            order = TCalendarYMDOrderKind::cokYMD;
        else if (y <= d && d <= m)
            order = TCalendarYMDOrderKind::cokYDM;
        else if (m <= y && y <= d)
            order = TCalendarYMDOrderKind::cokMYD;
        else if (m <= d && d <= y)
            order = TCalendarYMDOrderKind::cokMDY;
        else if (d <= y && y <= m)
            order = TCalendarYMDOrderKind::cokDYM;
        else
            order = TCalendarYMDOrderKind::cokDMY;
    }
    enum { Y, M, D };
    QList<int> parts;
    switch (order) {
    case TCalendarYMDOrderKind::cokYDM:
        parts = {Y, D, M};
        break;
    case TCalendarYMDOrderKind::cokMYD:
        parts = {M, Y, D};
        break;
    case TCalendarYMDOrderKind::cokMDY:
        parts = {M, D, Y};
        break;
    case TCalendarYMDOrderKind::cokDYM:
        parts = {D, Y, M};
        break;
    case TCalendarYMDOrderKind::cokDMY:
        parts = {D, M, Y};
        break;
    default:
        parts = {Y, M, D};
        break;
    }
    // Places the parts from left to right. The widths 82, 73 and 73 and the gaps are the same in
    // each order, so the row ends at the same pixel and the panel's fixed size still fits.
    int left = 4;
    for (int part : parts) {
        // The year list and its up-down move as one part, without a gap between them.
        if (part == Y) {
            FYearList->move(left, FYearList->y());
            FYearUpDown->move(FYearList->geometry().right() + 1, FYearList->y());
            left = FYearUpDown->geometry().right() + 1 + 8;
        } else {
            QComboBox* list = part == M ? FMonthList : FDayList;
            list->move(left, list->y());
            left = list->geometry().right() + 1 + 8;
        }
    }
}

// A new year can change the months and the length of a month, so both lists are rebuilt from top
// to bottom and the remembered month and day selected again.
void TqvDateEditPopupControl::YearChanged()
{
    {
        TOnChangedEventManager::TSuspension suspension(FEventManager);
        const int32_t year = SelectedYear();
        FillMonths(year);
        SelectMonth(FCurrMonth);
        FillDays(year, SelectedMonth());
        SelectDay(FCurrDay);
        RememberCurrent();
        RefreshGregorianDate();
        // Set inside the suspension, since UpDownChanged would otherwise call YearChanged again.
        FYearUpDown->setValue(year);
    }
}

void TqvDateEditPopupControl::UpDownChanged(int AValue)
{
    if (AValue < FYearUpDown->minimum() || AValue > FYearUpDown->maximum())
        return;
    {
        // The list follows the up-down quietly, and the single call of YearChanged below then does
        // the work once.
        TOnChangedEventManager::TSuspension suspension(FEventManager);
        FYearList->setCurrentIndex(FYearList->findData(AValue));
    }
    YearChanged();
}

void TqvDateEditPopupControl::MonthChanged()
{
    {
        // Only the days depend on the month, so the month list stays as it is.
        TOnChangedEventManager::TSuspension suspension(FEventManager);
        FillDays(SelectedYear(), SelectedMonth());
        SelectDay(FCurrDay);
        RememberCurrent();
    }
    RefreshGregorianDate();
}

void TqvDateEditPopupControl::DayChanged()
{
    RefreshGregorianDate();
    FCurrDay = SelectedDay();
}

void TqvDateEditPopupControl::SetEditorDate(TDateTime ADate)
{
    // The editor is copied to a local because this panel may not outlive SetDate: a handler of the
    // change may switch the calendar, which deletes the panel. PopupEdit() is asked afterwards for
    // the same reason.
    TqvDateEditBase* editor = FEditor;
    editor->SetDate(ADate);
    if (editor->PopupEdit())
        editor->PopupEdit()->CloseUp();
}

void TqvDateEditPopupControl::OKClick()
{
    // The lists offer whole years and months, so a chosen day can lie outside the editor's limits;
    // it is then moved to the nearer one.
    SetEditorDate(Clamp(ChosenDate(), FMinDate, FMaxDate));
}

void TqvDateEditPopupControl::TodayClick()
{
    SetEditorDate(::Date());
}

void TqvDateEditPopupControl::ClearClick()
{
    SetEditorDate(qvNullDate);
}

// ---------------------------------------------------------------------------
// TqvDateEditBase

TqvDateEditBase::TqvDateEditBase(QWidget* AParent) : QWidget(AParent), FDate(::Date())
{
    setFocusPolicy(Qt::StrongFocus);
    resize(180, 21);
}

TqvDateEditBase::~TqvDateEditBase() = default;

// Kept out of the base constructor because CreateDateEdit belongs to the derived class, and a
// virtual call made from a base constructor does not reach it.
void TqvDateEditBase::Construct()
{
    CreateDateEditControl();
}

IqvCalendarStore* TqvDateEditBase::Store()
{
    return GetCalendarStore();
}

// For changes from code and from the panel. DateChanged updates the inner editor and, in
// TqvDBDateEdit, the field as well.
void TqvDateEditBase::SetDate(TDateTime ADate)
{
    ChangeDate(ADate);
    DateChanged(ADate);
}

void TqvDateEditBase::SetDateIsNull(bool AValue)
{
    // False is ignored, as it names no date to go to.
    if (AValue)
        SetDate(qvNullDate);
}

void TqvDateEditBase::ChangeDate(TDateTime ADate)
{
    // FDate is set first so that the handler sees the new date. The popup text is written last and
    // so shows whatever the handler left in FDate.
    FDate = ADate;
    if (OnDateChanged)
        OnDateChanged(this);
    RefreshPopupText();
}

void TqvDateEditBase::DateChanged(TDateTime ADate)
{
    if (!FDateEdit)
        return;
    const TDateTime shown = FDateEdit->DateValue();
    // An editor already on that day is left alone. If both are null the call goes on, and
    // SetDateValue then clears a rejected text that may still stand in the box.
    if (shown != qvNullDate && SameDateValue(shown, ADate))
        return;
    // Without the blocker, DateValueChanged would report the date back to this object as if the
    // user had entered it.
    QSignalBlocker blocker(FDateEdit);
    FDateEdit->SetDateValue(ADate);
}

void TqvDateEditBase::SetCalendarID(int32_t AValue)
{
    ChangeCalendar(AValue);
    CalendarIDChanged(AValue);
}

void TqvDateEditBase::CalendarIDChanged(int32_t /*ACalendarID*/)
{
    if (!FCalendarList)
        return;
    // Compares with FCalendarID and not with the argument, because ChangeCalendar may have
    // replaced an unknown id with the Gregorian one.
    if (FCalendarList->currentIndex() >= 0 && FCalendarList->currentData().toInt() == FCalendarID)
        return;
    QSignalBlocker blocker(FCalendarList);
    FCalendarList->setCurrentIndex(FCalendarList->findData(FCalendarID));
}

// Stores the calendar, fits the date to its limits and swaps the inner editor to suit. The handler
// runs before the swap, so it still finds the former editor.
void TqvDateEditBase::ChangeCalendar(int32_t AID)
{
    FCalendarID = AID;
    IqvCalendarStore* store = Store();
    // Without a store, or with an id the store does not know, the control falls back to the
    // Gregorian editor.
    const bool gregorian = !store || !store->CalendarExists(AID) || AID == store->GetGregorianCalendarID();
    if (gregorian && store)
        FCalendarID = store->GetGregorianCalendarID();
    ApplyDateRange();
    if (OnCalendarChanged)
        OnCalendarChanged(this);
    if (gregorian) {
        FreePopupEdit();
        if (!FDateEdit)
            CreateDateEditControl();
    } else {
        delete FDateEdit;
        FDateEdit = nullptr;
        // Also runs when one non-Gregorian calendar follows another, which gives a fresh panel in
        // the existing popup editor.
        CreatePopupEditControl();
    }
}

// The tighter of the editor's own limit and the calendar's applies; ActualMaxDate mirrors this for
// the upper end.
TDateTime TqvDateEditBase::ActualMinDate() const
{
    IqvCalendarStore* store = Store();
    if (store && FCalendarID != NullID)
        return std::max(FMinDate, store->GetMinDate(FCalendarID));
    return FMinDate;
}

TDateTime TqvDateEditBase::ActualMaxDate() const
{
    IqvCalendarStore* store = Store();
    if (store && FCalendarID != NullID)
        return std::min(FMaxDate, store->GetMaxDate(FCalendarID));
    return FMaxDate;
}

void TqvDateEditBase::ApplyDateRange()
{
    const TDateTime minDate = ActualMinDate();
    const TDateTime maxDate = ActualMaxDate();
    // Null is no date and so is not moved into the range. FDate is overwritten without calling
    // OnDateChanged, and widening the range later does not bring the former date back.
    if (FDate != qvNullDate) {
        if (FDate < minDate)
            FDate = minDate;
        else if (FDate > maxDate)
            FDate = maxDate;
    }
    if (FDateEdit) {
        QSignalBlocker blocker(FDateEdit);
        // The range must be set before the value, or a date that is valid now would be cut to the
        // old limits.
        FDateEdit->SetDateRange(minDate, maxDate);
        FDateEdit->SetDateValue(FDate);
    }
    RefreshPopupText();
}

void TqvDateEditBase::SetMinDate(TDateTime AValue)
{
    FMinDate = AValue;
    ApplyDateRange();
}

void TqvDateEditBase::SetMaxDate(TDateTime AValue)
{
    FMaxDate = AValue;
    ApplyDateRange();
}

void TqvDateEditBase::SetAllowSelectCalendar(bool AValue)
{
    FAllowSelectCalendar = AValue;
    QList<int32_t> ids;
    if (IqvCalendarStore* store = Store())
        store->GetCalendarIDs(0, ids);
    // A choice between fewer than two calendars is none, so no list is made then, even when AValue
    // is true.
    if (AValue && ids.size() > 1) {
        if (!FCalendarList)
            CreateCalendarListControl();
    } else {
        FreeCalendarList();
    }
    UpdateInnerWidths();
}

void TqvDateEditBase::SetCalendarListWidth(int32_t AValue)
{
    FCalendarListWidth = AValue;
    UpdateInnerWidths();
    updateGeometry();
}

void TqvDateEditBase::SetDateButtons(TqvDateButtons AValue)
{
    FDateButtons = AValue;
    // The panel of the popup editor is not told here; it gets FDateButtons from Init at the next
    // drop-down.
    if (FDateEdit)
        FDateEdit->SetButtons(AValue);
}

void TqvDateEditBase::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
    if (FCalendarList)
        FCalendarList->setEnabled(!AValue);
    if (FDateEdit)
        FDateEdit->SetReadOnly(AValue);
    // The popup editor becomes read-only by losing its panel, which closes it and disables its
    // button. FPopupControl still points to the panel, so it can be put back.
    if (FPopupEdit)
        FPopupEdit->SetPopupControl(AValue ? nullptr : FPopupControl);
}

void TqvDateEditBase::SetHotTrackUltraFlatStyle(bool AValue)
{
    FHotTrackUltraFlatStyle = AValue;
    for (QWidget* control :
         {static_cast<QWidget*>(FCalendarList), static_cast<QWidget*>(FDateEdit), static_cast<QWidget*>(FPopupEdit)})
        if (control)
            ApplyLook(control);
}

void TqvDateEditBase::SetNativeStyle(bool AValue)
{
    FNativeStyle = AValue;
    SetHotTrackUltraFlatStyle(FHotTrackUltraFlatStyle);
}

void TqvDateEditBase::ApplyLook(QWidget* AControl)
{
    // the inner editors follow the program's skin; the ultra-flat border is
    // drawn without a frame
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(AControl))
        spin->setFrame(!FHotTrackUltraFlatStyle);
    else if (auto* combo = qobject_cast<QComboBox*>(AControl))
        combo->setFrame(!FHotTrackUltraFlatStyle);
    // WA_Hover makes Qt repaint the control when the mouse enters or leaves it.
    AControl->setAttribute(Qt::WA_Hover, FHotTrackUltraFlatStyle);
}

void TqvDateEditBase::ChangeScale(int M, int D)
{
    if (M == D || D == 0)
        return;
    FPixelsPerInch = M;
    // Scales by M / D in floating point and rounds: a width of 101 at 144 / 96 gives 151.5 and so
    // 152.
    FCalendarListWidth = static_cast<int32_t>(std::lround(static_cast<double>(FCalendarListWidth) * M / D));
    UpdateInnerWidths();
}

QSize TqvDateEditBase::sizeHint() const
{
    return InnerHint(false);
}

QSize TqvDateEditBase::minimumSizeHint() const
{
    return InnerHint(true);
}

QSize TqvDateEditBase::InnerHint(bool AMinimum) const
{
    QWidget* inner = FDateEdit ? static_cast<QWidget*>(FDateEdit) : static_cast<QWidget*>(FPopupEdit);
    // Between the removal of one inner editor and the creation of the next there is none to ask.
    if (!inner)
        return AMinimum ? QWidget::minimumSizeHint() : QWidget::sizeHint();
    QSize hint = AMinimum ? inner->minimumSizeHint() : inner->sizeHint();
    if (FCalendarList)
        hint.rwidth() += FCalendarListWidth;
    return hint;
}

int TqvDateEditBase::InnerWidth() const
{
    return std::max(0, width() - (FCalendarList ? FCalendarListWidth : 0));
}

void TqvDateEditBase::UpdateInnerWidths()
{
    const int inner = InnerWidth();
    for (QWidget* control : {static_cast<QWidget*>(FDateEdit), static_cast<QWidget*>(FPopupEdit)})
        if (control) {
            const int innerHeight = std::max(height(), control->sizeHint().height());
            // resize can lead back here through resizeEvent. That pass finds the height sufficient
            // and does not resize again; the width, and so inner, stays the same.
            if (innerHeight > height())
                resize(width(), innerHeight); // the control grows with its editor
            control->setGeometry(0, 0, inner, height());
        }
    if (FCalendarList)
        FCalendarList->setGeometry(width() - FCalendarListWidth, 0, FCalendarListWidth, height());
}

void TqvDateEditBase::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    UpdateInnerWidths();
}

void TqvDateEditBase::focusInEvent(QFocusEvent* AEvent)
{
    QWidget::focusInEvent(AEvent);
    // Focus meant for the calendar list must not be pulled over to the date editor.
    if (FCalendarList && FCalendarList->hasFocus())
        return;
    if (FDateEdit)
        FDateEdit->setFocus(AEvent->reason());
    else if (FPopupEdit)
        FPopupEdit->setFocus(AEvent->reason());
}

void TqvDateEditBase::CreateDateEditControl()
{
    FDateEdit = CreateDateEdit();
    FDateEdit->setObjectName(QStringLiteral("DateEdit"));
    FDateEdit->setParent(this);
    FDateEdit->setEnabled(isEnabled());
    FDateEdit->SetButtons(FDateButtons);
    FDateEdit->SetReadOnly(FReadOnly);
    // Brings the range and the date into the new editor; DateChanged below has work left just when
    // the editor does not yet show FDate. In TqvDBDateEdit, DateChanged also hands the date to the
    // field unless FReading is set.
    ApplyDateRange();
    DateChanged(FDate);
    ApplyLook(FDateEdit);
    UpdateInnerWidths();
    updateGeometry();
    // A child created after its parent became visible stays hidden until it is shown.
    FDateEdit->show();
}

void TqvDateEditBase::CreateCalendarListControl()
{
    FCalendarList = CreateCalendarList();
    FCalendarList->setObjectName(QStringLiteral("CalendarList"));
    FCalendarList->setParent(this);
    FCalendarList->setEnabled(!FReadOnly);
    UpdateInnerWidths();
    {
        // The first item added to an empty combo box becomes current. Unblocked, that signal would
        // switch the control to the first calendar of the list.
        QSignalBlocker blocker(FCalendarList);
        QList<int32_t> ids;
        IqvCalendarStore* store = Store();
        // The store is used untested: the caller creates the list after the store has returned
        // more than one id.
        store->GetCalendarIDs(0, ids);
        for (int32_t id : ids)
            FCalendarList->addItem(store->GetCalendarName(id), id);
        // Selects the entry for the current calendar, now that the items exist.
        SetCalendarID(FCalendarID);
    }
    ApplyLook(FCalendarList);
    updateGeometry();
    FCalendarList->show();
}

void TqvDateEditBase::FreeCalendarList()
{
    delete FCalendarList;
    FCalendarList = nullptr;
    updateGeometry();
}

void TqvDateEditBase::CreatePopupEditControl()
{
    // The panel is rebuilt for each calendar, while the popup editor around it is kept if there is
    // one.
    delete FPopupControl;
    FPopupControl = nullptr;
    if (!FPopupEdit) {
        FPopupEdit = new TqvPopupEdit(this);
        FPopupEdit->setObjectName(QStringLiteral("PopupEdit"));
        // The callback reads FPopupControl when the popup opens, not now, so it also serves panels
        // created later. A null date opens the panel at today; the :: picks the global function
        // over the editor's own Date().
        FPopupEdit->OnInitPopup = [this] {
            FPopupControl->Init(FCalendarID, DateIsNull() ? ::Date() : FDate, ActualMinDate(), ActualMaxDate(),
                                FDateButtons);
        };
    }
    FPopupControl = new TqvDateEditPopupControl(this, FPopupEdit->PopupHost());
    FPopupControl->hide();
    FPopupEdit->SetPopupControl(FReadOnly ? nullptr : FPopupControl);
    FPopupEdit->setEnabled(isEnabled());
    ApplyLook(FPopupEdit);
    UpdateInnerWidths();
    updateGeometry();
    FPopupEdit->show();
    RefreshPopupText();
}

void TqvDateEditBase::FreePopupEdit()
{
    delete FPopupEdit; // the panel lies inside it
    FPopupEdit = nullptr;
    FPopupControl = nullptr;
    updateGeometry();
}

void TqvDateEditBase::RefreshPopupText()
{
    if (!FPopupEdit)
        return;
    IqvCalendarStore* store = Store();
    FPopupEdit->SetText(DateIsNull() || !store ? QString() : store->FormatDate(FCalendarID, FDate));
}

void TqvDateEditBase::DateEditChanged(TDateTime ADate)
{
    // The editor already shows this date, so the second half, DateChanged, is not needed.
    ChangeDate(ADate);
}

void TqvDateEditBase::CalendarListChanged(int AIndex)
{
    // The index is -1 when the list has no selection.
    if (AIndex < 0 || !FCalendarList)
        return;
    const QVariant id = FCalendarList->itemData(AIndex);
    if (id.isNull())
        return;
    ChangeCalendar(id.toInt());
}

// ---------------------------------------------------------------------------
// TqvDateEdit

TqvDateEdit::TqvDateEdit(QWidget* AParent) : TqvDateEditBase(AParent)
{
    // Called here so that the factory methods below are the ones that run.
    Construct();
}

QComboBox* TqvDateEdit::CreateCalendarList()
{
    auto* list = new QComboBox(this);
    TUIUtils::ConnectGuarded(list, &QComboBox::currentIndexChanged, this, &TqvDateEdit::CalendarListChanged);
    return list;
}

TqvCxDateEdit* TqvDateEdit::CreateDateEdit()
{
    auto* edit = new TqvCxDateEdit(this);
    TUIUtils::ConnectGuarded(edit, &TqvCxDateEdit::DateValueChanged, this, &TqvDateEdit::DateEditChanged);
    return edit;
}

// ---------------------------------------------------------------------------
// TqvFieldDataLink

void TqvFieldDataLink::SetFieldName(const QString& AValue)
{
    FFieldName = AValue;
    Notify();
}

// Looks the field up by name at each call, so no field pointer is kept while the data set closes
// or reopens. Null means there is nothing to read or write.
TField* TqvFieldDataLink::Field() const
{
    TDataSet* dataSet = DataSet();
    if (!dataSet || !Active() || FFieldName.isEmpty())
        return nullptr;
    return dataSet->FindField(FFieldName);
}

// Must succeed before a field is written. False means that there is no active data set or that it
// cannot be modified.
bool TqvFieldDataLink::Edit()
{
    TDataSet* dataSet = DataSet();
    if (!dataSet || !Active())
        return false;
    if (!Editing()) {
        if (!dataSet->CanModify())
            return false;
        dataSet->Edit();
    }
    return true;
}

void TqvFieldDataLink::ActiveChanged()
{
    Notify();
}

void TqvFieldDataLink::DataSetChanged()
{
    Notify();
}

void TqvFieldDataLink::DataSetScrolled()
{
    Notify();
}

void TqvFieldDataLink::RecordChanged(TField* AField)
{
    // A null field stands for the whole record; a change to another field is ignored.
    if (!AField || AField == Field())
        Notify();
}

void TqvFieldDataLink::UpdateData()
{
    if (OnUpdateData)
        OnUpdateData();
}

void TqvFieldDataLink::Notify()
{
    if (OnDataChange)
        OnDataChange();
}

// ---------------------------------------------------------------------------
// TqvDBDateEdit

TqvDBDateEdit::TqvDBDateEdit(QWidget* AParent) : TqvDateEditBase(AParent)
{
    // The calendar link needs no OnUpdateData: a choice in the list is written at once through
    // SetCalendarID, while a typed date may still be unread.
    FDateLink.OnDataChange = [this] { DateDataChange(); };
    FDateLink.OnUpdateData = [this] { UpdateRecord(); };
    FCalendarLink.OnDataChange = [this] { CalendarDataChange(); };
    Construct();
}

TqvDBDateEdit::~TqvDBDateEdit()
{
    // The links are members and are destroyed after this body; with the callbacks cleared, a
    // notification on the way cannot reach an object that is being taken down.
    FDateLink.OnDataChange = nullptr;
    FDateLink.OnUpdateData = nullptr;
    FCalendarLink.OnDataChange = nullptr;
}

void TqvDBDateEdit::SetDataFieldOfDate(const QString& AValue)
{
    FDateLink.SetFieldName(AValue);
    setProperty("DataField", AValue);
}

void TqvDBDateEdit::SetDataSourceOfDate(TDataSource* AValue)
{
    FDateLink.SetDataSource(AValue);
    DateDataChange();
}

void TqvDBDateEdit::SetDataFieldOfCalendar(const QString& AValue)
{
    FCalendarLink.SetFieldName(AValue);
}

void TqvDBDateEdit::SetDataSourceOfCalendar(TDataSource* AValue)
{
    FCalendarLink.SetDataSource(AValue);
    CalendarDataChange();
}

void TqvDBDateEdit::DateDataChange()
{
    TField* field = FDateLink.Field();
    // No field, or a field without a value, shows as no date.
    const TDateTime date = field && !field->IsNull() ? field->AsDateTime() : qvNullDate;
    // While FReading is set, DateChanged, CalendarIDChanged and UpdateRecord do not write, so
    // loading a record does not put the data set into edit mode.
    FReading = true;
    ChangeDate(date);
    TqvDateEditBase::DateChanged(date); // shows it; the field already holds it
    FReading = false;
}

void TqvDBDateEdit::CalendarDataChange()
{
    TField* field = FCalendarLink.Field();
    // Without a calendar field the current calendar stays.
    if (!field)
        return;
    FReading = true;
    const int32_t id = field->IsNull() ? NullID : field->AsInteger();
    // This may create a new date editor, which calls the overridden DateChanged; FReading keeps
    // that call from writing to the date field.
    ChangeCalendar(id);
    TqvDateEditBase::CalendarIDChanged(id);
    FReading = false;
}

// Writes the date only when it differs from the field, so that an unchanged record is not put into
// edit mode.
void TqvDBDateEdit::WriteDate(TDateTime ADate)
{
    TField* field = FDateLink.Field();
    if (!field)
        return;
    if (field->IsNull()) {
        if (ADate == qvNullDate)
            return; // nothing to change
    } else if (SameDateValue(DayOf(field->AsDateTime()), ADate)) {
        // The same day leaves the field untouched, and with it a time of day the field may hold.
        return;
    }
    if (!FDateLink.Edit())
        return;
    if (ADate == qvNullDate)
        field->Clear();
    else
        field->SetAsDateTime(ADate);
}

void TqvDBDateEdit::DateChanged(TDateTime ADate)
{
    TqvDateEditBase::DateChanged(ADate);
    if (!FReading)
        WriteDate(ADate);
}

void TqvDBDateEdit::CalendarIDChanged(int32_t ACalendarID)
{
    TqvDateEditBase::CalendarIDChanged(ACalendarID);
    if (FReading)
        return;
    TField* field = FCalendarLink.Field();
    // The same value is not written again, for the reason given at WriteDate.
    if (!field || (!field->IsNull() && field->AsInteger() == ACalendarID))
        return;
    if (field->IsNull() && ACalendarID == NullID)
        return;
    if (!FCalendarLink.Edit())
        return;
    if (ACalendarID == NullID)
        field->Clear();
    else
        field->SetAsInteger(ACalendarID);
}

void TqvDBDateEdit::UpdateRecord()
{
    if (FReading)
        return;
    if (DateEdit())
        DateEdit()->ReadText(); // the text being typed
    WriteDate(Date());
}

QComboBox* TqvDBDateEdit::CreateCalendarList()
{
    auto* list = new QComboBox(this);
    TUIUtils::ConnectGuarded(list, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (AIndex < 0 || !CalendarList())
            return;
        const QVariant id = CalendarList()->itemData(AIndex);
        // Unlike TqvDateEdit, this goes through SetCalendarID, whose second half writes the
        // calendar field.
        if (!id.isNull())
            SetCalendarID(id.toInt());
    });
    return list;
}

TqvCxDateEdit* TqvDBDateEdit::CreateDateEdit()
{
    auto* edit = new TqvCxDateEdit(this);
    // SetDate, not ChangeDate alone, so that the user's date reaches the field through
    // DateChanged.
    TUIUtils::ConnectGuarded(edit, &TqvCxDateEdit::DateValueChanged, this, [this](TDateTime ADate) { SetDate(ADate); });
    return edit;
}

#include "moc_qvDateEdit.cpp"
