/*
 * Connects the main window with the record-list pages through a navigator list, page class
 * wrappers and an adapter for page commands. Choosing a row leads to ActivateWorkPage, which has
 * the listener show the page of that kind, picks the records it lists, sets the caption and
 * finally reports the page as shown. AccessInfoWorkPage supplies the adapter through which the
 * main window then drives the page. RegisterStandInNavigators puts all this into
 * TWorkPageFormRegistry and UnregisterStandInNavigators takes it out. The FFilling flag keeps row
 * changes made by code from activating a page.
 */
#include <QMenu>

#include "StandInNavigatorFram.h"

#include "Format.h"
#include "InfoTypes.h"
#include "FolderUtils.h"
#include "InfoViewBaseFrm.h"
#include "MainMenuIntf.h"
#include "StringList.h"
#include "ViewSetting.h"
#include "WorkPageFormRegistry.h"
#include "XoMultiLang.h"
#include "qvErrorReport.h"
#include "qvUIUtils.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace {

// Both ends are included; FillKinds walks this range for navigators that are not tied to certain
// kinds.
constexpr int32_t FirstInfoTypeID = 1;
constexpr int32_t LastInfoTypeID = 11;

// A kind's record-list page as the main window knows it.
class TInfoWorkPageFormClass : public IWorkPageFormClass {
public:
    explicit TInfoWorkPageFormClass(TInfoViewFormClass APageClass) : FPageClass(APageClass) {}
    QString ClassName() const override { return FPageClass->ClassName(); }
    TInfoClass GetInfoClass() const override { return FPageClass->GetInfoClass(); }
    IWorkPageForm* CreateWorkPage(QWidget* AOwner) const override
    {
        TInfoViewBaseForm* page = FPageClass->Create(AOwner);
        // The page class knows its kind, but the page carries the id as a value of its own, so it
        // is set before anyone uses the page.
        page->SetInfoTypeID(FPageClass->GetInfoClass()->InfoTypeID());
        return page;
    }

private:
    TInfoViewFormClass FPageClass;
};

// A placeholder page class by name.
class TPlaceholderWorkPageFormClass : public IWorkPageFormClass {
public:
    explicit TPlaceholderWorkPageFormClass(QString AClassName) : FClassName(std::move(AClassName)) {}
    QString ClassName() const override { return FClassName; }
    // A placeholder belongs to no record kind, so callers must expect null here.
    TInfoClass GetInfoClass() const override { return nullptr; }
    IWorkPageForm* CreateWorkPage(QWidget* AOwner) const override
    {
        // This name stands for the bare base page, which is created directly and has no label. The
        // other names get the page with the placeholder text.
        if (FClassName == QLatin1String("TWorkPageBaseForm")) {
            auto* page = TqvBaseForm::Create<TWorkPageBaseForm>(AOwner);
            page->setObjectName(QStringLiteral("WorkPageBaseForm"));
            return page;
        }
        return TqvBaseForm::Create<TPlaceholderWorkPageForm>(FClassName, AOwner);
    }

private:
    QString FClassName;
};

// The record-list operations of a page, as the main window uses them; a child
// of the page, so it goes with it.
class TInfoWorkPageAccess : public QObject, public IInfoWorkPageForm, public IInfoListCommands {
public:
    // The page becomes the QObject parent, so FPage stays valid for as long as this object lives
    // and nobody else has to delete it.
    explicit TInfoWorkPageAccess(TInfoViewBaseForm* APage) : QObject(APage), FPage(APage)
    {
        // AccessInfoWorkPage finds an existing adapter by this name; if the two strings differed,
        // each request would add another adapter to the page.
        setObjectName(QStringLiteral("InfoWorkPageAccess"));
    }
    int32_t InfoTypeID() const override { return FPage->InfoTypeID(); }
    void SetInfoTypeID(int32_t AInfoTypeID) override { FPage->SetInfoTypeID(AInfoTypeID); }
    void SetListPopupMenu(QMenu* AMenu) override { FPage->SetListPopupMenu(AMenu); }
    void SetDetailsPopupMenu(QMenu* AMenu) override { FPage->SetDetailsPopupMenu(AMenu); }
    void SetInfoViewFilterInfo(IInfoViewFilterInfo* AValue) override { FPage->SetInfoViewFilterInfo(AValue); }
    void SetFindInfoFoldersConditionInfo(IFindInfoFoldersConditionInfo* AValue) override
    {
        FPage->SetFindInfoFoldersConditionInfo(AValue);
    }
    IInfoRecordNavigator* InfoRecordNavigator() override { return FPage; }
    void AddOnSelectionChangedListener(const TMethod& AListener) override
    {
        FPage->AddOnSelectionChangedListener(AListener);
    }
    void RemoveOnSelectionChangedListener(const TMethod& AListener) override
    {
        FPage->RemoveOnSelectionChangedListener(AListener);
    }
    int RecordCount() override
    {
        TInfoViewDataSet* dataSet = FPage->InfoViewDataSet();
        // A result of -1 means there is no data set to count, which differs from 0 for an open but
        // empty list.
        return dataSet && dataSet->DataSet() ? dataSet->DataSet()->RecordCount() : -1;
    }
    void UpdateGeneralViewSetting() override { FPage->UpdateGeneralViewSetting(); }
    void CloseRichViewDialogs() override { FPage->CloseRichViewDialogs(); }
    bool CanInsertInfo() override { return FPage->CanInsertInfo(); }
    bool CanOpenEditForms() override { return FPage->CanOpenEditForms(); }
    bool CanDeleteInfo() override { return FPage->CanDeleteInfo(); }
    void InsertInfo() override { FPage->InsertInfo(); }
    void EditInfo() override { FPage->EditInfo(); }
    void DeleteInfo() override { FPage->DeleteInfo(); }
    QString GetInsertInfoCaption() override { return FPage->GetInsertInfoCaption(); }
    bool ShowImportExportFileAction() override { return FPage->ShowImportExportFileAction(); }
    QString GetImportFromFileCaption() override { return FPage->GetImportFromFileCaption(); }
    QString GetExportToFileCaption() override { return FPage->GetExportToFileCaption(); }
    TIntegerDynArray GetSelectedRecordIDs() override { return FPage->GetSelectedRecordIDs(); }
    QString GetGridViewSetting() override { return FPage->GetGridViewSetting(); }
    IDataSetSourcePtr GetReportDataSetSource() override
    {
        TInfoViewDataSet* dataSet = FPage->InfoViewDataSet();
        // Null is a possible answer when the page has no data set, so callers must check it.
        return dataSet ? dataSet->DataSetSource() : nullptr;
    }
    TObject* GetReportViewDataSet() override { return FPage->InfoViewDataSet(); }

    // ----- IInfoListCommands
    bool CanEditInfo() override { return FPage->CanEditInfo(); }
    bool ShowUndeleteInfoAction() override { return FPage->ShowUndeleteInfoAction(); }
    bool CanUndeleteInfo() override { return FPage->CanUndeleteInfo(); }
    void UndeleteInfo() override { FPage->UndeleteInfo(); }
    bool CanSetInfoFolders() override { return FPage->CanSetInfoFolders(); }
    void SetInfoFolders() override { FPage->SetInfoFolders(); }
    bool CanCopyInfoTo() override { return FPage->CanCopyInfoTo(); }
    void CopyInfoTo() override { FPage->CopyInfoTo(); }
    bool CurrInfoIsPrivate() override { return FPage->CurrInfoIsPrivate(); }
    void SetInfoAccess(bool APrivate) override { FPage->SetInfoAccess(APrivate); }
    bool ModifierOfCurrInfoIs(int32_t AUserID) override { return FPage->ModifierOfCurrInfoIs(AUserID); }
    void SetInfoModifier(int32_t AUserID) override { FPage->SetInfoModifier(AUserID); }
    void CheckIfSelectedRecordsDeletedByOtherUser() override { FPage->CheckIfSelectedRecordsDeletedByOtherUser(); }
    bool SelectedFocusedRecordOnly() override { return FPage->SelectedFocusedRecordOnly(); }
    TInfoObject* FocusedInfoObject() override { return FPage->FocusedInfoObject(); }
    TIntegerDynArray SelectedRecordIDs() override { return FPage->GetSelectedRecordIDs(); }
    TInfoClass InfoClass() override { return FPage->GetInfoClass(); }
    void DoBatchModifyRecords(const std::function<void()>& AModify) override { FPage->DoBatchModifyRecords(AModify); }
    bool HasSelectedRecord() override { return FPage->HasSelectedRecord(); }
    bool FocusedRecordHasAttachment() override
    {
        // The focused record counts only if it is the sole selected one; with several selected, or
        // none focused, the answer is false.
        TInfoObject* focused = FPage->SelectedFocusedRecordOnly() ? FPage->FocusedInfoObject() : nullptr;
        return focused && focused->AttachmentFlag();
    }
    bool IsShowDeletedInfos() override { return FPage->IsShowDeletedInfos(); }
    bool FindMode() override { return FPage->IsShowInfosByCondition(); }
    bool FolderSelectedAndNotDefault() override
    {
        // Both parts must hold: some folder is chosen, and it is not the default folder of this
        // page's kind.
        return FPage->FolderID() != NullID && !TFolderUtils::IsDefaultFolder(FPage->InfoTypeID(), FPage->FolderID());
    }
    bool ShowRecordsOfSubFolders() override
    {
        // Without view settings this reads as off, as do the other settings below that return a
        // bool.
        TGeneralViewSetting* setting = GeneralViewSetting();
        return setting && setting->ShowRecordsOfSubFolders();
    }
    void ToggleShowRecordsOfSubFolders() override { FPage->ToggleShowRecordsOfSubFolders(); }
    void SetShowFields() override { FPage->SetShowFields(); }
    TGridViewType GetViewType() override { return FPage->GetViewType(); }
    void SetViewType(TGridViewType AValue) override { FPage->SetViewType(AValue); }
    TCardLayoutDirection GetCardLayoutDirection() override { return FPage->GetCardLayoutDirection(); }
    void SetCardLayoutDirection(TCardLayoutDirection AValue) override { FPage->SetCardLayoutDirection(AValue); }
    void ExpandAll() override { FPage->ExpandAll(); }
    void CollapseAll() override { FPage->CollapseAll(); }
    QStringList InfoListColumnCaptions() override
    {
        QStringList captions;
        // The captions and FColumns are filled by the same call, so position i in the returned
        // list names the column at FColumns[i]. The clearing stops old columns from shifting these
        // positions.
        FColumns.clear();
        FPage->GetInfoListColumns(captions, FColumns);
        return captions;
    }
    bool InfoListColumnIsVisible(int AColumn) override
    {
        // AColumn is a position in the caption list. A position out of range gives null, which the
        // column queries answer with false and SortBy ignores.
        TqvGridItem* column = Column(AColumn);
        return column && FPage->InfoListColumnIsVisible(column);
    }
    bool InfoListColumnIsSortable(int AColumn) override
    {
        TqvGridItem* column = Column(AColumn);
        return column && FPage->InfoListColumnIsSortable(column);
    }
    bool SortByInfoListColumn(int AColumn) override
    {
        TqvGridItem* column = Column(AColumn);
        return column && FPage->SortByInfoListColumn(column);
    }
    void SortBy(int AColumn) override
    {
        if (TqvGridItem* column = Column(AColumn))
            FPage->SortBy(column);
    }
    int SortedItemCount() override { return FPage->SortedItemCount(); }
    TSortDirection SortByDirection() override
    {
        // The page can only be asked about one direction at a time, so both are tried in turn; if
        // neither holds, the list counts as unsorted.
        if (FPage->SortByDirection(TSortDirection::sdAscending))
            return TSortDirection::sdAscending;
        if (FPage->SortByDirection(TSortDirection::sdDescending))
            return TSortDirection::sdDescending;
        return TSortDirection::sdNone;
    }
    void SortDirection(TSortDirection ADirection) override { FPage->SortDirection(ADirection); }
    void RemoveSorting() override { FPage->RemoveSorting(); }
    bool ShowDetails() override
    {
        TGeneralViewSetting* setting = GeneralViewSetting();
        return setting && setting->ShowDetails();
    }
    void ToggleShowDetails() override { FPage->ToggleShowDetails(); }
    bool ShowComment() override
    {
        TGeneralViewSetting* setting = GeneralViewSetting();
        return setting && setting->ShowComment();
    }
    void ToggleShowComment() override { FPage->ToggleShowComment(); }
    bool ShowDetailsAtLeft() override
    {
        TGeneralViewSetting* setting = GeneralViewSetting();
        return setting && setting->ShowDetailsAtLeft();
    }
    void SetShowDetailsAtLeft(bool AValue) override { FPage->ShowDetailsAtLeft(AValue); }
    QString CommentCaption() override
    {
        TInfoClass infoClass = FPage->GetInfoClass();
        // A page without a kind gives an empty caption instead of failing.
        return infoClass ? infoClass->GetCommentFieldDisplayName() : QString();
    }
    QList<TMainFieldRange> ShowInfoFieldRangeTypes() override
    {
        TStringList types;
        FPage->GetShowInfoFieldRangeTypes(types);
        QList<TMainFieldRange> ranges;
        // Each entry carries its tag in the object slot of the string list, stored as a number and
        // not as a pointer. This is the tag that CurrShowInfoFieldRangeIs and
        // SetShowDetailsFieldRange take.
        for (int i = 0; i < types.Count(); ++i)
            ranges.append({types.Strings(i), static_cast<int>(types.Objects(i))});
        return ranges;
    }
    bool CurrShowInfoFieldRangeIs(int ATag) override { return FPage->CurrShowInfoFieldRangeIs(ATag); }
    void SetShowDetailsFieldRange(int ATag) override { FPage->SetShowDetailsFieldRange(ATag); }
    bool CanShowAsTreeView() override
    {
        TInfoClass infoClass = FPage->GetInfoClass();
        return infoClass && infoClass->CanShowAsTreeView();
    }
    bool CanInsertChildInfo() override { return FPage->CanInsertChildInfo(); }
    void InsertChildInfo() override { FPage->InsertChildInfo(); }
    bool CanInsertSameLevelInfo() override { return FPage->CanInsertSameLevelInfo(); }
    void InsertSameLevelInfo() override { FPage->InsertSameLevelInfo(); }
    bool CanIndent() override { return FPage->CanIndent(); }
    void Indent() override { FPage->Indent(); }
    bool CanOutdent() override { return FPage->CanOutdent(); }
    void Outdent() override { FPage->Outdent(); }
    bool CanMoveUp() override { return FPage->CanMoveUp(); }
    void MoveUp() override { FPage->MoveUp(); }
    bool CanMoveDown() override { return FPage->CanMoveDown(); }
    void MoveDown() override { FPage->MoveDown(); }
    bool CanInsertAttachFile() override { return FPage->CanInsertAttachFile(); }
    void InsertAttachFile() override { FPage->InsertAttachFile(); }
    void InsertLinkToFile() override { FPage->InsertLinkToFile(); }
    void ImportFromFile() override { FPage->ImportFromFile(); }
    void ExportToFile() override { FPage->ExportToFile(); }
    TLocateOrFilterType LocateOrFilterType() override
    {
        TGeneralViewSetting* setting = GeneralViewSetting();
        // Locating is the fallback when there are no settings; the setter below then drops the
        // value, so a later read still says loftLocate.
        return setting ? setting->LocateOrFilterType() : TLocateOrFilterType::loftLocate;
    }
    void SetLocateOrFilterType(TLocateOrFilterType AValue) override
    {
        if (TGeneralViewSetting* setting = GeneralViewSetting())
            setting->SetLocateOrFilterType(AValue);
    }
    void LocateOrFilter(TLocateOrFilterType AType, const QString& AText) override { FPage->LocateOrFilter(AType, AText); }

private:
    TGeneralViewSetting* GeneralViewSetting() const
    {
        // Null means that the page has no view setting or that the setting has no general part;
        // each caller handles both cases with one check.
        return FPage->ViewSetting() ? FPage->ViewSetting()->GeneralViewSettingObj() : nullptr;
    }
    TqvGridItem* Column(int AIndex)
    {
        // The first query by position may come before anyone asked for the captions, so the
        // columns are fetched here. The returned captions are not needed, only the filling of
        // FColumns.
        if (FColumns.empty())
            InfoListColumnCaptions();
        // The check on both ends makes positions such as -1 harmless: with 5 columns, 0 to 4 give
        // a column, while -1 and 5 give null.
        return AIndex >= 0 && AIndex < static_cast<int>(FColumns.size()) ? FColumns[static_cast<size_t>(AIndex)]
                                                                         : nullptr;
    }

    TInfoViewBaseForm* FPage;
    // The pointers belong to the page's view and are only borrowed here. They are renewed by each
    // call of InfoListColumnCaptions.
    std::vector<TqvGridItem*> FColumns;
};

// The operations of the diary page: also its previous-day command.
class TDiaryWorkPageAccess : public TInfoWorkPageAccess, public IDiaryListCommands {
public:
    TDiaryWorkPageAccess(TInfoViewBaseForm* APage, IDiaryListCommands* ADiary)
        : TInfoWorkPageAccess(APage), FDiary(ADiary)
    {
    }
    void NewBypastDiary() override { FDiary->NewBypastDiary(); }

private:
    // In AccessInfoWorkPage this is the page itself seen through another interface, so it lives as
    // long as FPage and is not deleted here.
    IDiaryListCommands* FDiary;
};

// The operations of the desktop notes page: also its Ensure It Visible command.
class TStickyNoteWorkPageAccess : public TInfoWorkPageAccess, public IStickyNoteListCommands {
public:
    TStickyNoteWorkPageAccess(TInfoViewBaseForm* APage, IStickyNoteListCommands* ANotes)
        : TInfoWorkPageAccess(APage), FNotes(ANotes)
    {
    }
    void EnsureItVisible() override { FNotes->EnsureItVisible(); }

private:
    IStickyNoteListCommands* FNotes;
};

IInfoWorkPageForm* AccessInfoWorkPage(IWorkPageForm* APage)
{
    // Only pages derived from TInfoViewBaseForm have record-list commands; for others, such as the
    // placeholder pages, and for null the answer is null.
    auto* page = dynamic_cast<TInfoViewBaseForm*>(APage);
    if (!page)
        return nullptr;
    // An adapter made earlier is reused, so one page keeps one adapter and its column list. The
    // search stays with direct children, since the adapter is always parented to the page itself.
    if (auto* access =
            page->findChild<TInfoWorkPageAccess*>(QStringLiteral("InfoWorkPageAccess"), Qt::FindDirectChildrenOnly))
        return access;
    // The special interfaces are tried before the general adapter, because the choice is final:
    // the adapter made now is the one found on later calls. The page owns whichever is created.
    if (auto* diary = dynamic_cast<IDiaryListCommands*>(page))
        return new TDiaryWorkPageAccess(page, diary);
    if (auto* notes = dynamic_cast<IStickyNoteListCommands*>(page))
        return new TStickyNoteWorkPageAccess(page, notes);
    return new TInfoWorkPageAccess(page);
}

// Keyed by page class and not by kind: if another page class is registered for a kind later, it
// gets a wrapper of its own, and wrappers already handed out stay valid.
std::map<TInfoViewFormClass, std::unique_ptr<TInfoWorkPageFormClass>>& InfoWorkPageFormClasses()
{
    static std::map<TInfoViewFormClass, std::unique_ptr<TInfoWorkPageFormClass>> classes;
    return classes;
}

// The three objects are static, so a name gives the same address on each call.
// UnregisterStandInNavigators needs this to recognise its own registrations. A name that matches
// neither of the first two gets the base page class.
const TPlaceholderWorkPageFormClass* PlaceholderClass(const QString& AClassName)
{
    static const TPlaceholderWorkPageFormClass today(QStringLiteral("TTodayForm"));
    static const TPlaceholderWorkPageFormClass calendar(QStringLiteral("TCalendarForm"));
    static const TPlaceholderWorkPageFormClass base(QStringLiteral("TWorkPageBaseForm"));
    if (AClassName == today.ClassName())
        return &today;
    if (AClassName == calendar.ClassName())
        return &calendar;
    return &base;
}

QString TitleOfAll(TInfoClass AInfoClass)
{
    // A title that can't be built must not stop the filling of the list or the showing of a page,
    // so the error is reported and the plain plural name takes its place.
    try {
        return AInfoClass->TitleOfAll();
    } catch (...) {
        ReportHandledError(QStringLiteral("naming all records of a kind"));
        return AInfoClass->InfoTypePluralName();
    }
}

} // namespace

TWorkPageFormClass InfoWorkPageFormClassOf(TInfoClass AInfoClass)
{
    // A null kind and a kind without a registered page both end in null, so ActivateWorkPage needs
    // only one check for the two.
    TInfoViewFormClass pageClass = AInfoClass ? TInfoViewBaseForm::GetInfoViewForm(AInfoClass) : nullptr;
    if (!pageClass)
        return nullptr;
    auto& classes = InfoWorkPageFormClasses();
    // The wrapper is made at the first request and then reused, so equal page classes give equal
    // pointers.
    auto it = classes.find(pageClass);
    if (it == classes.end())
        it = classes.emplace(pageClass, std::make_unique<TInfoWorkPageFormClass>(pageClass)).first;
    return it->second.get();
}

// ----- TPlaceholderWorkPageForm

TPlaceholderWorkPageForm::TPlaceholderWorkPageForm(const QString& AClassName, QWidget* AOwner)
    : TWorkPageBaseForm(AOwner), FClassName(AClassName)
{
    // Drops the leading T of the class name: "TTodayForm" gives the object name "TodayForm".
    setObjectName(AClassName.mid(1));
    FlblPlaceholder = new QLabel(this);
    FlblPlaceholder->setObjectName(QStringLiteral("lblPlaceholder"));
    FlblPlaceholder->setAlignment(Qt::AlignCenter);
    FlblPlaceholder->setTextFormat(Qt::PlainText);
    FlblPlaceholder->setWordWrap(true);
    PageLayout()->addWidget(FlblPlaceholder, 1);
    // Called with an empty caption so that the label shows its text from the start. It must come
    // after the label is made, because SetWorkPageCaption writes to it.
    SetWorkPageCaption(QString());
}

void TPlaceholderWorkPageForm::SetWorkPageCaption(const QString& Value)
{
    TWorkPageBaseForm::SetWorkPageCaption(Value);
    // The ampersands that mark shortcut keys are removed, as the label is plain text: "&Calendar"
    // for TCalendarForm reads "Calendar: placeholder page (TCalendarForm)". An empty caption shows
    // the class name in both places.
    const QString name = Value.isEmpty() ? FClassName : QString(Value).remove(QLatin1Char('&'));
    FlblPlaceholder->setText(QStringLiteral("%1: placeholder page (%2)").arg(name, FClassName));
}

// ----- TStandInNavigatorFrame

TStandInNavigatorFrame::TStandInNavigatorFrame(const TNavBarPanelInfo& AInfo, QWidget* AOwner)
    : QWidget(AOwner), FInfo(AInfo)
{
    setObjectName(QStringLiteral("StandInNavigatorFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FlvInfoTypes = new QListWidget(this);
    FlvInfoTypes->setObjectName(QStringLiteral("lvInfoTypes"));
    FlvInfoTypes->setFrameShape(QFrame::NoFrame);
    layout->addWidget(FlvInfoTypes);
    TUIUtils::ConnectGuarded(FlvInfoTypes, &QListWidget::currentRowChanged, this, [this] {
        // Row changes made while the list is being filled or set by code are ignored, and without
        // a listener there is nobody to show a page.
        if (!FFilling && FListener)
            try {
                ActivateWorkPage();
            } catch (...) {
                // The error ends here after being reported; the newly chosen row stays selected
                // even though its page could not be shown.
                ReportHandledError(QStringLiteral("showing the page of the chosen kind"));
            }
    });
    // Comes last, since it needs the list widget. The row it selects does not activate a page, as
    // FFilling is set meanwhile.
    FillKinds();
}

TWorkPageKind TStandInNavigatorFrame::PageKind() const
{
    // The navigator kind alone decides the page kind. Single kind, several kinds, diary and
    // whatever else is not named here all lead to ordinary record lists.
    switch (FInfo.CreateNavigatorKind) {
    case TCreateNavigatorKind::cnkToday:
        return TWorkPageKind::wpkToday;
    case TCreateNavigatorKind::cnkCalendars:
        return TWorkPageKind::wpkCalendar;
    case TCreateNavigatorKind::cnkAdvancedFind:
        return TWorkPageKind::wpkAdvancedFind;
    case TCreateNavigatorKind::cnkRecycleBin:
        return TWorkPageKind::wpkRecycleBin;
    default:
        return TWorkPageKind::wpkInfo;
    }
}

// Rebuilds the rows from FInfo and then tries to return to the kind that was current before. No
// page is activated on the way, so a caller that wants one must call ActivateWorkPage itself.
void TStandInNavigatorFrame::FillKinds()
{
    // Clearing the list, adding rows and setting the current row can all change the current row
    // and so fire the signal; the flag must be up before the first of them.
    FFilling = true;
    // Has to be read before the list is cleared, because the id is stored in the current item.
    const int32_t current = CurrInfoTypeID();
    FInfoTypeIDs.clear();
    FlvInfoTypes->clear();
    switch (FInfo.CreateNavigatorKind) {
    case TCreateNavigatorKind::cnkToday:
    case TCreateNavigatorKind::cnkCalendars:
        // This single row carries no id, so CurrInfoTypeID gives NullID for it and FInfoTypeIDs
        // stays empty.
        FlvInfoTypes->addItem(FInfo.Caption);
        break;
    case TCreateNavigatorKind::cnkSingleInfoType:
    case TCreateNavigatorKind::cnkDiary:
        // Without an id the list stays empty, and ActivateWorkPage then falls back to the bare
        // base page.
        if (FInfo.InfoTypeID != NullID)
            FInfoTypeIDs << FInfo.InfoTypeID;
        break;
    case TCreateNavigatorKind::cnkMultiInfoTypes:
        FInfoTypeIDs = FInfo.InfoTypeIDs();
        break;
    default:
        for (int32_t id = FirstInfoTypeID; id <= LastInfoTypeID; ++id)
            FInfoTypeIDs << id;
        break;
    }
    QList<int32_t> shown;
    for (int32_t id : std::as_const(FInfoTypeIDs)) {
        TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(id);
        if (!infoClass)
            continue;
        shown << id;
        // Ordinary lists name the row by the title for all records, the same text that becomes the
        // page caption. Advanced find and recycle bin rows use the plural name, since their
        // captions are put together differently.
        auto* item = new QListWidgetItem(PageKind() == TWorkPageKind::wpkInfo ? TitleOfAll(infoClass)
                                                                              : infoClass->InfoTypePluralName(),
                                         FlvInfoTypes);
        // The id travels with the item, so finding the current kind does not depend on row
        // numbers.
        item->setData(Qt::UserRole, id);
    }
    // Ids without a class got no row and are dropped here as well, so that ShowWorkPage accepts
    // only ids that can be selected. With ids 1, 2 and 3 and no class for 2, the list keeps 1 and
    // 3.
    if (PageKind() != TWorkPageKind::wpkToday && PageKind() != TWorkPageKind::wpkCalendar)
        FInfoTypeIDs = shown;
    // The first row is the default; -1 leaves an empty list without a current row.
    FlvInfoTypes->setCurrentRow(FlvInfoTypes->count() > 0 ? 0 : -1);
    FFilling = false;
    // If the former kind is no longer listed, nothing matches and the first row stays current.
    if (current != NullID)
        SelectInfoTypeID(current);
}

int32_t TStandInNavigatorFrame::CurrInfoTypeID() const
{
    const QListWidgetItem* item = FlvInfoTypes ? FlvInfoTypes->currentItem() : nullptr;
    // NullID covers three cases: no list, no current row, and a row without an id such as the one
    // for today or the calendar.
    return item && item->data(Qt::UserRole).isValid() ? item->data(Qt::UserRole).toInt() : NullID;
}

// Moves the selection without showing a page, as the flag silences the row signal. An id that is
// not in the list leaves the selection alone.
void TStandInNavigatorFrame::SelectInfoTypeID(int32_t AInfoTypeID)
{
    FFilling = true;
    for (int row = 0; row < FlvInfoTypes->count(); ++row)
        if (FlvInfoTypes->item(row)->data(Qt::UserRole).toInt() == AInfoTypeID)
            FlvInfoTypes->setCurrentRow(row);
    FFilling = false;
}

void TStandInNavigatorFrame::SetInfoTypeID(int32_t AInfoTypeID)
{
    // An unchanged id skips the refill, so the current row is left as it is.
    if (FInfo.InfoTypeID == AInfoTypeID)
        return;
    FInfo.InfoTypeID = AInfoTypeID;
    FillKinds();
}

void TStandInNavigatorFrame::Refresh()
{
    FillKinds();
}

// Shows the page for the current row. On each path the listener gets the page class and the
// caption, and WorkPageShown comes last, when both are in place.
void TStandInNavigatorFrame::ActivateWorkPage()
{
    if (!FListener)
        return;
    const TWorkPageKind kind = PageKind();
    if (kind == TWorkPageKind::wpkToday || kind == TWorkPageKind::wpkCalendar) {
        const QString className =
            kind == TWorkPageKind::wpkToday ? QStringLiteral("TTodayForm") : QStringLiteral("TCalendarForm");
        // The class is looked up by name, so this shows whichever page is registered under it,
        // placeholder or not.
        FListener->ShowWorkPageOfClass(TWorkPageFormRegistry::GetWorkPageFormClass(className));
        FListener->SetCurrWorkPageCaption(kind == TWorkPageKind::wpkToday ? TXoRSStore::Sole()->XoToday()
                                                                          : TXoRSStore::Sole()->Calendar());
        FListener->WorkPageShown();
        return;
    }
    const int32_t infoTypeID = CurrInfoTypeID();
    // NullID is turned into a null kind without a lookup; InfoWorkPageFormClassOf passes null on,
    // and the branch below shows the bare page with an empty caption.
    TInfoClass infoClass = infoTypeID == NullID ? nullptr : TInfoTypeMgr::GetInfoClass(infoTypeID);
    TWorkPageFormClass pageClass = InfoWorkPageFormClassOf(infoClass);
    if (!pageClass) {
        FListener->SetCurrWorkPageCaption(QString());
        FListener->ShowWorkPageOfClass(
            TWorkPageFormRegistry::GetWorkPageFormClass(QStringLiteral("TWorkPageBaseForm")));
        FListener->WorkPageShown();
        return;
    }
    IWorkPageForm* page = FListener->ShowWorkPageOfClass(pageClass);
    // A page of another type gives null here. It is still shown with the title for all records,
    // but the record commands below are skipped.
    auto* list = dynamic_cast<TInfoViewBaseForm*>(page);
    QString caption = TitleOfAll(infoClass);
    if (list) {
        if (kind == TWorkPageKind::wpkRecycleBin) {
            // The same page class serves the ordinary list and the recycle bin, so the choice of
            // records must be made on each activation, or a reused page would keep the previous
            // one.
            list->ShowDeletedInfos();
            // With "Recycle Bin" as the resource text and "Tasks" as the plural name, the caption
            // reads "Recycle Bin - Tasks".
            caption = TXoRSStore::Sole()->RecycleBin() + QStringLiteral(" - ") + infoClass->InfoTypePluralName();
        } else {
            list->ShowAllInfos();
            if (kind == TWorkPageKind::wpkAdvancedFind) {
                caption = Format(TXoRSStore::Sole()->AdvancedFindFmt(), infoClass->InfoTypePluralName());
                // The search starts from the full list set just above, and only if the page allows
                // a search now; otherwise all records stay in view under the find caption.
                if (list->CanFind())
                    list->Find();
            }
        }
    }
    FListener->SetCurrWorkPageCaption(caption);
    FListener->WorkPageShown();
}

// The page kind passed in is not used; the navigator shows the kind that its own FInfo stands for.
void TStandInNavigatorFrame::ShowWorkPage(TWorkPageKind, int32_t AInfoTypeID)
{
    // An id this navigator doesn't offer is ignored and the current row is kept. The selection
    // itself fires no activation, so the page is shown once, by the call below, even if the row
    // did not change.
    if (AInfoTypeID != NullID && FInfoTypeIDs.contains(AInfoTypeID))
        SelectInfoTypeID(AInfoTypeID);
    ActivateWorkPage();
}

void TStandInNavigatorFrame::GetCurrWorkPage(TWorkPageKind& AWorkPageKind, int32_t& AInfoTypeID)
{
    // Both values describe the navigator's current row and not the page on screen; the id is
    // NullID for today and the calendar.
    AWorkPageKind = PageKind();
    AInfoTypeID = CurrInfoTypeID();
}

// ----- Registration

void RegisterStandInNavigators()
{
    for (const char* name : {"TTodayForm", "TCalendarForm", "TWorkPageBaseForm"}) {
        const QString className = QLatin1String(name);
        // A page class already registered under the name is kept, so real pages may be registered
        // before this runs.
        if (!TWorkPageFormRegistry::GetWorkPageFormClass(className))
            TWorkPageFormRegistry::RegisterWorkPageFormClass(className, PlaceholderClass(className));
    }
    TWorkPageFormRegistry::SetNavigatorCreator([](const TNavBarPanelInfo& AInfo, QWidget* AOwner) -> QWidget* {
        // Null tells the caller that this panel gets no navigator; for the other kinds the new
        // frame belongs to AOwner through its Qt parent.
        if (AInfo.CreateNavigatorKind == TCreateNavigatorKind::cnkNone)
            return nullptr;
        return new TStandInNavigatorFrame(AInfo, AOwner);
    });
    // From here on the registry can reach the record-list commands of a page without knowing the
    // page's class.
    TWorkPageFormRegistry::SetInfoWorkPageAccess(&AccessInfoWorkPage);
}

void UnregisterStandInNavigators()
{
    for (const char* name : {"TTodayForm", "TCalendarForm", "TWorkPageBaseForm"}) {
        const QString className = QLatin1String(name);
        // Compares with the static placeholder and clears the name only on a match, so a page
        // registered in its place survives.
        if (TWorkPageFormRegistry::GetWorkPageFormClass(className) == PlaceholderClass(className))
            TWorkPageFormRegistry::RegisterWorkPageFormClass(className, nullptr);
    }
    // Empty functions replace both hooks without a check, whoever set them last.
    TWorkPageFormRegistry::SetNavigatorCreator({});
    TWorkPageFormRegistry::SetInfoWorkPageAccess({});
}

#include "moc_StandInNavigatorFram.cpp"
