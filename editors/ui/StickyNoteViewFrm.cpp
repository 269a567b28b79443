/*
 * Builds the list page of the desktop notes and gives it text import, text export and the command
 * that brings note windows into view. One shared class object represents the page in the base
 * form's registry and makes its instances. Export and EnsureItVisible save the list's pending
 * edits before they go on, so that they work with what the user sees. Import does not write a
 * record itself but opens an edit form on a new note and fills the note in a callback.
 */
#include "StickyNoteViewFrm.h"

#include "AnsiCodePage.h"
#include "DesktopStickyNoteFrm.h"
#include "DesktopStickyNoteManager.h"
#include "EditInfoForm.h"
#include "Format.h"
#include "InfoMemoCommentFram.h"
#include "InfoViewDataSet.h"
#include "StickyNote.h"
#include "XoMultiLang.h"
#include "qvCxGridExtender.h"
#include "qvDialogFactory.h"
#include "qvDialogs.h"
#include "qvFileUtils.h"
#include "qvMsgBoxUtils.h"
#include "qvUIUtils.h"

#include <QFile>

namespace {

// What the registry holds in place of the page itself: it names the page, tells which kind of
// record it shows and makes an instance on demand. EnsureCreated runs before the page is handed
// out.
class TStickyNotePageClass : public TInfoViewFormClassInfo {
public:
    QString ClassName() const override { return QStringLiteral("TStickyNoteViewForm"); }
    TInfoClass GetInfoClass() const override { return TStickyNote::InfoClass(); }
    TInfoViewBaseForm* Create(QWidget* AOwner) const override
    {
        auto* page = TqvBaseForm::Create<TStickyNoteViewForm>(AOwner);
        page->EnsureCreated();
        return page;
    }
};

TStickyNotePageClass& PageClassObject()
{
    // Made on the first call and the same object ever after. Its address serves as the identity of
    // the page class, which the unregistering below compares.
    static TStickyNotePageClass pageClass;
    return pageClass;
}

} // namespace

TStickyNoteViewForm::TStickyNoteViewForm(QWidget* AOwner) : TInfoViewBaseForm(AOwner)
{
    setObjectName(QStringLiteral("StickyNoteViewForm"));
    TqvGridView* view = grdListMainView();
    // Lives until the end of the constructor and so spans the making of all the columns.
    TqvGridViewUpdate update(view);
    TqvGridItem* icon = AddColumn(QStringLiteral("C_ID"), QString(), 22, false);
    icon->SetAllowSorting(false);
    icon->Properties().insert(QStringLiteral("ImageIndex"), 45);
    TqvGridItem* attachment = AddColumn(QStringLiteral("C_AttachmentFlag"), QString(), 18, false);
    // picture columns: the key and the flag are not shown as text
    icon->OnGetDisplayText = [](const QVariant&) { return QString(); };
    ShowAttachmentFlagAsPicture(attachment);
    TqvGridItem* priority = AddColumn(QStringLiteral("C_Priority"), tr("Priority"), 40, true, false);
    priority->SetEditPropertiesClass(QStringLiteral("ImageComboBox"));
    TqvGridItem* shown = AddColumn(QStringLiteral("C_ShowOnDesktop"), tr("Show on Desktop"), 110, true);
    shown->SetEditPropertiesClass(QStringLiteral("CheckBox"));
    // a ticked or cleared box is saved at once; the desktop window follows
    shown->OnEditValueChanged = [this](TqvGridItem*) { SaveData(); };
    TqvGridItem* content = AddColumn(QStringLiteral("C_Content"), tr("Content"), 300, true);
    content->SetAllowSorting(false);
    content->Properties().insert(QStringLiteral("VisibleLineCount"), 5);
    AddColumn(QStringLiteral("C_Categories"), tr("Categories"), 100, false, false);
    FCreationTimeColumn = AddColumn(QStringLiteral("C_CreationTime"), tr("Creation Time"), 140, false);
    FLastModificationTimeColumn =
        AddColumn(QStringLiteral("C_LastModificationTime"), tr("Last Modification Time"), 160, false);
    for (TqvGridItem* column : {FCreationTimeColumn, FLastModificationTimeColumn})
        column->OnGetDisplayText = &GridDateTimeText;
    // The list starts with the note changed last at the top.
    FLastModificationTimeColumn->SetSortOrder(TqvGridSortOrder::soDescending);
    AddColumn(QStringLiteral("C_Creator"), tr("Creator"), 80, false, false);
}

TqvGridItem* TStickyNoteViewForm::AddColumn(const QString& AFieldName, const QString& ACaption, int AWidth,
                                            bool AEditing, bool AVisible)
{
    TqvGridView* view = grdListMainView();
    TqvGridItem* column = view->CreateItem(TqvCxGridUtils::MakeColumnNameOfField(view, AFieldName), AFieldName);
    column->SetCaption(ACaption);
    // wide enough for the caption in the program's font
    column->SetWidth(grdList()->ColumnWidthForCaption(ACaption, AWidth));
    column->SetEditing(AEditing);
    column->SetVisible(AVisible);
    column->SetHeaderAlignment(Qt::AlignCenter);
    return column;
}

TInfoClass TStickyNoteViewForm::GetInfoClass() const
{
    return TStickyNote::InfoClass();
}

TInfoViewFormClass TStickyNoteViewForm::PageClass()
{
    return &PageClassObject();
}

TInfoViewBaseForm::TInfoCommentFrameClass TStickyNoteViewForm::GetInfoCommentFrameClass()
{
    return [](QWidget* AOwner) -> TInfoCommentFrame* { return new TInfoMemoCommentFrame(AOwner); };
}

// The two time columns count as exportable whatever the base class says of them; for other columns
// its answer stands.
bool TStickyNoteViewForm::IsExportableColumn(TqvGridItem* AColumn)
{
    return TInfoViewBaseForm::IsExportableColumn(AColumn) || AColumn == FCreationTimeColumn ||
           AColumn == FLastModificationTimeColumn;
}

QString TStickyNoteViewForm::ReadImportFile(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError::ForFile(AFileName, file.errorString());
    // The whole file is read because the bytes themselves are decoded when there is no mark; with
    // a mark the matching helper reads the file again by name. An empty file and UTF-8 text
    // without a mark both end in Decode, as neither begins with one of the marks tested.
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TFileUtils::ReadUTF8File(AFileName);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return TFileUtils::ReadUnicodeFile(AFileName);
    return TAnsiCodePage::Decode(bytes);
}

void TStickyNoteViewForm::DoImportFromFile()
{
    std::unique_ptr<TqvOpenDialog> dialog(TDialogFactory::CreateOpenTextFileDialog(TUIUtils::MainForm()));
    if (!dialog->Execute())
        return;
    const QString fileName = dialog->FileName();
    if (!TFileUtils::WaitForReadFile(fileName))
        return;
    FToBeImportedFile = fileName;
    // The callback holds its own copy of the file name, so it does not depend on this method's
    // locals. The file is read inside it, so a file that cannot be read raises from there. The
    // cast relies on GetInfoClass naming the sticky note class.
    TEditInfoForms::Open(TEditInfoRequest::ForNew(GetInfoClass(), FolderID(), [fileName](TInfoObject* ANew) {
        auto* note = static_cast<TStickyNote*>(ANew);
        note->EnsureEditMode();
        note->SetContent(ReadImportFile(fileName));
        // Marks the note as changed, although the user has typed nothing in it yet.
        note->SetModified(true);
    }));
    FToBeImportedFile.clear();
}

void TStickyNoteViewForm::DoExportToFile()
{
    if (!InfoViewDataSet() || !HasSelectedRecord())
        return;
    // Comes before the record is made, so that text just edited in the list is in the exported
    // content.
    InfoViewDataSet()->Save();
    TDomainObjectPtr<TInfoObject> record = CreateSelectedInfoObject();
    // No record means a quiet return, before the user is asked for a file name.
    if (!record)
        return;
    std::unique_ptr<TqvSaveDialog> dialog(TDialogFactory::CreateSaveTextFileDialog(TUIUtils::MainForm()));
    if (!dialog->Execute())
        return;
    const QString fileName = dialog->FileName();
    // A failed write ends in a warning that names the file and skips the success message below.
    try {
        TFileUtils::WriteUnicodeFile(fileName, static_cast<TStickyNote*>(record.get())->Content());
    } catch (const std::exception&) {
        TMsgBoxUtils::ShowWarning(Format(TXoRSStore::Sole()->ExportToFileFailPrompt(), fileName));
        return;
    }
    TMsgBoxUtils::ShowInfo(Format(TXoRSStore::Sole()->ExportToFileSuccessPromptFmt(), fileName));
}

// Deleted records are dealt with first and pending edits saved next, as a saved "Show on Desktop"
// tick decides whether a note has a window. Without a manager there are no windows to look for.
void TStickyNoteViewForm::EnsureItVisible()
{
    CheckIfSelectedRecordsDeletedByOtherUser();
    if (InfoViewDataSet())
        InfoViewDataSet()->Save();
    TDesktopStickyNoteManager* manager = TDesktopStickyNoteManager::Sole();
    if (!manager)
        return;
    // A note without an open window is passed over; none is opened here.
    auto ensure = [manager](int32_t AKey) {
        if (TDesktopStickyNoteForm* form = manager->FindStickyNoteForm(AKey))
            form->EnsureItVisible();
    };
    // The focused note alone is handled directly; a larger selection runs under the busy state
    // below.
    if (SelectedFocusedRecordOnly()) {
        if (TInfoObject* focused = FocusedInfoObject())
            ensure(focused->Key());
        return;
    }
    const TIntegerDynArray keys = GetSelectedRecordIDs();
    // The callback refers to keys and ensure by reference, so it has to run before this method
    // returns.
    TUIUtils::DoBusy([&] {
        for (int32_t key : keys)
            ensure(key);
    });
}

void RegisterStickyNoteViewForm()
{
    TInfoViewBaseForm::RegisterInfoViewForm(TStickyNoteViewForm::PageClass());
}

void UnregisterStickyNoteViewForm()
{
    // Takes the entry out only while it is still this page; another page registered since for the
    // same kind of record stays.
    if (TInfoViewBaseForm::GetInfoViewForm(TStickyNote::InfoClass()) == TStickyNoteViewForm::PageClass())
        TInfoViewBaseForm::UnRegisterInfoViewForm(TStickyNote::InfoClass());
}

#include "moc_StickyNoteViewFrm.cpp"
