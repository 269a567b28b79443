/*
 * Provides the list page for notes: its grid columns, its comment frame and the fields offered for
 * finding, importing and exporting. The page is made through a class object, which registration
 * stores and later compares by address. The grid shows a brief of the content, while find, import
 * and export work on the plain text field, so the overrides here add that field to what the base
 * class supplies.
 */
#include "NoteViewFrm.h"

#include "InfoCommentFram.h"
#include "Note.h"
#include "Options.h"
#include "OptionsForms.h"
#include "qvFind.h"
#include "XoMultiLang.h"
#include "qvCxGridExtender.h"
#include "qvDxBarUtils.h"
#include "qvFont.h"

namespace {

const QString ContentPlainTextField = QStringLiteral("C_ContentPlainText");

class TNotePageClass : public TInfoViewFormClassInfo {
public:
    QString ClassName() const override { return QStringLiteral("TNoteViewForm"); }
    TInfoClass GetInfoClass() const override { return TNote::InfoClass(); }
    // EnsureCreated() runs after construction is complete, before the page is handed to the
    // caller.
    TInfoViewBaseForm* Create(QWidget* AOwner) const override
    {
        auto* page = TqvBaseForm::Create<TNoteViewForm>(AOwner);
        page->EnsureCreated();
        return page;
    }
};

// One static object serves the whole run, made on first use. Its address is the page's identity,
// which UnregisterNoteViewForm() relies on.
TNotePageClass& PageClassObject()
{
    static TNotePageClass pageClass;
    return pageClass;
}

} // namespace

TqvGridItem* AddNoteViewColumn(TqvGridView* AView, const QString& AFieldName, const QString& ACaption, int AWidth,
                               bool AEditing, bool AVisible)
{
    // The item name is derived from the view and the field name, so a view should get one column
    // for each field.
    TqvGridItem* column = AView->CreateItem(TqvCxGridUtils::MakeColumnNameOfField(AView, AFieldName), AFieldName);
    column->SetCaption(ACaption);
    column->SetWidth(AWidth);
    column->SetEditing(AEditing);
    column->SetVisible(AVisible);
    column->SetHeaderAlignment(Qt::AlignCenter);
    return column;
}

void SetContentFindField(TFindFieldInfoDynArray& AFindFieldInfos, const QString& ACaption)
{
    const QString caption = TqvDxBarUtils::StripHotKeyText(ACaption);
    // An entry that covers just the content field is renamed in place, so the field is not offered
    // twice. Entries spanning several fields are left alone, and without a match a new entry is
    // added.
    for (TFindFieldInfo& info : AFindFieldInfos)
        if (info.FieldNames.size() == 1 && info.FieldNames.first().compare(ContentPlainTextField, Qt::CaseInsensitive) == 0) {
            info.DisplayName = caption;
            return;
        }
    TFindUtils::AddFindFieldInfoToArray(AFindFieldInfos, caption, ContentPlainTextField);
}

TNoteViewForm::TNoteViewForm(QWidget* AOwner) : TInfoViewBaseForm(AOwner)
{
    setObjectName(QStringLiteral("NoteViewForm"));
    TqvGridView* view = grdListMainView();
    // This object lives until the constructor ends, so the columns below are all added within one
    // grid update.
    TqvGridViewUpdate update(view);
    // The ID column serves as a picture column: it has no caption, cannot be sorted and carries
    // the note class's image index.
    TqvGridItem* icon = AddNoteViewColumn(view, QStringLiteral("C_ID"), QString(), 22, false);
    icon->SetAllowSorting(false);
    icon->Properties().insert(QStringLiteral("ImageIndex"), TNote::InfoClass()->ImageIndex());
    TqvGridItem* attachment = AddNoteViewColumn(view, QStringLiteral("C_AttachmentFlag"), QString(), 18, false);
    // The display text is emptied so that the raw flag value does not appear along with the
    // picture.
    icon->OnGetDisplayText = [](const QVariant&) { return QString(); };
    ShowAttachmentFlagAsPicture(attachment);
    // This column can be edited but starts hidden, as the two flags at the end say.
    TqvGridItem* priority = AddNoteViewColumn(view, QStringLiteral("C_Priority"), tr("Priority"), 40, true, false);
    priority->SetEditPropertiesClass(QStringLiteral("ImageComboBox"));
    AddNoteViewColumn(view, QStringLiteral("C_Title"), tr("Title"), 200, true);
    // The column is kept because IsFindableColumn() compares against it and the export takes its
    // width.
    FContentBriefColumn = AddNoteViewColumn(view, QStringLiteral("C_ContentBrief"), tr("Content Brief"), 300, false);
    AddNoteViewColumn(view, QStringLiteral("C_Categories"), tr("Categories"), 100, false, false);
    TqvGridItem* created = AddNoteViewColumn(view, QStringLiteral("C_CreationTime"), tr("Creation Time"), 140, false);
    TqvGridItem* modified =
        AddNoteViewColumn(view, QStringLiteral("C_LastModificationTime"), tr("Last Modification Time"), 160, false);
    for (TqvGridItem* column : {created, modified})
        column->OnGetDisplayText = &GridDateTimeText;
    AddNoteViewColumn(view, QStringLiteral("C_Creator"), tr("Creator"), 80, false, false);
}

TInfoClass TNoteViewForm::GetInfoClass() const
{
    return TNote::InfoClass();
}

TInfoViewFormClass TNoteViewForm::PageClass()
{
    return &PageClassObject();
}

TInfoViewBaseForm::TInfoCommentFrameClass TNoteViewForm::GetInfoCommentFrameClass()
{
    // Returns a factory, so the comment frame is made only when the caller runs it with an owner.
    return [](QWidget* AOwner) -> TInfoCommentFrame* {
        return TqvBaseFrame::Create<TInfoAdvancedRichViewEditCommentFrame>(AOwner);
    };
}

void TNoteViewForm::GetDefaultImportFont(QFont& AFont)
{
    TqvFont font;
    font.Font = AFont;
    // Sole(false) may give no options object; AFont then comes back with the font it was passed in
    // with.
    if (TOptions* options = TOptions::Sole(false))
        TOptionsForms::GetDefaultNoteFont(*options, font);
    AFont = font.Font;
}

void TNoteViewForm::GetFindFieldInfos(TFieldDataKind AFieldDataKind, TFindFieldInfoDynArray& AFindFieldInfos)
{
    // The base class fills the list first, so that SetContentFindField() can find an existing
    // content entry and rename it. This is done for text fields only.
    TInfoViewBaseForm::GetFindFieldInfos(AFieldDataKind, AFindFieldInfos);
    if (AFieldDataKind == TFieldDataKind::fdkText)
        SetContentFindField(AFindFieldInfos, TXoRSStore::Sole()->NoteContentFieldDisplayName());
}

bool TNoteViewForm::IsFindableColumn(TqvGridItem* AColumn)
{
    // The brief column is accepted here whatever the base class says of it.
    return AColumn == FContentBriefColumn || TInfoViewBaseForm::IsFindableColumn(AColumn);
}

void TNoteViewForm::GetImportableFields(TFieldNameDisplayNamePairDynArray& AFields)
{
    TInfoViewBaseForm::GetImportableFields(AFields);
    // The plain text has no column in this grid, so it is added by name after the base class's
    // fields.
    AddFieldNameDisplayNamePair(AFields, ContentPlainTextField, TXoRSStore::Sole()->Content());
}

void TNoteViewForm::GetExportableFieldInfos(TGridViewSetting* AGridViewSetting, TExportableFieldInfoDynArray& AInfos)
{
    TInfoViewBaseForm::GetExportableFieldInfos(AGridViewSetting, AInfos);
    // The content gets twice the brief column's current width: 600 while that column still has its
    // initial 300.
    AddExportableFieldInfo(AInfos, ContentPlainTextField, TXoRSStore::Sole()->Content(), QString(),
                           2 * FContentBriefColumn->Width());
}

void RegisterNoteViewForm()
{
    TInfoViewBaseForm::RegisterInfoViewForm(TNoteViewForm::PageClass());
}

void UnregisterNoteViewForm()
{
    // A page registered by other code for the note class is left in place; the entry goes only if
    // it is still this page's class object.
    if (TInfoViewBaseForm::GetInfoViewForm(TNote::InfoClass()) == TNoteViewForm::PageClass())
        TInfoViewBaseForm::UnRegisterInfoViewForm(TNote::InfoClass());
}

#include "moc_NoteViewFrm.cpp"
