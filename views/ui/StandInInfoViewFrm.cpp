/*
 * Provides a generic list page and details pane for record kinds, built at run time from the
 * columns of the open data file. Each kind gets one page class object and one pane class object,
 * made on demand by the ClassOf methods and kept in static maps. RegisterStandInInfoViewForms
 * hands these objects to the page and pane registries, whose Create calls then build the widgets.
 * UnregisterStandInInfoViewForms compares the same pointers to find out which registrations are
 * still its own.
 */
#include "StandInInfoViewFrm.h"

#include "CustomFields.h"
#include "InfoTypes.h"
#include "Task.h"
#include "TaskViewEventHandler.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"
#include "qvCxGridExtender.h"

#include <QSet>

#include <map>

namespace {

// The columns of the user's own fields of the kind, upper-cased.
QSet<QString> CustomFieldColumns(TInfoClass AInfoClass)
{
    QSet<QString> columns;
    // Without a manager the set stays empty, and callers then treat no column as a user field.
    // Lookups must upper-case the name too, as the set compares exactly.
    if (TCustomFieldManager* manager = TCustomFieldManager::Sole(false))
        for (TCustomFieldInfo* field : manager->GetFields(AInfoClass->InfoTypeID()))
            columns.insert(field->DBFieldName().toUpper());
    return columns;
}

// The column's caption: its name without the "C_" prefix; a name the
// database gave in capitals reads with a capital first letter only.
QString CaptionOf(const QString& AColumnName)
{
    QString caption =
        AColumnName.startsWith(QLatin1String("C_"), Qt::CaseInsensitive) ? AColumnName.mid(2) : AColumnName;
    // Only a name entirely in capitals is changed: "C_SUBJECT" becomes "SUBJECT" and then
    // "Subject", while "C_DueDate" becomes "DueDate" and keeps its inner capital.
    if (caption == caption.toUpper() && !caption.isEmpty())
        caption = caption.left(1) + caption.mid(1).toLower();
    return caption;
}

QStringList ViewColumns(TInfoClass AInfoClass, TGetTableColumnsKind AKind)
{
    // With no file, an inactive one or one without a connection the result is an empty list, so
    // pages and panes can still be built, just without these columns.
    TXoDBFileBase* file = TXoDBFileBase::Sole(false);
    if (!file || !file->Active() || !file->Conn())
        return {};
    // Skipping empty parts makes an empty answer an empty list; otherwise it would give one column
    // with an empty name.
    return file->Conn()->GetTableColumns(AInfoClass->GetTableName(), AKind).split(QLatin1Char(','),
                                                                                        Qt::SkipEmptyParts);
}

class TStandInPageClass : public TInfoViewFormClassInfo {
public:
    explicit TStandInPageClass(TInfoClass AInfoClass) : FInfoClass(AInfoClass) {}
    QString ClassName() const override { return QStringLiteral("TStandInInfoViewForm"); }
    TInfoClass GetInfoClass() const override { return FInfoClass; }
    TInfoViewBaseForm* Create(QWidget* AOwner) const override
    {
        TStandInInfoViewForm* page = TqvBaseForm::Create<TStandInInfoViewForm>(FInfoClass, AOwner);
        // This second step needs the finished page, as it completes the page and looks at its tree
        // list, so it follows Create instead of being part of the constructor.
        page->EnsureTaskTreeListEventHandler();
        return page;
    }

private:
    TInfoClass FInfoClass;
};

class TStandInPaneClass : public TInfoDetailsFrameClassInfo {
public:
    explicit TStandInPaneClass(TInfoClass AInfoClass) : FInfoClass(AInfoClass) {}
    QString ClassName() const override { return QStringLiteral("TStandInInfoDetailsFrame"); }
    TDomainClass GetInfoClass() const override { return FInfoClass->DomainClass(); }
    TInfoDetailsFrame* Create(QWidget* AOwner) const override
    {
        return TqvBaseFrame::Create<TStandInInfoDetailsFrame>(FInfoClass, AOwner);
    }
    const QMetaObject* FrameMetaObject() const override { return &TStandInInfoDetailsFrame::staticMetaObject; }

private:
    TInfoClass FInfoClass;
};

// The registry is given raw pointers to these objects. The map keeps them alive and at a fixed
// address, and the static variable is made on first use.
std::map<TInfoClass, std::unique_ptr<TStandInPageClass>>& PageClasses()
{
    static std::map<TInfoClass, std::unique_ptr<TStandInPageClass>> classes;
    return classes;
}

std::map<TInfoClass, std::unique_ptr<TStandInPaneClass>>& PaneClasses()
{
    static std::map<TInfoClass, std::unique_ptr<TStandInPaneClass>> classes;
    return classes;
}

} // namespace

TStandInInfoViewForm::TStandInInfoViewForm(TInfoClass AInfoClass, QWidget* AOwner)
    : TInfoViewBaseForm(AOwner), FInfoClassOfPage(AInfoClass)
{
    setObjectName(QStringLiteral("StandInInfoViewForm"));
    TqvGridView* view = grdListMainView();
    const QString nameField = AInfoClass->GetNameFieldName();
    TqvGridViewUpdate update(view);
    const QSet<QString> customFields = CustomFieldColumns(AInfoClass);
    for (const QString& field : ViewColumns(AInfoClass, TGetTableColumnsKind::gtckAllExcludeBlob)) {
        // the page adds the user's own fields itself
        if (customFields.contains(field.toUpper()))
            continue;
        TqvGridItem* column = view->CreateItem(TqvCxGridUtils::MakeColumnNameOfField(view, field), field);
        const bool isName = field.compare(nameField, Qt::CaseInsensitive) == 0;
        // The name column takes its caption from the kind's own spelling: for "C_TaskName" a
        // database answer of "C_TASKNAME" still reads "TaskName", not "Taskname".
        column->SetCaption(CaptionOf(isName ? nameField : field));
        column->SetVisible(isName);
        column->SetWidth(isName ? 240 : 100);
        // The name column moves to the front wherever the database lists it, so the one column
        // visible at first also leads once others are shown.
        if (isName)
            column->SetIndex(0);
    }
    if (AInfoClass->CanShowAsTreeView())
        CreateTreeList();
}

TStandInInfoViewForm::~TStandInInfoViewForm()
{
    // The handler was given the tree list and the page's controller, so it is destroyed first,
    // while both the form and its child widgets still exist.
    FTaskTreeListEventHandler.reset();
}

void TStandInInfoViewForm::EnsureTaskTreeListEventHandler()
{
    EnsureCreated();
    // Repeated calls stop here once the handler exists. A page without a tree list, or of a kind
    // not derived from TTask, leaves it null.
    if (FTaskTreeListEventHandler || !GetTreeList() ||
        !FInfoClassOfPage->DomainClass()->InheritsFrom(TTask::ClassType()))
        return;
    TqvDBTreeList* tree = GetTreeList();
    tree->SetCheckBoxFieldName(QStringLiteral("C_CompletedFlag"));
    tree->SetShowCheckBox(true);
    FTaskTreeListEventHandler = std::make_unique<TTaskTreeListEventHandler>(tree, InfoViewController());
}

TInfoViewFormClass TStandInInfoViewForm::ClassOf(TInfoClass AInfoClass)
{
    // The index operator adds an empty entry for a new kind, which is then filled; later calls
    // return the same pointer, on which unregistering relies.
    std::unique_ptr<TStandInPageClass>& pageClass = PageClasses()[AInfoClass];
    if (!pageClass)
        pageClass = std::make_unique<TStandInPageClass>(AInfoClass);
    return pageClass.get();
}

TStandInInfoDetailsFrame::TStandInInfoDetailsFrame(TInfoClass AInfoClass, QWidget* AOwner)
    : TInfoAllFieldsFrame(AOwner), FInfoClassOfPane(AInfoClass)
{
    AddCategoryRow(QStringLiteral("grdAllFieldsGeneralCategory"), AInfoClass->InfoTypeName());
    const QString nameField = AInfoClass->GetNameFieldName();
    AddEditorRow(nameField, CaptionOf(nameField));
    // the pane adds the user's own fields itself
    const QSet<QString> customFields = CustomFieldColumns(AInfoClass);
    // The name field already has its row above, so it is left out here, compared without regard to
    // case. Names ending in GUID in any case, such as "C_TASKGUID", get no row either.
    for (const QString& field : ViewColumns(AInfoClass, TGetTableColumnsKind::gtckAllTextColumnsExcludeMemo))
        if (field.compare(nameField, Qt::CaseInsensitive) != 0 && !field.endsWith(QLatin1String("Abbr")) &&
            !field.endsWith(QLatin1String("GUID"), Qt::CaseInsensitive) && !customFields.contains(field.toUpper()))
            AddEditorRow(field, CaptionOf(field));
}

TDomainClass TStandInInfoDetailsFrame::GetInfoClass() const
{
    return FInfoClassOfPane->DomainClass();
}

TInfoDetailsFrameClass TStandInInfoDetailsFrame::ClassOf(TInfoClass AInfoClass)
{
    std::unique_ptr<TStandInPaneClass>& paneClass = PaneClasses()[AInfoClass];
    if (!paneClass)
        paneClass = std::make_unique<TStandInPaneClass>(AInfoClass);
    return paneClass.get();
}

void RegisterStandInInfoViewForms()
{
    for (int32_t id = 1; id <= 11; ++id) {
        TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(id);
        if (!infoClass)
            continue;
        if (!TInfoViewBaseForm::GetInfoViewForm(infoClass))
            TInfoViewBaseForm::RegisterInfoViewForm(TStandInInfoViewForm::ClassOf(infoClass));
        // Page and pane are checked separately, so a kind that has its own page but no pane still
        // gets the generic pane.
        if (!TInfoDetailsFrame::GetInfoDetailsFrameClass(infoClass->DomainClass()))
            TInfoDetailsFrame::RegisterInfoDetailsFrame(infoClass->DomainClass(),
                                                        TStandInInfoDetailsFrame::ClassOf(infoClass));
    }
}

void UnregisterStandInInfoViewForms()
{
    // Only entries that still point to the object from this map are removed; a page registered
    // over it stays. The map keeps its objects, so registering again reuses them.
    for (auto& [infoClass, pageClass] : PageClasses())
        if (TInfoViewBaseForm::GetInfoViewForm(infoClass) == pageClass.get())
            TInfoViewBaseForm::UnRegisterInfoViewForm(infoClass);
    for (auto& [infoClass, paneClass] : PaneClasses())
        if (TInfoDetailsFrame::GetInfoDetailsFrameClass(infoClass->DomainClass()) == paneClass.get())
            TInfoDetailsFrame::UnRegisterInfoDetailsFrame(infoClass->DomainClass());
}

#include "moc_StandInInfoViewFrm.cpp"
