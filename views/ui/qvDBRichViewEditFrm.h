#pragma once

// The editing surface of the bound rich-text editor: the data-aware text
// control (TDBRichViewEditDx) with the commands, tool bars and menus around it
// (TqvDBRichViewEditFrame).
//
// The data-aware control reads the document of a blob column of the current
// row (the stored form of TRichViewUtils, compressed by the row's flag through
// TCompressedField) and writes it back when the row is updated. Reading keeps
// the document, its caret and its undo history when the stored bytes equal
// what the control would write. A column that holds no stored document of this
// format is shown as its plain-text column, read-only, with a notice; the
// column is replaced only after the user chose to edit that text.
//
// Pictures enter documents at no more than 1024 x 1024 pixels, embedded; face
// pictures are stored as "qvface:<index>" into the shared face list, whose
// order is frozen. Documents never fetch anything: only embedded pictures and
// face pictures are loaded. Pasted HTML is the one exception: the pictures it
// names by an http or https address are fetched in the background
// (TqvHtmlPictureFetch) while a placeholder stands in their place, and each
// becomes an embedded picture when it arrives, or goes when it cannot be had;
// the text stays as it was pasted.

#include "qvBaseFram.h"
#include "qvDateEdit.h"

#include <QColor>
#include <QPointer>
#include <QTextCharFormat>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QUrl>

#include <memory>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPrinter;
class QPushButton;
class QSplitter;
class QToolBar;
class QToolButton;
class TDataSource;
class TqvFindReplaceDialog;
class TqvRichViewEditOptions;
struct TqvGraphic;
class TqvHtmlPictureFetch;

// What a link's target is allowed to do when the user activates it.
enum class TLinkAction { laOpen, laAsk, laRefuse };

// The data-aware rich-text control.
class TDBRichViewEditDx : public QTextEdit {
    Q_OBJECT
public:
    explicit TDBRichViewEditDx(QWidget* AParent = nullptr);
    ~TDBRichViewEditDx() override;

    TDataSource* DataSource() const { return FLink.DataSource(); }
    void SetDataSource(TDataSource* AValue);
    const QString& DataField() const { return FLink.FieldName(); }
    void SetDataField(const QString& AValue);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);

    // A document was read from the column (or the column is empty).
    bool DocumentLoaded() const { return FLoaded; }
    // The column holds a document of this format, is empty, or the user chose
    // to edit its plain text.
    bool DocumentReadable() const { return FReadable; }
    // The bound field is not a blob field.
    bool UnsupportedField() const { return FUnsupported; }
    // The user changed the document since it was read or written.
    bool Modified() const { return FModified; }
    // Makes an unreadable column's plain text editable; its document is
    // replaced by that text when the row is next written.
    void EditAsPlainText();

    // Writes the document into the field when the user changed it, it differs
    // from the document read (compared in the form written, not by the bytes
    // stored) and the row is being edited; errors reach the caller.
    void UpdateRecord();

    // Inserts a picture at the caret, scaled to 1024 x 1024 at most.
    void InsertGraphic(TqvGraphic AGraphic);
    // Inserts the face picture of an index of the shared face list.
    void InsertFace(int AIndex);

    // The program's rule for link targets: http, https, ftp and mailto open,
    // file asks first, anything else is refused.
    static TLinkAction LinkActionOf(const QUrl& AUrl);
    // Opens a link by the rule (asking or refusing with a message); answers
    // whether it was handed to the desktop.
    bool ActivateLink(const QUrl& AUrl);
    // What hands a URL to the desktop (tests replace it; restore the old one).
    static std::function<bool(const QUrl&)>& UrlOpener();

    // HTML as a fragment, read without fetching anything: embedded pictures
    // stay (normalised to 1024 x 1024), all other pictures are dropped. With
    // APendingName, a picture at an http or https address (up to
    // TqvHtmlPictureFetch::MaxPictures of them) stays instead as a placeholder
    // named by what APendingName answers for its address.
    static QTextDocumentFragment ReadHtmlSafely(const QString& AHtml, const QFont& ADefaultFont,
                                                const std::function<QString(const QUrl&)>& APendingName = {});
    // The name of a placeholder of a picture being fetched.
    static bool IsPendingPictureName(const QString& AName);
    // The fetch of pasted pictures (nullptr before the first paste that needs one).
    TqvHtmlPictureFetch* PictureFetch() const { return FPictureFetch; }
    // The default font of pasted HTML.
    void SetPasteFont(const QFont& AFont) { FPasteFont = AFont; }
    // Puts the row into edit state for a change the control makes itself (as
    // the first keystroke does); false when the row cannot be edited.
    bool StartEditing();

signals:
    // After a reload: whether the field was null.
    void DocumentWasLoaded(bool AFieldWasNull);
    // The document shown is, or is no longer, an unreadable column's text.
    void ReadableChanged(bool AReadable);
    // The caret's character format changed, or the record did.
    void CurrentStyleChanged();

protected:
    QVariant loadResource(int AType, const QUrl& AName) override;
    bool canInsertFromMimeData(const QMimeData* ASource) const override;
    void insertFromMimeData(const QMimeData* ASource) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    void DataChanged();
    void Reload();
    void UserChanged();
    void UpdateEditing();
    QByteArray StoredContent() const;
    // The document as it was read (or last written), in the stored form this
    // editor writes: what the document on screen is compared with.
    const QByteArray& DocumentAsRead();
    // Whether the document on screen writes ABytes, the document as read:
    // at once when their numbers of characters differ (a letter typed), else
    // by the bytes of the document as read.
    bool WritesDocumentAsRead(const QByteArray& ABytes);
    // The document on screen is the one read (or written): what comparing it
    // cheaply needs of it.
    void NoteDocumentAsShown();
    // Puts a fetched picture in place of its placeholder (every one of that
    // name), or removes the placeholder when the bytes are no picture.
    void TakeFetchedPicture(const QString& APendingName, const QByteArray& ABytes);

    TqvFieldDataLink FLink;
    QByteArray FSnapshot;
    QByteArray FLoadedBytes;
    QByteArray FDocumentAsRead;
    bool FHasDocumentAsRead = false;
    // the number of characters of the document as read (-1: not known)
    int FCharactersAsRead = -1;
    bool FHasSnapshot = false;
    bool FReadOnly = false;
    bool FLoaded = false;
    bool FReadable = true;
    bool FUnsupported = false;
    bool FModified = false;
    bool FLoading = false;
    bool FWriting = false;
    QFont FPasteFont;
    TqvHtmlPictureFetch* FPictureFetch = nullptr;
    int FPendingSerial = 0;
};

// One style of the frame's template.
struct TRVTextStyle {
    QString Name;
    QTextCharFormat Format;
};

// The spell checker as the frame sees it.
class IqvRichViewSpeller {
public:
    virtual ~IqvRichViewSpeller() = default;
    // The checker's dialog is open.
    virtual bool ShowingDialogForm() const = 0;
    // The control being checked, nullptr when none.
    virtual QWidget* CheckingControl() const = 0;
    // A check has started and has not ended yet (its closing message included).
    virtual bool InSequenceChecking() const = 0;
    virtual void CancelCheck() = 0;
    // Checks a rich-text control.
    virtual void CheckRichText(QTextEdit* AControl) = 0;
};

// Hooks that other parts of the program plug into the frame.
class TqvRichViewHooks {
public:
    // The face picker shown in the face drop-down, ASelected selected at
    // first: it calls AChoose with the index of the chosen face. By default
    // the grid picker of CreateFacePicker; when emptied, a menu of the faces.
    using TFacePickerFactory =
        std::function<QWidget*(QWidget* AParent, int ASelected, std::function<void(int)> AChoose)>;
    static TFacePickerFactory& FacePickerFactory();
    // The grid of the face pictures (TqvImagePicker, "ipFace").
    static QWidget* CreateFacePicker(QWidget* AParent, int ASelected, std::function<void(int)> AChoose);
    // The attachment strip beside the document; by default the record's
    // attachment list (CreateAttachmentStrip); when emptied there is none.
    struct TAttachmentStrip {
        QWidget* Widget = nullptr;
        std::function<void(TDataSource*)> SetDataSource;
        std::function<void(const QString&)> SetDataField;
        std::function<void(bool)> SetAutoHide;
        std::function<void(bool)> SetReadOnly;
        std::function<void()> Add;
        std::function<void()> AddLink;
    };
    using TAttachmentStripFactory = std::function<TAttachmentStrip(QWidget* AParent)>;
    static TAttachmentStripFactory& AttachmentStripFactory();
    // A TqvDBAttachmentsEdit.
    static TAttachmentStrip CreateAttachmentStrip(QWidget* AParent);
    // The spell check of a control; without one the command does nothing.
    static std::function<void(QTextEdit*)>& SpellCheck();
    // The spell checker the frames use when one is set (before SpellCheck).
    static IqvRichViewSpeller*& Speller();
    // Whether a printer is installed (tests replace it).
    static std::function<bool()>& HasPrinter();
};

class TqvDBRichViewEditFrame : public TqvBaseFrame {
    Q_OBJECT
public:
    explicit TqvDBRichViewEditFrame(QWidget* AOwner = nullptr);
    ~TqvDBRichViewEditFrame() override;

    TDBRichViewEditDx* rveMain() const { return FrveMain; }
    QToolBar* tbMain() const { return FtbMain; }
    QToolBar* tbAdvance() const { return FtbAdvance; }
    QMenu* pmEdit() const { return FpmEdit; }
    QMenu* pmReadOnly() const { return FpmReadOnly; }
    QComboBox* cbFontName() const { return FcbFontName; }
    QComboBox* cbFontSize() const { return FcbFontSize; }
    QLabel* lblNotice() const { return FlblNotice; }
    // A command by its name ("actFmtBold", "rvActionPrint"...).
    QAction* Action(const QString& AName) const;
    // The context menu that right clicks show now.
    QMenu* CurrentContextMenu() const;

    const QList<TRVTextStyle>& TextStyles() const { return FTextStyles; }
    // The name of the caret's text style ("Normal text" when it has none).
    QString CurrentStyleName() const;
    // Applies the first style of a name at the caret (or to the selection).
    void ApplyStyle(const QString& AName);

    void InitStyle();
    void SetDefaultFont(const QString& AFontName, int AFontSize, const QColor& AFontColor);
    void SetToolbarVisibleAndAdvancedEdit(bool AToolbarVisible, bool AAdvancedEdit);
    bool ToolbarVisible() const;
    void SetToolbarVisible(bool AValue) { SetToolbarVisibleAndAdvancedEdit(AValue, FAdvancedEdit); }
    bool AdvancedEdit() const { return FAdvancedEdit; }
    void SetAdvancedEdit(bool AValue);
    bool AllowEditAttachment() const;
    void SetAllowEditAttachment(bool AValue);
    void SetAttachmentsDataSource(TDataSource* ADataSource);
    void SetAttachmentsDataField(const QString& AField);
    // The strip takes no additions, removals or moves, and the commands that
    // add attachments are off; opening and saving stay.
    bool AttachmentsReadOnly() const { return FAttachmentsReadOnly; }
    void SetAttachmentsReadOnly(bool AValue);
    void SetLiveSpelling(bool /*AValue*/) {}
    QWidget* AttachmentStrip() const { return FAttachments.Widget; }

    void PageSetup();
    void Print();
    void PrintPreview();
    void SpellCheck();
    void CloseFindDialog();
    // Ends the spell check of this frame's document, if one runs.
    void CloseSpellCheckDialog();
    // Prints the document on a printer without a dialog.
    void PrintTo(QPrinter& APrinter);
    // The one printer of the whole program that every frame's page setup,
    // preview and print use, so a page setup made in one editor holds in all.
    // Made on first use, freed when the application ends.
    static QPrinter& Printer();
    static bool HasSharedPrinter();
    // Frees it (program end; tests).
    static void FreeSharedPrinter();

    // The user's default paragraph and page settings, for a null field.
    void ApplyEmptyDocumentDefaults(const TqvRichViewEditOptions& AOptions);
    // Inserts a file's text at the caret (".rtf" as RTF); a warning and no
    // change when it cannot be read.
    bool InsertTextFromFile(const QString& AFileName);
    // Inserts a picture file; a warning when it cannot be read.
    bool InsertPictureFile(const QString& AFileName);
    // Inserts a table of the template's look.
    void InsertTable(int ARows, int AColumns);
    // Runs the font size box's rule on a text (10 when not a number).
    void ApplyFontSizeText(const QString& AText);
    // The text typed into the size box, on Enter or when the box is left: a
    // size from 1 to 1638 applies, another number is refused with a message.
    void FontSizeTyped();
    // Sets the font colour (an invalid colour: automatic) and runs it.
    void ApplyFontColor(const QColor& AColor);
    void ApplyBackColor(const QColor& AColor);

    // Reading order from the program's ini file on a Middle-East locale.
    static Qt::LayoutDirection ReadingOrder(const QLocale& ALocale, const QString& AIniFileName);

protected:
    void changeEvent(QEvent* AEvent) override;
    // The skin changed: the document's border takes the skin's border colour.
    bool event(QEvent* AEvent) override;

private:
    // The document's border in the skin's border colour.
    void ApplyBorderColor();
    QAction* AddAction(const char* AName, const QString& ACaption, const QKeySequence& AShortcut,
                       std::function<void()> AHandler, bool ACheckable = false);
    void CreateActions();
    void CreateBars();
    void CreateMenus();
    void UpdateActions();
    void CurTextStyleChanged();
    void ApplyCharFormat(const QTextCharFormat& AFormat);
    void ToggleScript(const QString& AName);
    void ToggleList(int AStyle);
    void ChangeIndent(int ADelta);
    void SetAlignment(Qt::Alignment AAlignment);
    void GrowFont(int ADelta);
    bool CheckPrinter();
    void InsertHyperlink();
    void ShowFind(bool AReplace);
    void FindNext();
    void ParagraphDialog();
    void ListDialog();
    // The program's colour dialog on AStart; true with the chosen colour.
    bool ChooseColor(const QColor& AStart, QColor& AChosen);
    void ParagraphColor();
    void Background();
    void TableCommand(const QString& AName);
    void SplitCells();
    void TableProperties();
    void ItemProperties();
    void FontDialog();
    void Paste();
    void ApplyReadingOrder();

    TDBRichViewEditDx* FrveMain = nullptr;
    QSplitter* FSplitter = nullptr;
    QLabel* FlblNotice = nullptr;
    QPushButton* FbtnEditAsText = nullptr;
    QToolBar* FtbMain = nullptr;
    QToolBar* FtbAdvance = nullptr;
    QMenu* FpmEdit = nullptr;
    QMenu* FpmReadOnly = nullptr;
    QList<QMenu*> FAdvancedSubmenus;
    QComboBox* FcbFontName = nullptr;
    QComboBox* FcbFontSize = nullptr;
    QToolButton* FbtnFace = nullptr;
    QMenu* FpmFace = nullptr;
    QMenu* FsiFontColor = nullptr;
    QMenu* FsiFontBackColor = nullptr;
    QHash<QString, QAction*> FActions;
    QList<TRVTextStyle> FTextStyles;
    TqvRichViewHooks::TAttachmentStrip FAttachments;
    QPointer<TqvFindReplaceDialog> FFindDialog;
    QString FLastFind;
    bool FIgnoreChanges = false;
    // The size box's text was typed and not yet applied.
    bool FFontSizeTyped = false;
    bool FAdvancedEdit = false;
    bool FToolbarWanted = false;
    bool FAttachmentsReadOnly = false;
    int FFaceIndex = 13;
    QColor FFontColor;
    QColor FFontBackColor;
    QString FFontName;
    int FFontSize = 10;
};
