/*
 * Edits a formatted document held in a BLOB column, with tool bars, menus and dialogs around the
 * editor. The editor loads a row's bytes into its document, puts the row into editing on the first
 * change, and writes back when the link asks for it or the focus leaves, but only if the document
 * now saves differently from what was read. The frame keeps its commands in a table of actions
 * looked up by name, so the actions must be created before the bars and menus. Flags raised during
 * loading, writing and refreshing keep the program's own changes from counting as the user's.
 */
#include "qvDBRichViewEditFrm.h"

#include "AnsiCodePage.h"
#include "BusyCursors.h"
#include "DataSet.h"
#include "DataSource.h"
#include "Exception.h"
#include "Format.h"
#include "IniFiles.h"
#include "StateKeepers.h"
#include "qvCompressedField.h"
#include "qvColorPicker.h"
#include "qvDBAttachmentsEdit.h"
#include "qvDialogFactory.h"
#include "qvDialogs.h"
#include "qvGraphicsNormalizer.h"
#include "qvGraphicsUtils.h"
#include "qvHtmlPictureFetch.h"
#include "qvImageList.h"
#include "qvImagePicker.h"
#include "qvImagesFrm.h"
#include "qvMsgBoxUtils.h"
#include "qvMultiLang.h"
#include "qvOfficeTheme.h"
#include "qvPageSetupFrm.h"
#include "qvRichViewDialogs.h"
#include "qvRichViewEditOptions.h"
#include "qvRichViewUtils.h"
#include "qvRtf.h"
#include "qvUIUtils.h"
#include "qvWindowMessages.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QSplitter>
#include <QTextBlock>
#include <QTextList>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <optional>

namespace {

// Custom format property that carries the name of a template style along with the text.
// TemplateStyles and the link made from a dropped address write it, CurrentStyleName reads it
// back. It is counted from UserProperty so that it stays clear of the property numbers Qt uses
// itself.
constexpr int StyleNameProperty = QTextFormat::UserProperty + 17;
// Limit handed to the normalizer for both width and height, the same for inserted, pasted and
// fetched pictures.
constexpr int MaxPictureSide = 1024;
// Left margin added or taken away by one indent command.
constexpr int IndentStep = 24;
// ChangeIndent stops here. The limit is not a multiple of the step: eight steps give 192, the
// ninth would give 216 and is cut to 200, and one step back from there gives 176.
constexpr int MaxIndent = 200;

// Shown as the document when the column is not a BLOB; Reload also marks the editor unsupported
// then, so this text is not written to the column.
const char* const UnsupportedFieldText = "Unsupported field type: BLOB is required";

// A null data set counts as not being edited, so callers may pass the result of a missing field
// straight in.
bool IsEditState(const TDataSet* ADataSet)
{
    return ADataSet && (ADataSet->State() == TDataSetState::dsEdit || ADataSet->State() == TDataSetState::dsInsert);
}

// A data URL's bytes; empty when the name is not one.
QByteArray DataUrlBytes(const QString& AName)
{
    if (!AName.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return {};
    // The first comma parts the header from the content; without one there is nothing to decode.
    const qsizetype comma = AName.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {};
    // The five characters of "data:" are skipped. For "data:image/png;base64,AAAA" the comma is at
    // 21, so the header is the 16 characters "image/png;base64" and the body is "AAAA".
    const QString header = AName.mid(5, comma - 5);
    const QByteArray body = AName.mid(comma + 1).toLatin1();
    if (header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return QByteArray::fromBase64(body);
    // Without the base64 mark the body is percent-encoded text, so "%41" stands for the byte of
    // "A".
    return QByteArray::fromPercentEncoding(body);
}

// Gives the shared list's picture for an index, or a drawn one. There is no check for a negative
// index here; SafeResource passes on an index only after finding it to be zero or more.
QPixmap FaceImage(int AIndex)
{
    if (TqvImagesForm* images = TqvImagesForm::Instance())
        if (AIndex < images->ilFace()->Count()) {
            const QPixmap face = images->ilFace()->Image(AIndex);
            // A picture counts as present once one pixel is not fully transparent. A blank or null
            // picture leaves the loops without returning and falls through to the drawn face.
            const QImage pixels = face.toImage().convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < pixels.height(); ++y)
                for (int x = 0; x < pixels.width(); ++x)
                    if (qAlpha(pixels.pixel(x, y)) != 0)
                        return face;
        }
    // without the shared list (library use, tests) or a theme picture, a
    // plain round face
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 210, 60));
    painter.setPen(Qt::darkGray);
    painter.drawEllipse(1, 1, 17, 17);
    // The last digit of the index tells the drawn faces apart, so index 12 shows a 2.
    painter.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, QString::number(AIndex % 10));
    return pixmap;
}

// Names given to placeholders while their pictures are being fetched. insertFromMimeData adds a
// serial number to it, SafeResource draws the grey box for it, and TakeFetchedPicture looks for
// the complete name.
const QString PendingPicturePrefix = QStringLiteral("qvpending:");

// What stands in for a picture being fetched.
QPixmap PendingPicture()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(235, 235, 235));
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 15, 15);
    return pixmap;
}

// The resources a document may have: embedded pictures, face pictures and the
// placeholders of pictures being fetched.
QVariant SafeResource(int AType, const QUrl& AName)
{
    // Resources other than pictures, such as a linked style sheet, get an empty answer.
    if (AType != QTextDocument::ImageResource)
        return {};
    const QString name = AName.toString();
    if (name.startsWith(PendingPicturePrefix))
        return PendingPicture();
    // A negative result means the name is not that of a face picture, and the name is then tried
    // as a data URL.
    const int face = TRichViewUtils::FaceImageIndex(name);
    if (face >= 0)
        return FaceImage(face);
    // A web address or a file name yields no bytes here and so ends in an empty answer; this
    // function does not go and get it.
    const QByteArray bytes = DataUrlBytes(name);
    if (bytes.isEmpty())
        return {};
    // The encoded bytes are returned as they are, since Qt's picture handling takes a byte array
    // and decodes it itself.
    return bytes;
}

// Document that answers resource requests through SafeResource. It serves as the document on
// screen and also as the scratch document for pasted HTML, for RTF files and for re-reading stored
// bytes, so the same rule holds while foreign content is still being parsed.
class TSafeDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    // Qt asks here for a resource the document does not hold yet; pictures registered with
    // addResource are found before that.
    QVariant loadResource(int AType, const QUrl& AName) override { return SafeResource(AType, AName); }
};

// Turns a picture into a data URL, which serves as its name in the document. The picture thus
// travels inside the document's own text and needs no separate store.
QString DataUrl(const TqvGraphic& AGraphic)
{
    QByteArray bytes = AGraphic.Data;
    QByteArray format = AGraphic.Format;
    // JPEG and PNG bytes are kept as they came, which avoids a second lossy encoding. Any other
    // format, or a picture with pixels but no bytes, such as one from the clipboard, is encoded as
    // PNG.
    if (bytes.isEmpty() || (format != "jpeg" && format != "png")) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        AGraphic.Image.save(&buffer, "PNG");
        format = "png";
    }
    return QString::fromLatin1("data:image/" + format + ";base64," + bytes.toBase64());
}

// Reads a message from the shared text store through a pointer to its getter. The store is asked
// at the time of the call, so a text is not held on to between uses.
QString Text(QString (TqvRSStore::*AText)() const)
{
    return (TqvRSStore::Sole()->*AText)();
}

// Builds the eight styles the editor starts with. Their order matters: the first is taken as the
// normal style in many places, and InitStyle copies the ones at index 6 and 7. The names matter
// too, as ApplyStyle, SetDefaultFont and InsertHyperlink search by them.
QList<TRVTextStyle> TemplateStyles()
{
    auto style = [](const char* AName, int ASize, QColor AColor, bool ABold, bool AItalic, bool AUnderline,
                    QTextCharFormat::VerticalAlignment AAlign = QTextCharFormat::AlignNormal) {
        TRVTextStyle result;
        result.Name = QString::fromLatin1(AName);
        QTextCharFormat& f = result.Format;
        f.setFontFamilies({QStringLiteral("Arial")});
        f.setFontPointSize(ASize);
        f.setFontWeight(ABold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(AItalic);
        f.setFontUnderline(AUnderline);
        f.setVerticalAlignment(AAlign);
        // An invalid colour leaves the foreground unset, so the text is drawn in the palette's
        // colour rather than in a fixed black.
        if (AColor.isValid())
            f.setForeground(AColor);
        // The format carries its own style name, which lets CurrentStyleName recognise the text
        // later.
        f.setProperty(StyleNameProperty, result.Name);
        return result;
    };
    return {style("Normal text", 10, QColor(), false, false, false),
            style("Heading", 10, QColor(Qt::blue), true, false, false),
            style("Subheading", 10, QColor(0, 0, 128), true, false, false),
            style("Keywords", 10, QColor(128, 0, 0), false, true, false),
            style("Jump 1", 10, QColor(0, 128, 0), false, false, true),
            style("Jump 2", 10, QColor(0, 128, 0), false, false, true),
            style("Superscript", 9, QColor(), false, false, false, QTextCharFormat::AlignSuperScript),
            style("Subscript", 9, QColor(), false, false, false, QTextCharFormat::AlignSubScript)};
}

// Sizes offered in the drop-down list. The box takes typed sizes as well, so this is a choice of
// common ones and not the limit.
const QStringList FontSizes = {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48",
                               "72"};
// The sizes the size box takes, in points.
constexpr int MinFontSize = 1;
// Checked by FontSizeTyped before a typed number reaches the document; 1639 is refused with a
// message naming both limits.
constexpr int MaxFontSize = 1638;

} // namespace

// ---------------------------------------------------------------------------
// Hooks

namespace {

// The face pictures as a list of their own (the shared list's pictures, or
// the drawn stand-in where the theme has none), for the picker to show.
TqvImageList* ShownFaces(QObject* AOwner)
{
    // With no shared image form, 20 drawn faces named "1" to "20" are offered, the same count that
    // the fallback menu in CreateBars uses.
    TqvImagesForm* images = TqvImagesForm::Instance();
    const int count = images ? images->ilFace()->Count() : 20;
    // An empty size from the shared list would leave the pictures no room, so the size of the
    // drawn face is used instead.
    const QSize size = images && !images->ilFace()->ImageSize().isEmpty() ? images->ilFace()->ImageSize() : QSize(20, 20);
    QList<TqvImageListEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.append({images ? images->ilFace()->Name(i) : QString::number(i + 1), QString()});
    auto* list = new TqvImageList(AOwner, QStringLiteral("ilFaceShown"), size, entries);
    // The pictures go through FaceImage rather than straight from the shared list, so that a blank
    // theme picture appears as the drawn face, just as it does in the document.
    for (int i = 0; i < count; ++i)
        list->SetImage(i, FaceImage(i));
    return list;
}

} // namespace

// Default face picker: a borderless grid that reports a chosen index through AChoose. Its image
// list is created with the picker as owner.
QWidget* TqvRichViewHooks::CreateFacePicker(QWidget* AParent, int ASelected, std::function<void(int)> AChoose)
{
    auto* picker = new TqvImagePicker(AParent);
    picker->setObjectName(QStringLiteral("ipFace"));
    picker->SetBorderWidth(0);
    picker->SetImages(ShownFaces(picker));
    picker->SetSelImageIndex(ASelected);
    // The callback is assigned after the starting selection was made, so that selection cannot
    // insert a face by itself. A negative index means nothing is selected and is not passed on.
    picker->OnChange = [picker, AChoose = std::move(AChoose)] {
        if (picker->SelImageIndex() >= 0)
            AChoose(picker->SelImageIndex());
    };
    return picker;
}

// Wraps the attachments widget in a set of callbacks, so that the frame can drive a strip without
// knowing its class. The callbacks keep a plain pointer to the widget and may be called only while
// it lives.
TqvRichViewHooks::TAttachmentStrip TqvRichViewHooks::CreateAttachmentStrip(QWidget* AParent)
{
    auto* strip = new TqvDBAttachmentsEdit(AParent);
    TAttachmentStrip result;
    result.Widget = strip;
    result.SetDataSource = [strip](TDataSource* ADataSource) { strip->SetDataSource(ADataSource); };
    result.SetDataField = [strip](const QString& AField) { strip->SetDataField(AField); };
    result.SetAutoHide = [strip](bool AValue) { strip->SetAutoHide(AValue); };
    result.SetReadOnly = [strip](bool AValue) { strip->SetReadOnly(AValue); };
    result.Add = [strip] { strip->Add(); };
    result.AddLink = [strip] { strip->AddLink(); };
    return result;
}

// Returns the factory by reference so that a program can put its own in place. It is read while
// the frame builds its bars, so a replacement must be set before the frame is created. An empty
// factory makes the frame use a plain menu of numbered faces.
TqvRichViewHooks::TFacePickerFactory& TqvRichViewHooks::FacePickerFactory()
{
    static TFacePickerFactory factory = &TqvRichViewHooks::CreateFacePicker;
    return factory;
}

// Replaceable in the same way and read in the frame's constructor. With an empty factory the frame
// has no strip, and its attachment calls then find empty callbacks and do nothing.
TqvRichViewHooks::TAttachmentStripFactory& TqvRichViewHooks::AttachmentStripFactory()
{
    static TAttachmentStripFactory factory = &TqvRichViewHooks::CreateAttachmentStrip;
    return factory;
}

// Simple spelling hook, used when no Speller is set. It starts out empty, and the spell check
// command then does nothing.
std::function<void(QTextEdit*)>& TqvRichViewHooks::SpellCheck()
{
    static std::function<void(QTextEdit*)> check;
    return check;
}

// Speller with a dialog of its own, preferred over the SpellCheck hook. This is a plain pointer,
// so whoever sets it must keep the object alive or set it back to null.
IqvRichViewSpeller*& TqvRichViewHooks::Speller()
{
    static IqvRichViewSpeller* speller = nullptr;
    return speller;
}

// Tells whether printing makes sense here. It is asked once in the frame's constructor to hide the
// tool bar's print buttons, and again by CheckPrinter before each print command. It is called
// without a test for emptiness, so a replacement must be callable.
std::function<bool()>& TqvRichViewHooks::HasPrinter()
{
    static std::function<bool()> hasPrinter = [] { return !QPrinterInfo::availablePrinters().isEmpty(); };
    return hasPrinter;
}

// ---------------------------------------------------------------------------
// TDBRichViewEditDx

TDBRichViewEditDx::TDBRichViewEditDx(QWidget* AParent) : QTextEdit(AParent)
{
    setObjectName(QStringLiteral("rveMain"));
    // a document that loads nothing but embedded and face pictures
    setDocument(new TSafeDocument(this));
    setAcceptRichText(true);
    // The link calls back for two things: the field or the row changed and must be shown, or the
    // record is about to need what the editor holds.
    FLink.OnDataChange = [this] { DataChanged(); };
    FLink.OnUpdateData = [this] { UpdateRecord(); };
    TUIUtils::ConnectGuarded(this, &QTextEdit::textChanged, this, &TDBRichViewEditDx::UserChanged);
    TUIUtils::ConnectGuarded(this, &QTextEdit::currentCharFormatChanged, this, &TDBRichViewEditDx::CurrentStyleChanged);
    // With no field linked yet, this leaves the editor read-only from the start.
    UpdateEditing();
}

// The callbacks are removed before the link lets go of its data source. Otherwise a notice sent
// during the detaching would reach DataChanged on a widget that is being destroyed.
TDBRichViewEditDx::~TDBRichViewEditDx()
{
    FLink.OnDataChange = nullptr;
    FLink.OnUpdateData = nullptr;
    FLink.SetDataSource(nullptr);
}

void TDBRichViewEditDx::SetDataSource(TDataSource* AValue)
{
    FLink.SetDataSource(AValue);
    DataChanged();
}

// Setting the same name again changes nothing, so the caret and the undo history survive it.
void TDBRichViewEditDx::SetDataField(const QString& AValue)
{
    if (AValue == FLink.FieldName())
        return;
    FLink.SetFieldName(AValue);
    // A document loaded from the former field must not pass for that of the new one. With the flag
    // cleared, neither the snapshot test in DataChanged nor the comparison in Reload can keep it.
    FLoaded = false;
    DataChanged();
}

void TDBRichViewEditDx::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
    UpdateEditing();
}

// The column's content in its unpacked form, which is what the snapshot and FLoadedBytes are
// compared with. Without a field the result is empty, the same as for an empty column.
QByteArray TDBRichViewEditDx::StoredContent() const
{
    TField* field = FLink.Field();
    if (!field)
        return {};
    try {
        return TCompressedField::SaveToBytes(*field);
    } catch (const Exception&) {
        // content that does not inflate is read as it is stored
        return field->AsBytes();
    }
}

// Brings the editor in line with the link after a notice or a change of source or field. It either
// clears the editor, keeps the document on screen, or leaves the work to Reload.
void TDBRichViewEditDx::DataChanged()
{
    // UpdateRecord's own write to the field may come back as a notice; reloading then would
    // replace the document in the middle of saving it.
    if (FWriting)
        return;
    TField* field = FLink.Field();
    if (!field) {
        // Clearing the document raises textChanged, and the flag keeps UserChanged from taking
        // that for typing.
        FLoading = true;
        clear();
        FLoading = false;
        FLoaded = false;
        FUnsupported = false;
        FModified = false;
        // The next row starts out as readable. The signal hides the notice that the former row's
        // unreadable document had brought up.
        if (!FReadable) {
            FReadable = true;
            emit ReadableChanged(true);
        }
        UpdateEditing();
        emit CurrentStyleChanged();
        return;
    }
    // Putting the row into editing raises a notice too, at a moment when the first typed letter is
    // on screen but not in the field. If the field still holds what it held just before, the
    // document stays and the letter is not lost.
    if (FHasSnapshot && FLoaded && StoredContent() == FSnapshot) {
        UpdateEditing();
        return;
    }
    Reload();
    emit CurrentStyleChanged();
}

// Loads the field's document unless the one on screen already matches. Both callers, DataChanged
// and UserChanged, make sure first that there is a field; here it is used unchecked.
void TDBRichViewEditDx::Reload()
{
    TField* field = FLink.Field();
    const bool hadFocus = hasFocus();
    // Raises FLoading for the rest of the method and lowers it on every way out, including the
    // early returns and an exception from the loader. A flag left raised would make UserChanged
    // ignore real typing from then on.
    struct TLoading {
        bool& Flag;
        explicit TLoading(bool& AFlag) : Flag(AFlag) { Flag = true; }
        ~TLoading() { Flag = false; }
        TLoading(const TLoading&) = delete;
        TLoading& operator=(const TLoading&) = delete;
    } loading(FLoading);
    // Remembered so that ReadableChanged is sent only when the state really changes.
    const bool wasReadable = FReadable;
    // A column of another type gets an explanation in place of its value. FUnsupported then makes
    // the editor read-only and stops UpdateRecord from saving that explanation.
    if (!field->IsBlob()) {
        setPlainText(QString::fromLatin1(UnsupportedFieldText));
        document()->clearUndoRedoStacks();
        FUnsupported = true;
        FLoaded = false;
        FModified = false;
        UpdateEditing();
        return;
    }
    FUnsupported = false;
    const QByteArray stored = StoredContent();
    // the document on screen already is the stored one: keep caret and undo
    const bool same = FLoaded && FReadable && !FModified &&
                      ((stored == FLoadedBytes && !document()->isModified()) ||
                       TRichViewUtils::SaveDocument(*document()) == stored);
    // The document counts as the stored one if it was loaded and readable, has no pending edit,
    // and either came from these very bytes unmodified or saves to exactly these bytes. The cheap
    // comparison comes first, since saving the document takes more work.
    if (same) {
        // The bytes differ from those last loaded, yet the document saves to them. They become the
        // new baseline, so a later UpdateRecord compares with what the column holds now.
        if (stored != FLoadedBytes) {
            // the document on screen writes exactly the stored bytes
            FLoadedBytes = stored;
            FDocumentAsRead = stored;
            FHasDocumentAsRead = true;
            NoteDocumentAsShown();
        }
        UpdateEditing();
        return;
    }
    // Null and empty are told apart for the signal below: the frame applies its defaults for a new
    // document to a null column, not to one that holds an empty value.
    const bool isNull = field->IsNull();
    clear();
    // Page background and margins belong to the root frame's format. A fresh format keeps those of
    // the row shown before from appearing around the new document.
    document()->rootFrame()->setFrameFormat(QTextFrameFormat());
    bool readable = true;
    // An empty column skips the loading and stays readable, so the user can begin a new document
    // in it.
    if (!stored.isEmpty()) {
        if (TRichViewUtils::IsStoredDocument(stored)) {
            TRichViewUtils::LoadDocument(stored, *document());
        } else {
            // The content is in a form the loader does not know. The editor then shows the
            // companion text and turns read-only until EditAsPlainText is called.
            readable = false;
            // The companion column is found by name: for a field "Notes" it is "NotesPlainText".
            // If the data set has none, the editor shows an empty text.
            const TField* plainText = field->DataSet()->FindField(field->FieldName() + QStringLiteral("PlainText"));
            setPlainText(plainText ? plainText->AsString() : QString());
        }
    }
    FReadable = readable;
    FLoaded = true;
    FModified = false;
    FLoadedBytes = stored;
    // Sent before the undo history and the modified mark are reset, and while FLoading is still
    // raised. Defaults that a listener applies now are therefore neither an undo step nor an edit
    // by the user.
    if (readable)
        emit DocumentWasLoaded(isNull);
    document()->clearUndoRedoStacks();
    document()->setModified(false);
    // an empty column's document is taken as shown (with the defaults of a
    // new document); any other is read again only when the user changed it
    FHasDocumentAsRead = readable && stored.isEmpty();
    // With no baseline taken here, DocumentAsRead builds it later from FLoadedBytes, which spares
    // rows that are just looked at a second reading.
    FDocumentAsRead = FHasDocumentAsRead ? TRichViewUtils::SaveDocument(*document()) : QByteArray();
    NoteDocumentAsShown();
    if (wasReadable != readable)
        emit ReadableChanged(readable);
    // Gives the focus back to the editor if it had it when the loading began.
    if (hadFocus)
        setFocus();
    UpdateEditing();
}

// Lets the user go on with the text that stands in for an unreadable document. It does nothing for
// a readable document, an unsupported column or a missing field.
void TDBRichViewEditDx::EditAsPlainText()
{
    if (FReadable || FUnsupported || !FLink.Field())
        return;
    // This flag is what held back StartEditing and UpdateRecord; both accept the document from
    // here on.
    FReadable = true;
    document()->clearUndoRedoStacks();
    // the text shown is what the user agreed to edit: left as it is, the
    // column keeps its document
    FDocumentAsRead = TRichViewUtils::SaveDocument(*document());
    FHasDocumentAsRead = true;
    NoteDocumentAsShown();
    UpdateEditing();
    // Hides the frame's notice, which follows this signal.
    emit ReadableChanged(true);
}

// Puts the row into editing if it is not there yet and marks the document as modified. It returns
// false, with nothing marked, when the editor may not change the field or the data set refuses.
bool TDBRichViewEditDx::StartEditing()
{
    TField* field = FLink.Field();
    if (!field || !FLoaded || !FReadable || FUnsupported || FReadOnly)
        return false;
    if (!IsEditState(field->DataSet())) {
        // Taken before the data set changes state, so that DataChanged can compare the field with
        // it during the call to Edit.
        FSnapshot = StoredContent();
        FHasSnapshot = true;
        bool ok = false;
        {
            // The snapshot is dropped at the end of this block even if Edit throws. Were it to
            // stay, a later notice could be answered with the document on screen although that had
            // been edited since.
            const TClosingCall dropSnapshot(
                [this] {
                    FHasSnapshot = false;
                    FSnapshot.clear();
                },
                "dropping the snapshot of a rich text");
            ok = FLink.Edit();
        }
        if (!ok)
            return false;
    }
    // Marks the intention to edit, not a proven difference. UpdateRecord compares the documents
    // before it touches the column.
    FModified = true;
    return true;
}

// Runs after the change is already in the document, as textChanged reports it afterwards. A change
// that cannot be accepted therefore has to be undone by showing the stored content again.
void TDBRichViewEditDx::UserChanged()
{
    if (FLoading || FWriting)
        return;
    // Further typing ends here, so the checks and the snapshot are made for the first change and
    // not for each letter.
    if (FModified && IsEditState(FLink.Field() ? FLink.Field()->DataSet() : nullptr))
        return;
    if (!FLink.Field())
        return;
    // FLoaded is cleared so that Reload cannot take the document on screen for the stored one and
    // keep it. The rejected change then disappears.
    if (!StartEditing()) {
        // the row cannot take the change: show what it holds
        FLoaded = false;
        FModified = false;
        Reload();
    }
}

// Writes the document into the field. It runs when the link asks for the data and when the editor
// loses the focus, and returns at once if there is no pending edit or the row is not being edited.
void TDBRichViewEditDx::UpdateRecord()
{
    TField* field = FLink.Field();
    if (!FModified || !field || !FReadable || FUnsupported || !IsEditState(field->DataSet()))
        return;
    {
        FWriting = true;
        // Lowers the flag at the end of the block, also after the early return below or an
        // exception. A flag left raised would make DataChanged ignore later rows.
        const TClosingCall written([this] { FWriting = false; }, "ending the writing of a rich text");
        const QByteArray bytes = TRichViewUtils::SaveDocument(*document());
        // The document on screen and the bytes just taken agree at this point, so the mark is
        // cleared before it is decided whether they need writing.
        document()->setModified(false);
        if (WritesDocumentAsRead(bytes)) {
            // a change taken back (a letter typed and deleted, a format set
            // and reset) leaves the column as it was
            FModified = false;
            return;
        }
        // the record's plain text of these bytes is the one shown: nobody
        // reads them again for it
        const QString plain = TRichViewUtils::GetPlainText(*document(), false);
        // Noted before the field is written, so that a reader who reacts to the write already
        // finds the text for these bytes.
        TRichViewUtils::NotePlainText(bytes, plain);
        TCompressedField::LoadFromBytes(*field, bytes);
        // The written bytes become the baseline for Reload and for the next comparison. Without
        // this, the next notice would find the column different from FLoadedBytes, and an edit
        // taken back to the older state would be judged against the wrong document.
        FLoadedBytes = bytes;
        FDocumentAsRead = bytes;
        FHasDocumentAsRead = true;
        NoteDocumentAsShown();
        // The companion column follows the document when the data set has one. Its text is
        // trimmed, while the text noted for the bytes is kept untrimmed.
        if (TField* plainText = field->DataSet()->FindField(field->FieldName() + QStringLiteral("PlainText")))
            plainText->SetAsString(plain.trimmed());
    }
    FModified = false;
}

// Keeps the length of the document that serves as baseline. Call it whenever that baseline
// changes, because WritesDocumentAsRead relies on the two belonging together.
void TDBRichViewEditDx::NoteDocumentAsShown()
{
    FCharactersAsRead = document()->characterCount();
}

// Tells whether saving would leave the column as it was. If the baseline has not been built, a
// differing length settles it: 120 characters at reading and 121 now means a change, without
// loading the old bytes again. Equal lengths prove nothing, as a format may have changed, so the
// bytes are compared then.
bool TDBRichViewEditDx::WritesDocumentAsRead(const QByteArray& ABytes)
{
    // Documents of different lengths differ in their text, and so in the
    // bytes they write: the document as read need not be read again to know.
    if (!FHasDocumentAsRead && FCharactersAsRead >= 0 && document()->characterCount() != FCharactersAsRead)
        return false;
    return ABytes == DocumentAsRead();
}

// Gives the baseline that edits are compared with, building it on first need by loading
// FLoadedBytes and saving them again. The result is a reference to a member, so it changes with
// the next load or save.
const QByteArray& TDBRichViewEditDx::DocumentAsRead()
{
    if (!FHasDocumentAsRead) {
        // read into a document of the same defaults as the one on screen, so
        // that bytes of another writer or written under another default font
        // compare by what they show
        TSafeDocument read;
        read.setDefaultFont(document()->defaultFont());
        read.setDefaultStyleSheet(document()->defaultStyleSheet());
        read.setDefaultTextOption(document()->defaultTextOption());
        TRichViewUtils::LoadDocument(FLoadedBytes, read);
        FDocumentAsRead = TRichViewUtils::SaveDocument(read);
        FHasDocumentAsRead = true;
    }
    return FDocumentAsRead;
}

// Works out the widget's read-only state from four conditions: the host's wish, a linked field, a
// readable document and a supported column type. Call it after changing any of these.
void TDBRichViewEditDx::UpdateEditing()
{
    QTextEdit::setReadOnly(FReadOnly || !FLink.Field() || !FReadable || FUnsupported);
}

// Inserts a picture at the caret, in place of a selection. The picture is passed by value because
// the normalizer changes it. The cursor would edit even a read-only editor, so the caller checks
// that first.
void TDBRichViewEditDx::InsertGraphic(TqvGraphic AGraphic)
{
    TGraphicNormalizer::Normalize(AGraphic, MaxPictureSide, MaxPictureSide);
    const QString name = DataUrl(AGraphic);
    // The decoded picture is registered under its data URL, so it need not be decoded from that
    // long name to be drawn.
    document()->addResource(QTextDocument::ImageResource, QUrl(name), AGraphic.Image);
    QTextImageFormat format;
    format.setName(name);
    textCursor().insertImage(format);
}

// Stores a face by its name alone; SafeResource turns the name back into a picture when the
// document is drawn. The document therefore holds no pixels for it, and a change of theme can
// change its look.
void TDBRichViewEditDx::InsertFace(int AIndex)
{
    QTextImageFormat format;
    format.setName(TRichViewUtils::FaceImageName(AIndex));
    format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    textCursor().insertImage(format);
}

// Decides by the address scheme, ignoring case. Web, FTP and mail addresses open directly, file
// addresses need a confirmation, and the rest is refused, including an address with no scheme at
// all.
TLinkAction TDBRichViewEditDx::LinkActionOf(const QUrl& AUrl)
{
    const QString scheme = AUrl.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp") ||
        scheme == QLatin1String("mailto"))
        return TLinkAction::laOpen;
    if (scheme == QLatin1String("file"))
        return TLinkAction::laAsk;
    return TLinkAction::laRefuse;
}

// The function that opens an address outside the program. It can be replaced, and when it is set
// to empty ActivateLink reports failure.
std::function<bool(const QUrl&)>& TDBRichViewEditDx::UrlOpener()
{
    static std::function<bool(const QUrl&)> opener = [](const QUrl& AUrl) { return QDesktopServices::openUrl(AUrl); };
    return opener;
}

// Returns true only if the opener ran and reported success. A refused scheme, a declined question
// and a missing opener each give false.
bool TDBRichViewEditDx::ActivateLink(const QUrl& AUrl)
{
    switch (LinkActionOf(AUrl)) {
    case TLinkAction::laOpen:
        break;
    case TLinkAction::laAsk:
        // The question has No as its default answer, so pressing Enter without reading it does not
        // open the file.
        if (!TMsgBoxUtils::ShowYesNo(Format(Text(&TqvRSStore::ConfirmOpenFileLinkFmt), AUrl.toLocalFile()),
                                     TMsgBoxResult::mbrNo, this))
            return false;
        break;
    case TLinkAction::laRefuse:
        TMsgBoxUtils::ShowWarning(Format(Text(&TqvRSStore::LinkCannotBeOpenedFmt), AUrl.toString()), this);
        return false;
    }
    return UrlOpener() && UrlOpener()(AUrl);
}

bool TDBRichViewEditDx::IsPendingPictureName(const QString& AName)
{
    return AName.startsWith(PendingPicturePrefix);
}

// Turns HTML into a fragment for the editor, working in a scratch document. Face pictures are
// kept, embedded ones are normalized, remote ones get a placeholder if they may be fetched, and
// pictures that fit none of these are removed while the text around them stays.
QTextDocumentFragment TDBRichViewEditDx::ReadHtmlSafely(const QString& AHtml, const QFont& ADefaultFont,
                                                        const std::function<QString(const QUrl&)>& APendingName)
{
    TSafeDocument document;
    document.setDefaultFont(ADefaultFont);
    document.setHtml(AHtml);
    // walk the pictures from the end, so removals keep earlier positions
    QList<QPair<int, int>> images;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images.append({it.fragment().position(), it.fragment().length()});
    QTextCursor cursor(&document);
    // the remote pictures that may be fetched: the first ones of the text
    int remoteLeft = TqvHtmlPictureFetch::MaxPictures;
    QSet<int> fetched;
    // A caller that passes no function for names gets no remote pictures: nothing is marked here,
    // and the second pass removes them as not embedded.
    if (APendingName)
        for (const QPair<int, int>& image : images) {
            QTextCursor at(&document);
            at.setPosition(image.first);
            at.setPosition(image.first + image.second, QTextCursor::KeepAnchor);
            const QTextImageFormat format = at.charFormat().toImageFormat();
            if (remoteLeft > 0 && format.isValid() && TqvHtmlPictureFetch::AllowedAddress(QUrl(format.name()))) {
                // Keyed by position. This stays valid in the second pass, which works from the end
                // and so shifts only the text behind the pictures still to come.
                fetched.insert(image.first);
                --remoteLeft;
            }
        }
    for (auto it = images.crbegin(); it != images.crend(); ++it) {
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        QTextImageFormat format = cursor.charFormat().toImageFormat();
        // If the selection yields no picture format, the first fragment of the block is asked
        // instead.
        if (!format.isValid()) {
            const QTextFragment fragment = document.findBlock(it->first).begin().fragment();
            format = fragment.charFormat().toImageFormat();
        }
        const QString name = format.name();
        if (TRichViewUtils::FaceImageIndex(name) >= 0)
            continue;
        // The placeholder takes the picture's place under a new name. Width and height are dropped
        // so that the picture from the net appears in its own size later.
        if (fetched.contains(it->first)) {
            format.setName(APendingName(QUrl(name)));
            format.clearProperty(QTextFormat::ImageWidth);
            format.clearProperty(QTextFormat::ImageHeight);
            cursor.setCharFormat(format);
            continue;
        }
        const QByteArray bytes = DataUrlBytes(name);
        try {
            // Thrown to reach the handler below, so that a picture without bytes and one whose
            // bytes cannot be read are removed by the same code.
            if (bytes.isEmpty())
                throw EInvalidGraphic(QStringLiteral("not embedded"));
            TqvGraphic graphic = TqvGraphic::FromData(bytes);
            // A picture within the limits keeps its name and the size the HTML gave it. Just the
            // changed ones need a new data URL, a new resource and a size of their own.
            if (TGraphicNormalizer::Normalize(graphic, MaxPictureSide, MaxPictureSide) ==
                TNormalizeResult::nrUnchanged)
                continue;
            const QString newName = DataUrl(graphic);
            document.addResource(QTextDocument::ImageResource, QUrl(newName), graphic.Image);
            format.setName(newName);
            format.clearProperty(QTextFormat::ImageWidth);
            format.clearProperty(QTextFormat::ImageHeight);
            cursor.setCharFormat(format);
        } catch (const Exception&) {
            // Takes out the picture alone. Earlier positions in the list are unaffected, because
            // the pass runs from the end.
            cursor.removeSelectedText();
        }
    }
    return QTextDocumentFragment(&document);
}

// Gives the widget the same rule for resources as its document.
QVariant TDBRichViewEditDx::loadResource(int AType, const QUrl& AName)
{
    return SafeResource(AType, AName);
}

// Pictures and addresses are accepted in addition to what the base class takes, since
// insertFromMimeData has its own handling for both.
bool TDBRichViewEditDx::canInsertFromMimeData(const QMimeData* ASource) const
{
    return ASource->hasImage() || ASource->hasUrls() || QTextEdit::canInsertFromMimeData(ASource);
}

// Handles pasting and dropping. Data often comes in several forms at once, and the order of the
// tests sets which one wins: a picture, then addresses, then HTML, then plain text.
void TDBRichViewEditDx::insertFromMimeData(const QMimeData* ASource)
{
    if (isReadOnly())
        return;
    if (ASource->hasImage()) {
        TqvGraphic graphic;
        // Only the pixels are filled in; with no encoded bytes DataUrl writes them as PNG.
        graphic.Image = qvariant_cast<QImage>(ASource->imageData());
        graphic.Format = "png";
        if (!graphic.Image.isNull())
            InsertGraphic(graphic);
        return;
    }
    if (ASource->hasUrls()) {
        bool inserted = false;
        for (const QUrl& url : ASource->urls()) {
            // A local file is first tried as a picture. If it cannot be read as one, the exception
            // leads on to the link below, so a dropped picture shows up and a dropped text file
            // becomes a link.
            if (url.isLocalFile()) {
                try {
                    InsertGraphic(TqvGraphic::LoadFromFile(url.toLocalFile()));
                    inserted = true;
                    continue;
                } catch (const Exception&) {
                    // no picture this program reads: the file is dropped in as a link below
                }
            }
            // a dropped address becomes a link
            QTextCharFormat format = currentCharFormat();
            // The link's look is set by hand in the same colour and underline as the "Jump 1"
            // style, whose name it also carries.
            format.setAnchor(true);
            format.setAnchorHref(url.toString());
            format.setFontUnderline(true);
            format.setForeground(QColor(0, 128, 0));
            format.setProperty(StyleNameProperty, QStringLiteral("Jump 1"));
            textCursor().insertText(url.toString(), format);
            inserted = true;
        }
        // An empty list of addresses inserts nothing and falls through, so the HTML or text that
        // came with it is still used.
        if (inserted)
            return;
    }
    if (ASource->hasHtml()) {
        // Filled by the name function while the HTML is being read. The fetches begin after the
        // fragment has been inserted, so a placeholder is in the document before its picture can
        // arrive.
        QList<QPair<QString, QUrl>> remote;
        auto pendingName = [this, &remote](const QUrl& AUrl) {
            // The serial number grows with each placeholder of this editor, which keeps the
            // answers of two pastes apart even if both name the same address.
            const QString name = PendingPicturePrefix + QString::number(++FPendingSerial);
            remote.append({name, AUrl});
            return name;
        };
        textCursor().insertFragment(ReadHtmlSafely(ASource->html(), FPasteFont, pendingName));
        // The fetcher is created with the first remote picture and used again for later pastes.
        if (!remote.isEmpty() && !FPictureFetch)
            FPictureFetch = new TqvHtmlPictureFetch(this);
        for (const auto& [name, url] : remote) {
            // Copied into a plain variable because a structured binding cannot be captured by a
            // lambda in every language standard.
            const QString pending = name;
            // The answer may come after the editor is gone; the guarded pointer is null then and
            // the bytes are dropped.
            QPointer<TDBRichViewEditDx> self(this);
            FPictureFetch->Fetch(url, [self, pending](const QByteArray& ABytes) {
                if (self)
                    self->TakeFetchedPicture(pending, ABytes);
            });
        }
        return;
    }
    if (ASource->hasText())
        textCursor().insertText(ASource->text());
}

// Called when a fetch ends, with empty bytes if it failed. The picture replaces its placeholder
// wherever that stands now, as the user may have typed, moved or deleted text in the meantime.
void TDBRichViewEditDx::TakeFetchedPicture(const QString& APendingName, const QByteArray& ABytes)
{
    QTextDocument* doc = document();
    // the placeholders of that name, from the end, so removals keep earlier positions
    QList<int> places;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat format = it.fragment().charFormat();
                format.isImageFormat() && format.toImageFormat().name() == APendingName)
                for (int i = 0; i < it.fragment().length(); ++i)
                    places.append(it.fragment().position() + i);
    // No placeholder is left, for example because it was deleted or another row is on screen. The
    // picture is then discarded.
    if (places.isEmpty())
        return;
    QString newName;
    QImage image;
    try {
        if (ABytes.isEmpty())
            throw EInvalidGraphic(QStringLiteral("not fetched"));
        TqvGraphic graphic = TqvGraphic::FromData(ABytes);
        TGraphicNormalizer::Normalize(graphic, MaxPictureSide, MaxPictureSide);
        newName = DataUrl(graphic);
        image = graphic.Image;
    } catch (const Exception&) {
        newName.clear(); // the placeholder goes; the text stays
    }
    if (!newName.isEmpty())
        doc->addResource(QTextDocument::ImageResource, QUrl(newName), image);
    QTextCursor cursor(doc);
    // One edit block makes the replacement of several placeholders a single undo step.
    cursor.beginEditBlock();
    for (auto it = places.crbegin(); it != places.crend(); ++it) {
        cursor.setPosition(*it);
        cursor.setPosition(*it + 1, QTextCursor::KeepAnchor);
        // An empty name stands for a failed fetch or unreadable bytes, and the placeholder is
        // removed.
        if (newName.isEmpty()) {
            cursor.removeSelectedText();
            continue;
        }
        QTextImageFormat format = cursor.charFormat().toImageFormat();
        format.setName(newName);
        cursor.setCharFormat(format);
    }
    cursor.endEditBlock();
}

void TDBRichViewEditDx::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_Escape) {
        AEvent->ignore(); // left to the host form
        return;
    }
    QTextEdit::keyPressEvent(AEvent);
}

// Follows a link on a left click if the editor is read-only. While editing it takes Ctrl as well,
// since a plain click there has to place the caret.
void TDBRichViewEditDx::mouseReleaseEvent(QMouseEvent* AEvent)
{
    // Looked up before the base class handles the release, which may change what lies under the
    // pointer.
    const QString anchor = anchorAt(AEvent->position().toPoint());
    QTextEdit::mouseReleaseEvent(AEvent);
    if (AEvent->button() == Qt::LeftButton && !anchor.isEmpty() &&
        (isReadOnly() || AEvent->modifiers().testFlag(Qt::ControlModifier)))
        ActivateLink(QUrl(anchor));
}

// Saves the document into the record when the editor is left, so that other controls of the form
// see the new content. If the write fails, the focus returns and the message is shown, and the
// edit stays pending because FModified was not cleared.
void TDBRichViewEditDx::focusOutEvent(QFocusEvent* AEvent)
{
    QTextEdit::focusOutEvent(AEvent);
    TField* field = FLink.Field();
    if (!field || !IsEditState(field->DataSet()))
        return;
    try {
        UpdateRecord();
    } catch (const Exception& e) {
        setFocus();
        TMsgBoxUtils::ShowError(e.Message(), this);
    }
}

// ---------------------------------------------------------------------------
// TqvDBRichViewEditFrame

TqvDBRichViewEditFrame::TqvDBRichViewEditFrame(QWidget* AOwner) : TqvBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("qvDBRichViewEditFrame"));
    // Set before anything asks for the current style, as CurrentStyleName takes the first of these
    // when the text carries no name.
    FTextStyles = TemplateStyles();
    // Until the user picks others, the two colour buttons apply the palette's text and background
    // colours.
    FFontColor = palette().color(QPalette::WindowText);
    FFontBackColor = palette().color(QPalette::Base);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FtbMain = new QToolBar(QStringLiteral("Main"), this);
    FtbMain->setObjectName(QStringLiteral("tbMain"));
    FtbMain->setIconSize(QSize(16, 16));
    FtbAdvance = new QToolBar(QStringLiteral("Advance"), this);
    FtbAdvance->setObjectName(QStringLiteral("tbAdvance"));
    FtbAdvance->setIconSize(QSize(16, 16));
    layout->addWidget(FtbMain);
    layout->addWidget(FtbAdvance);

    auto* notice = new QWidget(this);
    notice->setObjectName(QStringLiteral("pnlNotice"));
    auto* noticeLayout = new QHBoxLayout(notice);
    noticeLayout->setContentsMargins(4, 2, 4, 2);
    FlblNotice = new QLabel(
        QStringLiteral("This document was saved in a format that cannot be shown here; its text is shown instead."),
        notice);
    FlblNotice->setObjectName(QStringLiteral("lblNotice"));
    FlblNotice->setWordWrap(true);
    FbtnEditAsText = new QPushButton(QStringLiteral("Edit as Plain Text"), notice);
    FbtnEditAsText->setObjectName(QStringLiteral("btnEditAsPlainText"));
    noticeLayout->addWidget(FlblNotice, 1);
    noticeLayout->addWidget(FbtnEditAsText);
    // Hidden until the editor reports a document it cannot read.
    notice->hide();
    layout->addWidget(notice);

    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("spltrAttachments"));
    FSplitter->setChildrenCollapsible(false);
    layout->addWidget(FSplitter, 1);
    FrveMain = new TDBRichViewEditDx(FSplitter);
    FrveMain->setContextMenuPolicy(Qt::CustomContextMenu);
    FSplitter->addWidget(FrveMain);
    // The factory may be empty or return no widget; the document then has the splitter to itself.
    if (const auto& factory = TqvRichViewHooks::AttachmentStripFactory()) {
        FAttachments = factory(FSplitter);
        if (FAttachments.Widget) {
            FAttachments.Widget->setObjectName(QStringLiteral("aeAttachments"));
            FSplitter->addWidget(FAttachments.Widget);
            // Extra width goes to the document when the frame grows.
            FSplitter->setStretchFactor(0, 1);
            // the document takes most of the width; the strip a narrow column
            FSplitter->setSizes({480, 160});
        }
    }

    // The notice follows the editor's state in both directions, so moving on to a readable row
    // hides it.
    TUIUtils::ConnectGuarded(FrveMain, &TDBRichViewEditDx::ReadableChanged, this, [notice](bool AReadable) {
        notice->setVisible(!AReadable);
    });
    // Editing as text can replace the stored document, so the user is asked first, with No as the
    // default.
    TUIUtils::ConnectGuarded(FbtnEditAsText, &QPushButton::clicked, this, [this, notice] {
        if (TMsgBoxUtils::ShowYesNo(Text(&TqvRSStore::EditUnreadableDocumentAsTextPrompt), TMsgBoxResult::mbrNo,
                                    this)) {
            FrveMain->EditAsPlainText();
            notice->hide();
        }
    });
    // Defaults for paragraphs and background are given to a null column alone. Sole(false) may
    // return null, and the document is then left plain.
    TUIUtils::ConnectGuarded(FrveMain, &TDBRichViewEditDx::DocumentWasLoaded, this, [this](bool AFieldWasNull) {
        if (AFieldWasNull)
            if (TqvRichViewEditOptions* options = TqvRichViewEditOptions::Sole(false))
                ApplyEmptyDocumentDefaults(*options);
    });
    TUIUtils::ConnectGuarded(FrveMain, &TDBRichViewEditDx::CurrentStyleChanged, this, &TqvDBRichViewEditFrame::CurTextStyleChanged);
    TUIUtils::ConnectGuarded(FrveMain, &QTextEdit::cursorPositionChanged, this, &TqvDBRichViewEditFrame::UpdateActions);
    TUIUtils::ConnectGuarded(FrveMain, &QTextEdit::selectionChanged, this, &TqvDBRichViewEditFrame::UpdateActions);
    // The menu is picked on each request, because the editor may have turned read-only since the
    // last one.
    TUIUtils::ConnectGuarded(FrveMain, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        CurrentContextMenu()->popup(FrveMain->viewport()->mapToGlobal(APos));
    });

    // The order matters: the bars and menus fetch their actions by name, and Action returns null
    // for a name that has not been added yet.
    CreateActions();
    CreateBars();
    CreateMenus();
    // The same commands stay in the menus without a printer, where CheckPrinter explains why they
    // cannot run.
    if (!TqvRichViewHooks::HasPrinter()()) {
        Action(QStringLiteral("itmActionPrint"))->setVisible(false);
        Action(QStringLiteral("itmActionPrintPreview"))->setVisible(false);
    }
    ApplyReadingOrder();
    SetToolbarVisibleAndAdvancedEdit(false, false);
    SetAllowEditAttachment(true);
    // Comes after the bars, as it refreshes the font boxes and the checked state of the buttons.
    InitStyle();
    ApplyBorderColor();
}

// Takes the border colour from the office theme. The constructor calls it, and so does each change
// of skin, since a palette does not follow the theme by itself.
void TqvDBRichViewEditFrame::ApplyBorderColor()
{
    // a plain one-pixel box draws in the frame's foreground colour
    FrveMain->setFrameStyle(QFrame::Box | QFrame::Plain);
    FrveMain->setLineWidth(1);
    QPalette palette = FrveMain->palette();
    palette.setColor(QPalette::WindowText, TGraphicsUtils::ColorToQColor(TqvOfficeColors::GetBorderColor()));
    FrveMain->setPalette(palette);
    FrveMain->update();
}

bool TqvDBRichViewEditFrame::event(QEvent* AEvent)
{
    if (AEvent->type() == qvWindowMessages::SkinChanged)
        ApplyBorderColor();
    return TqvBaseFrame::event(AEvent);
}

// Closes the find dialog and stops a running spell check on this editor while the editor still
// exists; both work on it through a pointer.
TqvDBRichViewEditFrame::~TqvDBRichViewEditFrame()
{
    CloseFindDialog();
    CloseSpellCheckDialog();
}

// Creates an action, ties it to its handler and files it under its name. That name is the key for
// the bars, the menus, the icons and UpdateActions, so a second action of the same name would take
// the place of the first.
QAction* TqvDBRichViewEditFrame::AddAction(const char* AName, const QString& ACaption, const QKeySequence& AShortcut,
                                           std::function<void()> AHandler, bool ACheckable)
{
    auto* action = new QAction(ACaption, this);
    action->setObjectName(QString::fromLatin1(AName));
    if (!AShortcut.isEmpty()) {
        action->setShortcut(AShortcut);
        // The shortcut works while the focus is in this frame or one of its children, for which
        // the action must also belong to the frame. Two frames in one window can thus use the same
        // keys without ambiguity.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    action->setCheckable(ACheckable);
    TUIUtils::ConnectGuarded(action, &QAction::triggered, this, [AHandler = std::move(AHandler)] { AHandler(); });
    FActions.insert(action->objectName(), action);
    return action;
}

// An unknown name gives null. Many callers use the result unchecked, so a renamed action must be
// renamed in the lists of the bars and menus as well.
QAction* TqvDBRichViewEditFrame::Action(const QString& AName) const
{
    return FActions.value(AName);
}

// Fills the table of actions that the bars and menus draw from. Handlers use the editor through a
// pointer, which is fine as long as the editor lives no shorter than the actions.
void TqvDBRichViewEditFrame::CreateActions()
{
    TDBRichViewEditDx* e = FrveMain;
    const auto key = [](const char* AKey) { return QKeySequence(QString::fromLatin1(AKey)); };
    AddAction("actEditUndo", QStringLiteral("&Undo"), key("Ctrl+Z"), [e] { e->undo(); });
    AddAction("actEditRedo", QStringLiteral("&Redo"), key("Ctrl+Y"), [e] { e->redo(); });
    AddAction("actEditCut", QStringLiteral("Cu&t"), key("Ctrl+X"), [e] { e->cut(); });
    AddAction("actEditCopy", QStringLiteral("&Copy"), key("Ctrl+C"), [e] { e->copy(); });
    AddAction("actEditPaste", QStringLiteral("&Paste"), key("Ctrl+V"), [this] { Paste(); });
    // Inserts the clipboard's plain text and leaves out its formatting; the text takes the format
    // at the caret.
    AddAction("rvActionPasteSpecial", QStringLiteral("Paste Special..."), {}, [e] {
        if (const QMimeData* data = QApplication::clipboard()->mimeData(); data && data->hasText() && !e->isReadOnly())
            e->textCursor().insertText(data->text());
    });
    // Removes a selection. UpdateActions disables this action when nothing is selected, and the
    // Del key then goes on to the editor, which deletes the next character itself.
    AddAction("actEditDelete", QStringLiteral("&Delete"), key("Del"), [e] {
        if (!e->isReadOnly())
            e->textCursor().removeSelectedText();
    });
    AddAction("actEditSelectAll", QStringLiteral("Select &All"), key("Ctrl+A"), [e] { e->selectAll(); });
    AddAction("rvActionFind", QStringLiteral("&Find..."), key("Ctrl+F"), [this] { ShowFind(false); });
    AddAction("rvActionFindNext", QStringLiteral("Find &Next"), key("F3"), [this] { FindNext(); });
    AddAction("rvActionReplace", QStringLiteral("&Replace..."), key("Ctrl+H"), [this] { ShowFind(true); });

    AddAction("actInsTextFromFile", QStringLiteral("Text from &File..."), {}, [this] {
        std::unique_ptr<TqvOpenDialog> dialog(TDialogFactory::CreateOpenRichViewSupportedFileDialog(this));
        if (dialog->Execute())
            InsertTextFromFile(dialog->FileName());
    });
    AddAction("actInsPicture", QStringLiteral("&Picture..."), {}, [this] {
        std::unique_ptr<TqvOpenPictureDialog> dialog(TDialogFactory::CreateOpenPictureDialog(this));
        if (dialog->Execute())
            InsertPictureFile(dialog->FileName());
    });
    AddAction("rvActionInsertHyperlink", QStringLiteral("&Hypertext Link..."), key("Ctrl+K"),
              [this] { InsertHyperlink(); });
    AddAction("actInsDateTime", QStringLiteral("Date and T&ime"), {}, [e] {
        const QDateTime now = QDateTime::currentDateTime();
        const QLocale locale;
        e->textCursor().insertText(locale.toString(now.date(), QLocale::LongFormat) + QLatin1Char(' ') +
                                   locale.toString(now.time(), QLocale::LongFormat));
    });
    AddAction("actInsDate", QStringLiteral("&Date"), {}, [e] {
        e->textCursor().insertText(QLocale().toString(QDate::currentDate(), QLocale::LongFormat));
    });
    AddAction("actInsTime", QStringLiteral("&Time"), {}, [e] {
        e->textCursor().insertText(QLocale().toString(QTime::currentTime(), QLocale::LongFormat));
    });
    AddAction("actInsSeparator", QStringLiteral("&Separator"), {}, [e] { e->textCursor().insertHtml("<hr/>"); });
    AddAction("actInsAttachment", QStringLiteral("&Attachment..."), {}, [this] {
        if (FAttachments.Add)
            FAttachments.Add();
    });
    AddAction("actInsLinkToFile", QStringLiteral("File &Link..."), {}, [this] {
        if (FAttachments.AddLink)
            FAttachments.AddLink();
    });
    // Inserts the face chosen last; chooseFace in CreateBars sets the index before it triggers
    // this action.
    AddAction("actInsFace", QStringLiteral("Emotions"), {}, [this] { FrveMain->InsertFace(FFaceIndex); });

    AddAction("actFmtFont", QStringLiteral("&Font..."), {}, [this] { FontDialog(); });
    // Helper for formats that are on or off. The format passed on holds just the one property, so
    // merging it leaves font, size and colour of the selection alone.
    auto toggle = [this](const char* AName, const QString& ACaption, const char* AKey,
                         std::function<void(QTextCharFormat&, bool)> ASet) {
        // The general handler receives no checked state, so it is left empty and a second
        // connection does the work with that state.
        QAction* action = AddAction(AName, ACaption, QKeySequence(QString::fromLatin1(AKey)), [] {}, true);
        TUIUtils::ConnectGuarded(action, &QAction::triggered, this, [this, ASet](bool AChecked) {
            QTextCharFormat format;
            ASet(format, AChecked);
            ApplyCharFormat(format);
        });
    };
    toggle("actFmtBold", QStringLiteral("&Bold"), "Ctrl+B",
           [](QTextCharFormat& F, bool A) { F.setFontWeight(A ? QFont::Bold : QFont::Normal); });
    toggle("actFmtItalic", QStringLiteral("&Italic"), "Ctrl+I", [](QTextCharFormat& F, bool A) { F.setFontItalic(A); });
    toggle("actFmtUnderline", QStringLiteral("&Underline"), "Ctrl+U",
           [](QTextCharFormat& F, bool A) { F.setFontUnderline(A); });
    toggle("actFmtStrikeout", QStringLiteral("&Strikeout"), "",
           [](QTextCharFormat& F, bool A) { F.setFontStrikeOut(A); });
    AddAction("actFmtSuperscript", QStringLiteral("Sup&erscript"), key("Shift+Ctrl+="),
              [this] { ToggleScript(QStringLiteral("Superscript")); }, true);
    AddAction("actFmtSubscript", QStringLiteral("Subs&cript"), key("Ctrl+="),
              [this] { ToggleScript(QStringLiteral("Subscript")); }, true);
    AddAction("actFmtGrowFontByOnePt", QStringLiteral("&Grow Font by One Point"), key("Shift+Ctrl+."),
              [this] { GrowFont(1); });
    AddAction("actFmtShrinkFontByOnePt", QStringLiteral("S&hrink Font by One Point"), key("Shift+Ctrl+,"),
              [this] { GrowFont(-1); });
    AddAction("actFmtFontColor", QStringLiteral("Font Color"), {}, [this] { ApplyFontColor(FFontColor); });
    AddAction("actFmtBackColor", QStringLiteral("Background Color"), {}, [this] { ApplyBackColor(FFontBackColor); });
    // An invalid colour stands for no colour of its own: the property is cleared, and the text
    // follows the palette again.
    AddAction("actFmtAutoFontColor", QStringLiteral("Auto"), {}, [this] { ApplyFontColor(QColor()); }, true);
    AddAction("actFmtTransparentBackColor", QStringLiteral("Transparent"), {}, [this] { ApplyBackColor(QColor()); },
              true);
    // The dialog starts from the button's colour, or from the palette's if the automatic colour
    // was chosen last.
    AddAction("actFmtMoreFontColor", QStringLiteral("More Colors..."), {}, [this] {
        QColor color;
        if (ChooseColor(FFontColor.isValid() ? FFontColor : palette().color(QPalette::WindowText), color))
            ApplyFontColor(color);
    });
    AddAction("actFmtMoreBackColor", QStringLiteral("More Colors..."), {}, [this] {
        QColor color;
        if (ChooseColor(FFontBackColor.isValid() ? FFontBackColor : palette().color(QPalette::Base), color))
            ApplyBackColor(color);
    });

    AddAction("actFmtParaIncIndent", QStringLiteral("&Increase Indent"), key("Ctrl+Tab"),
              [this] { ChangeIndent(IndentStep); });
    AddAction("actFmtParaDecIndent", QStringLiteral("&Decrease Indent"), key("Shift+Ctrl+Tab"),
              [this] { ChangeIndent(-IndentStep); });
    // AlignAbsolute keeps left meaning left in a right-to-left paragraph, where Qt would otherwise
    // mirror it. The same goes for the right alignment below.
    AddAction("actFmtParaAlignLeft", QStringLiteral("Align &Left"), key("Ctrl+L"),
              [this] { SetAlignment(Qt::AlignLeft | Qt::AlignAbsolute); }, true)
        ->setChecked(true);
    AddAction("actFmtParaAlignCenter", QStringLiteral("&Center"), key("Ctrl+E"),
              [this] { SetAlignment(Qt::AlignHCenter); }, true);
    AddAction("actFmtParaAlignRight", QStringLiteral("Align &Right"), key("Ctrl+R"),
              [this] { SetAlignment(Qt::AlignRight | Qt::AlignAbsolute); }, true);
    AddAction("actFmtParaAlignJustify", QStringLiteral("&Justify"), key("Ctrl+J"),
              [this] { SetAlignment(Qt::AlignJustify); }, true);
    AddAction("rvActionParaBullets", QStringLiteral("&Bullets"), {}, [this] { ToggleList(0); }, true);
    AddAction("rvActionParaNumbering", QStringLiteral("&Numbering"), {}, [this] { ToggleList(1); }, true);
    AddAction("rvActionParaList", QStringLiteral("B&ullets and Numbering..."), {}, [this] { ListDialog(); });
    AddAction("rvActionParagraph", QStringLiteral("&Paragraph..."), {}, [this] { ParagraphDialog(); });
    AddAction("rvActionParaColor", QStringLiteral("Paragraph B&ackground Color..."), {}, [this] { ParagraphColor(); });
    AddAction("rvActionItemProperties", QStringLiteral("&Object Properties..."), key("Alt+Return"),
              [this] { ItemProperties(); });
    AddAction("rvActionBackground", QStringLiteral("&Background..."), {}, [this] { Background(); });

    AddAction("actTabInsertTable", QStringLiteral("&Insert Table..."), {}, [this] {
        std::unique_ptr<TqvTableSizeForm> form(TqvBaseForm::Create<TqvTableSizeForm>(window()));
        if (form->ShowModal() == mrOk && form->seRows()->value() > 0 && form->seColumns()->value() > 0)
            InsertTable(form->seRows()->value(), form->seColumns()->value());
    });
    // Name and caption of the table commands. The name does double duty: TableCommand compares it
    // to find what to do, and UpdateActions uses the common start "rvActionTable" to disable these
    // actions outside a table. The insert command has another prefix because it must work there.
    const char* const tableCommands[][2] = {
        {"rvActionTableProperties", "Table &Properties..."},
        {"rvActionTableInsertRowsAbove", "Insert Row &Above"},
        {"rvActionTableInsertRowsBelow", "Insert Row &Below"},
        {"rvActionTableInsertColLeft", "Insert Column to the &Left"},
        {"rvActionTableInsertColRight", "Insert Column to the &Right"},
        {"rvActionTableDeleteRows", "Delete R&ows"},
        {"rvActionTableDeleteCols", "Delete &Columns"},
        {"rvActionTableMergeCells", "&Merge Cells"},
        {"rvActionTableSplitCells", "&Split Cells..."},
        {"rvActionTableCellVAlignTop", "Align Cell To The &Top"},
        {"rvActionTableCellVAlignMiddle", "Align Cell To The &Middle"},
        {"rvActionTableCellVAlignBottom", "Align Cell To The &Bottom"},
        {"rvActionTableCellVAlignDefault", "&Default Cell Vertical Alignment"},
        {"rvActionTableSelectTable", "Select &Table"},
        {"rvActionTableSelectRows", "Select Ro&ws"},
        {"rvActionTableSelectCols", "Select Col&umns"},
        {"rvActionTableSelectCell", "Select C&ell"},
    };
    for (const auto& command : tableCommands) {
        const QString name = QString::fromLatin1(command[0]);
        AddAction(command[0], QString::fromLatin1(command[1]), {}, [this, name] { TableCommand(name); });
    }

    AddAction("rvActionPageSetup", QStringLiteral("Page Set&up..."), {}, [this] { PageSetup(); });
    AddAction("rvActionPrintPreview", QStringLiteral("Print Pre&view..."), {}, [this] { PrintPreview(); });
    AddAction("rvActionPrint", QStringLiteral("&Print..."), key("Ctrl+P"), [this] { Print(); });
    // the tool bar's own buttons, hidden when no printer is installed
    AddAction("itmActionPrint", QStringLiteral("&Print..."), {}, [this] { Print(); });
    // Separate from the menu's print actions, so that hiding the buttons for lack of a printer
    // leaves the menu entries visible.
    AddAction("itmActionPrintPreview", QStringLiteral("Print Pre&view..."), {}, [this] { PrintPreview(); });
    AddAction("rvActionAddictSpell3", QStringLiteral("&Spell Check..."), key("F7"), [this] { SpellCheck(); });

    const QHash<QString, QString> icons = {
        {"actEditUndo", "edit-undo"},
        {"actEditRedo", "edit-redo"},
        {"actEditCut", "edit-cut"},
        {"actEditCopy", "edit-copy"},
        {"actEditPaste", "edit-paste"},
        {"actEditDelete", "edit-delete"},
        {"actFmtBold", "format-text-bold"},
        {"actFmtItalic", "format-text-italic"},
        {"actFmtUnderline", "format-text-underline"},
        {"actFmtParaAlignLeft", "format-justify-left"},
        {"actFmtParaAlignCenter", "format-justify-center"},
        {"actFmtParaAlignRight", "format-justify-right"},
        {"actFmtParaAlignJustify", "format-justify-fill"},
        {"actInsPicture", "insert-image"},
        {"actInsAttachment", "mail-attachment"},
        {"actInsLinkToFile", "insert-link"},
        {"rvActionAddictSpell3", "tools-check-spelling"},
        {"itmActionPrint", "document-print"},
        {"itmActionPrintPreview", "document-print-preview"},
        {"rvActionFind", "edit-find"},
        {"rvActionParaBullets", "format-list-unordered"},
        {"rvActionParaNumbering", "format-list-ordered"},
        {"actFmtParaDecIndent", "format-indent-less"},
        {"actFmtParaIncIndent", "format-indent-more"},
        {"actTabInsertTable", "insert-table"},
        {"rvActionInsertHyperlink", "insert-link"},
    };
    // A name in this table without an action is passed over. Where the theme lacks the icon, the
    // action is left with an empty one and is shown by its caption.
    for (auto it = icons.cbegin(); it != icons.cend(); ++it)
        if (QAction* action = Action(it.key()))
            action->setIcon(QIcon::fromTheme(it.value()));

    TUIUtils::ConnectGuarded(e, &QTextEdit::undoAvailable, Action(QStringLiteral("actEditUndo")), &QAction::setEnabled);
    TUIUtils::ConnectGuarded(e, &QTextEdit::redoAvailable, Action(QStringLiteral("actEditRedo")), &QAction::setEnabled);
    // Qt reports availability only when it changes, so the starting state is set by hand.
    Action(QStringLiteral("actEditUndo"))->setEnabled(false);
    Action(QStringLiteral("actEditRedo"))->setEnabled(false);
}

// Builds both tool bars from the actions, together with the font boxes, the colour menus and the
// face menu. Needs CreateActions to have run.
void TqvDBRichViewEditFrame::CreateBars()
{
    auto add = [this](QToolBar* ABar, const QStringList& ANames) {
        for (const QString& name : ANames)
            if (name == QLatin1String("|"))
                ABar->addSeparator();
            else
                ABar->addAction(Action(name));
    };
    add(FtbMain, {"actEditUndo", "actEditRedo", "|", "actEditCut", "actEditCopy", "actEditPaste", "actEditDelete",
                  "|"});
    FcbFontName = new QFontComboBox(FtbMain);
    FcbFontName->setObjectName(QStringLiteral("cbFontName"));
    FcbFontName->setMaxVisibleItems(12);
    FtbMain->addWidget(FcbFontName);
    FcbFontSize = new QComboBox(FtbMain);
    FcbFontSize->setObjectName(QStringLiteral("cbFontSize"));
    TUIUtils::MakeTypedValueBox(FcbFontSize);
    FcbFontSize->addItems(FontSizes);
    FtbMain->addWidget(FcbFontSize);
    // Refreshing the box from the caret's format also changes its text. FIgnoreChanges marks that
    // case; without it, moving the caret would apply fonts to the document.
    TUIUtils::ConnectGuarded(FcbFontName, &QComboBox::currentTextChanged, this, [this](const QString& AName) {
        if (FIgnoreChanges || AName.isEmpty())
            return;
        FFontName = AName;
        QTextCharFormat format;
        format.setFontFamilies({AName});
        ApplyCharFormat(format);
        // The focus goes back to the text so the user can type on. While the frame is not visible
        // there is no one typing, and the focus is left where it is.
        if (isVisible())
            FrveMain->setFocus();
    });
    // A size chosen in the list applies at once; a size typed applies on
    // Enter or when the box is left, whether the list has it or not.
    TUIUtils::ConnectGuarded(FcbFontSize, &QComboBox::textActivated, this, [this](const QString& AText) {
        FFontSizeTyped = false;
        if (!FIgnoreChanges)
            ApplyFontSizeText(AText);
    });
    // textEdited reports the user's typing but not text set by the program, so a refreshed box
    // does not count as typed.
    TUIUtils::ConnectGuarded(FcbFontSize->lineEdit(), &QLineEdit::textEdited, this, [this] { FFontSizeTyped = true; });
    TUIUtils::ConnectGuarded(FcbFontSize->lineEdit(), &QLineEdit::editingFinished, this, [this] { FontSizeTyped(); });
    add(FtbMain, {"|", "actFmtBold", "actFmtItalic", "actFmtUnderline", "|"});

    // "Auto" (or "Transparent"), the colour grid, "More Colors...": a colour
    // chosen in the grid closes the menu and is applied at once
    auto colorMenu = [this](const char* AName, const char* AAuto, const char* AItem, const char* AMore, bool AText) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(AName));
        menu->addAction(Action(QString::fromLatin1(AAuto)));
        auto* picker = new TqvColorPicker(menu);
        picker->setObjectName(AText ? QStringLiteral("FontColorPicker") : QStringLiteral("FontBackColorPicker"));
        picker->SetShowColorHints(false);
        // the menu's own "More Colors..." follows the grid
        picker->SetShowMoreColors(false);
        auto* item = new QWidgetAction(menu);
        item->setObjectName(QString::fromLatin1(AItem));
        item->setDefaultWidget(picker);
        menu->addAction(item);
        TUIUtils::ConnectGuarded(picker, &TqvColorPicker::ColorPicked, this, [this, picker, AText] {
            const QColor color = TGraphicsUtils::ColorToQColor(picker->Color());
            if (AText)
                ApplyFontColor(color);
            else
                ApplyBackColor(color);
        });
        menu->addAction(Action(QString::fromLatin1(AMore)));
        // The state is refreshed on opening: the automatic entry is checked when the format at the
        // caret has no brush of its own. The names are string literals, so the captured pointer
        // stays valid after this function returns.
        TUIUtils::ConnectGuarded(menu, &QMenu::aboutToShow, this, [this, picker, AAuto, AText] {
            const QTextCharFormat format = FrveMain->currentCharFormat();
            const bool none = AText ? !format.hasProperty(QTextFormat::ForegroundBrush)
                                    : !format.hasProperty(QTextFormat::BackgroundBrush);
            Action(QString::fromLatin1(AAuto))->setChecked(none);
            // the grid frames the colour the button applies
            const QColor current = AText ? FFontColor : FFontBackColor;
            // An invalid colour has no place in the grid and is passed as clNone.
            picker->SetColor(current.isValid() ? TGraphicsUtils::QColorToColor(current) : clNone);
        });
        return menu;
    };
    FsiFontColor = colorMenu("siFontColor", "actFmtAutoFontColor", "ciFontColorPicker", "actFmtMoreFontColor", true);
    FsiFontBackColor = colorMenu("siFontBackColor", "actFmtTransparentBackColor", "ciFontBackColorPicker",
                                 "actFmtMoreBackColor", false);
    // Makes a button in two parts: the main part triggers the action with the value used last, the
    // arrow opens the menu to choose another.
    auto dropDown = [this](QToolBar* ABar, const char* AName, QAction* AAction, QMenu* AMenu) {
        auto* button = new QToolButton(ABar);
        button->setObjectName(QString::fromLatin1(AName));
        button->setDefaultAction(AAction);
        button->setMenu(AMenu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        ABar->addWidget(button);
        return button;
    };
    QPixmap fore(16, 16);
    fore.fill(Qt::red);
    Action(QStringLiteral("actFmtFontColor"))->setIcon(QIcon(fore));
    QPixmap back(16, 16);
    back.fill(Qt::yellow);
    Action(QStringLiteral("actFmtBackColor"))->setIcon(QIcon(back));
    dropDown(FtbMain, "itmFmtFontColor", Action(QStringLiteral("actFmtFontColor")), FsiFontColor);
    dropDown(FtbMain, "itmFmtBackColor", Action(QStringLiteral("actFmtBackColor")), FsiFontBackColor);
    add(FtbMain, {"|", "actFmtParaAlignLeft", "actFmtParaAlignCenter", "actFmtParaAlignRight",
                  "actFmtParaAlignJustify", "|", "actInsPicture", "actInsAttachment", "actInsLinkToFile", "|",
                  "rvActionAddictSpell3"});

    add(FtbAdvance, {"itmActionPrint", "itmActionPrintPreview", "|", "rvActionFind", "|"});
    FpmFace = new QMenu(this);
    FpmFace->setObjectName(QStringLiteral("pmFace"));
    // The index is stored before the action is triggered, because the action's handler reads it.
    // The button takes the new picture, so the next click on it inserts the same face.
    auto chooseFace = [this](int AIndex) {
        FFaceIndex = AIndex;
        FpmFace->hide();
        Action(QStringLiteral("actInsFace"))->setIcon(QIcon(FaceImage(AIndex)));
        Action(QStringLiteral("actInsFace"))->trigger();
    };
    // A picker from the factory is built once and embedded in the menu; its callback leads to
    // chooseFace.
    if (const auto& factory = TqvRichViewHooks::FacePickerFactory()) {
        auto* holder = new QWidgetAction(FpmFace);
        holder->setDefaultWidget(factory(FpmFace, FFaceIndex, chooseFace));
        FpmFace->addAction(holder);
    } else {
        // The plain menu is filled on first opening rather than now, which leaves time for the
        // shared image form to be created. A menu that already has entries is not filled again.
        TUIUtils::ConnectGuarded(FpmFace, &QMenu::aboutToShow, this, [this, chooseFace] {
            if (!FpmFace->isEmpty())
                return;
            const int count = TqvImagesForm::Instance() ? TqvImagesForm::Instance()->ilFace()->Count() : 20;
            for (int i = 0; i < count; ++i)
                TUIUtils::ConnectGuarded(FpmFace->addAction(QIcon(FaceImage(i)), QString::number(i + 1)), &QAction::triggered, this,
                        [chooseFace, i] { chooseFace(i); });
        });
    }
    Action(QStringLiteral("actInsFace"))->setIcon(QIcon(FaceImage(FFaceIndex)));
    FbtnFace = dropDown(FtbAdvance, "itmInsFace", Action(QStringLiteral("actInsFace")), FpmFace);
    add(FtbAdvance, {"|", "rvActionParaBullets", "rvActionParaNumbering", "|", "actFmtParaDecIndent",
                     "actFmtParaIncIndent", "|", "actFmtSuperscript", "actFmtSubscript", "|", "actFmtGrowFontByOnePt",
                     "actFmtShrinkFontByOnePt", "|", "actTabInsertTable", "|", "rvActionTableMergeCells",
                     "rvActionTableSplitCells", "|", "rvActionTableInsertColLeft", "rvActionTableInsertColRight",
                     "rvActionTableInsertRowsAbove", "rvActionTableInsertRowsBelow", "rvActionTableDeleteCols",
                     "rvActionTableDeleteRows", "|", "rvActionInsertHyperlink"});
}

// Builds the editing menu and the shorter one for read-only use from the same actions as the bars,
// so enabled and checked states agree in all places.
void TqvDBRichViewEditFrame::CreateMenus()
{
    auto fill = [this](QMenu* AMenu, const QStringList& ANames) {
        for (const QString& name : ANames)
            if (name == QLatin1String("|"))
                AMenu->addSeparator();
            else
                AMenu->addAction(Action(name));
    };
    auto submenu = [this, fill](QMenu* AParent, const QString& ACaption, const QStringList& ANames) {
        QMenu* menu = AParent->addMenu(ACaption);
        fill(menu, ANames);
        return menu;
    };
    FpmEdit = new QMenu(this);
    FpmEdit->setObjectName(QStringLiteral("pmEdit1"));
    fill(FpmEdit, {"actEditUndo", "actEditRedo", "|", "actEditCut", "actEditCopy", "actEditPaste",
                   "rvActionPasteSpecial", "actEditDelete", "actEditSelectAll", "|", "rvActionItemProperties"});
    // Kept in a list because SetToolbarVisibleAndAdvancedEdit shows or hides these submenus
    // together.
    FAdvancedSubmenus = {
        submenu(FpmEdit, QStringLiteral("&Edit"), {"rvActionFind", "rvActionFindNext", "rvActionReplace"}),
        submenu(FpmEdit, QStringLiteral("&Insert"),
                {"actInsTextFromFile", "actInsPicture", "rvActionInsertHyperlink", "|", "actInsDateTime",
                 "actInsDate", "actInsTime", "|", "actInsSeparator", "|", "actInsAttachment", "actInsLinkToFile"}),
        submenu(FpmEdit, QStringLiteral("&Format"),
                {"actFmtFont", "|", "actFmtBold", "actFmtItalic", "actFmtUnderline", "actFmtStrikeout", "|",
                 "actFmtSuperscript", "actFmtSubscript", "|", "actFmtGrowFontByOnePt", "actFmtShrinkFontByOnePt"}),
        submenu(FpmEdit, QStringLiteral("Paragrap&h"),
                {"rvActionParagraph", "rvActionParaColor", "|", "actFmtParaIncIndent", "actFmtParaDecIndent", "|",
                 "actFmtParaAlignLeft", "actFmtParaAlignCenter", "actFmtParaAlignRight", "actFmtParaAlignJustify",
                 "|", "rvActionParaBullets", "rvActionParaNumbering", "rvActionParaList"})};
    QMenu* table = submenu(FpmEdit, QStringLiteral("Tab&le"),
                           {"actTabInsertTable", "rvActionTableInsertColLeft", "rvActionTableInsertColRight",
                            "rvActionTableInsertRowsAbove", "rvActionTableInsertRowsBelow", "|",
                            "rvActionTableDeleteCols", "rvActionTableDeleteRows", "|", "rvActionTableSelectTable",
                            "rvActionTableSelectCols", "rvActionTableSelectRows", "rvActionTableSelectCell", "|",
                            "rvActionTableMergeCells", "rvActionTableSplitCells", "|"});
    submenu(table, QStringLiteral("Alig&n Cell Contents"),
            {"rvActionTableCellVAlignTop", "rvActionTableCellVAlignMiddle", "rvActionTableCellVAlignBottom",
             "rvActionTableCellVAlignDefault"});
    // Added after the nested submenu so that it comes last in the table menu.
    table->addAction(Action(QStringLiteral("rvActionTableProperties")));
    FAdvancedSubmenus.append(table);
    FAdvancedSubmenus.append(
        submenu(FpmEdit, QStringLiteral("Pri&nt"), {"rvActionPageSetup", "|", "rvActionPrintPreview", "rvActionPrint"}));
    FpmEdit->addSeparator();
    fill(FpmEdit, {"rvActionBackground", "|", "rvActionAddictSpell3"});

    // Holds commands that leave the document alone: copying, selecting, searching and printing.
    FpmReadOnly = new QMenu(this);
    FpmReadOnly->setObjectName(QStringLiteral("pmReadOnly1"));
    fill(FpmReadOnly, {"actEditCopy", "actEditSelectAll", "|", "rvActionFind", "rvActionFindNext", "|",
                       "rvActionPrint", "rvActionPrintPreview", "rvActionPageSetup"});
}

QMenu* TqvDBRichViewEditFrame::CurrentContextMenu() const
{
    return FrveMain->ReadOnly() ? FpmReadOnly : FpmEdit;
}

// Names the style at the caret. The name stored in the format comes first; text without one, such
// as pasted text, is judged by its vertical alignment, and the rest counts as the first template
// style.
QString TqvDBRichViewEditFrame::CurrentStyleName() const
{
    const QTextCharFormat format = FrveMain->currentCharFormat();
    const QString name = format.property(StyleNameProperty).toString();
    if (!name.isEmpty())
        return name;
    switch (format.verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript:
        return QStringLiteral("Superscript");
    case QTextCharFormat::AlignSubScript:
        return QStringLiteral("Subscript");
    default:
        return FTextStyles.first().Name;
    }
}

// Looks a style up by name, ignoring case, and does nothing if there is none. The style replaces
// the whole character format instead of being merged, so formatting set by hand, such as bold,
// does not survive.
void TqvDBRichViewEditFrame::ApplyStyle(const QString& AName)
{
    for (const TRVTextStyle& style : FTextStyles)
        if (style.Name.compare(AName, Qt::CaseInsensitive) == 0) {
            QTextCursor cursor = FrveMain->textCursor();
            if (cursor.hasSelection())
                cursor.setCharFormat(style.Format);
            // The caret's format is set as well, so that text typed next continues in the style.
            FrveMain->setCurrentCharFormat(style.Format);
            CurTextStyleChanged();
            return;
        }
}

// A second use of the same script returns to normal text. Choosing superscript in subscript text
// switches directly, as the current name differs from the one asked for.
void TqvDBRichViewEditFrame::ToggleScript(const QString& AName)
{
    ApplyStyle(CurrentStyleName() == AName ? FTextStyles.first().Name : AName);
}

// Completes the style list to ten: the eight of the template plus second copies of superscript and
// subscript at index 8 and 9.
void TqvDBRichViewEditFrame::InitStyle()
{
    QList<TRVTextStyle> styles = TemplateStyles();
    // keep the fonts that SetDefaultFont gave the template
    for (int i = 0; i < styles.size() && i < FTextStyles.size(); ++i)
        styles[i] = FTextStyles[i];
    // Cutting back to eight first lets this method run again without the copies piling up.
    FTextStyles = styles.mid(0, 8);
    FTextStyles.append(FTextStyles[6]);
    FTextStyles.append(FTextStyles[7]);
    CurTextStyleChanged();
}

// Changes font and size in the template styles and makes the font the default for the document and
// for pasted HTML. An empty font name leaves everything as it is; text already in the document
// that has its own format keeps it.
void TqvDBRichViewEditFrame::SetDefaultFont(const QString& AFontName, int AFontSize, const QColor& AFontColor)
{
    if (AFontName.isEmpty())
        return;
    auto find = [this](const char* AName) -> TRVTextStyle* {
        for (TRVTextStyle& style : FTextStyles)
            if (style.Name.compare(QLatin1String(AName), Qt::CaseInsensitive) == 0)
                return &style;
        return nullptr;
    };
    // A null or invalid colour leaves the style's own colour in place.
    auto set = [](TRVTextStyle* AStyle, const QString& AName, int ASize, const QColor* AColor) {
        if (!AStyle)
            return;
        AStyle->Format.setFontFamilies({AName});
        AStyle->Format.setFontPointSize(ASize);
        if (AColor && AColor->isValid())
            AStyle->Format.setForeground(*AColor);
    };
    set(find("Normal text"), AFontName, AFontSize, &AFontColor);
    // Headings, keywords and links are known by their colours, so they take the font and size but
    // not the colour. The two script styles that follow are made one point smaller, for example 9
    // with a default of 10.
    for (const char* name : {"Heading", "Subheading", "Keywords", "Jump 1", "Jump 2"})
        set(find(name), AFontName, AFontSize, nullptr);
    set(find("Superscript"), AFontName, AFontSize - 1, &AFontColor);
    set(find("Subscript"), AFontName, AFontSize - 1, &AFontColor);
    QFont font(AFontName);
    font.setPointSize(AFontSize);
    FrveMain->document()->setDefaultFont(font);
    // Pasted HTML that names no font is read with this one.
    FrveMain->SetPasteFont(font);
    // new text is typed in the default font; an empty document takes it whole
    QTextCharFormat normal = FTextStyles.first().Format;
    if (FrveMain->document()->isEmpty()) {
        const bool wasModified = FrveMain->Modified();
        // The signals are held back, so setting the typing format of an empty document is not
        // heard as a change; the boxes are refreshed once below instead.
        QSignalBlocker blocker(FrveMain);
        FrveMain->setCurrentCharFormat(normal);
        (void)wasModified;
    }
    CurTextStyleChanged();
}

// The bars need both wishes, while the submenus and the two extra menu entries follow the advanced
// setting alone.
void TqvDBRichViewEditFrame::SetToolbarVisibleAndAdvancedEdit(bool AToolbarVisible, bool AAdvancedEdit)
{
    FAdvancedEdit = AAdvancedEdit;
    FToolbarWanted = AToolbarVisible;
    const bool show = AToolbarVisible && AAdvancedEdit;
    FtbMain->setVisible(show);
    FtbAdvance->setVisible(show);
    for (QMenu* menu : std::as_const(FAdvancedSubmenus))
        menu->menuAction()->setVisible(AAdvancedEdit);
    Action(QStringLiteral("rvActionItemProperties"))->setVisible(AAdvancedEdit);
    Action(QStringLiteral("rvActionBackground"))->setVisible(AAdvancedEdit);
}

// Asks whether the bar was hidden explicitly. isVisible would also be false while the window has
// not been shown yet.
bool TqvDBRichViewEditFrame::ToolbarVisible() const
{
    return !FtbMain->isHidden();
}

void TqvDBRichViewEditFrame::SetAdvancedEdit(bool AValue)
{
    SetToolbarVisibleAndAdvancedEdit(ToolbarVisible(), AValue);
}

bool TqvDBRichViewEditFrame::AllowEditAttachment() const
{
    return Action(QStringLiteral("actInsAttachment"))->isVisible();
}

// Shows or hides the two attachment commands together with the strip. The strip's callbacks are
// tested separately, since a factory may leave some of them empty.
void TqvDBRichViewEditFrame::SetAllowEditAttachment(bool AValue)
{
    Action(QStringLiteral("actInsAttachment"))->setVisible(AValue);
    Action(QStringLiteral("actInsLinkToFile"))->setVisible(AValue);
    if (FAttachments.Widget) {
        // shown before auto-hiding starts (so an empty strip hides again), and
        // auto-hiding ended before hiding (so ending it shows nothing)
        if (AValue)
            FAttachments.Widget->setVisible(true);
        if (FAttachments.SetAutoHide)
            FAttachments.SetAutoHide(AValue);
        if (!AValue)
            FAttachments.Widget->setVisible(false);
    }
}

void TqvDBRichViewEditFrame::SetAttachmentsDataSource(TDataSource* ADataSource)
{
    if (FAttachments.SetDataSource)
        FAttachments.SetDataSource(ADataSource);
}

void TqvDBRichViewEditFrame::SetAttachmentsDataField(const QString& AField)
{
    if (FAttachments.SetDataField)
        FAttachments.SetDataField(AField);
}

// The commands are disabled but stay in view, and the strip goes on showing the attachments. This
// is independent of whether the document itself can be edited.
void TqvDBRichViewEditFrame::SetAttachmentsReadOnly(bool AValue)
{
    FAttachmentsReadOnly = AValue;
    Action(QStringLiteral("actInsAttachment"))->setEnabled(!AValue);
    Action(QStringLiteral("actInsLinkToFile"))->setEnabled(!AValue);
    if (FAttachments.SetReadOnly)
        FAttachments.SetReadOnly(AValue);
}

// Applies the properties set in AFormat and leaves the others as they are. The selection is
// changed through the cursor, the typing format through the editor, so both existing and new text
// get them.
void TqvDBRichViewEditFrame::ApplyCharFormat(const QTextCharFormat& AFormat)
{
    if (FrveMain->isReadOnly())
        return;
    QTextCursor cursor = FrveMain->textCursor();
    if (cursor.hasSelection())
        cursor.mergeCharFormat(AFormat);
    FrveMain->mergeCurrentCharFormat(AFormat);
}

// Applies a size given as text. An empty text is ignored, "12" gives 12, and a text that is not a
// positive whole number gives 10.
void TqvDBRichViewEditFrame::ApplyFontSizeText(const QString& AText)
{
    if (AText.isEmpty())
        return;
    bool ok = false;
    const int size = AText.trimmed().toInt(&ok);
    FFontSize = ok && size > 0 ? size : 10;
    QTextCharFormat format;
    format.setFontPointSize(FFontSize);
    ApplyCharFormat(format);
    if (isVisible())
        FrveMain->setFocus();
}

// Takes over a size typed into the box. editingFinished comes on Enter and again when the box is
// left; the flag lets the first one act and the second pass without effect.
void TqvDBRichViewEditFrame::FontSizeTyped()
{
    if (!FFontSizeTyped || FIgnoreChanges)
        return;
    // Cleared before the message below can appear, because the message takes the focus from the
    // box and so raises editingFinished again.
    FFontSizeTyped = false;
    const QString text = FcbFontSize->currentText().trimmed();
    bool ok = false;
    const int size = text.toInt(&ok);
    // A number outside the range is refused here: 2000 lies above 1638. A text that is no number
    // passes on to ApplyFontSizeText, which falls back to its default.
    if (ok && (size < MinFontSize || size > MaxFontSize)) {
        // the document keeps its sizes; the box shows the size in use again
        CurTextStyleChanged();
        TMsgBoxUtils::ShowWarning(Format(Text(&TqvRSStore::InvalidFontSizeFmt), MinFontSize, MaxFontSize), this);
        if (isVisible()) {
            FcbFontSize->setFocus();
            FcbFontSize->lineEdit()->selectAll();
        }
        return;
    }
    ApplyFontSizeText(text);
}

// Remembers the colour for the button even when the editor is read-only, then applies it. An
// invalid colour removes the property, which a merge could not do; therefore the complete format
// is changed and set again.
void TqvDBRichViewEditFrame::ApplyFontColor(const QColor& AColor)
{
    FFontColor = AColor;
    if (FrveMain->isReadOnly())
        return;
    QTextCursor cursor = FrveMain->textCursor();
    QTextCharFormat format = FrveMain->currentCharFormat();
    if (AColor.isValid())
        format.setForeground(AColor);
    else
        format.clearForeground();
    if (cursor.hasSelection())
        cursor.setCharFormat(format);
    FrveMain->setCurrentCharFormat(format);
}

// Works like ApplyFontColor, with the background brush: an invalid colour makes the background
// transparent.
void TqvDBRichViewEditFrame::ApplyBackColor(const QColor& AColor)
{
    FFontBackColor = AColor;
    if (FrveMain->isReadOnly())
        return;
    QTextCursor cursor = FrveMain->textCursor();
    QTextCharFormat format = FrveMain->currentCharFormat();
    if (AColor.isValid())
        format.setBackground(AColor);
    else
        format.clearBackground();
    if (cursor.hasSelection())
        cursor.setCharFormat(format);
    FrveMain->setCurrentCharFormat(format);
}

// Changes the size by whole points with a floor of 1, so shrinking at 1 has no effect.
void TqvDBRichViewEditFrame::GrowFont(int ADelta)
{
    const QTextCharFormat current = FrveMain->currentCharFormat();
    qreal size = current.fontPointSize();
    // Text without a size of its own reports 0 and is shown in the document's default size, so the
    // step is counted from there.
    if (size <= 0)
        size = FrveMain->document()->defaultFont().pointSizeF();
    QTextCharFormat format;
    format.setFontPointSize(qMax<qreal>(1, size + ADelta));
    ApplyCharFormat(format);
}

// Moves the left margin by one step, kept between 0 and MaxIndent. A decrease from 10 gives 0, not
// -14.
void TqvDBRichViewEditFrame::ChangeIndent(int ADelta)
{
    if (FrveMain->isReadOnly())
        return;
    QTextCursor cursor = FrveMain->textCursor();
    QTextBlockFormat format = cursor.blockFormat();
    format.setLeftMargin(qBound<qreal>(0, format.leftMargin() + ADelta, MaxIndent));
    cursor.setBlockFormat(format);
}

void TqvDBRichViewEditFrame::SetAlignment(Qt::Alignment AAlignment)
{
    if (FrveMain->isReadOnly())
        return;
    FrveMain->setAlignment(AAlignment);
    UpdateActions();
}

// Switches the list at the caret. If the block is already in a list of the wanted style it is
// taken out, otherwise a new list of that style is made from it.
void TqvDBRichViewEditFrame::ToggleList(int AStyle)
{
    if (FrveMain->isReadOnly())
        return;
    QTextCursor cursor = FrveMain->textCursor();
    const QTextListFormat::Style wanted = AStyle == 1 ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc;
    // Leaving or creating a list takes several operations; the edit block lets one undo take back
    // the lot.
    cursor.beginEditBlock();
    if (QTextList* list = cursor.currentList(); list && list->format().style() == wanted && AStyle != 2) {
        // Read before the block leaves the list and written back afterwards. The object index of
        // -1 cuts the tie to the list in this copy, and without it the old format would put the
        // block back into the list.
        QTextBlockFormat block = cursor.blockFormat();
        list->remove(cursor.block());
        block.setObjectIndex(-1);
        block.setIndent(0);
        cursor.setBlockFormat(block);
    } else {
        QTextListFormat format;
        format.setStyle(wanted);
        format.setIndent(1);
        // Numbers are shown as "1." and "2.".
        if (wanted == QTextListFormat::ListDecimal)
            format.setNumberSuffix(QStringLiteral("."));
        cursor.createList(format);
    }
    cursor.endEditBlock();
    UpdateActions();
}

// Brings the checked and enabled states in line with the caret. setChecked does not raise
// triggered, so showing a state does not run the command behind it.
void TqvDBRichViewEditFrame::UpdateActions()
{
    const QTextCursor cursor = FrveMain->textCursor();
    const QTextCharFormat format = FrveMain->currentCharFormat();
    Action(QStringLiteral("actEditDelete"))->setEnabled(cursor.hasSelection());
    // Weights above bold count as bold, too.
    Action(QStringLiteral("actFmtBold"))->setChecked(format.fontWeight() >= QFont::Bold);
    Action(QStringLiteral("actFmtItalic"))->setChecked(format.fontItalic());
    Action(QStringLiteral("actFmtUnderline"))->setChecked(format.fontUnderline());
    Action(QStringLiteral("actFmtStrikeout"))->setChecked(format.fontStrikeOut());
    const QString style = CurrentStyleName();
    Action(QStringLiteral("actFmtSuperscript"))->setChecked(style == QLatin1String("Superscript"));
    Action(QStringLiteral("actFmtSubscript"))->setChecked(style == QLatin1String("Subscript"));
    const Qt::Alignment alignment = FrveMain->alignment();
    Action(QStringLiteral("actFmtParaAlignCenter"))->setChecked(alignment.testFlag(Qt::AlignHCenter));
    Action(QStringLiteral("actFmtParaAlignRight"))->setChecked(alignment.testFlag(Qt::AlignRight));
    Action(QStringLiteral("actFmtParaAlignJustify"))->setChecked(alignment.testFlag(Qt::AlignJustify));
    // Left is what remains when none of the other three is set, which covers paragraphs without an
    // alignment of their own.
    Action(QStringLiteral("actFmtParaAlignLeft"))
        ->setChecked(!alignment.testAnyFlags(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify));
    const QTextList* list = cursor.currentList();
    Action(QStringLiteral("rvActionParaBullets"))
        ->setChecked(list && list->format().style() == QTextListFormat::ListDisc);
    Action(QStringLiteral("rvActionParaNumbering"))
        ->setChecked(list && list->format().style() == QTextListFormat::ListDecimal);
    // The commands of tableCommands are enabled inside a table only; they are recognised by the
    // start of their names.
    const bool inTable = cursor.currentTable() != nullptr;
    for (auto it = FActions.cbegin(); it != FActions.cend(); ++it)
        if (it.key().startsWith(QLatin1String("rvActionTable")))
            it.value()->setEnabled(inTable);
}

// Shows the font and size at the caret in the boxes, then refreshes the buttons. FIgnoreChanges
// stays raised while the boxes are being set, so their signals do not turn into edits.
void TqvDBRichViewEditFrame::CurTextStyleChanged()
{
    const QTextCharFormat format = FrveMain->currentCharFormat();
    FIgnoreChanges = true;
    const QStringList families = format.fontFamilies().toStringList();
    const QString family = families.isEmpty() ? FrveMain->document()->defaultFont().family() : families.first();
    // A font that is not installed gives -1, and the box then shows no selection instead of a
    // wrong name.
    const int index = FcbFontName->findText(family);
    FcbFontName->setCurrentIndex(index);
    qreal size = format.fontPointSize();
    if (size <= 0)
        size = FrveMain->document()->defaultFont().pointSizeF();
    // The box shows whole points: 10.5 appears as 11, while the document keeps its 10.5.
    FcbFontSize->setEditText(QString::number(qRound(size)));
    FIgnoreChanges = false;
    UpdateActions();
}

// Inserts a table over the full width and puts the caret into its first cell. A count of zero or
// less, or a read-only editor, leaves the document alone.
void TqvDBRichViewEditFrame::InsertTable(int ARows, int AColumns)
{
    if (FrveMain->isReadOnly() || ARows <= 0 || AColumns <= 0)
        return;
    QTextTableFormat format;
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Outset);
    format.setBorder(1);
    format.setBorderBrush(palette().color(QPalette::WindowText));
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QTextCursor cursor = FrveMain->textCursor();
    QTextTable* table = cursor.insertTable(ARows, AColumns, format);
    FrveMain->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
}

// Carries out a table command given by its action name. It works on the selected rectangle of
// cells, or on the cell at the caret if no cells are selected, and does nothing outside a table.
void TqvDBRichViewEditFrame::TableCommand(const QString& AName)
{
    QTextCursor cursor = FrveMain->textCursor();
    QTextTable* table = cursor.currentTable();
    if (!table)
        return;
    const QTextTableCell cell = table->cellAt(cursor);
    int firstRow = cell.row();
    int rowCount = 1;
    int firstColumn = cell.column();
    int columnCount = 1;
    // Only a selection across cells is complex in Qt's sense; text selected within one cell keeps
    // the single row and column set above.
    if (cursor.hasComplexSelection())
        cursor.selectedTableCells(&firstRow, &rowCount, &firstColumn, &columnCount);
    const bool readOnly = FrveMain->isReadOnly();
    // Selects from the start of one cell to the end of another, which Qt treats as the rectangle
    // between the two.
    auto select = [&](int ARow1, int ACol1, int ARow2, int ACol2) {
        QTextCursor selection = table->cellAt(ARow1, ACol1).firstCursorPosition();
        selection.setPosition(table->cellAt(ARow2, ACol2).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        FrveMain->setTextCursor(selection);
    };
    auto vAlign = [&](QTextCharFormat::VerticalAlignment AAlign) {
        if (readOnly)
            return;
        for (int r = firstRow; r < firstRow + rowCount; ++r)
            for (int c = firstColumn; c < firstColumn + columnCount; ++c) {
                QTextTableCell target = table->cellAt(r, c);
                QTextTableCellFormat format = target.format().toTableCellFormat();
                format.setVerticalAlignment(AAlign);
                target.setFormat(format);
            }
    };
    if (AName == QLatin1String("rvActionTableSelectTable")) {
        select(0, 0, table->rows() - 1, table->columns() - 1);
    } else if (AName == QLatin1String("rvActionTableSelectRows")) {
        select(firstRow, 0, firstRow + rowCount - 1, table->columns() - 1);
    } else if (AName == QLatin1String("rvActionTableSelectCols")) {
        select(0, firstColumn, table->rows() - 1, firstColumn + columnCount - 1);
    } else if (AName == QLatin1String("rvActionTableSelectCell")) {
        QTextCursor selection = cell.firstCursorPosition();
        selection.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        // The selecting commands are handled up to here, ahead of the read-only test that follows,
        // because they do not change the document.
        FrveMain->setTextCursor(selection);
    } else if (readOnly) {
        return;
    } else if (AName == QLatin1String("rvActionTableInsertRowsAbove")) {
        table->insertRows(firstRow, rowCount);
    } else if (AName == QLatin1String("rvActionTableInsertRowsBelow")) {
        // Inserts as many rows as are selected. A merged cell counts in full: with the caret in a
        // cell at row 2 that spans 3 rows, the new row goes in at 5, below the cell and not
        // through it.
        table->insertRows(firstRow + qMax(rowCount, cell.rowSpan()), rowCount);
    } else if (AName == QLatin1String("rvActionTableInsertColLeft")) {
        table->insertColumns(firstColumn, columnCount);
    } else if (AName == QLatin1String("rvActionTableInsertColRight")) {
        // The same reckoning for columns, with the cell's column span.
        table->insertColumns(firstColumn + qMax(columnCount, cell.columnSpan()), columnCount);
    } else if (AName == QLatin1String("rvActionTableDeleteRows")) {
        // Removing the last rows deletes the table itself. The table and cell variables must not
        // be used after this; UpdateActions below asks the cursor afresh.
        table->removeRows(firstRow, rowCount);
    } else if (AName == QLatin1String("rvActionTableDeleteCols")) {
        table->removeColumns(firstColumn, columnCount);
    } else if (AName == QLatin1String("rvActionTableMergeCells")) {
        table->mergeCells(cursor);
    } else if (AName == QLatin1String("rvActionTableSplitCells")) {
        SplitCells();
    } else if (AName == QLatin1String("rvActionTableCellVAlignTop")) {
        vAlign(QTextCharFormat::AlignTop);
    } else if (AName == QLatin1String("rvActionTableCellVAlignMiddle")) {
        vAlign(QTextCharFormat::AlignMiddle);
    } else if (AName == QLatin1String("rvActionTableCellVAlignBottom")) {
        vAlign(QTextCharFormat::AlignBottom);
    } else if (AName == QLatin1String("rvActionTableCellVAlignDefault")) {
        vAlign(QTextCharFormat::AlignNormal);
    } else if (AName == QLatin1String("rvActionTableProperties")) {
        TableProperties();
    }
    UpdateActions();
}

// Asks how a merged cell is to be divided and has no effect outside a table.
void TqvDBRichViewEditFrame::SplitCells()
{
    QTextCursor cursor = FrveMain->textCursor();
    QTextTable* table = cursor.currentTable();
    if (!table)
        return;
    const QTextTableCell cell = table->cellAt(cursor);
    std::unique_ptr<TqvSplitCellsForm> form(TqvBaseForm::Create<TqvSplitCellsForm>(window()));
    // The limits are the cell's own spans, so a cell merged from 2 rows and 3 columns offers up to
    // 2 and 3, and an unmerged cell offers 1 and 1.
    form->seRows()->setMaximum(cell.rowSpan());
    form->seColumns()->setMaximum(cell.columnSpan());
    form->seRows()->setValue(cell.rowSpan());
    form->seColumns()->setValue(cell.columnSpan());
    if (form->ShowModal() == mrOk)
        table->splitCell(cell.row(), cell.column(), qMax(1, cell.rowSpan() / form->seRows()->value()),
                         qMax(1, cell.columnSpan() / form->seColumns()->value()));
}

// Edits border, padding and spacing of the table at the caret. The form works in whole numbers, so
// the values are rounded on the way in; the table is changed after OK only.
void TqvDBRichViewEditFrame::TableProperties()
{
    QTextTable* table = FrveMain->textCursor().currentTable();
    if (!table || FrveMain->isReadOnly())
        return;
    QTextTableFormat format = table->format();
    std::unique_ptr<TqvTablePropertiesForm> form(TqvBaseForm::Create<TqvTablePropertiesForm>(window()));
    form->seBorder()->setValue(qRound(format.border()));
    form->sePadding()->setValue(qRound(format.cellPadding()));
    form->seSpacing()->setValue(qRound(format.cellSpacing()));
    if (form->ShowModal() != mrOk)
        return;
    format.setBorder(form->seBorder()->value());
    format.setCellPadding(form->sePadding()->value());
    format.setCellSpacing(form->seSpacing()->value());
    table->setFormat(format);
}

// Opens the table's properties inside a table and the paragraph's elsewhere.
void TqvDBRichViewEditFrame::ItemProperties()
{
    if (FrveMain->textCursor().currentTable())
        TableProperties();
    else
        ParagraphDialog();
}

void TqvDBRichViewEditFrame::ParagraphDialog()
{
    if (FrveMain->isReadOnly())
        return;
    QTextCursor cursor = FrveMain->textCursor();
    QTextBlockFormat format = cursor.blockFormat();
    std::unique_ptr<TqvParagraphForm> form(TqvBaseForm::Create<TqvParagraphForm>(window()));
    const Qt::Alignment alignment = format.alignment();
    // The order of the entries, left, centre, right and justified, must agree with the array of
    // alignments that turns the index back after OK.
    form->cbAlignment()->setCurrentIndex(alignment.testFlag(Qt::AlignHCenter)  ? 1
                                         : alignment.testFlag(Qt::AlignRight)  ? 2
                                         : alignment.testFlag(Qt::AlignJustify) ? 3
                                                                                : 0);
    form->seLeft()->setValue(qRound(format.leftMargin()));
    form->seRight()->setValue(qRound(format.rightMargin()));
    form->seFirst()->setValue(qRound(format.textIndent()));
    form->seBefore()->setValue(qRound(format.topMargin()));
    form->seAfter()->setValue(qRound(format.bottomMargin()));
    if (form->ShowModal() != mrOk)
        return;
    const Qt::Alignment alignments[] = {Qt::AlignLeft | Qt::AlignAbsolute, Qt::AlignHCenter,
                                        Qt::AlignRight | Qt::AlignAbsolute, Qt::AlignJustify};
    // With no entry selected the index is -1, which the bounds turn into 0, the left alignment.
    format.setAlignment(alignments[qBound(0, form->cbAlignment()->currentIndex(), 3)]);
    format.setLeftMargin(form->seLeft()->value());
    format.setRightMargin(form->seRight()->value());
    format.setTextIndent(form->seFirst()->value());
    format.setTopMargin(form->seBefore()->value());
    format.setBottomMargin(form->seAfter()->value());
    cursor.mergeBlockFormat(format);
}

void TqvDBRichViewEditFrame::ListDialog()
{
    if (FrveMain->isReadOnly())
        return;
    std::unique_ptr<TqvListForm> form(TqvBaseForm::Create<TqvListForm>(window()));
    if (form->ShowModal() != mrOk)
        return;
    const int style = form->cbStyle()->currentIndex();
    QTextCursor cursor = FrveMain->textCursor();
    // The first entry takes the paragraph out of its list and sets its indent back to 0; outside a
    // list it changes nothing.
    if (style == 0) {
        if (QTextList* list = cursor.currentList()) {
            list->remove(cursor.block());
            QTextBlockFormat block = cursor.blockFormat();
            block.setIndent(0);
            cursor.setBlockFormat(block);
        }
        return;
    }
    ToggleList(style == 2 ? 2 : style - 1);
}

// Returns false when the dialog is cancelled or yields no valid colour. Callers use AChosen only
// after true.
bool TqvDBRichViewEditFrame::ChooseColor(const QColor& AStart, QColor& AChosen)
{
    TqvColorDialog dialog(this);
    dialog.SetColor(TGraphicsUtils::QColorToColor(AStart));
    if (!dialog.Execute())
        return false;
    AChosen = TGraphicsUtils::ColorToQColor(dialog.Color());
    return AChosen.isValid();
}

void TqvDBRichViewEditFrame::ParagraphColor()
{
    if (FrveMain->isReadOnly())
        return;
    const QBrush current = FrveMain->textCursor().blockFormat().background();
    QColor color;
    // A paragraph without a background starts the dialog at white.
    if (!ChooseColor(current.style() != Qt::NoBrush ? current.color() : QColor(Qt::white), color))
        return;
    // The new format holds the background alone, so merging it keeps margins and alignment.
    QTextBlockFormat format;
    format.setBackground(color);
    FrveMain->textCursor().mergeBlockFormat(format);
}

void TqvDBRichViewEditFrame::Background()
{
    // The row is put into editing before the dialog opens, so a row that refuses does so before
    // the user has picked a colour. If the dialog is cancelled, the document is unchanged and
    // UpdateRecord leaves the column alone.
    if (!FrveMain->StartEditing())
        return;
    QTextFrameFormat format = FrveMain->document()->rootFrame()->frameFormat();
    QColor color;
    if (!ChooseColor(format.background().style() != Qt::NoBrush ? format.background().color() : QColor(Qt::white),
                     color))
        return;
    // The page background belongs to the root frame; the other settings of that frame, such as its
    // margins, are carried over.
    format.setBackground(color);
    FrveMain->document()->rootFrame()->setFrameFormat(format);
}

void TqvDBRichViewEditFrame::FontDialog()
{
    if (FrveMain->isReadOnly())
        return;
    TqvFontDialog dialog(this);
    dialog.SetFont(FrveMain->currentCharFormat().font());
    if (!dialog.Execute())
        return;
    QTextCharFormat format;
    format.setFont(dialog.Font());
    ApplyCharFormat(format);
}

// The paste font is set from the normal style just before pasting, so it follows the style list as
// it is now.
void TqvDBRichViewEditFrame::Paste()
{
    FrveMain->SetPasteFont(FTextStyles.first().Format.font());
    FrveMain->paste();
}

// Inserts a link, offering the selected text and the address at the caret as starting values.
// Cancelling, or an address of blanks, inserts nothing.
void TqvDBRichViewEditFrame::InsertHyperlink()
{
    if (FrveMain->isReadOnly())
        return;
    QTextCursor cursor = FrveMain->textCursor();
    std::unique_ptr<TqvHyperlinkForm> form(TqvBaseForm::Create<TqvHyperlinkForm>(window()));
    form->edtText()->setText(cursor.selectedText());
    form->edtTarget()->setText(cursor.charFormat().anchorHref());
    if (form->ShowModal() != mrOk || form->edtTarget()->text().trimmed().isEmpty())
        return;
    const QString target = form->edtTarget()->text().trimmed();
    // Without a text of its own the link shows its address.
    const QString text = form->edtText()->text().isEmpty() ? target : form->edtText()->text();
    QTextCharFormat link;
    for (const TRVTextStyle& style : std::as_const(FTextStyles))
        if (style.Name == QLatin1String("Jump 1"))
            link = style.Format;
    link.setAnchor(true);
    link.setAnchorHref(target);
    cursor.beginEditBlock();
    // Replaces the selection, if there is one, with the link's text.
    cursor.insertText(text, link);
    // The blank in normal format ends the link; otherwise text typed next would continue it.
    cursor.insertText(QStringLiteral(" "), FTextStyles.first().Format);
    cursor.endEditBlock();
}

// Opens the find dialog or, with AReplace, the one for replacing. One that is already open is
// closed first, so that a frame has a single dialog.
void TqvDBRichViewEditFrame::ShowFind(bool AReplace)
{
    CloseFindDialog();
    FFindDialog = TqvBaseForm::Create<TqvFindReplaceDialog>(FrveMain, AReplace, window());
    // The dialog deletes itself on closing, which is why the frame holds it by a pointer it can
    // test later.
    FFindDialog->setAttribute(Qt::WA_DeleteOnClose);
    FFindDialog->edtFind()->setText(FrveMain->textCursor().hasSelection() ? FrveMain->textCursor().selectedText()
                                                                          : FLastFind);
    // Connected after the starting text is set, so a selection used as a suggestion does not
    // replace the last search text until the user edits it.
    TUIUtils::ConnectGuarded(FFindDialog->edtFind(), &QLineEdit::textChanged, this, [this](const QString& AText) { FLastFind = AText; });
    FFindDialog->show();
}

// Goes on with the search: through the dialog if it is open, otherwise with the last text searched
// for. If there is none yet, the dialog is opened to ask for it.
void TqvDBRichViewEditFrame::FindNext()
{
    if (FFindDialog) {
        FFindDialog->FindNext();
        return;
    }
    if (FLastFind.isEmpty()) {
        ShowFind(false);
        return;
    }
    QTextCursor found = FrveMain->document()->find(FLastFind, FrveMain->textCursor());
    // Nothing found after the caret, so the search begins again at the top of the document. If
    // that fails as well, the selection stays as it was.
    if (found.isNull())
        found = FrveMain->document()->find(FLastFind, 0);
    if (!found.isNull())
        FrveMain->setTextCursor(found);
}

void TqvDBRichViewEditFrame::CloseFindDialog()
{
    if (FFindDialog)
        FFindDialog->close();
    FFindDialog.clear();
}

// Asks the hook anew each time, so a printer installed while the program runs is noticed. The
// message is shown here; callers just stop.
bool TqvDBRichViewEditFrame::CheckPrinter()
{
    if (TqvRichViewHooks::HasPrinter()())
        return true;
    TMsgBoxUtils::ShowInfo(Text(&TqvRSStore::NoDefaultPrinter), this);
    return false;
}

namespace {

// Holds the one printer that the frames share, so page settings made in one are in force in the
// others. It is empty until Printer is first called.
std::unique_ptr<QPrinter>& SharedPrinterSlot()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

} // namespace

// Returns the shared printer and creates it when needed. The reference is good until
// FreeSharedPrinter is called.
QPrinter& TqvDBRichViewEditFrame::Printer()
{
    std::unique_ptr<QPrinter>& slot = SharedPrinterSlot();
    if (!slot) {
        slot = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The registration runs once per program, even if the printer is freed and created again
        // later.
        static const bool registered = [] {
            // freed with the application, before the statics go
            qAddPostRoutine(&TqvDBRichViewEditFrame::FreeSharedPrinter);
            // a saved state puts back whether the printer exists and its pages
            TStateKeepers::Register([]() -> TStateKeepers::TRestore {
                // Left empty if no printer existed when the state was saved; restoring then frees
                // the present one instead of giving it a page layout.
                std::optional<QPageLayout> saved;
                if (SharedPrinterSlot())
                    saved = SharedPrinterSlot()->pageLayout();
                return [saved] {
                    if (!saved)
                        TqvDBRichViewEditFrame::FreeSharedPrinter();
                    else
                        TqvDBRichViewEditFrame::Printer().setPageLayout(*saved);
                };
            });
            return true;
        }();
        Q_UNUSED(registered);
    }
    return *slot;
}

// Answers without creating the printer, unlike Printer.
bool TqvDBRichViewEditFrame::HasSharedPrinter()
{
    return static_cast<bool>(SharedPrinterSlot());
}

void TqvDBRichViewEditFrame::FreeSharedPrinter()
{
    SharedPrinterSlot().reset();
}

void TqvDBRichViewEditFrame::PrintTo(QPrinter& APrinter)
{
    FrveMain->document()->print(&APrinter);
}

void TqvDBRichViewEditFrame::PageSetup()
{
    // The action is tested here too, so a host that has disabled it also stops direct calls to
    // this method.
    if (!Action(QStringLiteral("rvActionPageSetup"))->isEnabled() || !CheckPrinter())
        return;
    TqvPageSetupForm::Execute(Printer(), this);
}

void TqvDBRichViewEditFrame::Print()
{
    if (!Action(QStringLiteral("rvActionPrint"))->isEnabled() || !CheckPrinter())
        return;
    // The dialog works on the shared printer, so what is chosen in it stays for the next print.
    QPrintDialog dialog(&Printer(), this);
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(Printer());
}

void TqvDBRichViewEditFrame::PrintPreview()
{
    if (!Action(QStringLiteral("rvActionPrintPreview"))->isEnabled() || !CheckPrinter())
        return;
    QPrintPreviewDialog dialog(&Printer(), this);
    // The preview asks for painting whenever it needs its pages, for example after a change of
    // page settings, and names the printer to paint on.
    TUIUtils::ConnectGuarded(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* APrinter) { PrintTo(*APrinter); });
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
}

// Prefers a Speller and falls back to the SpellCheck hook; with neither set, nothing happens.
void TqvDBRichViewEditFrame::SpellCheck()
{
    IqvRichViewSpeller* speller = TqvRichViewHooks::Speller();
    if (!speller) {
        if (const auto& check = TqvRichViewHooks::SpellCheck())
            check(FrveMain);
        return;
    }
    // the open dialog is already working on this document
    if (speller->ShowingDialogForm() && speller->CheckingControl() == FrveMain)
        return;
    // A check of another control is stopped first, as the speller is shared by the whole program.
    speller->CancelCheck();
    if (speller->InSequenceChecking()) {
        // the checker is still finishing a check: start again once it has
        QMetaObject::invokeMethod(this, TUIUtils::Guarded([this] { SpellCheck(); }), Qt::QueuedConnection);
        return;
    }
    speller->CheckRichText(FrveMain);
}

// Stops a check only if it is working on this frame's editor; one running elsewhere goes on.
void TqvDBRichViewEditFrame::CloseSpellCheckDialog()
{
    IqvRichViewSpeller* speller = TqvRichViewHooks::Speller();
    if (speller && FrveMain && speller->CheckingControl() == FrveMain)
        speller->CancelCheck();
}

// Inserts a file at the caret: as formatted text if its name ends in "rtf", in whatever case, and
// as plain text otherwise. It returns false if the editor is read-only or the file cannot be
// opened or read.
bool TqvDBRichViewEditFrame::InsertTextFromFile(const QString& AFileName)
{
    if (FrveMain->isReadOnly())
        return false;
    TWaitCursor wait;
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        TMsgBoxUtils::ShowWarning(Text(&TqvRSStore::ErrorFileFormat), this);
        return false;
    }
    const QByteArray bytes = file.readAll();
    QTextCursor cursor = FrveMain->textCursor();
    if (QFileInfo(AFileName).suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0) {
        // The RTF is read into a separate document first. If reading fails halfway, nothing of it
        // has reached the user's document.
        TSafeDocument document;
        document.setDefaultFont(FTextStyles.first().Format.font());
        QTextCursor reader(&document);
        try {
            TqvRtf::Read(bytes, reader);
        } catch (const Exception&) {
            TMsgBoxUtils::ShowWarning(Text(&TqvRSStore::ErrorFileFormat), this);
            return false;
        }
        cursor.beginEditBlock();
        cursor.insertFragment(QTextDocumentFragment(&document));
        cursor.endEditBlock();
        return true;
    }
    QString text = TAnsiCodePage::DecodeText(bytes);
    // The pairs are replaced before single carriage returns. In the other order "a\r\nb" would
    // become two line breaks instead of one.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    cursor.insertText(text);
    return true;
}

// Inserts a picture from a file. A file that cannot be read as a picture brings up a message and
// gives false.
bool TqvDBRichViewEditFrame::InsertPictureFile(const QString& AFileName)
{
    if (FrveMain->isReadOnly())
        return false;
    FrveMain->setFocus();
    try {
        FrveMain->InsertGraphic(TqvGraphic::LoadFromFile(AFileName));
        return true;
    } catch (const Exception&) {
        TMsgBoxUtils::ShowWarning(Text(&TqvRSStore::ErrorImageFormat), this);
        return false;
    }
}

// Gives a new document the configured paragraph format, background and margins. It runs while the
// editor is loading, before the baseline is taken, so a row that is just looked at is not marked
// as changed by it.
void TqvDBRichViewEditFrame::ApplyEmptyDocumentDefaults(const TqvRichViewEditOptions& AOptions)
{
    QTextBlockFormat block;
    switch (AOptions.DefaultParaAlignment()) {
    case TRVAlignment::rvaLeft:
        block.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case TRVAlignment::rvaRight:
        block.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case TRVAlignment::rvaCenter:
        block.setAlignment(Qt::AlignHCenter);
        break;
    case TRVAlignment::rvaJustify:
        block.setAlignment(Qt::AlignJustify);
        break;
    }
    block.setTextIndent(AOptions.DefaultParaFirstIndent());
    block.setLeftMargin(AOptions.DefaultParaLeftIndent());
    block.setRightMargin(AOptions.DefaultParaRightIndent());
    block.setTopMargin(AOptions.DefaultParaSpaceBefore());
    block.setBottomMargin(AOptions.DefaultParaSpaceAfter());
    // One number whose meaning depends on the type: 150 is one and a half times the line height as
    // a percentage, but a height or distance of 150 units for the other types.
    const int spacing = AOptions.DefaultParaLineSpacing();
    switch (AOptions.DefaultParaLineSpacingType()) {
    case TRVLineSpacingType::rvlsPercent:
        block.setLineHeight(spacing, QTextBlockFormat::ProportionalHeight);
        break;
    case TRVLineSpacingType::rvlsSpaceBetween:
        block.setLineHeight(spacing, QTextBlockFormat::LineDistanceHeight);
        break;
    case TRVLineSpacingType::rvlsLineHeightAtLeast:
        block.setLineHeight(spacing, QTextBlockFormat::MinimumHeight);
        break;
    case TRVLineSpacingType::rvlsLineHeightExact:
        block.setLineHeight(spacing, QTextBlockFormat::FixedHeight);
        break;
    }
    QTextDocument* document = FrveMain->document();
    QTextCursor cursor(document);
    // The whole document is selected so that the format reaches its blocks, however many there
    // are.
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(block);
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    // clNone leaves the background unset, so the editor's own colour shows.
    if (AOptions.DefaultBackgroundColor() != clNone)
        frame.setBackground(TGraphicsUtils::ColorToQColor(AOptions.DefaultBackgroundColor()));
    // A picture is used if the style allows one and the file exists. It replaces the colour set
    // above; if it cannot be loaded, the colour remains.
    const QString picture = AOptions.DefaultBackgroundBitmap();
    if (AOptions.DefaultBackgroundStyle() != TBackgroundStyle::bsNoBitmap && !picture.isEmpty() &&
        QFileInfo::exists(picture)) {
        QImage image;
        if (image.load(picture))
            frame.setBackground(QBrush(image));
    }
    // A negative margin means not configured and keeps the frame's value, whereas 0 is a real
    // setting.
    if (AOptions.DefaultLeftMargin() >= 0)
        frame.setLeftMargin(AOptions.DefaultLeftMargin());
    if (AOptions.DefaultTopMargin() >= 0)
        frame.setTopMargin(AOptions.DefaultTopMargin());
    if (AOptions.DefaultRightMargin() >= 0)
        frame.setRightMargin(AOptions.DefaultRightMargin());
    if (AOptions.DefaultBottomMargin() >= 0)
        frame.setBottomMargin(AOptions.DefaultBottomMargin());
    document->rootFrame()->setFrameFormat(frame);
}

// Gives right-to-left only if the language is one of the four listed and the settings file has
// BiDiMode set to 1. A missing file or entry reads as 0 and gives left-to-right.
Qt::LayoutDirection TqvDBRichViewEditFrame::ReadingOrder(const QLocale& ALocale, const QString& AIniFileName)
{
    switch (ALocale.language()) {
    case QLocale::Arabic:
    case QLocale::Hebrew:
    case QLocale::Persian:
    case QLocale::Urdu:
        break;
    default:
        return Qt::LeftToRight;
    }
    const TIniFile ini(AIniFileName);
    return ini.ReadInteger(QStringLiteral("General"), QStringLiteral("BiDiMode"), 0) == 1 ? Qt::RightToLeft
                                                                                         : Qt::LeftToRight;
}

// A frame that already runs right to left passes this on. Otherwise the system language and the
// settings file next to the program decide.
void TqvDBRichViewEditFrame::ApplyReadingOrder()
{
    Qt::LayoutDirection direction = layoutDirection();
    if (direction != Qt::RightToLeft) {
        // The settings file has the program's name with another ending: "/opt/app/editor.exe"
        // leads to "/opt/app/editor.ini".
        const QFileInfo program(QCoreApplication::applicationFilePath());
        direction = ReadingOrder(QLocale::system(),
                                 program.absolutePath() + QLatin1Char('/') + program.completeBaseName() +
                                     QStringLiteral(".ini"));
    }
    FrveMain->setLayoutDirection(direction);
    // The widget's direction places scroll bars and the like; the text option sets the direction
    // of the paragraphs in the document.
    QTextOption option = FrveMain->document()->defaultTextOption();
    option.setTextDirection(direction);
    FrveMain->document()->setDefaultTextOption(option);
}

// Follows a change of direction made by the host. The editor is tested because such an event can
// arrive before it has been created. ApplyReadingOrder sets the direction of the editor and not of
// the frame, so it does not bring this event about again.
void TqvDBRichViewEditFrame::changeEvent(QEvent* AEvent)
{
    TqvBaseFrame::changeEvent(AEvent);
    if (AEvent->type() == QEvent::LayoutDirectionChange && FrveMain)
        ApplyReadingOrder();
}

#include "moc_qvDBRichViewEditFrm.cpp"
