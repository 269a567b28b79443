/*
 * Registers four steps that picture the pickers for categories and contacts and the importance
 * menu. The three form steps create a form, show it through one helper and let a smart pointer
 * destroy it. The menu step works on the contacts page instead: it selects records, triggers an
 * item, and writes a text file beside the picture. Steps that need a contact use the file's
 * undeleted one with the lowest key, and some of them change stored data.
 */
#include "PickerEndToEndSteps.h"

#include "Contact.h"
#include "DataSet.h"
#include "EndToEndRun.h"
#include "FileOptions.h"
#include "InfoViewBaseFrm.h"
#include "MainFrm.h"
#include "Note.h"
#include "PriorityMenuManager.h"
#include "SelectCategoriesFrm.h"
#include "SelectContactsFrm.h"
#include "ViewsEndToEndSteps.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>

#include <memory>

namespace {

// Hides the form but does not delete it; the caller keeps ownership.
void ShowAndCapture(TEndToEndRun& ARun, QWidget* AForm, const QString& AName)
{
    AForm->show();
    QCoreApplication::processEvents();
    ARun.Capture(AForm, AName);
    AForm->hide();
}

int32_t FirstContactID()
{
    TqvConnectionBase* conn = TXoDBFileBase::Sole()->Conn();
    IDataSetSourcePtr rows =
        conn->ExecuteReader(QStringLiteral("SELECT C_ID FROM %1 WHERE C_DeletedFlag = %2 ORDER BY C_ID")
                                .arg(TContact::ClassType()->GetTableName(), conn->BoolToSQL(false)));
    // Ordering by key makes the choice repeatable: with undeleted keys 4, 7 and 9 the result is 4.
    // An empty result gives NullID, which callers must check.
    rows->First();
    return rows->Eof() ? NullID : rows->FieldByName(QStringLiteral("C_ID")).AsInteger();
}

TDomainObjectPtr<TInfoObject> LoadContact(int32_t AID)
{
    TDomainObjectPtr<> object = TContact::ClassType()->Create(AID, true);
    // Ownership moves from the base pointer to the typed one through release(), so just one of
    // them deletes the record. The cast is unchecked and relies on the contact class deriving from
    // TInfoObject.
    return TDomainObjectPtr<TInfoObject>(static_cast<TInfoObject*>(object.release()));
}

} // namespace

void RegisterPickerEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("SelectCategories"), [](TEndToEndRun& ARun) {
        TGlobalFileOptions* options = TGlobalFileOptions::Sole();
        // This replaces the file's category list. The contact below gets "Work", which is in the
        // list, and "Old friends", which is not, so the form meets both cases.
        options->SetCategoryArray({QStringLiteral("Family"), QStringLiteral("Work"), QStringLiteral("Holiday")});
        options->Save(false);
        const int32_t id = FirstContactID();
        if (id == NullID)
            return;
        // Declared before the form, which receives a bare pointer to it, so the contact is
        // destroyed after the form.
        TDomainObjectPtr<TInfoObject> contact = LoadContact(id);
        contact->EnsureEditMode();
        contact->SetCategories(QStringLiteral("Work, Old friends"));
        contact->Save();
        std::unique_ptr<TSelectCategoriesForm> form(
            TqvBaseForm::Create<TSelectCategoriesForm>(ARun.MainForm(), contact.get()));
        ShowAndCapture(ARun, form.get(), QStringLiteral("SelectCategories"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("CategoryManager"), [](TEndToEndRun& ARun) {
        std::unique_ptr<TCategoryManagerForm> form(TqvBaseForm::Create<TCategoryManagerForm>(ARun.MainForm()));
        form->SelectCategory(QStringLiteral("Work"));
        form->UpdateActions();
        ShowAndCapture(ARun, form.get(), QStringLiteral("CategoryManager"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("SelectContacts"), [](TEndToEndRun& ARun) {
        const int32_t id = FirstContactID();
        TIntegerDynArray start;
        // Without a contact the form still opens, with an empty starting selection.
        if (id != NullID)
            start << id;
        std::unique_ptr<TSelectContactsForm> form(
            TqvBaseForm::Create<TSelectContactsForm>(ARun.MainForm(), TNote::InfoClass(), start));
        ShowAndCapture(ARun, form.get(), QStringLiteral("SelectContacts"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("ContactsPageImportance"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        TInfoViewBaseForm* page = ShowContactsPage(window);
        if (!page)
            return;
        SelectTwoRecords(page);
        // The window is the parent, but the smart pointer deletes the menu first; Qt then removes
        // it from its parent, so it is not deleted twice.
        auto menu = std::make_unique<QMenu>(QStringLiteral("&Importance"), window);
        menu->setObjectName(QStringLiteral("siImportance"));
        std::unique_ptr<TPriorityMenuManager> manager(TPriorityMenuManager::CreateForInfoView(menu.get(), page));
        // The enum value serves as the position in the menu, so the items must stand in the order
        // of TXoPriority, starting at zero. The manager has to exist by now, since the menu is
        // created empty.
        menu->actions().at(static_cast<int>(TXoPriority::xopHigh))->trigger();
        QCoreApplication::processEvents();
        menu->popup(window->mapToGlobal(QPoint(window->width() / 2, window->height() / 3)));
        QCoreApplication::processEvents();
        ARun.Capture(menu.get(), QStringLiteral("ContactsPageImportance"));
        // beside the picture: the items' ticks and the selected records' stored priorities
        QStringList lines;
        for (QAction* action : menu->actions())
            lines << action->text() + QStringLiteral(" checked=") +
                         (action->isChecked() ? QLatin1Char('1') : QLatin1Char('0'));
        // Each record is loaded anew by key, so the line reports the record's own value and not
        // what the page's list displays.
        for (int32_t selected : page->GetSelectedRecordIDs())
            lines << QStringLiteral("record priority=%1").arg(static_cast<int>(LoadContact(selected)->Priority()));
        QFile checks(QDir(ARun.OutputFolder()).filePath(QStringLiteral("ContactsPageImportance.checks.txt")));
        if (checks.open(QIODevice::WriteOnly | QIODevice::Truncate))
            checks.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        menu->hide();
        // The manager is released before the menu it works on, which lives until the step ends.
        manager.reset();
        window->SetCurrWorkPage(nullptr);
        QCoreApplication::processEvents();
    });
}
