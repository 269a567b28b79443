/*
 * Keeps a strip of file entries in step with the text of one database column. Data flows one way:
 * DataChange parses the column's text into a new working list, and Rebuild fills the model shared
 * by both views from it, fetching icons by extension from the two image lists. Commands don't
 * touch that model; they go through ChangeList, which alters a scratch copy and writes its text to
 * the column, and the strip is refreshed from there. Model rows and working list entries therefore
 * share the same indexes, on which selection, opening and saving depend.
 */
#include "qvDBAttachmentsEdit.h"

#include "DataSet.h"
#include "Format.h"
#include "StateKeepers.h"
#include "qvAttachmentUtils.h"
#include "qvDialogFactory.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>

namespace {

// The model item carries its icon index under this role, so ImageIndex can answer without looking
// up the extension again.
constexpr int ImageIndexRole = Qt::UserRole + 1;

TAttachmentImageList::TIconSource& IconSource()
{
    // The function-local static is built on the first call. While the source is empty,
    // GetImageIndex falls back to DesktopIconOfExtension.
    static TAttachmentImageList::TIconSource source;
    [[maybe_unused]] static const bool kept = KeepState(source);
    return source;
}

// The folder is cut off first, so a dot in a folder name is not taken for the extension's:
// "C:\a.b\readme" gives an empty text, "x/Report.PDF" gives "pdf". Only the part after the last
// dot counts, so "a.tar.gz" gives "gz".
QString ExtensionOf(const QString& AFile)
{
    const QString name =
        AFile.mid(std::max(AFile.lastIndexOf(QLatin1Char('/')), AFile.lastIndexOf(QLatin1Char('\\'))) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

QString FileNameOf(const QString& AFile)
{
    // Both separators are accepted whatever the platform. Without one, both searches give -1, and
    // mid(0) answers the whole text.
    return AFile.mid(std::max(AFile.lastIndexOf(QLatin1Char('/')), AFile.lastIndexOf(QLatin1Char('\\'))) + 1);
}

// The link arrow: a small white box with a curved arrow, lower left.
void PaintLinkOverlay(QPixmap& APixmap)
{
    const int size = APixmap.width();
    // Seven sixteenths of the picture: 7 pixels for size 16, 14 for size 32. The lower bound keeps
    // the arrow recognisable in smaller pictures.
    const int box = std::max(7, size * 7 / 16);
    QPainter painter(&APixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offset puts the one-pixel pen on the centre of a pixel row, so the
    // antialiased frame stays sharp. For size 16 the frame runs from 8.5 to 15.5 vertically.
    const QRectF frame(0.5, size - box - 0.5, box, box);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(frame);
    QPen arrow(QColor(0, 0, 160), std::max(1.0, box / 6.0));
    painter.setPen(arrow);
    painter.setBrush(Qt::NoBrush);
    const QPointF from(frame.left() + box * 0.25, frame.bottom() - box * 0.2);
    const QPointF to(frame.right() - box * 0.2, frame.top() + box * 0.25);
    QPainterPath path(from);
    path.quadTo(QPointF(frame.left() + box * 0.25, frame.top() + box * 0.3), to);
    painter.drawPath(path);
    // The arrow head is two short strokes from the tip, one going left and one going down, to
    // match a curve that arrives from the lower left.
    painter.drawLine(to, to + QPointF(-box * 0.35, 0));
    painter.drawLine(to, to + QPointF(0, box * 0.35));
}

} // namespace

// ---------------------------------------------------------------------------
// TSystemIcon, TAttachmentImageList

TSystemIcon::TSystemIcon(const QPixmap& APixmap, TAttachmentImageKind AKind)
{
    const int size = AKind == TAttachmentImageKind::aikLarge ? 32 : 16;
    // The picture starts as a transparent square of the full size, so a null source still yields a
    // valid blank picture, and pictures of other shapes are padded rather than stretched.
    FPixmap = QPixmap(size, size);
    FPixmap.fill(Qt::transparent);
    if (APixmap.isNull())
        return;
    const QPixmap scaled = APixmap.size() == QSize(size, size)
                               ? APixmap
                               : APixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&FPixmap);
    // Centres what the aspect ratio left short: a 32 x 16 source scaled for size 16 becomes 16 x 8
    // and is drawn 4 pixels down.
    painter.drawPixmap((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
}

TAttachmentImageList::TAttachmentImageList(TAttachmentImageKind AKind, QObject* AOwner)
    : QObject(AOwner), FImageKind(AKind)
{
}

TAttachmentImageList::~TAttachmentImageList() = default;

// The previous source is moved out and handed back so that a caller can restore it later. Image
// lists keep the pictures they already hold; a new source affects just the extensions they have
// not met yet.
TAttachmentImageList::TIconSource TAttachmentImageList::SetIconSource(TIconSource ASource)
{
    TIconSource previous = std::move(IconSource());
    IconSource() = std::move(ASource);
    return previous;
}

QIcon TAttachmentImageList::DesktopIconOfExtension(const QString& AExtension)
{
    // A made-up name such as "file.pdf" is enough, because MatchExtension judges by the name alone
    // and opens no file.
    const QString name = AExtension.isEmpty() ? QStringLiteral("file") : QStringLiteral("file.") + AExtension;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // The type's own icon is tried before its generic one, as themes often carry just the generic
    // picture for rarer types.
    for (const QString& iconName : {type.iconName(), type.genericIconName()}) {
        const QIcon icon = QIcon::fromTheme(iconName);
        if (!icon.isNull())
            return icon;
    }
    // The platform's icon of the name, else the generic file icon.
    const QFileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(QDir::temp().filePath(name)));
    return icon.isNull() ? provider.icon(QAbstractFileIconProvider::File) : icon;
}

int TAttachmentImageList::GetImageIndex(const QString& AFile, bool AIsLink)
{
    const QString extension = ExtensionOf(AFile);
    // Links have their own keys, since their picture differs: "report.PDF" is "0:pdf" as a stored
    // file and "1:pdf" as a link.
    const QString key = (AIsLink ? QStringLiteral("1:") : QStringLiteral("0:")) + extension;
    const auto found = FExtList.constFind(key);
    if (found != FExtList.constEnd())
        return found.value();
    const QIcon icon = IconSource() ? IconSource()(extension) : DesktopIconOfExtension(extension);
    int index = -1;
    if (!icon.isNull()) {
        QPixmap pixmap = icon.pixmap(ImageSize(), ImageSize());
        if (!pixmap.isNull()) {
            auto systemIcon = std::make_unique<TSystemIcon>(pixmap, FImageKind);
            // A copy of the pixmap. Painting the overlay detaches it from the shared data, so the
            // result has to be wrapped in a new TSystemIcon below.
            QPixmap image = systemIcon->Pixmap();
            // The overlay goes on after scaling, so its size depends on the final 16 or 32 pixels
            // and not on the size the icon source delivered.
            if (AIsLink) {
                PaintLinkOverlay(image);
                systemIcon = std::make_unique<TSystemIcon>(image, FImageKind);
            }
            FIcons.push_back(std::move(systemIcon));
            index = Count() - 1;
        }
    }
    // A failure is stored too, as -1, so that an extension without an icon is not looked up again
    // for every entry and every rebuild.
    FExtList.insert(key, index);
    return index;
}

QPixmap TAttachmentImageList::Image(int AIndex) const
{
    if (AIndex >= 0 && AIndex < Count())
        return FIcons[AIndex]->Pixmap();
    // The blank has the list's own picture size, so callers may draw the result without checking
    // the index.
    QPixmap blank(ImageSize(), ImageSize());
    blank.fill(Qt::transparent);
    return blank;
}

// ---------------------------------------------------------------------------
// TqvDBAttachmentsEdit

TqvDBAttachmentsEdit::TqvDBAttachmentsEdit(QWidget* AParent)
    : QWidget(AParent), FAttachmentList(std::make_unique<TqvAttachmentListEx>())
{
    setObjectName(QStringLiteral("aeAttachments"));
    FLargeImages = new TAttachmentImageList(TAttachmentImageKind::aikLarge, this);
    FSmallImages = new TAttachmentImageList(TAttachmentImageKind::aikSmall, this);
    FModel = new QStandardItemModel(0, 1, this);
    FStack = new QStackedLayout(this);
    FStack->setContentsMargins(0, 0, 0, 0);

    FListView = new QListView(this);
    FListView->setObjectName(QStringLiteral("lvAttachments"));
    FListView->setModel(FModel);
    FReportView = new QTreeView(this);
    FReportView->setObjectName(QStringLiteral("tvAttachments"));
    FReportView->setModel(FModel);
    // Must follow both setModel calls: a selection model belongs to one model, and setModel gives
    // a view a new selection model of its own. Sharing it keeps the selection when the view style
    // changes and lets the other methods ask the list view alone.
    FReportView->setSelectionModel(FListView->selectionModel());
    FReportView->setRootIsDecorated(false);
    FReportView->setItemsExpandable(false);
    FReportView->setUniformRowHeights(true);
    FReportView->header()->setSectionsClickable(false);
    FReportView->header()->setStretchLastSection(true);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(FListView), static_cast<QAbstractItemView*>(FReportView)}) {
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // Mouse events of an item view arrive at its viewport, so the filter has to sit there and
        // not on the view itself.
        view->viewport()->installEventFilter(this);
        // The menu is created further down; the handler reads FPopupMenu when it runs, so the
        // order here does no harm. The position counts from the viewport, which therefore does the
        // mapping to the screen.
        TUIUtils::ConnectGuarded(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& APos) { FPopupMenu->popup(view->viewport()->mapToGlobal(APos)); });
        FStack->addWidget(view);
    }
    TUIUtils::ConnectGuarded(FListView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit SelectItem(); });

    FPopupMenu = new QMenu(this);
    FPopupMenu->setObjectName(QStringLiteral("pmAttachments"));
    // Creates a menu item without text, which SetCaptions fills in later. With a null command
    // nothing is connected, and the caller connects the item itself, as for the two icon size
    // items.
    auto item = [this](const char* AName, void (TqvDBAttachmentsEdit::*ACommand)()) {
        auto* action = FPopupMenu->addAction(QString());
        action->setObjectName(QLatin1String(AName));
        if (ACommand)
            TUIUtils::ConnectGuarded(action, &QAction::triggered, this,
                    [this, ACommand] { Guarded([this, ACommand] { (this->*ACommand)(); }); });
        return action;
    };
    // The cast picks the overload without parameters; a plain address of Add would be ambiguous.
    // The same holds for AddLink and SaveAs.
    FitmAdd = item("itmAdd", static_cast<void (TqvDBAttachmentsEdit::*)()>(&TqvDBAttachmentsEdit::Add));
    FitmAddLink = item("itmAddLink", static_cast<void (TqvDBAttachmentsEdit::*)()>(&TqvDBAttachmentsEdit::AddLink));
    FitmOpen = item("itmOpen", &TqvDBAttachmentsEdit::Open);
    FitmSaveAs = item("itmSaveAs", static_cast<void (TqvDBAttachmentsEdit::*)()>(&TqvDBAttachmentsEdit::SaveAs));
    FitmDelete = item("itmDelete", &TqvDBAttachmentsEdit::Delete);
    FPopupMenu->addSeparator();
    FitmLargeIcon = item("itmLargeIcon", nullptr);
    FitmSmallIcon = item("itmSmallIcon", nullptr);
    FitmLargeIcon->setCheckable(true);
    FitmSmallIcon->setCheckable(true);
    // Only a choice made in the menu is written to the options. A SetViewStyle call from code
    // changes this strip alone.
    auto switchTo = [this](TViewStyle AStyle) {
        SetViewStyle(AStyle);
        if (IqvAttachmentOptions* options = GetAttachmentOptions())
            options->SetAttachmentViewStyle(AStyle);
    };
    TUIUtils::ConnectGuarded(FitmLargeIcon, &QAction::triggered, this, [switchTo] { switchTo(TViewStyle::vsIcon); });
    TUIUtils::ConnectGuarded(FitmSmallIcon, &QAction::triggered, this, [switchTo] { switchTo(TViewStyle::vsSmallIcon); });
    // The items' states are worked out when the menu opens, so selection, record state or
    // read-only changes need not update them in between.
    TUIUtils::ConnectGuarded(FPopupMenu, &QMenu::aboutToShow, this, [this] {
        FPopupMenu->setFont(font());
        UpdatePopupMenu();
    });
    // Needs the model and all the menu items, so it comes after their creation.
    SetCaptions();

    FDataLink.SetFieldName(DefaultDataField());
    FDataLink.OnDataChange = [this] { DataChange(); };

    TViewStyle style = TViewStyle::vsIcon;
    // Any stored style other than small icons becomes large icons; the list and report styles are
    // reached through SetViewStyle.
    if (IqvAttachmentOptions* options = GetAttachmentOptions())
        style =
            options->GetAttachmentViewStyle() == TViewStyle::vsSmallIcon ? TViewStyle::vsSmallIcon : TViewStyle::vsIcon;
    // Set directly, because SetViewStyle returns early when the style equals the member's initial
    // value and the list view would then stay unconfigured.
    FViewStyle = style;
    ApplyViewStyle();
    TqvMultiLang::Sole()->RegisterAppLanguageChangedListener(this);
    // Gives the strip a defined start without a data source: an empty list, which AutoHide, on by
    // default, hides at once.
    DataChange();
}

TqvDBAttachmentsEdit::~TqvDBAttachmentsEdit()
{
    // The engine may already be gone at shutdown, in which case there is nothing to unregister
    // from.
    if (TqvMultiLang* engine = TqvMultiLang::Sole(false))
        engine->UnRegisterAppLanguageChangedListener(this);
    // The handler is cleared before the source is detached, so that detaching cannot call
    // DataChange on an object being destroyed.
    FDataLink.OnDataChange = nullptr;
    FDataLink.SetDataSource(nullptr);
}

void TqvDBAttachmentsEdit::SetCaptions()
{
    TqvRSStore* texts = TqvRSStore::Sole();
    FModel->setHorizontalHeaderLabels({texts->FileSpell()});
    FitmAdd->setText(texts->AddFile());
    FitmAddLink->setText(texts->AddLinkToFile());
    FitmOpen->setText(texts->Open());
    FitmSaveAs->setText(texts->SaveAs());
    FitmDelete->setText(texts->Delete());
    FitmLargeIcon->setText(texts->LargeIcon());
    FitmSmallIcon->setText(texts->SmallIcon());
}

void TqvDBAttachmentsEdit::AppLanguageChanged()
{
    SetCaptions();
}

void TqvDBAttachmentsEdit::SetDataField(const QString& AValue)
{
    FDataLink.SetFieldName(AValue.isEmpty() ? DefaultDataField() : AValue);
}

void TqvDBAttachmentsEdit::SetDataSource(TDataSource* AValue)
{
    // The explicit DataChange refreshes the strip at once. With a null source it finds no field
    // and empties the list.
    FDataLink.SetDataSource(AValue);
    DataChange();
}

void TqvDBAttachmentsEdit::SetAutoHide(bool AValue)
{
    FAutoHide = AValue;
    if (!AValue && FHiddenByAutoHide) {
        // shown again when the rule that hid the strip no longer holds
        FHiddenByAutoHide = false;
        setVisible(true);
        emit VisibleChanged();
    }
    // Does nothing when the rule was just switched off; when it was switched on, this applies it
    // to the present entries.
    UpdateVisible();
}

void TqvDBAttachmentsEdit::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
}

void TqvDBAttachmentsEdit::SetViewStyle(TViewStyle AValue)
{
    if (FViewStyle == AValue)
        return;
    FViewStyle = AValue;
    ApplyViewStyle();
}

void TqvDBAttachmentsEdit::ApplyViewStyle()
{
    if (FViewStyle == TViewStyle::vsReport) {
        // The report style has a view of its own, so the list view's settings are left alone and
        // the switch below is not reached.
        FReportView->setIconSize(QSize(16, 16));
        FStack->setCurrentWidget(FReportView);
        return;
    }
    switch (FViewStyle) {
    case TViewStyle::vsIcon:
        FListView->setViewMode(QListView::IconMode);
        FListView->setIconSize(QSize(32, 32));
        FListView->setGridSize(QSize(96, 64));
        FListView->setWordWrap(true);
        break;
    case TViewStyle::vsSmallIcon:
        FListView->setViewMode(QListView::ListMode);
        FListView->setFlow(QListView::LeftToRight);
        FListView->setWrapping(true);
        FListView->setIconSize(QSize(16, 16));
        // An empty size switches the grid off again. Otherwise the 96 x 64 cells of the large icon
        // style would stay in force after a change of style.
        FListView->setGridSize(QSize());
        FListView->setWordWrap(false);
        break;
    default: // the list
        FListView->setViewMode(QListView::ListMode);
        FListView->setFlow(QListView::TopToBottom);
        FListView->setWrapping(true);
        FListView->setIconSize(QSize(16, 16));
        FListView->setGridSize(QSize());
        FListView->setWordWrap(false);
        break;
    }
    // Set after the view mode, as icon mode by default lets the user drag items about, which would
    // suggest an order that the column doesn't hold. Adjust lays the entries out again when the
    // strip is resized.
    FListView->setMovement(QListView::Static);
    FListView->setResizeMode(QListView::Adjust);
    FListView->setSpacing(FViewStyle == TViewStyle::vsIcon ? 0 : 2);
    FStack->setCurrentWidget(FListView);
}

QAbstractItemView* TqvDBAttachmentsEdit::ActiveView() const
{
    return FViewStyle == TViewStyle::vsReport ? static_cast<QAbstractItemView*>(FReportView) : FListView;
}

// ---- Reading the column

void TqvDBAttachmentsEdit::DataChange()
{
    // Count, selection, file and key are taken before anything is replaced, while the model and
    // the working list still match. Rebuild needs them to find the selected entry again.
    const int oldCount = Count();
    const int oldIndex = SelectedIndex();
    QString oldFile;
    int32_t oldKey = 0;
    if (oldIndex >= 0) {
        oldFile = FAttachmentList->GetAttachments(oldIndex);
        oldKey = FAttachmentList->GetKey(oldIndex);
    }
    // A missing field and a null value both read as an empty text, which clears the strip.
    TField* field = FDataLink.Field();
    const QString text = field && !field->IsNull() ? field->AsString() : QString();
    // A new working list: the deleted keys of the previous text are not kept
    // over into the next record's.
    auto list = std::make_unique<TqvAttachmentListEx>();
    list->SetAsString(text);
    // After the swap the local pointer holds the previous list. It is destroyed on return unless
    // it still has temporary files, in which case FOldLists takes it over.
    std::swap(FAttachmentList, list);
    // the temporary files of opened attachments live as long as the strip
    if (list && !list->TempFiles().isEmpty())
        FOldLists.push_back(std::move(list));
    // Comes last, because Rebuild reads the new FAttachmentList.
    Rebuild(oldCount, oldFile, oldKey, oldIndex);
}

void TqvDBAttachmentsEdit::Rebuild(int AOldCount, const QString& AOldFile, int32_t AOldKey, int AOldIndex)
{
    QItemSelectionModel* selection = FListView->selectionModel();
    // Emptying and refilling the model would report passing selections through the
    // selectionChanged connection. Signals stay blocked until the final selection stands, and
    // SelectItem is then emitted once.
    QSignalBlocker blocker(selection);
    FModel->removeRows(0, FModel->rowCount());
    for (int i = 0; i < FAttachmentList->Count(); ++i) {
        const QString line = FAttachmentList->GetAttachments(i);
        const bool isLink = FAttachmentList->GetIsLink(i);
        const int large = FLargeImages->GetImageIndex(line, isLink);
        const int small = FSmallImages->GetImageIndex(line, isLink);
        auto* item = new QStandardItem(FileNameOf(line));
        item->setToolTip(line);
        item->setData(large, ImageIndexRole);
        // Both sizes are needed, since the one item serves the large and small styles and the view
        // picks the pixmap that fits its icon size.
        if (large >= 0 && small >= 0) {
            QIcon icon;
            icon.addPixmap(FLargeImages->Image(large));
            icon.addPixmap(FSmallImages->Image(small));
            item->setIcon(icon);
        }
        item->setEditable(false);
        FModel->appendRow(item);
    }
    const int count = Count();
    int select = -1;
    // Picks the entry to select. A list that grew from at least one entry selects its last: from 3
    // to 4 entries gives row 3. Otherwise the old entry is searched by file and key, and if it is
    // gone its old position is used.
    if (AOldCount > 0 && count > AOldCount)
        select = count - 1;
    else if (AOldIndex >= 0) {
        select = FAttachmentList->IndexOf(AOldFile, AOldKey);
        if (select < 0)
            select = AOldIndex;
    }
    // Keeps the position inside the list: after the last of 3 entries is deleted, 2 becomes 1. For
    // an empty list this gives -1, so nothing is selected.
    select = std::min(select, count - 1);
    selection->clearSelection();
    if (select >= 0) {
        const QModelIndex index = FModel->index(select, 0);
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    blocker.unblock();
    emit SelectItem();
    UpdateVisible();
}

void TqvDBAttachmentsEdit::UpdateVisible()
{
    if (!FAutoHide)
        return;
    const bool hidden = Count() == 0;
    // Noted before the early return, so SetAutoHide(false) knows that the strip has to be shown
    // again.
    FHiddenByAutoHide = hidden;
    // isHidden tells the strip's own state, whereas isVisible would also be false while the parent
    // window is not shown. Returning here keeps VisibleChanged to real changes.
    if (isHidden() == hidden)
        return;
    setVisible(!hidden);
    emit VisibleChanged();
}

// ---- Changing the list

bool TqvDBAttachmentsEdit::RecordCanModify() const
{
    TDataSet* dataSet = FDataLink.DataSet();
    if (!dataSet || !FDataLink.Active() || !dataSet->CanModify() || !FDataLink.Field())
        return false;
    const TDataSetState state = dataSet->State();
    // Outside edit and insert state a current record is needed, as ChangeList first has to put it
    // into edit state. An empty set offers none, but while a record is being inserted entries can
    // be added.
    return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert || !dataSet->IsEmpty();
}

void TqvDBAttachmentsEdit::ChangeList(const std::function<int(TqvAttachmentListEx&)>& AChange)
{
    // The change works on a scratch list, so when it throws or edit state is refused, the working
    // list still matches the column.
    TqvAttachmentListEx scratch;
    scratch.SetAsString(FAttachmentList->AsString());
    // Taken from the scratch list and not from the column, so both texts are written by the same
    // code and differ only if AChange altered an entry.
    const QString before = scratch.AsString();
    const int select = AChange(scratch);
    const QString after = scratch.AsString();
    // An action that changes nothing, such as a cancelled dialog, must not put the record into
    // edit state.
    if (after != before) {
        if (!FDataLink.Edit())
            return;
        // Fetched after Edit, since entering edit state can run other handlers, and checked again
        // for the same reason.
        TField* field = FDataLink.Field();
        if (!field)
            return;
        field->SetAsString(after);
    }
    // Checked against the rows as they are now. With -1 the selection chosen by Rebuild stays.
    if (select >= 0 && select < Count())
        SetSelectedIndexes({select});
}

void TqvDBAttachmentsEdit::Add()
{
    if (CanAdd())
        ChangeList([](TqvAttachmentListEx& AList) { return AList.Add(); });
}

void TqvDBAttachmentsEdit::Add(const QString& AFile)
{
    if (CanAdd())
        ChangeList([&AFile](TqvAttachmentListEx& AList) { return AList.Add(AFile); });
}

void TqvDBAttachmentsEdit::AddLink()
{
    if (CanAdd())
        ChangeList([](TqvAttachmentListEx& AList) { return AList.AddLink(); });
}

void TqvDBAttachmentsEdit::AddLink(const QString& AFile)
{
    if (CanAdd())
        ChangeList([&AFile](TqvAttachmentListEx& AList) { return AList.AddLink(AFile); });
}

void TqvDBAttachmentsEdit::Delete()
{
    if (!CanDelete())
        return;
    const QList<int> selected = SelectedIndexes();
    ChangeList([&selected](TqvAttachmentListEx& AList) {
        // Deletes from the highest index down, so the remaining indexes stay valid. With 1 and 3
        // selected, deleting 1 first would move entry 3 to position 2.
        for (int i = static_cast<int>(selected.size()) - 1; i >= 0; --i)
            AList.Delete(selected[i]);
        return -1;
    });
}

void TqvDBAttachmentsEdit::MoveUp()
{
    if (!CanMoveUp())
        return;
    const int index = SelectedIndex();
    ChangeList([index](TqvAttachmentListEx& AList) {
        AList.MoveUp(index);
        // Selects the entry at its new place, so repeated calls carry the same entry further up.
        // CanMoveUp has made sure that the index is at least 1.
        return index - 1;
    });
}

void TqvDBAttachmentsEdit::MoveDown()
{
    if (!CanMoveDown())
        return;
    const int index = SelectedIndex();
    ChangeList([index](TqvAttachmentListEx& AList) {
        AList.MoveDown(index);
        return index + 1;
    });
}

// Works on the working list itself and not on a scratch copy: temporary files belong to the list
// that opened them, and DataChange keeps such lists alive. A scratch list would be gone right
// after the call.
void TqvDBAttachmentsEdit::Open()
{
    const QList<int> selected = SelectedIndexes();
    for (const int index : selected)
        FAttachmentList->Open(index);
}

void TqvDBAttachmentsEdit::SaveAs()
{
    if (!CanSaveAs())
        return;
    std::unique_ptr<TqvSaveDialog> dialog(TDialogFactory::CreateSaveAsDialog(this));
    const QString name = FileNameOf(FAttachmentList->GetAttachments(SelectedIndex()));
    const QString folder = dialog->InitialDir().isEmpty() ? QDir::currentPath() : dialog->InitialDir();
    // The name is suggested only if the folder has no such file yet, so that accepting the dialog
    // unchanged does not aim at an existing file.
    if (!QFileInfo::exists(QDir(folder).filePath(name)))
        dialog->SetFileName(name);
    if (dialog->Execute())
        SaveAs(dialog->FileName());
}

void TqvDBAttachmentsEdit::SaveAs(const QString& AFile)
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // An entry with a stored key has its content in the database, so the list writes it out
    // itself.
    if (TqvAttachmentListEx::IsExistsAttachmentKey(FAttachmentList->GetKey(index))) {
        FAttachmentList->SaveAs(index, AFile);
        return;
    }
    // A file not yet stored (or a link) is copied from where it lies, through
    // a temporary file, so a failed copy leaves the target as it was.
    const QString source = TqvAttachmentUtils::GetAttachFileLocation(FAttachmentList->GetAttachments(index));
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        throw EInOutError(Format(QStringLiteral("Cannot open \"%s\". %s"), source, input.errorString()));
    // QSaveFile writes beside the target and puts the result in place on commit. Each exception
    // thrown before that discards the partial file.
    QSaveFile output(AFile);
    if (!output.open(QIODevice::WriteOnly))
        throw EInOutError(Format(QStringLiteral("Cannot create \"%s\". %s"), AFile, output.errorString()));
    while (!input.atEnd()) {
        // Reads blocks of 1 MiB, so a large file is not held in memory as a whole.
        const QByteArray block = input.read(1 << 20);
        if (block.isEmpty() && input.error() != QFileDevice::NoError)
            break;
        // A short write ends the loop; the save file remembers its write error, and commit then
        // fails below.
        if (output.write(block) != block.size())
            break;
    }
    // The read error is tested first, so commit is not called for a file that was read only in
    // part.
    if (input.error() != QFileDevice::NoError || !output.commit())
        throw EInOutError(
            Format(QStringLiteral("Cannot save \"%s\" as \"%s\". %s"), source, AFile, output.errorString()));
}

// ---- Enabling

bool TqvDBAttachmentsEdit::CanAdd() const
{
    return !FReadOnly && RecordCanModify();
}

bool TqvDBAttachmentsEdit::CanDelete() const
{
    return !FReadOnly && SelectedIndex() >= 0 && RecordCanModify();
}

bool TqvDBAttachmentsEdit::CanOpen() const
{
    // Neither the read-only flag nor the record's state matters here, because opening doesn't
    // write to the column.
    return SelectedIndex() >= 0;
}

bool TqvDBAttachmentsEdit::CanSaveAs() const
{
    // Exactly one entry, as the dialog yields a single target name.
    return SelectedIndexes().size() == 1;
}

bool TqvDBAttachmentsEdit::CanMoveUp() const
{
    const int index = SelectedIndex();
    return !FReadOnly && index > 0 && RecordCanModify();
}

bool TqvDBAttachmentsEdit::CanMoveDown() const
{
    const int index = SelectedIndex();
    return !FReadOnly && index >= 0 && index < Count() - 1 && RecordCanModify();
}

void TqvDBAttachmentsEdit::UpdatePopupMenu()
{
    FitmAdd->setEnabled(CanAdd());
    FitmAddLink->setEnabled(CanAdd());
    FitmOpen->setEnabled(CanOpen());
    FitmSaveAs->setEnabled(CanSaveAs());
    FitmDelete->setEnabled(CanDelete());
    const bool iconView = FViewStyle == TViewStyle::vsIcon || FViewStyle == TViewStyle::vsSmallIcon;
    FitmLargeIcon->setVisible(iconView);
    FitmSmallIcon->setVisible(iconView);
    // Set each time the menu opens, because a click toggles a checkable action: choosing the style
    // already active would leave it unchecked. setChecked does not emit triggered, so switchTo is
    // not run from here.
    FitmLargeIcon->setChecked(FViewStyle == TViewStyle::vsIcon);
    FitmSmallIcon->setChecked(FViewStyle == TViewStyle::vsSmallIcon);
}

// ---- The entries

int TqvDBAttachmentsEdit::Count() const
{
    // Counts the model's rows, so during DataChange it still gives the old number until Rebuild
    // has refilled the model.
    return FModel->rowCount();
}

QString TqvDBAttachmentsEdit::Caption(int AIndex) const
{
    return FModel->index(AIndex, 0).data(Qt::DisplayRole).toString();
}

int TqvDBAttachmentsEdit::ImageIndex(int AIndex) const
{
    // A row outside the model gives an invalid index and so an invalid value, answered as -1 like
    // an entry without an icon.
    const QVariant value = FModel->index(AIndex, 0).data(ImageIndexRole);
    return value.isValid() ? value.toInt() : -1;
}

QList<int> TqvDBAttachmentsEdit::SelectedIndexes() const
{
    QList<int> rows;
    for (const QModelIndex& index : FListView->selectionModel()->selectedIndexes())
        if (index.column() == 0)
            rows.append(index.row());
    // The selection model lists ranges in the order they were made. Delete relies on ascending
    // rows, and SelectedIndex on the topmost coming first.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TqvDBAttachmentsEdit::SetSelectedIndexes(const QList<int>& AIndexes)
{
    QItemSelectionModel* selection = FListView->selectionModel();
    QItemSelection items;
    for (const int row : AIndexes)
        if (row >= 0 && row < Count())
            items.select(FModel->index(row, 0), FModel->index(row, 0));
    // One call with the whole set replaces the old selection, so selectionChanged, and with it
    // SelectItem, fires at most once.
    selection->select(items, QItemSelectionModel::ClearAndSelect);
    // The first index given becomes the current entry for the keyboard; NoUpdate leaves the
    // selection just made as it is.
    if (!AIndexes.isEmpty() && AIndexes.first() >= 0 && AIndexes.first() < Count())
        selection->setCurrentIndex(FModel->index(AIndexes.first(), 0), QItemSelectionModel::NoUpdate);
}

int TqvDBAttachmentsEdit::SelectedIndex() const
{
    const QList<int> rows = SelectedIndexes();
    return rows.isEmpty() ? -1 : rows.first();
}

// ---- Mouse

bool TqvDBAttachmentsEdit::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonDblClick &&
        (AWatched == FListView->viewport() || AWatched == FReportView->viewport())) {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        if (mouse->button() == Qt::LeftButton) {
            // The filter sits on the viewport, so the event's position is already in the
            // coordinates that indexAt expects.
            const QModelIndex index = ActiveView()->indexAt(mouse->position().toPoint());
            // A double click on an entry opens the selection, and one on empty space with nothing
            // selected offers to add files. In the mixed cases nothing happens.
            if (index.isValid() && SelectedIndex() >= 0)
                Guarded([this] { Open(); });
            else if (!index.isValid() && SelectedIndex() < 0)
                Guarded([this] { Add(); });
            // Consumes left double clicks in all cases, so the view doesn't act on them as well.
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TqvDBAttachmentsEdit::Guarded(const std::function<void()>& AAction)
{
    // Exceptions must not travel through Qt's event dispatch, so whatever an action throws is
    // caught here and passed to the common handler.
    try {
        AAction();
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

#include "moc_qvDBAttachmentsEdit.cpp"
