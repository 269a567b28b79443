/*
 * Implements the page base: the caption bar, neutral defaults for the page operations, and the
 * routing of the edit commands. An edit command first asks its Can... method, which reads one flag
 * out of CanEdit; the text state then decides whether TFocusedEditor acts on the focused Qt
 * control or the page's own Do... hook runs. A page with its own selection therefore overrides
 * DoCanEdit together with the hooks and leaves the routing alone. SafeSaveData joins CheckData and
 * SaveData into one call that answers with true or false. The null page adds only a shared
 * instance to these defaults.
 */
#include "WorkPageBaseFrm.h"

#include "QvPanel.h"
#include "qvMsgBoxUtils.h"
#include "qvSole.h"
#include "qvUIUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The caption bar's designed gradient (colour values 14059353 to 9648131).
constexpr TColor CaptionGradientStart = 14059353;
constexpr TColor CaptionGradientStop = 9648131;
constexpr int CaptionHeight = 24;

// The edit commands of the focused text control.
class TFocusedEditor {
public:
    // Tries the three Qt editor classes in turn, since neither of the multi-line editors derives
    // from the other and no common base offers these slots. A null or foreign widget fails each
    // cast, and nothing happens. The other commands follow the same pattern.
    static void Cut()
    {
        QWidget* edit = TUIUtils::FocusedTextControl();
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->cut();
        else if (auto* text = qobject_cast<QTextEdit*>(edit))
            text->cut();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
            plain->cut();
    }
    static void Copy()
    {
        QWidget* edit = TUIUtils::FocusedTextControl();
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->copy();
        else if (auto* text = qobject_cast<QTextEdit*>(edit))
            text->copy();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
            plain->copy();
    }
    static void Paste()
    {
        QWidget* edit = TUIUtils::FocusedTextControl();
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->paste();
        else if (auto* text = qobject_cast<QTextEdit*>(edit))
            text->paste();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
            plain->paste();
    }
    // Removes the selection (a read-only control keeps it).
    static void Clear()
    {
        QWidget* edit = TUIUtils::FocusedTextControl();
        if (auto* line = qobject_cast<QLineEdit*>(edit)) {
            // del() would remove the character after the cursor when nothing is selected. Delete()
            // comes here only after CanDelete, which requires a selection in a text control.
            if (!line->isReadOnly())
                line->del();
        } else if (auto* text = qobject_cast<QTextEdit*>(edit)) {
            // A text cursor edits the document directly and does not look at the widget's
            // read-only flag, so the flag has to be tested here.
            if (!text->isReadOnly())
                text->textCursor().removeSelectedText();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) {
            if (!plain->isReadOnly())
                plain->textCursor().removeSelectedText();
        }
    }
    static void SelectAll()
    {
        QWidget* edit = TUIUtils::FocusedTextControl();
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->selectAll();
        else if (auto* text = qobject_cast<QTextEdit*>(edit))
            text->selectAll();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
            plain->selectAll();
    }
};

// A null mimeData() counts as no text. A clipboard that holds only a picture also answers false,
// which keeps Paste off in text controls.
bool ClipboardHasText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace

// ---------------------------------------------------------------------------

TWorkPageBaseForm::TWorkPageBaseForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    // docked into the work area: a child control without a frame of its own
    setWindowFlags(Qt::Widget);
    // Drops the first letter of the class name: "TWorkPageBaseForm" gives "WorkPageBaseForm".
    setObjectName(QString::fromLatin1(metaObject()->className()).mid(1));
    FPageLayout = new QVBoxLayout(this);
    // Without margins and spacing the caption bar reaches the page's edges and the page's controls
    // start directly beneath it.
    FPageLayout->setContentsMargins(0, 0, 0, 0);
    FPageLayout->setSpacing(0);
    FpnlCaption = new TQvPanel(this);
    FpnlCaption->setObjectName(QStringLiteral("pnlCaption"));
    FpnlCaption->setFixedHeight(CaptionHeight);
    FpnlCaption->SetShowTopBorder(false);
    FpnlCaption->SetShowBottomBorder(false);
    FpnlCaption->SetShowLeftBorder(false);
    FpnlCaption->SetShowRigthBorder(false);
    FpnlCaption->SetGradientColorStart(CaptionGradientStart);
    FpnlCaption->SetGradientColorStop(CaptionGradientStop);
    FpnlCaption->SetOffice2003CaptionStyle(true);
    FpnlCaption->SetShowAccelChar(true);
    FPageLayout->addWidget(FpnlCaption);
}

// The caption bar and the layout are Qt children of the page and are deleted with it.
TWorkPageBaseForm::~TWorkPageBaseForm() = default;

void TWorkPageBaseForm::AppLanguageChanged() {}

void TWorkPageBaseForm::SetWorkPageCaption(const QString& Value)
{
    // The text is stored untouched and only a copy is changed: "R&D" stays "R&D" for
    // WorkPageCaption(), while the bar receives " R&&D". The doubling is needed because the bar
    // has accelerator marks switched on.
    FWorkPageCaption = Value;
    QString shown = Value;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    FpnlCaption->SetCaption(QLatin1Char(' ') + shown);
}

// With all five off, Cut() and its siblings stop at their Can... test. A page that overrides a
// Do... hook must therefore switch on the matching flag here too.
void TWorkPageBaseForm::DoCanEdit(bool& ACut, bool& ACopy, bool& APaste, bool& ADelete, bool& ASelectAll)
{
    ACut = false;
    ACopy = false;
    APaste = false;
    ADelete = false;
    ASelectAll = false;
}

void TWorkPageBaseForm::DoCut() {}

void TWorkPageBaseForm::DoCopy() {}

void TWorkPageBaseForm::DoPaste() {}

void TWorkPageBaseForm::DoDelete() {}

void TWorkPageBaseForm::DoSelectAll() {}

// A page without input counts as valid, so SafeSaveData goes on to the empty SaveData and answers
// true.
bool TWorkPageBaseForm::CheckData(QString& /*AErrMsg*/)
{
    return true;
}

void TWorkPageBaseForm::SaveData() {}

bool TWorkPageBaseForm::IsInfoWorkPage()
{
    return false;
}

bool TWorkPageBaseForm::IsInfoWorkPage(TInfoClass /*AInfoClass*/)
{
    return false;
}

bool TWorkPageBaseForm::IsCalendarWorkPage()
{
    return false;
}

QObject* TWorkPageBaseForm::GetComponentToPrint(bool /*APreview*/)
{
    return nullptr;
}

void TWorkPageBaseForm::Find() {}

bool TWorkPageBaseForm::CanFind()
{
    return false;
}

void TWorkPageBaseForm::DoBeforeRefreshView() {}

void TWorkPageBaseForm::RefreshView() {}

// Both steps are virtual, so a page can replace either one and still have them run in this order.
void TWorkPageBaseForm::RefreshViewWhenDateChanges()
{
    DoBeforeRefreshView();
    RefreshView();
}

bool TWorkPageBaseForm::NeedRefreshViewWhenDateChanges()
{
    return false;
}

bool TWorkPageBaseForm::CanProcessDateChangedEventNow()
{
    return true;
}

void TWorkPageBaseForm::SetActiveControl()
{
    // A page that is hidden, disabled or set to refuse focus is left alone, and the focus stays
    // where it was. isVisible() is also false while an ancestor is hidden.
    if (isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus)
        setFocus();
}

void TWorkPageBaseForm::FontChanged()
{
    TqvBaseForm::FontChanged();
    ApplyCaptionFont();
}

void TWorkPageBaseForm::EndLocalize()
{
    TqvBaseForm::EndLocalize();
    ApplyCaptionFont();
}

void TWorkPageBaseForm::ApplyCaptionFont()
{
    QFont larger = FpnlCaption->font();
    TqvMultiLang::Sole()->AssignLargerFontTo(larger, this);
    larger.setBold(true);
    // FontChanged and EndLocalize both lead here, so the comparison spares the bar a second font
    // change when the result is the same.
    if (larger != FpnlCaption->font())
        FpnlCaption->setFont(larger);
}

// ----- The edit commands

void TWorkPageBaseForm::CanEdit(bool& ACut, bool& ACopy, bool& APaste, bool& ADelete, bool& ASelectAll)
{
    // CanCut and its siblings pass uninitialised variables, so the flags must be set before the
    // early return below.
    ACut = false;
    ACopy = false;
    APaste = false;
    ADelete = false;
    ASelectAll = false;
    QWidget* mainForm = TUIUtils::MainForm();
    // activeWindow() is null while the program is in the background, and another window while a
    // dialog is in front. In both cases all commands stay off, so the main window's commands do
    // not reach into a dialog's text fields.
    if (!mainForm || QApplication::activeWindow() != mainForm->window())
        return;
    switch (TUIUtils::GetSelTextState()) {
    // Example: a read-only control with selected text allows Copy and Select All only, even when
    // the clipboard holds text.
    case TSelTextState::stsHasSelText: {
        const bool readOnly = TUIUtils::FocusedWindowIsReadOnly();
        ACut = !readOnly;
        ACopy = true;
        APaste = ClipboardHasText() && !readOnly;
        ADelete = !readOnly;
        ASelectAll = true;
        break;
    }
    // Cut, Copy and Delete keep their false, as there is nothing to act on.
    case TSelTextState::stsNoSelText:
        APaste = ClipboardHasText() && !TUIUtils::FocusedWindowIsReadOnly();
        ASelectAll = true;
        break;
    // The focus is outside any text control, so the page itself answers for its own selection.
    case TSelTextState::stsNoCaret:
        DoCanEdit(ACut, ACopy, APaste, ADelete, ASelectAll);
        break;
    }
}

// Works out the whole state and keeps one flag, as the four queries below do, so all five follow
// the same rules.
bool TWorkPageBaseForm::CanCut()
{
    bool cut, copy, paste, del, selectAll;
    CanEdit(cut, copy, paste, del, selectAll);
    return cut;
}

bool TWorkPageBaseForm::CanCopy()
{
    bool cut, copy, paste, del, selectAll;
    CanEdit(cut, copy, paste, del, selectAll);
    return copy;
}

bool TWorkPageBaseForm::CanPaste()
{
    bool cut, copy, paste, del, selectAll;
    CanEdit(cut, copy, paste, del, selectAll);
    return paste;
}

bool TWorkPageBaseForm::CanDelete()
{
    bool cut, copy, paste, del, selectAll;
    CanEdit(cut, copy, paste, del, selectAll);
    return del;
}

bool TWorkPageBaseForm::CanSelectAll()
{
    bool cut, copy, paste, del, selectAll;
    CanEdit(cut, copy, paste, del, selectAll);
    return selectAll;
}

void TWorkPageBaseForm::Cut()
{
    if (!CanCut())
        return;
    // CanCut does not tell which side gave the answer, so the text state is read again. A caret,
    // with or without a selection, sends the command to the focused control; no caret sends it to
    // the page.
    if (TUIUtils::GetSelTextState() != TSelTextState::stsNoCaret)
        TFocusedEditor::Cut();
    else
        DoCut();
}

void TWorkPageBaseForm::Copy()
{
    if (!CanCopy())
        return;
    if (TUIUtils::GetSelTextState() != TSelTextState::stsNoCaret)
        TFocusedEditor::Copy();
    else
        DoCopy();
}

void TWorkPageBaseForm::Paste()
{
    if (!CanPaste())
        return;
    if (TUIUtils::GetSelTextState() != TSelTextState::stsNoCaret)
        TFocusedEditor::Paste();
    else
        DoPaste();
}

void TWorkPageBaseForm::Delete()
{
    if (!CanDelete())
        return;
    if (TUIUtils::GetSelTextState() != TSelTextState::stsNoCaret)
        TFocusedEditor::Clear();
    else
        DoDelete();
}

// In a text control of the active main window this is allowed without a selection and in read-only
// text too, as it changes nothing.
void TWorkPageBaseForm::SelectAll()
{
    if (!CanSelectAll())
        return;
    if (TUIUtils::GetSelTextState() != TSelTextState::stsNoCaret)
        TFocusedEditor::SelectAll();
    else
        DoSelectAll();
}

bool TWorkPageBaseForm::CloseQuery()
{
    return true;
}

bool TWorkPageBaseForm::SafeSaveData()
{
    try {
        QString error;
        if (!CheckData(error)) {
            // A refusal without a text shows no message here; the false result still stops the
            // caller.
            if (!error.isEmpty())
                TMsgBoxUtils::ShowWarning(error);
            return false;
        }
        SaveData();
        return true;
    } catch (...) {
        // The handler covers CheckData as well as SaveData. It passes the current exception on as
        // an object, because catch (...) gives no name to what was thrown.
        TUIUtils::HandleException(std::current_exception());
        return false;
    }
}

int TWorkPageBaseForm::GetCaptionTextWidth()
{
    // Measures the text as the bar holds it, so the blank that SetWorkPageCaption puts in front
    // counts too.
    return TUIUtils::GetTextWidth(FpnlCaption->CaptionFont(), FpnlCaption->Caption());
}

// ---------------------------------------------------------------------------

TNullWorkPageForm::TNullWorkPageForm(QWidget* AOwner) : TWorkPageBaseForm(AOwner) {}

TNullWorkPageForm* TNullWorkPageForm::Sole(bool ACreate)
{
    // The static holder is built on the first call, whatever ACreate says; the page itself comes
    // from the function it is given.
    static TSoleHolder<TNullWorkPageForm> holder([] { return TqvBaseForm::Create<TNullWorkPageForm>(); });
    return holder.Get(ACreate);
}

#include "moc_WorkPageBaseFrm.cpp"
