#pragma once

// The scheduler view: day, work-week, week, month, year and time-grid views of
// scheduler entries, painted from TSchedulerLayout. One paint path serves the
// screen, printing and images: paint(QPainter*, QRect).
//
// The view shows and selects; it never changes an entry. Clicks, double clicks
// and the "more" marks come out as signals, and the page acts on them.
//
// Interaction: a double click or Enter asks to open (an entry, or the selected
// time to create one); typing on one selected entry (or F2) edits its caption in
// place after the page's veto and reports the new caption; dragging an entry or
// one of its edges (after the page's veto) reports the target start and finish
// (a copy when Ctrl is held at the drop), an edge snapped to the cells and a
// resize only when it ends over a cell of the kind it moves along; Delete asks to
// delete; a right click asks for the entry, time-ruler or free-space menu. The
// view applies none of these itself.
//
// Hooks: the entry's label colour, its pictures and its drawing (per view), and
// the day caption of a second calendar (one for the program, SetDayCaptionFunc).

#include "Graphics.h"
#include "SchedulerLayout.h"

#include <QIcon>
#include <QList>
#include <QWidget>

#include <functional>
#include <vector>

// The text colour on ABackground: APreferred when it stands out enough from
// it, else black on a light and white on a dark background (a dark skin's
// light text stays readable on the calendar's light colours).
QColor ContrastingText(const QColor& ABackground, const QColor& APreferred);

class QLineEdit;
class QPainter;

// A resource: the view shows one per page.
struct TSchedulerResource {
    int32_t ID = SchedulerNullKey;
    QString Name;
};

// What a day caption asks of the day-caption function.
enum class TSchedulerDayCaptionFlag {
    sdcIncludeMonth = 0x1,
    sdcIncludeFestival = 0x2,
    sdcMonthOnFirstDay = 0x4,  // only the month's name on the first day of a month
};
Q_DECLARE_FLAGS(TSchedulerDayCaptionFlags, TSchedulerDayCaptionFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSchedulerDayCaptionFlags)

// How an entry is about to be drawn; the drawing hook may change it.
struct TSchedulerEntryDrawInfo {
    QColor Background;
    QColor Border;
    QColor Text;
    QFont Font;
    bool Selected = false;
};

// The colours the view paints its cells, captions and entries with. Taken
// from the look in use when the view is made and at every FullRefresh: the
// plain look has its own set, a skin gives its header, border and content
// colours.
struct TSchedulerColors {
    QColor Grid;
    QColor FreeTime;
    QColor OffTime;
    QColor OtherMonth;
    QColor Header;
    QColor Today;
    QColor DefaultEntry;
    QColor EntryBorder;

    // The set of the look in use (ASkinPalette: the palette a skin gave the program).
    static TSchedulerColors Current(const QPalette& ASkinPalette);
};

class TSchedulerView : public QWidget {
    Q_OBJECT
public:
    // The colour of an entry's label (clNone: the view's default colour).
    using TLabelColorFunc = std::function<TColor(const TSchedulerEntry&)>;
    // The pictures drawn before an entry's caption.
    using TEntryImagesFunc = std::function<QList<QIcon>(const TSchedulerEntry&)>;
    // Called before an entry is drawn: may change AInfo; answers true when it drew the entry itself.
    using TEntryDrawFunc = std::function<bool(QPainter*, const QRectF&, const TSchedulerEntry&, TSchedulerEntryDrawInfo&)>;
    // A text drawn beside a day's own caption (empty: nothing).
    using TDayCaptionFunc = std::function<QString(TDateTime, TSchedulerDayCaptionFlags)>;

    explicit TSchedulerView(QWidget* AParent = nullptr);

    // The day-caption function of the program (kept state: tests put it back).
    static void SetDayCaptionFunc(TDayCaptionFunc AFunc);
    static const TDayCaptionFunc& DayCaptionFunc();

    void SetEntries(std::vector<TSchedulerEntry> AEntries);
    const std::vector<TSchedulerEntry>& Entries() const { return FEntries; }

    TSchedulerViewKind ViewKind() const { return FParams.Kind; }
    void SetViewKind(TSchedulerViewKind AKind);
    // The days shown (see TSchedulerLayoutParams::Days).
    void SetDays(std::vector<int32_t> ADays);
    const std::vector<int32_t>& Days() const { return FParams.Days; }
    const TSchedulerOptions& Options() const { return FParams.Options; }
    void SetOptions(const TSchedulerOptions& AOptions);
    const TSchedulerMetrics& Metrics() const { return FParams.Metrics; }
    void SetMetrics(const TSchedulerMetrics& AMetrics);

    void SetResources(QList<TSchedulerResource> AResources);
    const QList<TSchedulerResource>& Resources() const { return FResources; }
    int ResourcePage() const { return FResourcePage; }
    void SetResourcePage(int APage);

    void SetLabelColorFunc(TLabelColorFunc AFunc);
    void SetEntryImagesFunc(TEntryImagesFunc AFunc);
    void SetEntryDrawFunc(TEntryDrawFunc AFunc);

    // Asked before the user edits an entry's caption in place, drags an entry
    // or sizes it: false refuses (nothing set: allowed).
    using TEntryVetoFunc = std::function<bool(int AEntryIndex)>;
    void SetBeforeEditFunc(TEntryVetoFunc AFunc) { FBeforeEditFunc = std::move(AFunc); }
    void SetBeforeDragFunc(TEntryVetoFunc AFunc) { FBeforeDragFunc = std::move(AFunc); }
    void SetBeforeSizeFunc(TEntryVetoFunc AFunc) { FBeforeSizeFunc = std::move(AFunc); }
    // Starts editing the entry's caption in place when the veto allows it; a
    // non-null AText replaces the caption (typing), else it is selected (F2).
    bool EditEntryCaption(int AEntryIndex, const QString& AText = QString());
    // The in-place editor while one is open; nullptr otherwise.
    QLineEdit* InPlaceEditor() const { return FInPlaceEditor; }

    // The selected time span (finish exclusive) and the selected entries (indexes into Entries()).
    TDateTime SelectionStart() const { return FSelStart; }
    TDateTime SelectionFinish() const { return FSelFinish; }
    void SetSelection(TDateTime AStart, TDateTime AFinish);
    const std::vector<int>& SelectedEntries() const { return FSelectedEntries; }
    void SetSelectedEntries(std::vector<int> AEntries);

    // Takes the colours of the look in use again and repaints (after the skin
    // or the calendar options changed).
    void FullRefresh();
    const TSchedulerColors& Colors() const { return FColors; }

    // The layout of the view in ARect, as paint draws it.
    TSchedulerLayout MakeLayout(const QRect& ARect) const;
    // Draws the view into ARect of any paint device.
    void paint(QPainter* APainter, const QRect& ARect) const;

    QSize sizeHint() const override { return {640, 480}; }

signals:
    void selectionChanged(TDateTime AStart, TDateTime AFinish);
    void entrySelectionChanged();
    void entryDoubleClicked(int AEntryIndex);
    void cellDoubleClicked(TDateTime AStart, TDateTime AFinish);
    void moreClicked(int32_t ADay);
    void resourcePageChanged(int APage);
    // An in-place edit ended with a changed caption.
    void entryCaptionEdited(int AEntryIndex, const QString& ACaption);
    // A drag of the entry ended over a cell: where it would go (finish exclusive).
    void entryDragged(int AEntryIndex, TDateTime AStart, TDateTime AFinish, bool ACopy);
    // A resize of the entry ended over a cell: its new start and finish.
    void entrySized(int AEntryIndex, TDateTime AStart, TDateTime AFinish);
    // Delete was pressed while entries are selected.
    void deleteRequested();
    // A right click (or the menu key) over free time, an entry or the time ruler.
    void contentMenuRequested(const QPoint& AGlobalPos);
    void entryMenuRequested(const QPoint& AGlobalPos);
    void timeRulerMenuRequested(const QPoint& AGlobalPos);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TSchedulerLayoutParams CurrentParams() const;
    void SelectCells(const TSchedulerHitInfo& AFrom, const TSchedulerHitInfo& ATo);
    void PaintEntry(QPainter* APainter, const TSchedulerEntryBox& ABox) const;
    QString CaptionText(const TSchedulerCaption& ACaption) const;
    // Which edge of the entry's box lies under the point (none when not near an edge).
    enum class TEdge { None, Start, Finish };
    TEdge EdgeAt(const TSchedulerLayout& ALayout, const TSchedulerHitInfo& AHit, const QPointF& APoint,
                 bool& AVertical) const;
    bool IsTimeRulerAt(const TSchedulerLayout& ALayout, const QPointF& APoint) const;
    void FinishDrag(const QPointF& APoint, Qt::KeyboardModifiers AModifiers);
    void EndInPlaceEdit(bool ACommit);
    void ResetMouseTracking();

    std::vector<TSchedulerEntry> FEntries;
    TSchedulerColors FColors;
    TSchedulerLayoutParams FParams;
    QList<TSchedulerResource> FResources;
    int FResourcePage = 0;
    TLabelColorFunc FLabelColorFunc;
    TEntryImagesFunc FEntryImagesFunc;
    TEntryDrawFunc FEntryDrawFunc;
    TDateTime FSelStart = 0;
    TDateTime FSelFinish = 0;
    std::vector<int> FSelectedEntries;
    bool FSelecting = false;
    TSchedulerHitInfo FAnchor;

    TEntryVetoFunc FBeforeEditFunc;
    TEntryVetoFunc FBeforeDragFunc;
    TEntryVetoFunc FBeforeSizeFunc;
    QLineEdit* FInPlaceEditor = nullptr;
    int FInPlaceEntry = -1;
    // The pressed entry and what the press may become.
    enum class TMouseMode { None, Pressed, Dragging, Sizing, Refused };
    TMouseMode FMouseMode = TMouseMode::None;
    TSchedulerHitInfo FPressHit;
    QPointF FPressPoint;
    TEdge FPressEdge = TEdge::None;
    bool FPressEdgeVertical = false;
};
