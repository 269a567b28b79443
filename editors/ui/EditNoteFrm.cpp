/*
 * Builds two record editors on the common editor base: one for notes, whose title and rich text
 * are bound straight to the window's data source, and one for diary entries, where a single pane
 * edits the record it is handed. The base drives both through overridden slots: ShowAllFieldsFrame
 * gives the child panes the bound record, ApplyUserRights makes them read-only, FreeInfoObject
 * takes the entry from the diary pane. The diary commands load another entry into the same window
 * through NewInfo and EditInfo, asking about unsaved changes first. FDiary mirrors the base's
 * record, so it must be cleared before that record goes.
 */
#include "EditNoteFrm.h"
#include "qvUIUtils.h"

#include "DateTimeCore.h"
#include "Diary.h"
#include "DiaryGateway.h"
#include "EditDiaryFram.h"
#include "EditInfoAssociatedInfosFram.h"
#include "InputDateFrm.h"
#include "Note.h"
#include "NoteDBControls.h"
#include "Options.h"
#include "OptionsForms.h"
#include "RichTextEdits.h"
#include "UserRights.h"
#include "qvDBRichViewEdit.h"
#include "qvFont.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// AOwner becomes the Qt parent, so the action is deleted with the window and callers keep a plain
// pointer.
QAction* MakeAction(QObject* AOwner, const char* AName, const QString& ACaption)
{
    auto* action = new QAction(ACaption, AOwner);
    action->setObjectName(QString::fromLatin1(AName));
    return action;
}

// No record counts as not editable, so a window without one gets read-only controls and the rights
// check is not asked about nullptr.
bool CanEditRecord(TInfoObject* AInfoObject)
{
    return AInfoObject && TUserRights::CanEditInfoObject(AInfoObject, false);
}

} // namespace

// ----- TEditNoteForm

TEditNoteForm::TEditNoteForm()
{
    setObjectName(QStringLiteral("EditNoteForm"));
    resize(640, 480);
    auto* clientLayout = new QVBoxLayout(ClientArea());
    clientLayout->setContentsMargins(0, 0, 0, 0);
    FpnlClient = new QWidget(ClientArea());
    FpnlClient->setObjectName(QStringLiteral("pnlClient"));
    clientLayout->addWidget(FpnlClient);
    auto* layout = new QVBoxLayout(FpnlClient);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* titleLine = new QHBoxLayout;
    FlblTitle = new QLabel(tr("T&itle:"), FpnlClient);
    FlblTitle->setObjectName(QStringLiteral("lblTitle"));
    FedtTitle = new TNoteDBLineEdit(QStringLiteral("C_Title"), FpnlClient);
    FedtTitle->setObjectName(QStringLiteral("edtTitle"));
    // The buddy makes the mnemonic work: Alt+I, from the & in the caption, moves the focus to the
    // title box.
    FlblTitle->setBuddy(FedtTitle);
    titleLine->addWidget(FlblTitle);
    titleLine->addWidget(FedtTitle, 1);
    layout->addLayout(titleLine);
    FedtContent = CreateFullRichTextEdit(FpnlClient, QStringLiteral("edtContent"), QStringLiteral("C_Content"));
    // Stretch 1 gives the content the extra height when the window grows; the title line and the
    // strip have stretch 0.
    layout->addWidget(FedtContent, 1);
    FfraContactsCategories = TqvBaseFrame::Create<TEditInfoAssociatedInfosFrame>(FpnlClient);
    FfraContactsCategories->setObjectName(QStringLiteral("fraContactsCategories"));
    FfraContactsCategories->setMinimumHeight(30);
    layout->addWidget(FfraContactsCategories);
    // Tied once for the life of the window: later records reach both controls through the data
    // source, so ShowAllFieldsFrame need not bind them again.
    FedtTitle->SetDataSource(&DataSource());
    FedtContent->SetDataSource(&DataSource());

    actToolsSpellCheck = MakeAction(this, "actToolsSpellCheck", tr("&Spell Check..."));
    TUIUtils::ConnectGuarded(actToolsSpellCheck, &QAction::triggered, this, [this] { FedtContent->SpellCheck(); });
    // On an empty menu value(0) gives nullptr, and insertAction with a null anchor appends, so the
    // command ends up on top either way.
    if (QMenu* tools = FindEditorMenu(this, QStringLiteral("siTools")))
        tools->insertAction(tools->actions().value(0), actToolsSpellCheck);
}

TInfoClass TEditNoteForm::GetInfoClass() const
{
    return TNote::InfoClass();
}

QWidget* TEditNoteForm::GetFirstFocusControl()
{
    // Without a record the cast gives nullptr and the title box is chosen, as for a note whose
    // title is still empty.
    auto* note = dynamic_cast<TNote*>(InfoObject());
    if (note && !note->Title().isEmpty())
        return FedtContent;
    return FedtTitle;
}

QList<TqvDBRichViewEdit*> TEditNoteForm::GetDBRichViewEdits()
{
    return {FedtContent};
}

void TEditNoteForm::ShowAllFieldsFrame()
{
    TEditInfoBaseForm::ShowAllFieldsFrame();
    // The strip holds the record itself besides the data source, so it must be handed the new one
    // at every binding.
    FfraContactsCategories->SetInfoObject(InfoObject());
    FfraContactsCategories->SetDataSource(&DataSource());
}

void TEditNoteForm::ApplyDefaultFont()
{
    TOptions* options = TOptions::Sole(false);
    if (!options)
        return;
    TqvFont font;
    TOptionsForms::GetDefaultNoteFont(*options, font);
    FedtContent->SetDefaultFont(font);
}

void TEditNoteForm::ApplyDefaultParaAttributes()
{
    FedtContent->SetDefaultParaAttributes();
}

void TEditNoteForm::ApplyUserRights()
{
    TEditInfoBaseForm::ApplyUserRights();
    const bool canEdit = CanEditRecord(InfoObject());
    // Hiding the action removes it from the Tools menu too, so a record that cannot be edited
    // offers no way to correct its text.
    actToolsSpellCheck->setVisible(canEdit);
    FedtContent->SetReadOnly(!canEdit);
    FedtTitle->setReadOnly(!canEdit);
    FfraContactsCategories->SetReadOnly(!canEdit);
}

// ----- TEditDiaryForm

TEditDiaryForm::TEditDiaryForm()
{
    setObjectName(QStringLiteral("EditDiaryForm"));
    resize(680, 520);
    auto* clientLayout = new QVBoxLayout(ClientArea());
    clientLayout->setContentsMargins(0, 0, 0, 0);
    FfraEditDiary = TqvBaseFrame::Create<TEditDiaryFrame>(ClientArea());
    FfraEditDiary->setObjectName(QStringLiteral("fraEditDiary"));
    clientLayout->addWidget(FfraEditDiary);

    actFileNew = MakeAction(this, "actFileNew", tr("New Diary &Entry"));
    actFileNewBypast = MakeAction(this, "actFileNewBypast", tr("New Diary Entry for a &Previous Day..."));
    actViewGotoDate = MakeAction(this, "actViewGotoDate", tr("Go to..."));
    actEditChangeDateOfDiary = MakeAction(this, "actEditChangeDateOfDiary", tr("&Move To..."));
    actToolsSpellCheck = MakeAction(this, "actToolsSpellCheck", tr("&Spell Check..."));
    TUIUtils::ConnectGuarded(actFileNew, &QAction::triggered, this, &TEditDiaryForm::NewDiary);
    TUIUtils::ConnectGuarded(actFileNewBypast, &QAction::triggered, this, &TEditDiaryForm::NewBypastDiary);
    TUIUtils::ConnectGuarded(actViewGotoDate, &QAction::triggered, this, &TEditDiaryForm::GotoDate);
    TUIUtils::ConnectGuarded(actEditChangeDateOfDiary, &QAction::triggered, this, &TEditDiaryForm::ChangeDateOfDiary);
    TUIUtils::ConnectGuarded(actToolsSpellCheck, &QAction::triggered, this, &TEditDiaryForm::SpellCheck);
    if (QMenu* file = FindEditorMenu(this, QStringLiteral("siFile"))) {
        // Read once, before anything is inserted: both new actions and the separator go in front
        // of this same entry, so they keep the order of the calls and the separator ends up
        // between them and the older commands.
        QAction* first = file->actions().value(0);
        file->insertAction(first, actFileNew);
        file->insertAction(first, actFileNewBypast);
        file->insertSeparator(first);
    }
    if (QMenu* edit = FindEditorMenu(this, QStringLiteral("siEdit")))
        edit->insertAction(edit->actions().value(0), actEditChangeDateOfDiary);
    if (QMenu* view = FindEditorMenu(this, QStringLiteral("siView"))) {
        view->addSeparator();
        view->addAction(actViewGotoDate);
    }
    if (QMenu* tools = FindEditorMenu(this, QStringLiteral("siTools")))
        tools->insertAction(tools->actions().value(0), actToolsSpellCheck);
}

TInfoClass TEditDiaryForm::GetInfoClass() const
{
    return TDiary::InfoClass();
}

QWidget* TEditDiaryForm::GetFirstFocusControl()
{
    return FfraEditDiary->edtContent();
}

QList<TqvDBRichViewEdit*> TEditDiaryForm::GetDBRichViewEdits()
{
    return {FfraEditDiary->edtContent()};
}

void TEditDiaryForm::ShowAllFieldsFrame()
{
    TEditInfoBaseForm::ShowAllFieldsFrame();
    // Null when the bound record is not a diary entry or there is none; the pane then gets nullptr
    // as well, and ChangeDateOfDiary does nothing.
    FDiary = dynamic_cast<TDiary*>(InfoObject());
    FfraEditDiary->SetDiary(FDiary);
}

void TEditDiaryForm::CloseDialogs()
{
    TEditInfoBaseForm::CloseDialogs();
    FfraEditDiary->CloseRichViewDialogs();
}

void TEditDiaryForm::FreeInfoObject()
{
    // the pane lets go of the entry before it goes
    FfraEditDiary->SetDiary(nullptr);
    // Cleared before the base lets the record go, so no command can reach the entry through a
    // stale pointer.
    FDiary = nullptr;
    TEditInfoBaseForm::FreeInfoObject();
}

void TEditDiaryForm::ApplyUserRights()
{
    TEditInfoBaseForm::ApplyUserRights();
    // Two separate rights: starting an entry needs the general right to edit data, moving or spell
    // checking needs the right to this record. A user may thus view a locked entry and still begin
    // a new one.
    const bool canEditData = TUserRights::CanEditData();
    actFileNew->setVisible(canEditData);
    actFileNewBypast->setVisible(canEditData);
    const bool canEdit = CanEditRecord(InfoObject());
    actEditChangeDateOfDiary->setVisible(canEdit);
    actToolsSpellCheck->setVisible(canEdit);
    FfraEditDiary->SetReadOnly(!canEdit);
}

void TEditDiaryForm::DpiChanged(int AOldPPI, int ANewPPI)
{
    TEditInfoBaseForm::DpiChanged(AOldPPI, ANewPPI);
    // The pane takes the new value first: a move from 96 to 144 calls ChangeScale(144, 96).
    FfraEditDiary->ChangeScale(ANewPPI, AOldPPI);
}

TInitNewInfoObjectProc TEditDiaryForm::NewDiaryInitializer(TDateTime ADate)
{
    // The date is copied into the closure, so the initializer may run after this call has
    // returned. The unchecked cast holds only for new diary records, so pass it to this editor's
    // NewInfo and not to another kind's. A day in March stores month 3 beside the full date.
    return [date = ADate](TInfoObject* ANew) {
        auto* diary = static_cast<TDiary*>(ANew);
        int year = 0, month = 0, day = 0;
        DecodeDate(date, year, month, day);
        diary->SetDate(date);
        diary->SetYear(year);
        diary->SetMonth(month);
    };
}

void TEditDiaryForm::NewDiary()
{
    // NewInfo reloads this very window, so a false answer must leave the current entry where it
    // is.
    if (!QuerySaveChanges())
        return;
    NewInfo(FolderID());
}

void TEditDiaryForm::NewBypastDiary()
{
    if (!QuerySaveChanges())
        return;
    TDateTime date = 0;
    // The date box opens on today, and cancelling keeps the current entry. Here the question about
    // changes comes before the date; GotoDate asks for the date first, so cancelling there raises
    // no question.
    if (!TInputDateForm::Execute(Date(), date, this))
        return;
    FNewDiaryDate = date;
    NewInfo(FolderID(), {}, NewDiaryInitializer(FNewDiaryDate));
}

void TEditDiaryForm::GotoDate()
{
    TDateTime date = 0;
    if (!TInputDateForm::Execute(Date(), date, this))
        return;
    if (!QuerySaveChanges())
        return;
    const TIntegerDynArray ids = TDiaryGateway::GetDiaryIDsOfDate(date);
    // A day may hold several entries, and the first of the list is opened: ids 7 and 9 load record
    // 7. A day with none gets a new entry dated to it.
    if (ids.isEmpty()) {
        FNewDiaryDate = date;
        // a new entry of that day in the kind's default group
        NewInfo(NullID, {}, NewDiaryInitializer(FNewDiaryDate));
    } else
        EditInfo(ids.first());
}

void TEditDiaryForm::ChangeDateOfDiary()
{
    if (!FDiary)
        return;
    TDateTime date = 0;
    // Starts from the entry's own date, not from today as the other date commands do.
    if (!TInputDateForm::Execute(FDiary->Date(), date, this))
        return;
    // Edit mode has to be on before the date is written. The change stays in memory, and nothing
    // here saves it.
    FDiary->EnsureEditMode();
    FDiary->SetDate(date);
}

void TEditDiaryForm::SpellCheck()
{
    FfraEditDiary->edtContent()->SpellCheck();
}

#include "moc_EditNoteFrm.cpp"
