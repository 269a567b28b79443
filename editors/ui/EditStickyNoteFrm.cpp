/*
 * Builds and runs the editor of a sticky note: its content memo, attachments, look settings, spell
 * check and linked records. Data-bound controls work through the form's data source, while the
 * look controls are filled from the note's settings in InfoObjectSynchronized. Colour and font
 * choices are written to the note at once; the other look boxes wait until PostEditValues compares
 * them with the stored settings. FLoading keeps programmatic filling from counting as user input,
 * and FAutoSizeChanged remembers that the user touched the autosize box. ShowAllFieldsFrame must
 * have set FStickyNote before any of the look code does anything.
 */
#include "EditStickyNoteFrm.h"

#include "EditInfoAssociatedInfosFram.h"
#include "NoteDBControls.h"
#include "StateKeepers.h"
#include "StickyNote.h"
#include "UserRights.h"
#include "qvAddictSpell.h"
#include "qvColorPicker.h"
#include "qvDBAttachmentsEdit.h"
#include "qvDialogs.h"
#include "qvFont.h"
#include "qvGraphicsUtils.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// Holds the replaceable transparency test in a function-local static, so it exists from the first
// use whatever the initialization order of other files. KeepState is called for it once, on that
// first use.
TEditStickyNoteForm::TTransparencyQuery& TransparencyQuery()
{
    static TEditStickyNoteForm::TTransparencyQuery query;
    [[maybe_unused]] static const bool kept = KeepState(query);
    return query;
}

// On X11 windows are translucent only while a compositing manager owns the
// screen's "_NET_WM_CM_S<n>" selection.
bool X11CompositingManagerRuns()
{
    // The native interface is null when the application does not run on X11, and the answer is
    // then false.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    int screen = 0;
    // The screen number is the part after a dot that follows the display's colon. ":0.1" gives 1;
    // ":0" gives 0; in "host.lan:0" the dot stands before the colon, so the number stays 0. With
    // DISPLAY unset both searches return -1 and it also stays 0.
    const QByteArray display = qgetenv("DISPLAY");
    const int dot = display.lastIndexOf('.');
    if (dot > display.lastIndexOf(':'))
        screen = display.mid(dot + 1).toInt();
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    // The 1 means "only if it exists": the atom is not created by asking. An atom nobody has
    // interned comes back as XCB_ATOM_NONE, which already means that no manager owns the
    // selection. The call waits for the server's reply.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, name.size(), name.constData()), nullptr);
    if (!atom)
        return false;
    // XCB replies are allocated with malloc and belong to the caller, so the needed value is
    // copied out before the reply is freed.
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    // The atom can outlive the manager that used it, so only a present owner counts as a running
    // one.
    const bool runs = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return runs;
}

// A missing record counts as not editable, so callers may pass null.
bool CanEditRecord(TInfoObject* AInfoObject)
{
    return AInfoObject && TUserRights::CanEditInfoObject(AInfoObject, false);
}

} // namespace

// Replaces the platform detection in SystemOffersTransparency. Passing an empty function brings
// the detection back.
void TEditStickyNoteForm::SetTransparencyQuery(TTransparencyQuery AQuery)
{
    TransparencyQuery() = std::move(AQuery);
}

bool TEditStickyNoteForm::SystemOffersTransparency()
{
    // A query that has been set decides alone; the platform is examined only when it is empty.
    if (const TTransparencyQuery& query = TransparencyQuery())
        return query();
    const QString platform = QGuiApplication::platformName();
    // a Wayland session always composes its windows
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    if (platform == QLatin1String("xcb"))
        return X11CompositingManagerRuns();
    // Any other platform plugin is treated as having no translucency, which hides the transparency
    // controls.
    return false;
}

TEditStickyNoteForm::TEditStickyNoteForm()
{
    setObjectName(QStringLiteral("EditStickyNoteForm"));
    resize(520, 440);
    auto* clientLayout = new QVBoxLayout(ClientArea());
    clientLayout->setContentsMargins(0, 0, 0, 0);
    FpnlClient = new QWidget(ClientArea());
    FpnlClient->setObjectName(QStringLiteral("pnlClient"));
    clientLayout->addWidget(FpnlClient);
    auto* layout = new QVBoxLayout(FpnlClient);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* grid = new QGridLayout;
    FcbShowOnDesktop = new TNoteDBCheckBox(QStringLiteral("C_ShowOnDesktop"), tr("S&how on desktop"), FpnlClient);
    FcbShowOnDesktop->setObjectName(QStringLiteral("cbShowOnDesktop"));
    FcbAutoSize = new QCheckBox(tr("&Autosize"), FpnlClient);
    FcbAutoSize->setObjectName(QStringLiteral("cbAutoSize"));
    FcbUseGradientBackground = new QCheckBox(tr("&Use gradient background"), FpnlClient);
    FcbUseGradientBackground->setObjectName(QStringLiteral("cbUseGradientBackground"));
    FcbAlwaysOnTop = new QCheckBox(tr("Always &on top"), FpnlClient);
    FcbAlwaysOnTop->setObjectName(QStringLiteral("cbAlwaysOnTop"));
    FlblTransparency = new QLabel(tr("T&ransparency:"), FpnlClient);
    FlblTransparency->setObjectName(QStringLiteral("lblTransparency"));
    FcbTransparency = new QComboBox(FpnlClient);
    FcbTransparency->setObjectName(QStringLiteral("cbTransparency"));
    // The buddy makes the label's mnemonic move the focus to the combo box.
    FlblTransparency->setBuddy(FcbTransparency);
    grid->addWidget(FcbShowOnDesktop, 0, 0);
    grid->addWidget(FcbAutoSize, 0, 1);
    grid->addWidget(FcbUseGradientBackground, 1, 0);
    grid->addWidget(FcbAlwaysOnTop, 1, 1);
    auto* transparency = new QHBoxLayout;
    transparency->addWidget(FlblTransparency);
    transparency->addWidget(FcbTransparency);
    transparency->addStretch(1);
    grid->addLayout(transparency, 2, 0, 1, 2);
    layout->addLayout(grid);
    FfraContactsCategories = TqvBaseFrame::Create<TEditInfoAssociatedInfosFrame>(FpnlClient);
    FfraContactsCategories->setObjectName(QStringLiteral("fraContactsCategories"));
    FfraContactsCategories->setMinimumHeight(30);
    layout->addWidget(FfraContactsCategories);
    FpnlContent = new QWidget(FpnlClient);
    FpnlContent->setObjectName(QStringLiteral("pnlContent"));
    auto* content = new QHBoxLayout(FpnlContent);
    content->setContentsMargins(0, 0, 0, 0);
    FmmContent = new TNoteDBMemo(QStringLiteral("C_Content"), FpnlContent);
    FmmContent->setObjectName(QStringLiteral("mmContent"));
    content->addWidget(FmmContent, 1);
    FaeAttachments = new TqvDBAttachmentsEdit(FpnlContent);
    FaeAttachments->setObjectName(QStringLiteral("aeAttachments"));
    FaeAttachments->SetDataField(QStringLiteral("C_Attachments"));
    content->addWidget(FaeAttachments, 0, Qt::AlignRight);
    layout->addWidget(FpnlContent, 1);

    FcbShowOnDesktop->SetDataSource(&DataSource());
    FmmContent->SetDataSource(&DataSource());
    FaeAttachments->SetDataSource(&DataSource());
    // Only autosize needs a change flag; the other look boxes are compared with the stored
    // settings when posting. FLoading filters out the toggles caused by filling the box from the
    // note.
    TUIUtils::ConnectGuarded(FcbAutoSize, &QCheckBox::toggled, this, [this] {
        if (!FLoading)
            FAutoSizeChanged = true;
    });

    actActionFont = new QAction(tr("Fo&nt..."), this);
    actActionFont->setObjectName(QStringLiteral("actActionFont"));
    TUIUtils::ConnectGuarded(actActionFont, &QAction::triggered, this, &TEditStickyNoteForm::ChooseFont);
    actToolsSpellCheck = new QAction(tr("&Spell Check..."), this);
    actToolsSpellCheck->setObjectName(QStringLiteral("actToolsSpellCheck"));
    TUIUtils::ConnectGuarded(actToolsSpellCheck, &QAction::triggered, this, &TEditStickyNoteForm::SpellCheck);
    // The menu may be absent. The colour submenu is then not created, which is why FsiBackColor is
    // tested wherever it is used.
    if (QMenu* edit = FindEditorMenu(this, QStringLiteral("siEdit"))) {
        edit->addSeparator();
        edit->addAction(actActionFont);
        FsiBackColor = edit->addMenu(tr("Bac&k Color"));
        FsiBackColor->setObjectName(QStringLiteral("siBackColor"));
    }
    // Puts the action first in the menu. If the menu is empty, value(0) yields null and
    // insertAction appends instead.
    if (QMenu* tools = FindEditorMenu(this, QStringLiteral("siTools")))
        tools->insertAction(tools->actions().value(0), actToolsSpellCheck);
}

TEditStickyNoteForm::~TEditStickyNoteForm()
{
    // A running check may still refer to the memo, which is destroyed after this body ends, so it
    // is cancelled here. A check of some other control is left running.
    if (TqvAddictSpell* spell = TqvAddictSpell::Sole(false))
        if (spell->CheckingControl() == FmmContent)
            spell->CancelCheck();
}

TInfoClass TEditStickyNoteForm::GetInfoClass() const
{
    return TStickyNote::InfoClass();
}

QWidget* TEditStickyNoteForm::GetFirstFocusControl()
{
    return FmmContent;
}

void TEditStickyNoteForm::ConfigByInfoClass()
{
    TEditInfoBaseForm::ConfigByInfoClass();
    // The picker is created once, however often the form is configured, and lives inside the
    // submenu as a widget action.
    if (FsiBackColor && !FColorPicker) {
        FColorPicker = new TqvColorPicker(FsiBackColor);
        FColorPicker->setObjectName(QStringLiteral("ColorPicker"));
        FColorPicker->SetShowColorHints(false);
        FciBackColor = new QWidgetAction(FsiBackColor);
        FciBackColor->setObjectName(QStringLiteral("ciBackColor"));
        FciBackColor->setDefaultWidget(FColorPicker);
        FsiBackColor->addAction(FciBackColor);
        TUIUtils::ConnectGuarded(FColorPicker, &TqvColorPicker::ColorChanged, this,
                                 &TEditStickyNoteForm::BackColorChanged);
    }
    FillTransparencyList();
    // Hiding the controls does not empty the list: the combo box keeps its index, so loading and
    // posting treat the stored transparency the same way either way.
    const bool offered = SystemOffersTransparency();
    FlblTransparency->setVisible(offered);
    FcbTransparency->setVisible(offered);
}

// Rebuilds the list while keeping the selected position. FTransparencies and the combo box must
// stay in step, because the combo index is used to look up the value in FTransparencies.
void TEditStickyNoteForm::FillTransparencyList()
{
    const int index = FcbTransparency->currentIndex();
    TStickyNoteUtils::FillFormTransparencyList(FTransparencies);
    // Clearing and refilling moves the current index, so signals are held back until the old one
    // is restored.
    const QSignalBlocker blocker(FcbTransparency);
    FcbTransparency->clear();
    for (int i = 0; i < FTransparencies.Count(); ++i)
        FcbTransparency->addItem(FTransparencies.Strings(i), TStickyNoteUtils::GetFormTransparency(FTransparencies, i));
    FcbTransparency->setMaxVisibleItems(FTransparencies.Count());
    // Adding the first item to an empty combo box selects it. Restoring the saved index undoes
    // that: on the first fill it is -1, so nothing is selected until a note is loaded.
    FcbTransparency->setCurrentIndex(index);
}

void TEditStickyNoteForm::UpdateCaption()
{
    TEditInfoBaseForm::UpdateCaption();
    FillTransparencyList();
}

// Binds the form to its record. The cast gives null for a record of another kind, and the look
// code then does nothing. InfoObjectSynchronized comes last because it reads FStickyNote.
void TEditStickyNoteForm::ShowAllFieldsFrame()
{
    TEditInfoBaseForm::ShowAllFieldsFrame();
    FStickyNote = dynamic_cast<TStickyNote*>(InfoObject());
    FfraContactsCategories->SetInfoObject(FStickyNote);
    FfraContactsCategories->SetDataSource(&DataSource());
    InfoObjectSynchronized();
}

// Shows the note's font and colours in the memo. It only reads the settings, so it can be called
// after loading as well as after each change.
void TEditStickyNoteForm::ApplyContentLook()
{
    if (!FStickyNote)
        return;
    TStickyNoteSettings* settings = FStickyNote->SettingsObj();
    TqvFont font;
    // The memo's present font is the starting point on which the settings are applied; the text
    // colour is taken from the same structure afterwards.
    font.Font = FmmContent->font();
    settings->FontAssignTo(font);
    FmmContent->setFont(font.Font);
    QPalette palette = FmmContent->palette();
    palette.setColor(QPalette::Base, TGraphicsUtils::ColorToQColor(settings->BackColor()));
    palette.setColor(QPalette::Text, TGraphicsUtils::ColorToQColor(font.Color));
    FmmContent->setPalette(palette);
    FmmContent->viewport()->update();
}

// Loads the look controls from the note, discarding any unposted state they had. It runs on first
// display and again whenever the record is synchronized.
void TEditStickyNoteForm::InfoObjectSynchronized()
{
    TEditInfoBaseForm::InfoObjectSynchronized();
    if (!FStickyNote)
        return;
    TStickyNoteSettings* settings = FStickyNote->SettingsObj();
    // From here until the flag is cleared, the autosize and colour handlers ignore signals, so
    // loading neither marks the note as modified nor switches it to edit mode.
    FLoading = true;
    if (FColorPicker)
        FColorPicker->SetColor(settings->BackColor());
    ApplyContentLook();
    FcbAutoSize->setChecked(FStickyNote->FormBoundsObj()->AutoSize());
    FAutoSizeChanged = false;
    FcbAlwaysOnTop->setChecked(settings->AlwaysOnTop());
    FcbUseGradientBackground->setChecked(settings->FormUseGradientBackground());
    FcbTransparency->setCurrentIndex(
        TStickyNoteUtils::ItemIndexOfFormTransparency(FTransparencies, settings->FormTransparency()));
    FLoading = false;
}

void TEditStickyNoteForm::BackColorChanged()
{
    if (FLoading || !FStickyNote || !FColorPicker)
        return;
    // Closes the submenu once a colour is picked inside the embedded widget.
    if (FsiBackColor)
        FsiBackColor->hide();
    // Edit mode is entered before the setting changes, and the note is marked modified after it.
    FStickyNote->EnsureEditMode();
    FStickyNote->SettingsObj()->SetBackColor(FColorPicker->Color());
    FStickyNote->SetModified(true);
    ApplyContentLook();
}

void TEditStickyNoteForm::ChooseFont()
{
    if (!FStickyNote)
        return;
    // The dialog starts from the font the memo shows, with the note's settings applied. Only the
    // font part is replaced by the result, so the colour read from the settings is kept.
    TqvFont font;
    font.Font = FmmContent->font();
    FStickyNote->SettingsObj()->FontAssignTo(font);
    TqvFontDialog dialog(this);
    dialog.SetFont(font.Font);
    // Cancelling returns before edit mode is entered, so the note stays untouched.
    if (!dialog.Execute())
        return;
    font.Font = dialog.Font();
    FStickyNote->EnsureEditMode();
    FStickyNote->SettingsObj()->SetFont(font);
    FStickyNote->SetModified(true);
    ApplyContentLook();
}

// Moves the waiting look values into the note before the base class posts. Without edit rights the
// controls are not read at all.
void TEditStickyNoteForm::PostEditValues()
{
    if (FStickyNote && CanEditRecord(FStickyNote)) {
        TStickyNoteSettings* settings = FStickyNote->SettingsObj();
        const int index = FcbTransparency->currentIndex();
        // With nothing selected (index -1) the stored transparency is used, so it compares equal
        // below and does not count as a change.
        const int transparency =
            index >= 0 ? TStickyNoteUtils::GetFormTransparency(FTransparencies, index) : settings->FormTransparency();
        // The comparison has to come before the setters, which would make both sides equal. For
        // example, ticking only "Always on top" makes this true, and the note enters edit mode and
        // is marked modified.
        const bool settingsChanged = settings->AlwaysOnTop() != FcbAlwaysOnTop->isChecked() ||
                                     settings->FormUseGradientBackground() != FcbUseGradientBackground->isChecked() ||
                                     settings->FormTransparency() != transparency;
        const bool autoSize = FAutoSizeChanged && FcbAutoSize->isChecked();
        if (settingsChanged || autoSize)
            FStickyNote->EnsureEditMode();
        if (autoSize)
            FStickyNote->FormBoundsObj()->SetAutoSize(true);
        settings->SetAlwaysOnTop(FcbAlwaysOnTop->isChecked());
        settings->SetFormUseGradientBackground(FcbUseGradientBackground->isChecked());
        settings->SetFormTransparency(transparency);
        if (settingsChanged)
            FStickyNote->SetModified(true);
    }
    TEditInfoBaseForm::PostEditValues();
}

// Reports a touched autosize box, which has no data-bound field of its own to show the change.
bool TEditStickyNoteForm::IsOtherDataModified()
{
    return FAutoSizeChanged;
}

void TEditStickyNoteForm::AfterSave()
{
    TEditInfoBaseForm::AfterSave();
    FAutoSizeChanged = false;
}

void TEditStickyNoteForm::ApplyUserRights()
{
    TEditInfoBaseForm::ApplyUserRights();
    // Uses the form's record rather than FStickyNote, so it also works before the note is bound;
    // without a record everything becomes read-only.
    const bool canEdit = CanEditRecord(InfoObject());
    actToolsSpellCheck->setVisible(canEdit);
    actActionFont->setVisible(canEdit);
    if (FsiBackColor)
        FsiBackColor->menuAction()->setVisible(canEdit);
    for (QWidget* control : std::initializer_list<QWidget*>{FcbShowOnDesktop, FcbAutoSize, FcbUseGradientBackground,
                                                            FcbAlwaysOnTop, FcbTransparency})
        control->setEnabled(canEdit);
    FmmContent->setReadOnly(!canEdit);
    FaeAttachments->SetReadOnly(!canEdit);
    FfraContactsCategories->SetReadOnly(!canEdit);
}

// Checks the memo's text. If the dialog is already open for this memo the call does nothing; a
// check in progress elsewhere is cancelled first.
void TEditStickyNoteForm::SpellCheck()
{
    TqvAddictSpell* spell = TqvAddictSpell::Sole();
    if (spell->ShowingDialogForm() && spell->CheckingControl() == FmmContent)
        return;
    spell->CancelCheck();
    if (spell->InSequenceChecking()) {
        // the checker is still ending its sequence: try again from the queue
        QPointer<TEditStickyNoteForm> self(this);
        // The retry waits for the event loop so the checker can finish unwinding, and repeats
        // while the sequence still runs. The QPointer turns it into a no-op if the form has been
        // closed and destroyed meanwhile.
        QMetaObject::invokeMethod(this, TUIUtils::Guarded([self] {
                                      if (self)
                                          self->SpellCheck();
                                  }),
                                  Qt::QueuedConnection);
        return;
    }
    spell->CheckWinControl(FmmContent, TCheckType::ctSmart);
}

#include "moc_EditStickyNoteFrm.cpp"
