/*
 * A panel that stands in for a rich-text editing frame and builds it as late as it can. Setters
 * store their value and, once the frame exists, pass it on; CreateFrame replays the stored values.
 * Creation is triggered by the polish or show event, by a call that needs the text control, or by
 * switching lazy loading off. The Bind... and Apply... helpers work out settings that depend on
 * several properties, so the replay and the setters reach the same result. They use FFrame without
 * a test and may run only once it exists.
 */
#include "qvDBRichViewEdit.h"

#include "qvDBRichViewEditFrm.h"
#include "qvGraphicsUtils.h"

#include <QEvent>
#include <QFocusEvent>
#include <QTextDocument>
#include <QVBoxLayout>

TqvDBRichViewEdit::TqvDBRichViewEdit(QWidget* AParent) : QWidget(AParent)
{
    // Lets the panel take the focus by Tab or click before there is a text control to take it.
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TqvDBRichViewEdit::~TqvDBRichViewEdit() = default;

void TqvDBRichViewEdit::CreateFrame(bool AFromWindow)
{
    if (FFrameCreated)
        return;
    // Set before the frame is built, since FFrame is still null during Create and a nested call
    // must not start a second frame.
    FFrameCreated = true;
    FFrame = TqvBaseFrame::Create<TqvDBRichViewEditFrame>(this);
    layout()->addWidget(FFrame);
    FFrame->show();
    if (!FDefaultFontName.isEmpty())
        FFrame->SetDefaultFont(FDefaultFontName, FDefaultFontSize, FDefaultFontColor);
    FDefaultParaPending = false;
    // The column names go in before BindDataSource attaches the sources, so the controls know
    // their columns when the data arrives.
    FFrame->rveMain()->SetDataField(FDataField);
    FFrame->SetAttachmentsDataField(FAttachmentsDataField);
    FFrame->SetAllowEditAttachment(FAllowEditAttachment);
    BindDataSource();
    ApplyReadOnly();
    FFrame->SetLiveSpelling(FLiveSpelling);
    // From here on, setFocus() on the panel goes to the text control.
    setFocusProxy(FFrame->rveMain());
    // Only showEvent passes true. A frame made because code asked for the document skips this
    // step.
    if (AFromWindow && hasFocus())
        FFrame->rveMain()->setFocus();
}

void TqvDBRichViewEdit::BindDataSource()
{
    FFrame->rveMain()->SetDataSource(FDataSource);
    FFrame->InitStyle();
    // The attachments share the document's source unless they have their own. When attachments are
    // not allowed, the strip gets nullptr and is detached from either source.
    TDataSource* attachments = FAttachmentsDataSource ? FAttachmentsDataSource : FDataSource;
    FFrame->SetAttachmentsDataSource(FAllowEditAttachment ? attachments : nullptr);
}

void TqvDBRichViewEdit::ApplyReadOnly()
{
    FFrame->rveMain()->SetReadOnly(FReadOnly);
    // a document the user may not change takes no attachments either
    FFrame->SetAttachmentsReadOnly(FReadOnly || FAttachmentsReadOnly);
    // The tool bars depend on FReadOnly too, so each change of it has to pass through here.
    ApplyToolbars();
}

void TqvDBRichViewEdit::ApplyToolbars()
{
    FFrame->SetToolbarVisibleAndAdvancedEdit(FToolbarVisible && !FReadOnly, FAdvancedEdit);
}

// CreateFrame returns at once when the frame exists, so this serves both to make sure of the frame
// and to fetch the control.
TDBRichViewEditDx* TqvDBRichViewEdit::GetRichView()
{
    CreateFrame(false);
    return FFrame->rveMain();
}

void TqvDBRichViewEdit::SetDataSource(TDataSource* AValue)
{
    FDataSource = AValue;
    if (FFrame)
        BindDataSource();
}

void TqvDBRichViewEdit::SetDataField(const QString& AValue)
{
    FDataField = AValue;
    if (FFrame)
        FFrame->rveMain()->SetDataField(AValue);
}

void TqvDBRichViewEdit::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
    if (FFrame)
        ApplyReadOnly();
}

void TqvDBRichViewEdit::SetAllowEditAttachment(bool AValue)
{
    FAllowEditAttachment = AValue;
    if (FFrame) {
        // Which source the strip is bound to depends on this flag, so the binding is repeated.
        BindDataSource();
        FFrame->SetAllowEditAttachment(AValue);
    }
}

void TqvDBRichViewEdit::SetAttachmentsDataField(const QString& AValue)
{
    FAttachmentsDataField = AValue;
    if (FFrame)
        FFrame->SetAttachmentsDataField(AValue);
}

void TqvDBRichViewEdit::SetAttachmentsDataSource(TDataSource* AValue)
{
    FAttachmentsDataSource = AValue;
    if (FFrame)
        BindDataSource();
}

void TqvDBRichViewEdit::SetAttachmentsReadOnly(bool AValue)
{
    FAttachmentsReadOnly = AValue;
    // Combined with the editor's own state: passing false while the editor is read-only still
    // leaves the strip read-only.
    if (FFrame)
        FFrame->SetAttachmentsReadOnly(FReadOnly || AValue);
}

void TqvDBRichViewEdit::SetAdvancedEdit(bool AValue)
{
    FAdvancedEdit = AValue;
    // the panel's own wish decides, so bars hidden only because the mode was
    // plain come back in full mode
    if (FFrame)
        ApplyToolbars();
}

void TqvDBRichViewEdit::SetToolbarVisible(bool AValue)
{
    FToolbarVisible = AValue;
    if (FFrame)
        ApplyToolbars();
}

void TqvDBRichViewEdit::SetLazyLoad(bool AValue)
{
    FLazyLoad = AValue;
    // Switching lazy loading off builds the frame now; switching it on again does not remove a
    // frame already made.
    if (!AValue)
        CreateFrame(false);
}

void TqvDBRichViewEdit::SetLiveSpelling(bool AValue)
{
    FLiveSpelling = AValue;
    if (FFrame)
        FFrame->SetLiveSpelling(AValue);
}

void TqvDBRichViewEdit::PageSetup()
{
    // Called for its side effect: it makes the frame, so that FFrame can be used on the next line.
    GetRichView();
    FFrame->PageSetup();
}

void TqvDBRichViewEdit::Print()
{
    GetRichView();
    FFrame->Print();
}

void TqvDBRichViewEdit::PrintPreview()
{
    GetRichView();
    FFrame->PrintPreview();
}

void TqvDBRichViewEdit::SpellCheck()
{
    GetRichView();
    FFrame->SpellCheck();
}

void TqvDBRichViewEdit::CloseFindDialog()
{
    // No frame means no dialog of its own to close, so none is made for this.
    if (FFrame)
        FFrame->CloseFindDialog();
}

void TqvDBRichViewEdit::CloseSpellCheckDialog()
{
    if (FFrame)
        FFrame->CloseSpellCheckDialog();
}

void TqvDBRichViewEdit::CloseDialogs()
{
    CloseFindDialog();
    CloseSpellCheckDialog();
}

void TqvDBRichViewEdit::SetDefaultFont(const QString& AFontName, int AFontSize, const QColor& AFontColor)
{
    FDefaultFontName = AFontName;
    FDefaultFontSize = AFontSize;
    FDefaultFontColor = AFontColor;
    // An empty name is stored but not handed on, and the frame keeps the font it has.
    if (FFrame && !AFontName.isEmpty())
        FFrame->SetDefaultFont(AFontName, AFontSize, AFontColor);
}

void TqvDBRichViewEdit::SetDefaultFont(const TqvFont& AFont)
{
    // pointSize() is -1 for a font sized in pixels, and 10 points are used then; a font of 12
    // points keeps its 12.
    const int size = AFont.Font.pointSize() > 0 ? AFont.Font.pointSize() : 10;
    SetDefaultFont(AFont.Font.family(), size, TGraphicsUtils::ColorToQColor(AFont.Color));
}

QTextDocument* TqvDBRichViewEdit::document()
{
    return GetRichView()->document();
}

QString TqvDBRichViewEdit::toPlainText()
{
    return GetRichView()->toPlainText();
}

// Unlike toPlainText(), this never makes the frame, so reading the plainText property has no side
// effect.
QString TqvDBRichViewEdit::PlainText() const
{
    return FFrame ? FFrame->rveMain()->toPlainText() : QString();
}

void TqvDBRichViewEdit::insertPlainText(const QString& AText)
{
    GetRichView()->insertPlainText(AText);
}

bool TqvDBRichViewEdit::isReadOnly()
{
    // Asks the text control for its effective state, which can be true while ReadOnly() is false.
    // The question itself makes the frame.
    return GetRichView()->isReadOnly();
}

bool TqvDBRichViewEdit::DocumentReadable()
{
    return GetRichView()->DocumentReadable();
}

bool TqvDBRichViewEdit::Modified()
{
    return GetRichView()->Modified();
}

void TqvDBRichViewEdit::EditingFinished()
{
    // Without a frame nothing can have been typed here, so there is nothing to write to the
    // record.
    if (FFrame)
        FFrame->rveMain()->UpdateRecord();
}

// isVisibleTo(window()) tells whether the panel would appear once its window does. For a panel on
// a hidden tab page it is false, and creation is left to showEvent; the same goes for a panel that
// is itself a window.
bool TqvDBRichViewEdit::event(QEvent* AEvent)
{
    const bool handled = QWidget::event(AEvent);
    // A window polishes its controls when it is first shown, before it lays
    // itself out and takes its size; the show events come after that. Made
    // in the show event, the frame would grow the window only once it is on
    // screen (its rows squeezed until then, and on X the window system may
    // hand the smaller size back after it grew). So a panel that will show
    // with its window makes the frame now.
    if (AEvent->type() == QEvent::Polish && !isWindow() && isVisibleTo(window()))
        CreateFrame(false);
    return handled;
}

void TqvDBRichViewEdit::showEvent(QShowEvent* AEvent)
{
    // Does nothing when the polish event has already made the frame.
    CreateFrame(true);
    QWidget::showEvent(AEvent);
}

void TqvDBRichViewEdit::focusInEvent(QFocusEvent* AEvent)
{
    QWidget::focusInEvent(AEvent);
    // focusWidget() is the child that last asked for the focus. If it lies in the attachment
    // strip, the focus stays with the strip; otherwise it moves to the text control. Before the
    // frame exists the panel keeps the focus itself.
    if (FFrame && !FFrame->rveMain()->hasFocus() &&
        !(FFrame->AttachmentStrip() && FFrame->AttachmentStrip()->isAncestorOf(focusWidget())))
        FFrame->rveMain()->setFocus();
}

#include "moc_qvDBRichViewEdit.cpp"
