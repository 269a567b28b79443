#include "qvDateEdit.h"

#include "FormatDateTime.h"
#include "qvCalendarStore.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

TDateTime DayOf(TDateTime ADate)
{
    return std::trunc(ADate);
}

TDateTime Clamp(TDateTime AValue, TDateTime AMin, TDateTime AMax)
{
    return std::max(AMin, std::min(AValue, AMax));
}

// The earliest date a date edit can show; the day before the first allowed
// day is its empty value.
const QDate FirstEditDate(100, 1, 1);

} // namespace

bool SameDateValue(TDateTime A, TDateTime B)
{
    const bool nullA = A == qvNullDate;
    const bool nullB = B == qvNullDate;
    if (nullA || nullB)
        return nullA == nullB;
    return DayOf(A) == DayOf(B);
}

// ---------------------------------------------------------------------------
// TqvCxDateEdit

TqvCxDateEdit::TqvCxDateEdit(QWidget* AParent) : QDateEdit(AParent)
{
    setCalendarPopup(true);
    setSpecialValueText(QStringLiteral(" "));
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("Calendar"));
    setCalendarWidget(calendar);
    auto* buttons = new QHBoxLayout;
    FToday = new QPushButton(TqvRSStore::Sole()->DatePopupToday(), calendar);
    FToday->setObjectName(QStringLiteral("btnToday"));
    FClear = new QPushButton(TqvRSStore::Sole()->DatePopupClear(), calendar);
    FClear->setObjectName(QStringLiteral("btnClear"));
    buttons->addWidget(FToday);
    buttons->addWidget(FClear);
    buttons->addStretch();
    if (auto* layout = qobject_cast<QBoxLayout*>(calendar->layout()))
        layout->addLayout(buttons);
    TUIUtils::ConnectGuarded(FToday, &QPushButton::clicked, this, [this, calendar] {
        SetDateValue(::Date());
        calendar->window()->hide();
    });
    TUIUtils::ConnectGuarded(FClear, &QPushButton::clicked, this, [this, calendar] {
        SetDateValue(qvNullDate);
        calendar->window()->hide();
    });
    TUIUtils::ConnectGuarded(this, &QDateEdit::dateChanged, this, &TqvCxDateEdit::Changed);
    SetDateRange(-657434, 2958465);
}

QSize TqvCxDateEdit::sizeHint() const
{
    QSize hint = QDateEdit::sizeHint();
    // Qt sizes the box for the texts of its first and last date only, which
    // other month and weekday names may exceed
    const QFontMetrics metrics(fontMetrics());
    const QString format = displayFormat();
    const int sample = std::max(metrics.horizontalAdvance(locale().toString(minimumDate(), format) + QLatin1Char(' ')),
                                metrics.horizontalAdvance(locale().toString(maximumDate(), format) + QLatin1Char(' ')));
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        const QDate first(2026, month, 1);
        for (int day = 22; day <= 28; ++day) // seven weekdays, two-digit days
            widest = std::max(widest, metrics.horizontalAdvance(locale().toString(first.addDays(day - 1), format) +
                                                                QLatin1Char(' ')));
    }
    hint.rwidth() += std::max(0, widest - sample);
    return hint;
}

QSize TqvCxDateEdit::minimumSizeHint() const
{
    return QSize(sizeHint().width(), QDateEdit::minimumSizeHint().height());
}

TDateTime TqvCxDateEdit::DateValue() const
{
    if (date() == minimumDate())
        return qvNullDate;
    return QDateToDateTime(date());
}

void TqvCxDateEdit::SetDateValue(TDateTime ADate)
{
    if (ADate == qvNullDate)
        setDate(minimumDate());
    else
        setDate(DateTimeToQDate(ADate));
}

void TqvCxDateEdit::SetDateRange(TDateTime AMinDate, TDateTime AMaxDate)
{
    const TDateTime value = DateValue();
    QSignalBlocker blocker(this);
    const QDate first = std::max(FirstEditDate, DateTimeToQDate(AMinDate).addDays(-1));
    setDateRange(first, std::max(first, DateTimeToQDate(AMaxDate)));
    if (value == qvNullDate)
        setDate(minimumDate());
    else
        setDate(DateTimeToQDate(Clamp(value, AMinDate, AMaxDate)));
}

void TqvCxDateEdit::SetButtons(TqvDateButtons AButtons)
{
    FToday->setVisible(AButtons.Contains(TqvDateButton::dbToday));
    FClear->setVisible(AButtons.Contains(TqvDateButton::dbClear));
}

void TqvCxDateEdit::Changed()
{
    emit DateValueChanged(DateValue());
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

void TqvPopupEdit::SetPopupControl(QWidget* APanel)
{
    if (FPanel && FPanel != APanel)
        FPopup->layout()->removeWidget(FPanel);
    FPanel = APanel;
    if (FPanel) {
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
    if (OnInitPopup)
        OnInitPopup();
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
        TOnChangedEventManager::TSuspension suspension(FEventManager);
        FYearUpDown->setRange(minYear, maxYear);
        FYearList->clear();
        for (int32_t y = minYear; y <= maxYear; ++y)
            FYearList->addItem(QString::number(y), y);
        year = std::clamp(year, minYear, maxYear);
        FYearList->setCurrentIndex(year - minYear);
        FYearUpDown->setValue(year);
        FillMonths(year);
        SelectMonth(month);
        FillDays(year, SelectedMonth());
        SelectDay(day);
    }
    RememberCurrent();
    RefreshGregorianDate();
    ArrangeLists();
    const TDateTime today = ::Date();
    FToday->setVisible(ADateButtons.Contains(TqvDateButton::dbToday) && today >= store->GetMinDate(ACalendarID) &&
                       today <= store->GetMaxDate(ACalendarID));
    FClear->setVisible(ADateButtons.Contains(TqvDateButton::dbClear));
}

int32_t TqvDateEditPopupControl::SelectedYear() const
{
    bool ok = false;
    int32_t year = FYearList->currentText().toInt(&ok);
    if (!ok)
        year = FYearUpDown->minimum();
    return std::clamp(year, FYearUpDown->minimum(), FYearUpDown->maximum());
}

int32_t TqvDateEditPopupControl::SelectedMonth() const
{
    return FMonthList->currentData().toInt();
}

int32_t TqvDateEditPopupControl::SelectedDay() const
{
    return FDayList->currentData().toInt();
}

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
    int index = FMonthList->findData(AMonth);
    if (index < 0) // a leap month the year does not have: the month of that number
        index = FMonthList->findData(Store()->ClearLeapInfoOfMonth(FCalendarID, AMonth));
    FMonthList->setCurrentIndex(std::max(index, 0));
}

void TqvDateEditPopupControl::SelectDay(int32_t ADay)
{
    FDayList->setCurrentIndex(std::max(FDayList->findData(ADay), 0));
}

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
    int left = 4;
    for (int part : parts) {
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
        FYearUpDown->setValue(year);
    }
}

void TqvDateEditPopupControl::UpDownChanged(int AValue)
{
    if (AValue < FYearUpDown->minimum() || AValue > FYearUpDown->maximum())
        return;
    {
        TOnChangedEventManager::TSuspension suspension(FEventManager);
        FYearList->setCurrentIndex(FYearList->findData(AValue));
    }
    YearChanged();
}

void TqvDateEditPopupControl::MonthChanged()
{
    {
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
    TqvDateEditBase* editor = FEditor;
    editor->SetDate(ADate);
    if (editor->PopupEdit())
        editor->PopupEdit()->CloseUp();
}

void TqvDateEditPopupControl::OKClick()
{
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

void TqvDateEditBase::Construct()
{
    CreateDateEditControl();
}

IqvCalendarStore* TqvDateEditBase::Store()
{
    return GetCalendarStore();
}

void TqvDateEditBase::SetDate(TDateTime ADate)
{
    ChangeDate(ADate);
    DateChanged(ADate);
}

void TqvDateEditBase::SetDateIsNull(bool AValue)
{
    if (AValue)
        SetDate(qvNullDate);
}

void TqvDateEditBase::ChangeDate(TDateTime ADate)
{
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
    if (shown != qvNullDate && SameDateValue(shown, ADate))
        return;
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
    if (FCalendarList->currentIndex() >= 0 && FCalendarList->currentData().toInt() == FCalendarID)
        return;
    QSignalBlocker blocker(FCalendarList);
    FCalendarList->setCurrentIndex(FCalendarList->findData(FCalendarID));
}

void TqvDateEditBase::ChangeCalendar(int32_t AID)
{
    FCalendarID = AID;
    IqvCalendarStore* store = Store();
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
        CreatePopupEditControl();
    }
}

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
    if (FDate != qvNullDate) {
        if (FDate < minDate)
            FDate = minDate;
        else if (FDate > maxDate)
            FDate = maxDate;
    }
    if (FDateEdit) {
        QSignalBlocker blocker(FDateEdit);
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
    if (FDateEdit)
        FDateEdit->SetButtons(AValue);
}

void TqvDateEditBase::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
    if (FCalendarList)
        FCalendarList->setEnabled(!AValue);
    if (FDateEdit)
        FDateEdit->setReadOnly(AValue);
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
    AControl->setAttribute(Qt::WA_Hover, FHotTrackUltraFlatStyle);
}

void TqvDateEditBase::ChangeScale(int M, int D)
{
    if (M == D || D == 0)
        return;
    FPixelsPerInch = M;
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
    FDateEdit->setReadOnly(FReadOnly);
    ApplyDateRange();
    DateChanged(FDate);
    ApplyLook(FDateEdit);
    UpdateInnerWidths();
    updateGeometry();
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
        QSignalBlocker blocker(FCalendarList);
        QList<int32_t> ids;
        IqvCalendarStore* store = Store();
        store->GetCalendarIDs(0, ids);
        for (int32_t id : ids)
            FCalendarList->addItem(store->GetCalendarName(id), id);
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
    delete FPopupControl;
    FPopupControl = nullptr;
    if (!FPopupEdit) {
        FPopupEdit = new TqvPopupEdit(this);
        FPopupEdit->setObjectName(QStringLiteral("PopupEdit"));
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
    ChangeDate(ADate);
}

void TqvDateEditBase::CalendarListChanged(int AIndex)
{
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

TField* TqvFieldDataLink::Field() const
{
    TDataSet* dataSet = DataSet();
    if (!dataSet || !Active() || FFieldName.isEmpty())
        return nullptr;
    return dataSet->FindField(FFieldName);
}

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
    FDateLink.OnDataChange = [this] { DateDataChange(); };
    FDateLink.OnUpdateData = [this] { UpdateRecord(); };
    FCalendarLink.OnDataChange = [this] { CalendarDataChange(); };
    Construct();
}

TqvDBDateEdit::~TqvDBDateEdit()
{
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
    const TDateTime date = field && !field->IsNull() ? field->AsDateTime() : qvNullDate;
    FReading = true;
    ChangeDate(date);
    TqvDateEditBase::DateChanged(date); // shows it; the field already holds it
    FReading = false;
}

void TqvDBDateEdit::CalendarDataChange()
{
    TField* field = FCalendarLink.Field();
    if (!field)
        return;
    FReading = true;
    const int32_t id = field->IsNull() ? NullID : field->AsInteger();
    ChangeCalendar(id);
    TqvDateEditBase::CalendarIDChanged(id);
    FReading = false;
}

void TqvDBDateEdit::WriteDate(TDateTime ADate)
{
    TField* field = FDateLink.Field();
    if (!field)
        return;
    if (field->IsNull()) {
        if (ADate == qvNullDate)
            return; // nothing to change
    } else if (SameDateValue(DayOf(field->AsDateTime()), ADate)) {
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
    if (!FReading)
        WriteDate(Date());
}

QComboBox* TqvDBDateEdit::CreateCalendarList()
{
    auto* list = new QComboBox(this);
    TUIUtils::ConnectGuarded(list, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (AIndex < 0 || !CalendarList())
            return;
        const QVariant id = CalendarList()->itemData(AIndex);
        if (!id.isNull())
            SetCalendarID(id.toInt());
    });
    return list;
}

TqvCxDateEdit* TqvDBDateEdit::CreateDateEdit()
{
    auto* edit = new TqvCxDateEdit(this);
    TUIUtils::ConnectGuarded(edit, &TqvCxDateEdit::DateValueChanged, this, [this](TDateTime ADate) { SetDate(ADate); });
    return edit;
}
