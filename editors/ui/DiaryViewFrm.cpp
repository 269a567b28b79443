/*
 * Builds the work page for diary entries on top of the general record list page. The constructor
 * adds the list's columns, and the class object registered for the diary kind creates the page,
 * completes it and only then connects the diary pane. From then on each change notice of the list
 * hands the focused entry, or none, to the pane. The find, import and export overrides extend what
 * the base offers with this page's own columns and the entry's content.
 */
#include "DiaryViewFrm.h"

#include "Diary.h"
#include "DiaryUtils.h"
#include "EditDiaryFram.h"
#include "EditInfoForm.h"
#include "EditNoteFrm.h"
#include "FormatDateTime.h"
#include "ImagesFrm.h"
#include "InputDateFrm.h"
#include "NoteViewFrm.h"
#include "Options.h"
#include "OptionsForms.h"
#include "XoMultiLang.h"
#include "qvCxGridExtender.h"
#include "qvFont.h"
#include "qvImageList.h"
#include "qvUIUtils.h"

#include <QHash>

namespace {

const QString ContentPlainTextField = QStringLiteral("C_ContentPlainText");

// The factory the base page keeps for the diary kind. Create needs its order: ConnectDiaryPane
// returns without connecting as long as DiaryFrame() finds no pane, so EnsureCreated comes first.
class TDiaryPageClass : public TInfoViewFormClassInfo {
public:
    QString ClassName() const override { return QStringLiteral("TDiaryViewForm"); }
    TInfoClass GetInfoClass() const override { return TDiary::InfoClass(); }
    TInfoViewBaseForm* Create(QWidget* AOwner) const override
    {
        auto* page = TqvBaseForm::Create<TDiaryViewForm>(AOwner);
        page->EnsureCreated();
        page->ConnectDiaryPane();
        return page;
    }
};

TDiaryPageClass& PageClassObject()
{
    // One object for the whole run, so PageClass() gives the same address each time.
    // UnregisterDiaryViewForm relies on that when it compares pointers.
    static TDiaryPageClass pageClass;
    return pageClass;
}

// A picture column of one group of diary icons: the icon and its name.
void MakeIconColumn(TqvGridItem* AColumn, TWeatherOrEmotionKind AKind)
{
    TXoImageComboItems items;
    TDiaryUtils::FillDiaryIconKindList(items, AKind);
    items.DropDownRows = TUIUtils::GetBestDropDownRows(static_cast<int>(items.Items.size()));
    AColumn->SetEditPropertiesClass(QStringLiteral("ImageComboBox"));
    AColumn->Properties().insert(QStringLiteral("DropDownRows"), items.DropDownRows);
    // Both handlers below capture this hash by value, so they stay valid after the local item list
    // is gone. If two items share a value, the later one wins.
    QHash<qint64, TXoImageComboItem> byValue;
    for (const TXoImageComboItem& item : items.Items)
        byValue.insert(item.Value, item);
    AColumn->OnGetDisplayText = [byValue](const QVariant& AValue) -> QString {
        return AValue.isNull() ? QString() : byValue.value(AValue.toLongLong()).Description;
    };
    AColumn->OnGetDisplayIcon = [byValue](const QVariant& AValue) -> QIcon {
        if (AValue.isNull())
            return QIcon();
        // A value that is not in the hash yields a default item, and its index still has to pass
        // the range check below before an icon is fetched.
        const int index = byValue.value(AValue.toLongLong()).ImageIndex;
        TImagesForm* images = TImagesForm::Instance();
        if (!images || index < 0 || index >= images->ilSmallMain()->Count())
            return QIcon();
        return images->ilSmallMain()->Icon(index);
    };
}

} // namespace

TDiaryViewForm::TDiaryViewForm(QWidget* AOwner) : TInfoViewBaseForm(AOwner)
{
    setObjectName(QStringLiteral("DiaryViewForm"));
    TqvGridView* view = grdListMainView();
    // Lives until the constructor ends, so all the columns are added within one update of the
    // view.
    TqvGridViewUpdate update(view);
    MakeIconColumn(AddNoteViewColumn(view, QStringLiteral("C_IconKind"), tr("Weather"), 90, true),
                   TWeatherOrEmotionKind::woekWeather);
    MakeIconColumn(AddNoteViewColumn(view, QStringLiteral("C_IconKind2"), tr("Emotion"), 90, true),
                   TWeatherOrEmotionKind::woekEmotion);
    TqvGridItem* attachment = AddNoteViewColumn(view, QStringLiteral("C_AttachmentFlag"), QString(), 18, false);
    ShowAttachmentFlagAsPicture(attachment);
    TqvGridItem* priority = AddNoteViewColumn(view, QStringLiteral("C_Priority"), tr("Priority"), 40, true, false);
    priority->SetEditPropertiesClass(QStringLiteral("ImageComboBox"));
    FDateColumn = AddNoteViewColumn(view, QStringLiteral("C_Date"), tr("Date"), 100, true);
    FDateColumn->SetEditPropertiesClass(QStringLiteral("DateEdit"));
    FDateColumn->OnGetDisplayText = &GridDateText;
    // Newest entries come first.
    FDateColumn->SetSortOrder(TqvGridSortOrder::soDescending);
    FTitleColumn = AddNoteViewColumn(view, QStringLiteral("C_Title"), tr("Title"), 200, true);
    FContentBriefColumn = AddNoteViewColumn(view, QStringLiteral("C_ContentBrief"), tr("Content Brief"), 300, false);
    AddNoteViewColumn(view, QStringLiteral("C_Categories"), tr("Categories"), 100, false, false);
    AddNoteViewColumn(view, QStringLiteral("C_Creator"), tr("Creator"), 80, false, false);
}

TInfoClass TDiaryViewForm::GetInfoClass() const
{
    return TDiary::InfoClass();
}

TInfoViewFormClass TDiaryViewForm::PageClass()
{
    return &PageClassObject();
}

TEditDiaryFrame* TDiaryViewForm::DiaryFrame() const
{
    // Gives nullptr when there is no pane yet or the pane is of another type, so callers test the
    // result.
    return dynamic_cast<TEditDiaryFrame*>(InfoCommentFrame());
}

void TDiaryViewForm::ConnectDiaryPane()
{
    TEditDiaryFrame* frame = DiaryFrame();
    if (!frame)
        return;
    frame->StripHotKey();
    AddOnChangedListener(TMethod(this, &TDiaryViewForm::FocusedEntryChanged));
    // The listener hears only later changes; this first call shows the entry that is focused
    // already.
    FocusedEntryChanged(nullptr);
}

void TDiaryViewForm::FocusedEntryChanged(TObject*)
{
    // the list's focused entry (a view onto the list's row) or none
    if (TEditDiaryFrame* frame = DiaryFrame())
        frame->SetInfoObject(InfoViewDataSet() ? FocusedInfoObject() : nullptr);
}

TInfoViewBaseForm::TInfoCommentFrameClass TDiaryViewForm::GetInfoCommentFrameClass()
{
    return [](QWidget* AOwner) -> TInfoCommentFrame* { return TqvBaseFrame::Create<TEditDiaryFrame>(AOwner); };
}

void TDiaryViewForm::AppLanguageChanged()
{
    TInfoViewBaseForm::AppLanguageChanged();
    // Done after the base has changed the language, so that captions set again there lose their
    // hot keys too.
    if (TEditDiaryFrame* frame = DiaryFrame())
        frame->StripHotKey();
}

void TDiaryViewForm::DpiChanged(int AOldPPI, int ANewPPI)
{
    TInfoViewBaseForm::DpiChanged(AOldPPI, ANewPPI);
    // The pane takes the new value first and the old one second, the reverse of this method's own
    // parameters.
    if (TEditDiaryFrame* frame = DiaryFrame())
        frame->ChangeScale(ANewPPI, AOldPPI);
}

void TDiaryViewForm::NewBypastDiary()
{
    TDateTime date = 0;
    if (!TInputDateForm::Execute(Date(), date, this))
        return;
    // Reached only after a confirmed date, so a cancelled dialog leaves the result of the previous
    // input in place.
    FInputDateResult = date;
    TEditInfoForms::Open(
        TEditInfoRequest::ForNew(TDiary::InfoClass(), FolderID(), TEditDiaryForm::NewDiaryInitializer(date)));
}

void TDiaryViewForm::GetDefaultImportFont(QFont& AFont)
{
    TqvFont font;
    // Starts from the caller's font; without an options object that font goes back unchanged.
    font.Font = AFont;
    if (TOptions* options = TOptions::Sole(false))
        TOptionsForms::GetDefaultDiaryFont(*options, font);
    AFont = font.Font;
}

void TDiaryViewForm::GetFindFieldInfos(TFieldDataKind AFieldDataKind, TFindFieldInfoDynArray& AFindFieldInfos)
{
    TInfoViewBaseForm::GetFindFieldInfos(AFieldDataKind, AFindFieldInfos);
    if (AFieldDataKind == TFieldDataKind::fdkText)
        SetContentFindField(AFindFieldInfos, TXoRSStore::Sole()->DiaryContentFieldDisplayName());
}

bool TDiaryViewForm::IsFindableColumn(TqvGridItem* AColumn)
{
    // The null test keeps a missing column from matching a column field that is itself still null.
    if (AColumn && (AColumn == FDateColumn || AColumn == FTitleColumn || AColumn == FContentBriefColumn))
        return true;
    return TInfoViewBaseForm::IsFindableColumn(AColumn);
}

bool TDiaryViewForm::IsImportableColumn(TqvGridItem* AColumn)
{
    // The brief is left out here, unlike in the find check: the text is imported through the plain
    // text field that GetImportableFields adds.
    if (AColumn && (AColumn == FDateColumn || AColumn == FTitleColumn))
        return true;
    return TInfoViewBaseForm::IsImportableColumn(AColumn);
}

bool TDiaryViewForm::IsExportableColumn(TqvGridItem* AColumn)
{
    if (AColumn && (AColumn == FDateColumn || AColumn == FTitleColumn))
        return true;
    return TInfoViewBaseForm::IsExportableColumn(AColumn);
}

void TDiaryViewForm::GetImportableFields(TFieldNameDisplayNamePairDynArray& AFields)
{
    TInfoViewBaseForm::GetImportableFields(AFields);
    AddFieldNameDisplayNamePair(AFields, ContentPlainTextField, TXoRSStore::Sole()->Content());
}

void TDiaryViewForm::GetExportableFieldInfos(TGridViewSetting* AGridViewSetting, TExportableFieldInfoDynArray& AInfos)
{
    TInfoViewBaseForm::GetExportableFieldInfos(AGridViewSetting, AInfos);
    // The content is given three quarters of the brief column's width, so the initial 300 gives
    // 225.
    AddExportableFieldInfo(AInfos, ContentPlainTextField, TXoRSStore::Sole()->Content(), QString(),
                           FContentBriefColumn->Width() * 3 / 4);
}

void TDiaryViewForm::GetExportFileName(TDomainObject* ARecord, QString& AFileName)
{
    // mid(1) drops the leading letter of the class name. An entry without a date, or a record that
    // is no diary entry, keeps just this name.
    AFileName = ARecord->DomainClassType()->ClassName().mid(1);
    if (auto* diary = dynamic_cast<TDiary*>(ARecord))
        if (diary->Date() != NullDateTime)
            AFileName += FormatDateTime(QStringLiteral("yymmdd"), diary->Date());
}

void RegisterDiaryViewForm()
{
    TInfoViewBaseForm::RegisterInfoViewForm(TDiaryViewForm::PageClass());
}

void UnregisterDiaryViewForm()
{
    // Removes the registration only while it is still this page, so a page registered later for
    // the same kind stays.
    if (TInfoViewBaseForm::GetInfoViewForm(TDiary::InfoClass()) == TDiaryViewForm::PageClass())
        TInfoViewBaseForm::UnRegisterInfoViewForm(TDiary::InfoClass());
}

#include "moc_DiaryViewFrm.cpp"
