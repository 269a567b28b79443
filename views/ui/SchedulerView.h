#pragma once

// The scheduler view: day, work-week, week, month, year and time-grid views of
// scheduler entries, painted from TSchedulerLayout. One paint path serves the
// screen, printing and images: paint(QPainter*, QRect).
//
// The view shows and selects; it never changes an entry. Clicks, double clicks
// and the "more" marks come out as signals, and the page acts on them.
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

    // The selected time span (finish exclusive) and the selected entries (indexes into Entries()).
    TDateTime SelectionStart() const { return FSelStart; }
    TDateTime SelectionFinish() const { return FSelFinish; }
    void SetSelection(TDateTime AStart, TDateTime AFinish);
    const std::vector<int>& SelectedEntries() const { return FSelectedEntries; }
    void SetSelectedEntries(std::vector<int> AEntries);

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

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;

private:
    TSchedulerLayoutParams CurrentParams() const;
    void SelectCells(const TSchedulerHitInfo& AFrom, const TSchedulerHitInfo& ATo);
    void PaintEntry(QPainter* APainter, const TSchedulerEntryBox& ABox) const;
    QString CaptionText(const TSchedulerCaption& ACaption) const;

    std::vector<TSchedulerEntry> FEntries;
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
};
