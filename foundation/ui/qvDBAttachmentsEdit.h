#pragma once

// The attachment strip: the entries of a record's attachment list (the text
// column C_Attachments by default, one entry per line) with the desktop's icon
// of each file's extension (a link arrow over links). Through it the user adds
// files as stored attachments or as links, opens them, saves a stored one
// under another name, removes and reorders entries and switches between large
// and small icons. Every change is written into the column at once (the set
// is put into edit state first), so the record's editor saves it with the
// rest of the record.
//
// The entries are shown by a list view in the icon and list styles and by a
// one-column tree view ("File") in the report style; both views share the
// strip's model and selection.

#include "qvAttachmentListEx.h"
#include "qvAttachmentOptions.h"
#include "qvDateEdit.h"
#include "qvMultiLang.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QListView;
class QMenu;
class QStackedLayout;
class QStandardItemModel;
class QTreeView;
class QAbstractItemView;

enum class TAttachmentImageKind { aikLarge, aikSmall };

// One icon picture of the desktop, 16 or 32 pixels square by kind.
class TSystemIcon {
public:
    TSystemIcon(const QPixmap& APixmap, TAttachmentImageKind AKind);
    const QPixmap& Pixmap() const { return FPixmap; }

private:
    QPixmap FPixmap;
};

// The icons of file extensions: one picture per (extension, link) pair, met
// first by GetImageIndex and kept for the list's life. The extension's letter
// case is ignored. Pictures come from the file type's icon in the desktop's
// icon theme, else from Qt's file icon provider; a link gets an arrow painted
// in its lower left corner.
class TAttachmentImageList : public QObject {
    Q_OBJECT
public:
    explicit TAttachmentImageList(TAttachmentImageKind AKind, QObject* AOwner = nullptr);
    ~TAttachmentImageList() override;

    TAttachmentImageKind ImageKind() const { return FImageKind; }
    int ImageSize() const { return FImageKind == TAttachmentImageKind::aikLarge ? 32 : 16; }
    // The index of the icon of the file's extension and link flag (the file
    // need not exist); -1 when no icon can be had.
    int GetImageIndex(const QString& AFile, bool AIsLink);
    int Count() const { return static_cast<int>(FIcons.size()); }
    // An empty picture for an index outside the list.
    QPixmap Image(int AIndex) const;

    // Where the icon of an extension comes from (lower-cased, without dot;
    // empty for a file without one); tests replace it. Answers the one before.
    using TIconSource = std::function<QIcon(const QString& AExtension)>;
    static TIconSource SetIconSource(TIconSource ASource);
    static QIcon DesktopIconOfExtension(const QString& AExtension);

private:
    TAttachmentImageKind FImageKind;
    std::vector<std::unique_ptr<TSystemIcon>> FIcons;
    // "<link flag>:<extension>" -> index (-1: none to be had)
    QHash<QString, int> FExtList;
};

class TqvDBAttachmentsEdit : public QWidget, public IAppLanguageChangedListener {
    Q_OBJECT
public:
    explicit TqvDBAttachmentsEdit(QWidget* AParent = nullptr);
    ~TqvDBAttachmentsEdit() override;

    static QString DefaultDataField() { return QStringLiteral("C_Attachments"); }

    // The column of the attachment list text; an empty value sets the default.
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& AValue);
    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* AValue);
    // The strip is visible only while it has entries.
    bool AutoHide() const { return FAutoHide; }
    void SetAutoHide(bool AValue);
    TViewStyle ViewStyle() const { return FViewStyle; }
    void SetViewStyle(TViewStyle AValue);
    // Disables adding, deleting and moving.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);

    // ---- Commands
    // The open dialog; the last file added becomes the selected entry.
    void Add();
    // One file as a stored attachment.
    void Add(const QString& AFile);
    void AddLink();
    void AddLink(const QString& AFile);
    // Opens every selected entry.
    void Open();
    // The save dialog for the selected entry; SaveAs(AFile) saves it there.
    void SaveAs();
    void SaveAs(const QString& AFile);
    // Removes the selected entries.
    void Delete();
    void MoveUp();
    void MoveDown();

    bool CanAdd() const;
    bool CanDelete() const;
    bool CanOpen() const;
    bool CanSaveAs() const;
    bool CanMoveUp() const;
    bool CanMoveDown() const;

    // ---- The entries
    int Count() const;
    // The caption (file name without folder) of an entry.
    QString Caption(int AIndex) const;
    // The icon index of an entry (the same in both icon lists).
    int ImageIndex(int AIndex) const;
    // The selected entries' indexes, ascending.
    QList<int> SelectedIndexes() const;
    void SetSelectedIndexes(const QList<int>& AIndexes);
    // The first selected entry; -1 when none.
    int SelectedIndex() const;
    const TqvAttachmentListEx& AttachmentList() const { return *FAttachmentList; }

    TAttachmentImageList* LargeImages() const { return FLargeImages; }
    TAttachmentImageList* SmallImages() const { return FSmallImages; }
    // The view showing the entries now.
    QAbstractItemView* ActiveView() const;
    QMenu* PopupMenu() const { return FPopupMenu; }
    // Enables and shows the context menu's items (done whenever it opens).
    void UpdatePopupMenu();

    // IAppLanguageChangedListener: the column and item captions again.
    void AppLanguageChanged() override;

signals:
    // After every change of visibility made by AutoHide.
    void VisibleChanged();
    // The selection changed.
    void SelectItem();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void DataChange();
    bool RecordCanModify() const;
    // Applies AChange to a copy of the list and writes the copy into the
    // column; the change answers the entry to select (-1: keep the rule's).
    void ChangeList(const std::function<int(TqvAttachmentListEx&)>& AChange);
    void Rebuild(int AOldCount, const QString& AOldFile, int32_t AOldKey, int AOldIndex);
    void UpdateVisible();
    void ApplyViewStyle();
    void SetCaptions();
    void Guarded(const std::function<void()>& AAction);

    TqvFieldDataLink FDataLink;
    TAttachmentImageList* FLargeImages;
    TAttachmentImageList* FSmallImages;
    std::unique_ptr<TqvAttachmentListEx> FAttachmentList;
    bool FAutoHide = true;
    bool FHiddenByAutoHide = false;
    bool FReadOnly = false;
    TViewStyle FViewStyle = TViewStyle::vsIcon;
    QStandardItemModel* FModel;
    QStackedLayout* FStack;
    QListView* FListView;
    QTreeView* FReportView;
    QMenu* FPopupMenu;
    QAction* FitmAdd;
    QAction* FitmAddLink;
    QAction* FitmOpen;
    QAction* FitmSaveAs;
    QAction* FitmDelete;
    QAction* FitmLargeIcon;
    QAction* FitmSmallIcon;
    // Earlier working lists that opened stored attachments: they keep their
    // temporary files until the strip goes.
    std::vector<std::unique_ptr<TqvAttachmentListEx>> FOldLists;
};
