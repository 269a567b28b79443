/*
 * Edits grid cells in place: chooses and fills an editor to suit the cell, writes the result back
 * only when it changed, and opens the editor on a slow second click. The delegate creates the
 * editor, fills it while noting its starting values, and on commit compares against those before
 * converting through TqvGridCellEditors and setting the model. The slow-click part is an event
 * filter on the view and its viewport: a press on an already chosen row arms a cell, the release
 * starts a timer, and the timeout calls the view's edit. Keys, focus changes and double-clicks
 * call it off.
 */
#include "qvCxGridEditors.h"

#include "DataSet.h"
#include "DateTimeCore.h"
#include "qvCxGrid.h"
#include "qvDBUtils.h"
#include "qvDateEdit.h"
#include "qvDateUtils.h"
#include "qvUIUtils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QWindow>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QTimeEdit>

#include <cmath>
#include <limits>

namespace {

// The field's value as a day number; the null date when empty or no date.
TDateTime DayNumberOf(const QVariant& AValue)
{
    if (!AValue.isValid() || AValue.isNull())
        return qvNullDate;
    // Dates held as Qt types are converted here because QVariant cannot turn them into a double,
    // so the numeric path below would take them for no date.
    if (AValue.typeId() == QMetaType::QDateTime)
        return QDateTimeToDateTime(AValue.toDateTime());
    if (AValue.typeId() == QMetaType::QDate)
        return QDateToDateTime(AValue.toDate());
    // Anything else must read as a number: the text "45000.5" passes as that day number, while
    // text that is no number gives the null date.
    bool ok = false;
    const double value = AValue.toDouble(&ok);
    if (!ok || TDBUtils::IsNullDate(value))
        return qvNullDate;
    return value;
}

// A date box and a time box side by side.
class TqvGridDateTimeEditor : public QWidget {
public:
    explicit TqvGridDateTimeEditor(QWidget* AParent) : QWidget(AParent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        Date = new TqvCxDateEdit(this);
        Date->setObjectName(QStringLiteral("edtDate"));
        Time = new QTimeEdit(this);
        Time->setObjectName(QStringLiteral("edtTime"));
        Time->setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
        layout->addWidget(Date, 3);
        layout->addWidget(Time, 2);
        // Focus given to the pair as a whole lands in the date box, so typing starts there.
        setFocusProxy(Date);
    }
    TqvCxDateEdit* Date;
    QTimeEdit* Time;
};

// Decides whether a commit would change anything. Two nulls are equal and a null differs from any
// non-null value, so clearing a filled cell counts as a change while leaving an empty one empty
// does not.
bool SameValue(const QVariant& A, const QVariant& B)
{
    if (A.isNull() || B.isNull())
        return A.isNull() == B.isNull();
    bool okA = false, okB = false;
    const double a = A.toDouble(&okA), b = B.toDouble(&okB);
    // Numbers compare by value across types, so integer 5 equals double 5.0. If either side is a
    // string the text decides, so "1.0" and "1" stay different although both read as numbers.
    if (okA && okB && A.typeId() != QMetaType::QString && B.typeId() != QMetaType::QString)
        return a == b;
    return A.toString() == B.toString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TqvGridCellEditors

TqvGridEditorKind TqvGridCellEditors::EditorKind(const TqvGridItem* AItem, const TField* AField)
{
    return GridCellEditorKind(AItem, AField);
}

// Turns what an editor holds into the value for the field. Null input gives null, as does an
// invalid date or time, so an emptied editor empties the cell. AItem and AField may be null; the
// rules that depend on them are then skipped.
QVariant TqvGridCellEditors::FieldValue(TqvGridEditorKind AKind, const TqvGridItem* AItem, const TField* AField,
                                        const QVariant& ARaw, const QVariant& AOld)
{
    if (!ARaw.isValid() || ARaw.isNull())
        return QVariant();
    switch (AKind) {
    case TqvGridEditorKind::ekText: {
        const QString text = ARaw.toString();
        // A parser set on the item has the last word on typed text; its result is returned
        // unchanged.
        if (AItem && AItem->OnParseEditText)
            return AItem->OnParseEditText(text);
        return text;
    }
    case TqvGridEditorKind::ekDate: {
        const QDate date = ARaw.typeId() == QMetaType::QDateTime ? ARaw.toDateTime().date() : ARaw.toDate();
        if (!date.isValid())
            return QVariant();
        TDateTime value = QDateToDateTime(date);
        // a date-time field keeps its time of day; a date column saves none
        const TDateTime old = DayNumberOf(AOld);
        // With an old value of 45000.75 and a newly picked day 45001, a date-time field gets
        // 45001.75. A column whose properties class is DateEdit gets plain 45001, and so does a
        // cell that had no date before.
        if (AField && AField->DataType() == TFieldType::ftDateTime && old != qvNullDate &&
            !(AItem && AItem->EditPropertiesClass() == QLatin1String("DateEdit")))
            value += TDateUtils::TimeOf(old);
        return value;
    }
    case TqvGridEditorKind::ekDateTime: {
        const QDateTime dateTime = ARaw.toDateTime();
        return dateTime.isValid() ? QVariant(QDateTimeToDateTime(dateTime)) : QVariant();
    }
    case TqvGridEditorKind::ekTime: {
        const QTime time = ARaw.toTime();
        return time.isValid() ? QVariant(QTimeToDateTime(time)) : QVariant();
    }
    default:
        // Integer, float and lookup editors already deliver the value to store.
        return ARaw;
    }
}

// ---------------------------------------------------------------------------------------------
// TqvGridEditDelegate

TqvGridEditDelegate::TqvGridEditDelegate(TItemOfIndex AItemOf, TFieldOfIndex AFieldOf, QObject* AParent)
    : QStyledItemDelegate(AParent), FItemOf(std::move(AItemOf)), FFieldOf(std::move(AFieldOf))
{
    // the custom-draw delegates that wrap this one paint as over a plain delegate
    setProperty("qvPaintsAsStyled", true);
}

// Looks up item and field by column through the view's data controller at the time of each call.
// AView is captured as a plain pointer, so it must stay alive as long as the delegate is in use.
TqvGridEditDelegate::TqvGridEditDelegate(TqvGridView* AView, QObject* AParent)
    : TqvGridEditDelegate(
          [AView](const QModelIndex& AIndex) { return AView->DataController()->ItemOfColumn(AIndex.column()); },
          [AView](const QModelIndex& AIndex) { return AView->DataController()->FieldOfColumn(AIndex.column()); },
          AParent)
{
}

// Creating, filling and committing an editor all ask here, so the three switches must handle the
// same kinds with the same widget types.
TqvGridEditorKind TqvGridEditDelegate::KindOf(const QModelIndex& AIndex) const
{
    return TqvGridCellEditors::EditorKind(FItemOf(AIndex), FFieldOf(AIndex));
}

QWidget* TqvGridEditDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                                           const QModelIndex& AIndex) const
{
    const TqvGridItem* item = FItemOf(AIndex);
    const TField* field = FFieldOf(AIndex);
    QWidget* editor = nullptr;
    // The text, number and lookup branches use item and field without checking them, so they rely
    // on EditorKind giving ekNone when either is absent.
    switch (KindOf(AIndex)) {
    case TqvGridEditorKind::ekNone:
        return nullptr;
    case TqvGridEditorKind::ekText: {
        auto* edit = new QLineEdit(AParent);
        const TFieldType type = field->DataType();
        // The field size limits typing only when the text itself is stored. With a parser the
        // typed form may be longer than the stored value, so no limit is set.
        if (!item->OnParseEditText && field->Size() > 0 &&
            (type == TFieldType::ftString || type == TFieldType::ftWideString || type == TFieldType::ftFixedChar ||
             type == TFieldType::ftFixedWideChar))
            edit->setMaxLength(field->Size());
        editor = edit;
        break;
    }
    case TqvGridEditorKind::ekDate: {
        auto* edit = new TqvCxDateEdit(AParent);
        editor = edit;
        break;
    }
    case TqvGridEditorKind::ekDateTime:
        editor = new TqvGridDateTimeEditor(AParent);
        break;
    case TqvGridEditorKind::ekTime: {
        auto* edit = new QTimeEdit(AParent);
        edit->setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
        editor = edit;
        break;
    }
    case TqvGridEditorKind::ekInteger: {
        auto* spin = new QSpinBox(AParent);
        // The field type supplies the default range and the item's MinValue and MaxValue override
        // it. A small integer field with only MaxValue 100 therefore accepts -32768 to 100.
        const int lowest = field->DataType() == TFieldType::ftSmallint ? -32768 : std::numeric_limits<int>::min();
        const int highest = field->DataType() == TFieldType::ftSmallint ? 32767 : std::numeric_limits<int>::max();
        spin->setRange(item->Properties().value(QStringLiteral("MinValue"), lowest).toInt(),
                       item->Properties().value(QStringLiteral("MaxValue"), highest).toInt());
        editor = spin;
        break;
    }
    case TqvGridEditorKind::ekFloat: {
        auto* spin = new QDoubleSpinBox(AParent);
        spin->setDecimals(item->Properties().value(QStringLiteral("Decimals"), 2).toInt());
        spin->setRange(item->Properties().value(QStringLiteral("MinValue"), -1e12).toDouble(),
                       item->Properties().value(QStringLiteral("MaxValue"), 1e12).toDouble());
        editor = spin;
        break;
    }
    case TqvGridEditorKind::ekLookup: {
        auto* combo = new QComboBox(AParent);
        // The entry's value travels as item data: filling the editor searches by it and committing
        // reads it back, while the user sees only the text.
        for (const TqvGridLookupItem& entry : item->LookupItems())
            combo->addItem(entry.Text, entry.Value);
        editor = combo;
        break;
    }
    }
    editor->setObjectName(QStringLiteral("edtCell"));
    editor->setFont(AOption.font);
    // The editor lies on top of the painted cell; without a filled background the cell's own text
    // could show through.
    editor->setAutoFillBackground(true);
    return editor;
}

// Fills the editor from the model and leaves two notes on it as properties for setModelData: the
// model's value, and the editor's own reading of that value once filled.
void TqvGridEditDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const
{
    const TqvGridItem* item = FItemOf(AIndex);
    const TField* field = FFieldOf(AIndex);
    if (!item || !field)
        return;
    const QVariant value = AIndex.data(TqvGridDataModel::ValueRole);
    // what the editor starts with; committing it unchanged writes nothing
    AEditor->setProperty("qvStartValue", value);
    switch (KindOf(AIndex)) {
    case TqvGridEditorKind::ekText:
        // With a parser the editor shows the display text, the form the parser is later given
        // back; otherwise it shows the plain value.
        if (auto* edit = qobject_cast<QLineEdit*>(AEditor))
            edit->setText(item->OnParseEditText ? item->DisplayText(value, field->DataType()) : value.toString());
        break;
    case TqvGridEditorKind::ekDate:
        // The time of day is cut off for the box; FieldValue adds it back from the old value where
        // the field keeps one.
        if (auto* edit = qobject_cast<TqvCxDateEdit*>(AEditor))
            edit->SetDateValue(DayNumberOf(value) == qvNullDate ? qvNullDate : TDateUtils::DateOf(DayNumberOf(value)));
        break;
    case TqvGridEditorKind::ekDateTime:
        // The pair declares no Q_OBJECT, so qobject_cast cannot recognise it and dynamic_cast is
        // needed.
        if (auto* edit = dynamic_cast<TqvGridDateTimeEditor*>(AEditor)) {
            const TDateTime day = DayNumberOf(value);
            edit->Date->SetDateValue(day == qvNullDate ? qvNullDate : TDateUtils::DateOf(day));
            edit->Time->setTime(day == qvNullDate ? QTime(0, 0) : DateTimeToQTime(day));
        }
        break;
    case TqvGridEditorKind::ekTime:
        if (auto* edit = qobject_cast<QTimeEdit*>(AEditor)) {
            const TDateTime day = DayNumberOf(value);
            edit->setTime(day == qvNullDate ? QTime(0, 0) : DateTimeToQTime(day));
        }
        break;
    case TqvGridEditorKind::ekInteger:
        // An empty cell shows 0, or the nearest bound when 0 is out of range: with a range of 5 to
        // 10 the box starts at 5.
        if (auto* spin = qobject_cast<QSpinBox*>(AEditor))
            spin->setValue(value.isNull() ? std::clamp(0, spin->minimum(), spin->maximum()) : value.toInt());
        break;
    case TqvGridEditorKind::ekFloat:
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(AEditor))
            spin->setValue(value.isNull() ? 0 : value.toDouble());
        break;
    case TqvGridEditorKind::ekLookup:
        if (auto* combo = qobject_cast<QComboBox*>(AEditor)) {
            // Values are matched as text, so a stored integer 3 finds an entry whose value is "3".
            // An empty cell, or a value that is not in the list, leaves the box with no choice.
            int found = -1;
            for (int i = 0; i < combo->count() && !value.isNull(); ++i)
                if (combo->itemData(i).toString() == value.toString())
                    found = i;
            combo->setCurrentIndex(found);
        }
        break;
    case TqvGridEditorKind::ekNone:
        break;
    }
    // the editor's own first value: left as it is, the cell keeps its value
    // (an empty cell stays empty, it does not become the editor's zero)
    AEditor->setProperty("qvStartRaw", QVariant());
    // Read back from the editor, not taken from the model, because filling can alter the value:
    // 1.239 in a box with two decimals reads back as 1.24. Comparing with 1.24 on commit shows
    // that the user changed nothing, and the cell keeps 1.239.
    QVariant raw;
    if (auto* edit = qobject_cast<QLineEdit*>(AEditor))
        raw = edit->text();
    else if (auto* spin = qobject_cast<QSpinBox*>(AEditor))
        raw = spin->value();
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(AEditor))
        raw = spin->value();
    else if (auto* combo = qobject_cast<QComboBox*>(AEditor))
        raw = combo->currentData();
    else if (auto* time = qobject_cast<QTimeEdit*>(AEditor))
        raw = time->time();
    AEditor->setProperty("qvStartRaw", raw);
}

// Reads the editor, then passes two checks before writing: the raw reading against the one taken
// after filling, and the converted value against the model's old value. Only a difference in both
// reaches the model; the date kinds skip the first check.
void TqvGridEditDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const
{
    const TqvGridItem* item = FItemOf(AIndex);
    const TField* field = FFieldOf(AIndex);
    const TqvGridEditorKind kind = KindOf(AIndex);
    if (!item || !field || kind == TqvGridEditorKind::ekNone)
        return;
    QVariant raw;
    switch (kind) {
    case TqvGridEditorKind::ekText:
        if (auto* edit = qobject_cast<QLineEdit*>(AEditor))
            raw = edit->text();
        break;
    case TqvGridEditorKind::ekDate:
        // A cleared date box gives null, which empties the cell.
        if (auto* edit = qobject_cast<TqvCxDateEdit*>(AEditor))
            raw = edit->DateValue() == qvNullDate ? QVariant() : QVariant(DateTimeToQDate(edit->DateValue()));
        break;
    case TqvGridEditorKind::ekDateTime:
        // The date decides: without one the result is null, whatever the time box shows.
        if (auto* edit = dynamic_cast<TqvGridDateTimeEditor*>(AEditor))
            raw = edit->Date->DateValue() == qvNullDate
                      ? QVariant()
                      : QVariant(QDateTime(DateTimeToQDate(edit->Date->DateValue()), edit->Time->time()));
        break;
    case TqvGridEditorKind::ekTime:
        if (auto* edit = qobject_cast<QTimeEdit*>(AEditor))
            raw = edit->time();
        break;
    case TqvGridEditorKind::ekInteger:
        if (auto* spin = qobject_cast<QSpinBox*>(AEditor))
            raw = spin->value();
        break;
    case TqvGridEditorKind::ekFloat:
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(AEditor))
            raw = spin->value();
        break;
    case TqvGridEditorKind::ekLookup:
        // No choice reads as null, the same as right after filling with an unlisted value, so such
        // a value survives an untouched editor.
        if (auto* combo = qobject_cast<QComboBox*>(AEditor))
            raw = combo->currentIndex() < 0 ? QVariant() : combo->currentData();
        break;
    case TqvGridEditorKind::ekNone:
        return;
    }
    const QVariant old = AEditor->property("qvStartValue");
    // a plain editor left as it was filled changes nothing
    if (kind != TqvGridEditorKind::ekDate && kind != TqvGridEditorKind::ekDateTime &&
        SameValue(raw, AEditor->property("qvStartRaw")))
        return;
    const QVariant value = TqvGridCellEditors::FieldValue(kind, item, field, raw, old);
    // For the date kinds this is the check that spares an unchanged cell. A date-time of 45000.75
    // in a date box comes back as day 45000 plus the old 0.75, equals the old value, and nothing
    // is written.
    if (SameValue(value, old))
        return;
    AModel->setData(AIndex, value, Qt::EditRole);
}

void TqvGridEditDelegate::updateEditorGeometry(QWidget* AEditor, const QStyleOptionViewItem& AOption,
                                               const QModelIndex& AIndex) const
{
    Q_UNUSED(AIndex);
    // a box wider than its cell (a date with its drop-down button) keeps its width
    QRect rect = AOption.rect;
    rect.setWidth(std::max(rect.width(), AEditor->sizeHint().width()));
    AEditor->setGeometry(rect);
}

// ---------------------------------------------------------------------------------------------
// TqvSlowClickEditing

namespace {

// Long before anything the user did.
constexpr qint64 SlowClickLongAgo = std::numeric_limits<qint64>::min() / 2;

// Clicks with a modifier key typically extend or toggle the selection, so they neither choose a
// row for editing nor open an editor.
bool IsPlainLeft(const QMouseEvent* AEvent)
{
    return AEvent->button() == Qt::LeftButton &&
           !(AEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

TqvSlowClickEditing::TqvSlowClickEditing(QAbstractItemView* AView)
    : QObject(AView), FView(AView), FQuietSince(SlowClickLongAgo), FLastPress(SlowClickLongAgo)
{
    setObjectName(QStringLiteral("SlowClickEditing"));
    FSteadyClock.start();
    FTimer.setSingleShot(true);
    TUIUtils::ConnectGuarded(&FTimer, &QTimer::timeout, this, [this] { OpenPendingEditor(); });
    // Both objects are watched because mouse events arrive at the viewport while keys and focus go
    // to the view itself.
    AView->installEventFilter(this);
    AView->viewport()->installEventFilter(this);
    // a window made active again (a record's editor closed, a dialog gone)
    // gives back the focus: the click that follows only selects
    TUIUtils::ConnectGuarded(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* AWindow) {
        if (!FView)
            return;
        if (AWindow && AWindow == FView->window()->windowHandle()) {
            Quiet();
            ForgetChosenRow();
        } else {
            Cancel();
        }
    });
}

// Times taken from the previous clock mean nothing on the new one, so both marks go back to long
// ago. That value is half the lowest integer, which lets it be subtracted from a current time
// without overflow.
void TqvSlowClickEditing::SetClock(TClock AClock)
{
    FClock = std::move(AClock);
    FQuietSince = SlowClickLongAgo;
    FLastPress = SlowClickLongAgo;
}

qint64 TqvSlowClickEditing::Now() const
{
    return FClock ? FClock() : FSteadyClock.elapsed();
}

// One length serves three purposes: the least gap between two presses, the quiet time after an
// interruption, and the wait between release and opening.
int TqvSlowClickEditing::Interval() const
{
    return QApplication::doubleClickInterval();
}

// Drops only the waiting editor. The chosen row stays, so a later slow click on it can still start
// editing.
void TqvSlowClickEditing::Cancel()
{
    FTimer.stop();
    FPendingCell = QPersistentModelIndex();
}

// Arms FPressCell when this press is a slow, plain click on the row an earlier click chose. Each
// press first calls off a waiting editor, and it renews or clears the chosen row even when it arms
// nothing itself.
void TqvSlowClickEditing::MousePressed(const QMouseEvent* AEvent)
{
    const qint64 now = Now();
    const qint64 lastPress = FLastPress;
    // Recorded before any early return, so that the next press is measured from this one whatever
    // its outcome.
    FLastPress = now;
    Cancel();
    FPressCell = QPersistentModelIndex();
    const QModelIndex cell =
        FCellAt ? FCellAt(AEvent->position().toPoint()) : FView->indexAt(AEvent->position().toPoint());
    // a second click on the row the user's own click chose; this click
    // chooses its row for the next one
    const bool chosenBefore = FChosenRow.isValid() && cell.isValid() && FChosenRow.row() == cell.row() &&
                              FChosenRow.parent() == cell.parent();
    // (an open editor holds the focus, not the view)
    const bool plain = IsPlainLeft(AEvent) && FView->hasFocus();
    FChosenRow = plain && cell.isValid() ? QPersistentModelIndex(cell) : QPersistentModelIndex();
    if (!plain || !chosenBefore)
        return;
    // With an interval of 500, presses at 1000 and 1300 are too close and arm nothing; presses at
    // 1000 and 1600 pass this test.
    if (now - lastPress < Interval() || now - FQuietSince < Interval())
        return;
    // The filter sees the press before the view handles it, so the current row and the selection
    // are still those from before this click. The row must be both current and selected already.
    const QModelIndex current = FView->currentIndex();
    QItemSelectionModel* selection = FView->selectionModel();
    if (!cell.isValid() || !current.isValid() || cell.row() != current.row() || cell.parent() != current.parent() ||
        !selection || !selection->rowIntersectsSelection(cell.row(), cell.parent()))
        return;
    FPressCell = cell;
}

// Starts the wait if the button comes up over the cell it went down on; a drag to another cell
// opens nothing. FPressCell is cleared first, so one press serves one release at most.
void TqvSlowClickEditing::MouseReleased(const QMouseEvent* AEvent)
{
    const QPersistentModelIndex pressed = FPressCell;
    FPressCell = QPersistentModelIndex();
    if (!pressed.isValid() || !IsPlainLeft(AEvent))
        return;
    const QPoint point = AEvent->position().toPoint();
    const QModelIndex cell = FCellAt ? FCellAt(point) : FView->indexAt(point);
    if (cell != pressed)
        return;
    // a second press within the interval makes it a double-click instead
    FPendingCell = pressed;
    FClickPoint = point;
    FTimer.start(Interval());
}

// Runs when the wait ends and checks everything again, since the grid may have changed meanwhile.
// The persistent index follows its cell when rows move and turns invalid when its row is removed.
void TqvSlowClickEditing::OpenPendingEditor()
{
    // Copied before Cancel, which clears FPendingCell.
    const QPersistentModelIndex cell = FPendingCell;
    Cancel();
    if (!FView || !cell.isValid() || !FView->isVisible() || FView->indexWidget(cell))
        return;
    // no other cell's editor is open
    const QWidget* focus = QApplication::focusWidget();
    if (focus && FView->viewport()->isAncestorOf(focus))
        return;
    const QModelIndex current = FView->currentIndex();
    // Only the row has to match, not the column: the clicked cell may differ from the current one
    // within the same row.
    if (!current.isValid() || current.row() != cell.row() || current.parent() != cell.parent())
        return;
    // The model's editable flag is required; FCanEdit, when set, can still refuse the cell.
    if (!(cell.flags() & Qt::ItemIsEditable) || (FCanEdit && !FCanEdit(cell)))
        return;
    FView->edit(cell);
    // The view may decline to open an editor, so the caret is placed only if a widget now exists
    // for the cell.
    if (QWidget* editor = FView->indexWidget(cell))
        PlaceCaret(editor);
}

void TqvSlowClickEditing::PlaceCaret(QWidget* AEditor) const
{
    auto* line = qobject_cast<QLineEdit*>(AEditor);
    // Composite editors such as spin boxes keep their line edit as a child; an editor without one,
    // like a plain drop-down list, is left alone.
    if (!line)
        line = AEditor->findChild<QLineEdit*>();
    if (!line)
        return;
    // the text stays as it is until the user types: nothing selected, the
    // caret where the click was (else after the text)
    const QPoint at = line->mapFrom(FView->viewport(), FClickPoint);
    line->deselect();
    line->setCursorPosition(line->rect().contains(at) ? line->cursorPositionAt(at)
                                                      : static_cast<int>(line->text().size()));
}

// Only watches: it returns false for each event, so the view goes on to handle clicks, keys and
// focus as usual.
bool TqvSlowClickEditing::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (!FView)
        return false;
    const bool viewport = AWatched == FView->viewport();
    TUIUtils::RunGuarded([&] {
        switch (AEvent->type()) {
        case QEvent::MouseButtonPress:
            if (viewport)
                MousePressed(static_cast<QMouseEvent*>(AEvent));
            break;
        case QEvent::MouseButtonRelease:
            if (viewport)
                MouseReleased(static_cast<QMouseEvent*>(AEvent));
            break;
        case QEvent::MouseButtonDblClick:
            // The second press of a double-click arrives as this event and not as a press, so the
            // wait started by the first click must be stopped here. Clearing FPressCell keeps the
            // release that follows from starting another.
            FPressCell = QPersistentModelIndex();
            Cancel();
            Quiet();
            break;
        case QEvent::KeyPress:
            // Any key calls off the waiting editor, so it cannot open under someone who has gone
            // on with the keyboard.
            Cancel();
            if (static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Escape)
                Quiet();
            break;
        case QEvent::FocusIn: {
            // the click that gives the view the focus (its focus comes
            // first) and the one after the view got it back (from a cell
            // editor, a dialog, another window) only select
            ForgetChosenRow();
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(AEvent)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                Quiet();
            break;
        }
        case QEvent::FocusOut:
            Cancel();
            break;
        case QEvent::Show:
        case QEvent::Hide:
            // a page shown again starts with a click that only selects
            Cancel();
            ForgetChosenRow();
            break;
        case QEvent::ChildRemoved:
            // a cell editor closed (Enter, Escape, a click elsewhere; the
            // view's focus coming back makes the next click choose its row)
            if (viewport)
                Quiet();
            break;
        default:
            break;
        }
    });
    return false;
}

#include "moc_qvCxGridEditors.cpp"
