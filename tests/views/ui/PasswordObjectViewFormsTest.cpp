// The list pages and all-fields panes of the password-type kinds over the
// fixture data file: each kind has its own, secret columns and rows are
// masked while the file's view option hides passwords, a change of the option
// reaches open pages and panes at once (and only through its notification),
// the editors' option leaves lists alone, and the registration code is never
// masked.

#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "InfoDetailsFram.h"
#include "OptionsNotificationMgr.h"
#include "PasswordKinds.h"
#include "PasswordObjectAllFieldsFram.h"
#include "CustomFields.h"
#include "DataSet.h"
#include "DataSource.h"
#include "PasswordObjectViewFrms.h"
#include "ViewsPageFileTest.h"
#include "qvCxGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QLineEdit>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fetches the options from the singleton on each call, so tests keep no pointer of their own
// between changes.
TGeneralFileOptions* General()
{
    return TFileOptions::Sole()->GeneralFileOptionsObj();
}

// Setting an option does not refresh open views by itself in these tests. A test changes the value
// through General() and then calls this with one kind, which lets it check separately what the
// value does and what the notification does.
void Notify(TOptionsKind AKind)
{
    TOptionsNotificationMgr::Sole()->OptionsModified(TOptionsKinds{AKind});
}

// Holds one record, one list page and one all-fields pane per test. A test saves a record into
// FRecord first, then opens the page or pane on it, and reads the shown text back through CellText
// or RowText. These go through the models' display role, so they see what masking leaves of a
// value, not the stored value. Each test starts with passwords hidden in views.
class PasswordObjectViewFormsTest : public TViewsPageFileTest {
protected:
    void SetUp() override
    {
        TViewsPageFileTest::SetUp();
        // Both options are saved before anything changes them, since TearDown writes them back.
        // Only the view option gets a fixed starting value here; a test that needs the editors'
        // option sets it itself.
        FHideInViewBefore = General()->HidePasswordInView();
        FHideInEditBefore = General()->HidePasswordInEdit();
        General()->SetHidePasswordInView(true);
    }
    void TearDown() override
    {
        // The pane and page go first, while the record, the registrations and the base fixture
        // they were built on still exist. The options are put back only after that, so no open
        // view is left when they change.
        FFrame.reset();
        FPage.reset();
        FRecord = TDomainObjectPtr<>();
        General()->SetHidePasswordInView(FHideInViewBefore);
        General()->SetHidePasswordInEdit(FHideInEditBefore);
        UnregisterPasswordObjectAllFieldsFrames();
        UnregisterPasswordObjectViewForms();
        TViewsPageFileTest::TearDown();
    }

    // The new page is created before reset() destroys the old one, so for a moment both exist. A
    // test that needs the old page gone first must call FPage.reset() itself. FRecord has to be
    // saved beforehand to be listed.
    void OpenPage(TInfoClass AClass)
    {
        FPage.reset(TInfoViewBaseForm::GetInfoViewForm(AClass)->Create(nullptr));
        FPage->SetInfoTypeID(AClass->InfoTypeID());
        FPage->ShowAllInfos();
    }
    // The shown text of the column bound to the field in the test record's row.
    QString CellText(TInfoViewBaseForm& APage, const char* AField) const
    {
        // Finds the cell in two steps: the row by matching C_ID with the key of FRecord, the
        // column by its place in ModelItems(). The data set position serves directly as the model
        // row, so the answer is right only while the list shows records in data set order. A
        // missing column records a failure and gives an empty text.
        TqvGridView* view = APage.grdListMainView();
        const std::vector<TqvGridItem*>& items = view->ModelItems();
        QAbstractItemModel* model = APage.grdList()->ViewWidget(view)->model();
        TDataSet* dataSet = APage.InfoViewDataSet()->DataSet();
        const int id = dataSet->FindField(QStringLiteral("C_ID"))->Index();
        int row = -1;
        for (int i = 0; i < dataSet->RecordCount(); ++i)
            if (dataSet->RecordValue(i, id).toInt() == FRecord->Key())
                row = i;
        EXPECT_GE(row, 0) << "the record is not listed";
        for (size_t column = 0; column < items.size(); ++column)
            if (items[column]->FieldName() == QLatin1String(AField))
                return model->data(model->index(row, static_cast<int>(column)), Qt::DisplayRole).toString();
        ADD_FAILURE() << "no column for " << AField;
        return QString();
    }
    QString CellText(const char* AField) const { return CellText(*FPage, AField); }

    // TFrame must derive from TPasswordObjectAllFieldsFrame and suit the kind of record in
    // FRecord; the casts here do not check that. As in OpenPage, the new pane is built before the
    // old one is destroyed.
    template <class TFrame> void OpenFrame()
    {
        FFrame.reset(new TFrame(nullptr));
        FFrame->SetInfoObject(static_cast<TInfoObject*>(FRecord.get()));
    }
    QString RowText(const char* AField) const
    {
        // Rows are named "grdAllFields" plus the field name, so C_Title is looked up as
        // "grdAllFieldsC_Title". IndexOfRow turns the flat row number into a model index, needed
        // because the model groups rows under categories; column 1 holds the value.
        const int index = FFrame->Rows().IndexOfName(QStringLiteral("grdAllFields") + QLatin1String(AField));
        EXPECT_GE(index, 0) << AField;
        // EXPECT_GE does not stop the function, so an unknown row has to leave here before its
        // index of -1 is used.
        if (index < 0)
            return QString();
        return FFrame->RowModel()->data(FFrame->RowModel()->IndexOfRow(index, 1), Qt::DisplayRole).toString();
    }

    // Creates the record from NullID, switches it to edit mode before the setters run, and saves
    // it so that its key can be found in the list. The returned pointer refers to the object in
    // FRecord and must not be used once FRecord is given another record.
    TPassword* NewPassword(const QString& APassword)
    {
        FRecord = TPassword::ClassType()->Create(NullID, false);
        auto* record = static_cast<TPassword*>(FRecord.get());
        record->EnsureEditMode();
        record->SetTitle(QStringLiteral("Bank"));
        record->SetUserName(QStringLiteral("alice"));
        record->SetPassword(APassword);
        record->Save();
        return record;
    }

    std::unique_ptr<TInfoViewBaseForm> FPage;
    std::unique_ptr<TPasswordObjectAllFieldsFrame> FFrame;
    // Holds the record under its base type; tests cast it to the kind they created. CellText reads
    // its key and OpenFrame hands it to the pane, so it must be set before either is used.
    TDomainObjectPtr<> FRecord;
    bool FHideInViewBefore = true;
    bool FHideInEditBefore = true;
};

} // namespace

TEST_F(PasswordObjectViewFormsTest, EachKindHasItsPageAndPaneAndOnlyItsSecretColumnsAreMasked)
{
    // Fields lists the kind's own columns in the order expected after the three common ones;
    // Masked is the subset that must show asterisks. An empty Masked means that no column of the
    // kind may be masked.
    struct Case {
        TInfoClass Class;
        TInfoViewFormClass Page;
        QStringList Fields;
        QStringList Masked;
    };
    const Case cases[] = {
        {TPassword::InfoClass(), TPasswordViewForm::ClassType(),
         {"C_Title", "C_UserName", "C_AccountID", "C_Password", "C_Location", "C_Categories", "C_Creator"},
         {"C_Password"}},
        {TSoftRegCode::InfoClass(), TSoftRegCodeViewForm::ClassType(),
         {"C_SoftwareName", "C_SoftwareVersion", "C_RegUserName", "C_RegCode", "C_SoftwareURL", "C_Categories",
          "C_Creator"},
         {}},
        {TEmailAccount::InfoClass(), TEmailAccountViewForm::ClassType(),
         {"C_EmailAddress", "C_WebmailURL", "C_Categories", "C_Creator", "C_IncomingHost", "C_IncomingPort",
          "C_IncomingUserName", "C_IncomingPassword", "C_IncomingUseSecurePasswordAuth", "C_IncomingRequireSSL",
          "C_OutgoingHost", "C_OutgoingPort", "C_OutgoingAuthenticationType", "C_OutgoingSameAsIncoming",
          "C_OutgoingUserName", "C_OutgoingPassword", "C_OutgoingUseSecurePasswordAuth", "C_OutgoingRequireSSL"},
         {"C_IncomingPassword", "C_OutgoingPassword"}},
        {TFTPAccount::InfoClass(), TFTPAccountViewForm::ClassType(),
         {"C_Name", "C_Host", "C_Port", "C_UserName", "C_Password", "C_Categories", "C_Creator"},
         {"C_Password"}},
        {TFavoriteURL::InfoClass(), TFavoriteURLViewForm::ClassType(),
         {"C_Title", "C_URL", "C_UserName", "C_Password", "C_Categories", "C_Creator"},
         {"C_Password"}},
    };
    // The ASSERT checks leave the whole test, not just the current case, so a kind with a wrong
    // page or no pane keeps the later kinds from being checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Page->ClassName().toStdString());
        ASSERT_EQ(TInfoViewBaseForm::GetInfoViewForm(c.Class), c.Page);
        const TInfoDetailsFrameClass pane = TInfoAllFieldsFrame::GetInfoAllFieldsFrameClass(c.Class->DomainClass());
        ASSERT_NE(pane, nullptr);
        // The page is only created, never filled: the columns and their display handlers can be
        // checked without records.
        std::unique_ptr<TInfoViewBaseForm> page(c.Page->Create(nullptr));
        TqvGridView* view = page->grdListMainView();
        QStringList fields;
        for (int i = 0; i < view->ItemCount(); ++i)
            fields << view->Items(i)->FieldName();
        // Guards the loop below, which reaches up to Items(3 + size - 1). For TPassword with 7 own
        // fields that is index 9, so at least 10 columns are needed. Further columns may follow
        // and are not checked.
        ASSERT_GE(fields.size(), 3 + c.Fields.size());
        EXPECT_EQ(fields.mid(0, 3),
                  (QStringList{QStringLiteral("C_ID"), QStringLiteral("C_AttachmentFlag"), QStringLiteral("C_Priority")}));
        EXPECT_EQ(fields.mid(3, c.Fields.size()), c.Fields);
        for (int i = 3; i < 3 + c.Fields.size(); ++i) {
            TqvGridItem* item = view->Items(i);
            // A column without a display handler shows its value as it is, so a secret column
            // lacking one fails the check. "s3cret" has six characters, hence six asterisks. The
            // other columns are only required not to give the mask, because a handler may still
            // reword the value.
            const QString shown = item->OnGetDisplayText ? item->OnGetDisplayText(QVariant(QStringLiteral("s3cret")))
                                                         : QStringLiteral("s3cret");
            if (c.Masked.contains(item->FieldName()))
                EXPECT_EQ(shown, QStringLiteral("******")) << item->FieldName().toStdString();
            else
                EXPECT_NE(shown, QStringLiteral("******")) << item->FieldName().toStdString();
        }
    }
}

TEST_F(PasswordObjectViewFormsTest, TheViewOptionRepaintsAnOpenListAtOnceAndTheEditorOptionLeavesIt)
{
    NewPassword(QStringLiteral("hunter2"));
    OpenPage(TPassword::InfoClass());
    // The mask has one asterisk per character: "hunter2" gives seven.
    EXPECT_EQ(CellText("C_Password"), QStringLiteral("*******"));
    EXPECT_EQ(CellText("C_UserName"), QStringLiteral("alice"));

    // the editors' option is another one
    General()->SetHidePasswordInEdit(false);
    Notify(TOptionsKind::okGeneral);
    EXPECT_EQ(CellText("C_Password"), QStringLiteral("*******"));

    // the list follows the notification, not a silent change
    General()->SetHidePasswordInView(false);
    // The option is already off here, but a notification of another kind must not make the list
    // pick it up, so the text stays masked until okHidePassword is sent.
    Notify(TOptionsKind::okFont);
    EXPECT_EQ(CellText("C_Password"), QStringLiteral("*******"));
    Notify(TOptionsKind::okHidePassword);
    EXPECT_EQ(CellText("C_Password"), QStringLiteral("hunter2"));

    // a page opened now starts unmasked; both mask again together
    std::unique_ptr<TInfoViewBaseForm> second(TInfoViewBaseForm::GetInfoViewForm(TPassword::InfoClass())->Create(nullptr));
    // This page is made after the option was switched off and gets no notification before it is
    // read, so it must take the current value when it opens.
    second->SetInfoTypeID(TPassword::InfoClass()->InfoTypeID());
    second->ShowAllInfos();
    EXPECT_EQ(CellText(*second, "C_Password"), QStringLiteral("hunter2"));
    General()->SetHidePasswordInView(true);
    Notify(TOptionsKind::okHidePassword);
    EXPECT_EQ(CellText("C_Password"), QStringLiteral("*******"));
    EXPECT_EQ(CellText(*second, "C_Password"), QStringLiteral("*******"));
}

TEST_F(PasswordObjectViewFormsTest, TheRegistrationCodeIsNeverMasked)
{
    FRecord = TSoftRegCode::ClassType()->Create(NullID, false);
    auto* record = static_cast<TSoftRegCode*>(FRecord.get());
    record->EnsureEditMode();
    record->SetSoftwareName(QStringLiteral("Editor"));
    record->SetRegCode(QStringLiteral("ABCD-1234"));
    record->Save();
    OpenPage(TSoftRegCode::InfoClass());
    OpenFrame<TSoftRegCodeAllFieldsFrame>();
    // Going from hidden to shown and back covers both changes, with the page and the pane open
    // throughout. The value of hide in the messages tells which state failed.
    for (const bool hide : {true, false, true}) {
        General()->SetHidePasswordInView(hide);
        Notify(TOptionsKind::okHidePassword);
        EXPECT_EQ(CellText("C_RegCode"), QStringLiteral("ABCD-1234")) << hide;
        EXPECT_EQ(RowText("C_RegCode"), QStringLiteral("ABCD-1234")) << hide;
    }
}

TEST_F(PasswordObjectViewFormsTest, ThePaneMasksItsPasswordRowAndFollowsTheOptionAtOnce)
{
    NewPassword(QStringLiteral("hunter2"));
    OpenFrame<TPasswordAllFieldsFrame>();
    EXPECT_EQ(RowText("C_Password"), QStringLiteral("*******"));
    EXPECT_EQ(RowText("C_Title"), QStringLiteral("Bank"));
    General()->SetHidePasswordInView(false);
    // The value has changed but nothing was sent, so the pane must still show the seven asterisks.
    EXPECT_EQ(RowText("C_Password"), QStringLiteral("*******")) << "only the notification counts";
    Notify(TOptionsKind::okHidePassword);
    EXPECT_EQ(RowText("C_Password"), QStringLiteral("hunter2"));
    EXPECT_FALSE(FFrame->HidePassword());
}

// A cell editor left open on a secret row follows the option at once, in
// both directions and whatever the option was when it opened, keeping what was
// typed; other rows' editors never mask.
TEST_F(PasswordObjectViewFormsTest, AnOpenCellEditorFollowsTheViewOption)
{
    NewPassword(QStringLiteral("hunter2"));
    const auto setHidden = [](bool AHide) {
        General()->SetHidePasswordInView(AHide);
        Notify(TOptionsKind::okHidePassword);
    };
    const auto echoOf = [](bool AHide) { return AHide ? QLineEdit::Password : QLineEdit::Normal; };
    struct TCase {
        const char* Field;
        bool HiddenWhenOpened;
        bool Secret;
    };
    // The secret row is opened once under each state of the option. The C_Title row is the
    // counter-check: its editor must stay in normal echo mode even when opened while passwords are
    // hidden.
    const TCase cases[] = {{"C_Password", true, true}, {"C_Password", false, true}, {"C_Title", true, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Field) + (c.HiddenWhenOpened ? " opened hidden" : " opened shown"));
        // Set before the pane is built, so that the pane and its editor start under the state the
        // case names.
        setHidden(c.HiddenWhenOpened);
        OpenFrame<TPasswordAllFieldsFrame>();
        FFrame->show();
        QTreeView* grid = FFrame->grdAllFields();
        const int row = FFrame->Rows().IndexOfName(QStringLiteral("grdAllFields") + QLatin1String(c.Field));
        ASSERT_GE(row, 0);
        const QModelIndex index = FFrame->RowModel()->IndexOfRow(row, 1);
        grid->setCurrentIndex(index);
        grid->edit(index);
        // Qt's indexWidget() also returns an editor opened through edit(), which gives access to
        // the line edit without searching the tree's children.
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(index));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->echoMode(), echoOf(c.Secret && c.HiddenWhenOpened));
        editor->setText(QStringLiteral("typed"));
        // Switches to the opposite state first and then back. A case opened hidden runs through
        // false and true, so one editor sees both changes.
        for (const bool hide : {!c.HiddenWhenOpened, c.HiddenWhenOpened}) {
            setHidden(hide);
            // Comparing the pointer shows that the editor was neither closed nor replaced. It has
            // to be an ASSERT, because the next lines use editor, which would dangle if the grid
            // had deleted it.
            ASSERT_EQ(grid->indexWidget(index), editor) << "the editor stays open";
            EXPECT_EQ(editor->echoMode(), echoOf(c.Secret && hide)) << hide;
            EXPECT_EQ(editor->text(), QStringLiteral("typed"));
        }
        // Closes the pane so that the next case changes the option with no pane from this one
        // listening.
        FFrame.reset();
    }
}

TEST_F(PasswordObjectViewFormsTest, TheEmailPaneGroupsItsRowsAndMasksBothPasswords)
{
    FRecord = TEmailAccount::ClassType()->Create(NullID, false);
    auto* record = static_cast<TEmailAccount*>(FRecord.get());
    record->EnsureEditMode();
    record->SetEmailAddress(QStringLiteral("alice@example.org"));
    record->SetIncomingPassword(QStringLiteral("in-pass"));
    record->SetOutgoingPassword(QStringLiteral("out"));
    record->SetOutgoingAuthenticationType(TAuthenticationType::atLogin);
    record->Save();
    OpenFrame<TEmailAccountAllFieldsFrame>();
    // The two passwords differ in length on purpose: "in-pass" gives seven asterisks and "out"
    // three, so a mix-up of the rows or a mask of fixed length would show.
    EXPECT_EQ(RowText("C_IncomingPassword"), QStringLiteral("*******"));
    EXPECT_EQ(RowText("C_OutgoingPassword"), QStringLiteral("***"));
    EXPECT_EQ(RowText("C_OutgoingAuthenticationType"), QStringLiteral("Require Authentication"));
    TInfoFieldRowModel* model = FFrame->RowModel();
    QStringList categories;
    // rowCount() without a parent counts only the top level, which holds the categories; the field
    // rows lie below them and are not collected.
    for (int row = 0; row < model->rowCount(); ++row)
        categories << model->data(model->index(row, 0)).toString();
    EXPECT_TRUE(categories.contains(QStringLiteral("General")));
    EXPECT_LT(categories.indexOf(QStringLiteral("Incoming Server")), categories.indexOf(QStringLiteral("Outgoing Server")));
    General()->SetHidePasswordInView(false);
    Notify(TOptionsKind::okHidePassword);
    EXPECT_EQ(RowText("C_IncomingPassword"), QStringLiteral("in-pass"));
    EXPECT_EQ(RowText("C_OutgoingPassword"), QStringLiteral("out"));

    // the page's authentication column names the type too
    OpenPage(TEmailAccount::InfoClass());
    EXPECT_EQ(CellText("C_OutgoingAuthenticationType"), QStringLiteral("Require Authentication"));
    EXPECT_EQ(CellText("C_IncomingPassword"), QStringLiteral("in-pass"));
}

TEST_F(PasswordObjectViewFormsTest, TheEmailPanesYesNoRowsAreCheckBoxesAsInTheGrid)
{
    const int32_t kind = TEmailAccount::InfoClass()->InfoTypeID();
    // The custom field is added before the record, pane and page are made, so that all of them are
    // built with its column. Its column name is assigned by the manager and has to be asked for.
    ASSERT_TRUE(TCustomFieldManager::Sole()->Add(kind, QStringLiteral("Archived"), TCustomFieldType::ctfBoolean));
    const QString archived = TCustomFieldManager::Sole()->GetLastAddedField()->DBFieldName();
    FRecord = TEmailAccount::ClassType()->Create(NullID, false);
    auto* record = static_cast<TEmailAccount*>(FRecord.get());
    record->EnsureEditMode();
    record->SetEmailAddress(QStringLiteral("alice@example.org"));
    record->SetIncomingUseSecurePasswordAuth(false);
    record->SetIncomingRequireSSL(true);
    record->SetOutgoingSameAsIncoming(true);
    record->SetOutgoingUseSecurePasswordAuth(false);
    record->SetOutgoingRequireSSL(false);
    record->Save();
    // The custom column's name is known only at run time, so its value is written by SQL, after
    // Save() has given the record a key.
    Exec({QStringLiteral("UPDATE T_EmailAccount SET %1 = 1 WHERE C_ID = %2").arg(archived).arg(record->Key())});
    // Loads the record again by its key, because the object saved above was filled before the
    // UPDATE and the pane should start from the stored 1.
    FRecord = TEmailAccount::ClassType()->Create(record->Key(), false);
    OpenFrame<TEmailAccountAllFieldsFrame>();
    OpenPage(TEmailAccount::InfoClass());
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("C_IncomingUseSecurePasswordAuth"), false},
        {QStringLiteral("C_IncomingRequireSSL"), true},
        {QStringLiteral("C_OutgoingSameAsIncoming"), true},
        {QStringLiteral("C_OutgoingUseSecurePasswordAuth"), false},
        {QStringLiteral("C_OutgoingRequireSSL"), false},
        {archived, true},
    };
    TInfoFieldRowModel* model = FFrame->RowModel();
    for (const auto& [field, value] : cases) {
        SCOPED_TRACE(field.toStdString());
        const int row = FFrame->Rows().IndexOfName(QStringLiteral("grdAllFields") + field);
        ASSERT_GE(row, 0);
        const QModelIndex cell = model->IndexOfRow(row, 1);
        // The state must come from the check state role alone. If the display role also gave a
        // text, the number would be drawn beside the box.
        EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), QString()) << "no 0 or 1";
        EXPECT_EQ(cell.data(Qt::CheckStateRole), QVariant(value ? Qt::Checked : Qt::Unchecked));
        EXPECT_TRUE(model->flags(cell) & Qt::ItemIsUserCheckable);
        // the grid shows the same field as a check box
        TqvGridItem* column = FPage->grdListMainView()->GetItemByFieldName(field);
        ASSERT_TRUE(column);
        EXPECT_EQ(column->EditPropertiesClass(), QStringLiteral("CheckBox"));
    }
    // a box ticked in the pane reaches the row as the column's 0 or 1 (a
    // box of the incoming server may carry the outgoing one's along)
    for (const auto& [field, value] : cases) {
        SCOPED_TRACE(field.toStdString());
        const QModelIndex cell =
            model->IndexOfRow(FFrame->Rows().IndexOfName(QStringLiteral("grdAllFields") + field), 1);
        // Reads the present state instead of trusting the table's value, since ticking an incoming
        // box earlier in this loop may already have changed an outgoing one. Each step then flips
        // whatever it finds: checked must become 0 in the data set, unchecked 1.
        const bool checked = cell.data(Qt::CheckStateRole) == QVariant(Qt::Checked);
        ASSERT_TRUE(model->setData(cell, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
        EXPECT_EQ(FFrame->dsInfo()->DataSet()->FieldByName(field).AsInteger(), checked ? 0 : 1);
        EXPECT_EQ(cell.data(Qt::CheckStateRole), QVariant(checked ? Qt::Unchecked : Qt::Checked));
        EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), QString());
    }
}

TEST_F(PasswordObjectViewFormsTest, TheEmailTableShowsItsColumnsUnderThreeBands)
{
    OpenPage(TEmailAccount::InfoClass());
    auto* page = dynamic_cast<TEmailAccountViewForm*>(FPage.get());
    ASSERT_NE(page, nullptr);
    TqvGridView* view = page->GetTableView();
    EXPECT_EQ(view->Kind(), TqvGridViewKind::gvkBandedTable);
    ASSERT_EQ(view->BandCount(), 3);
    EXPECT_EQ(page->GeneralBand()->Caption(), QStringLiteral("General"));
    EXPECT_EQ(page->IncomingBand()->Caption(), QStringLiteral("Incoming Server"));
    EXPECT_EQ(page->OutgoingBand()->Caption(), QStringLiteral("Outgoing Server"));
    EXPECT_NE(page->grdList()->BandHeader(view), nullptr);
    for (int i = 0; i < view->ItemCount(); ++i) {
        TqvGridItem* item = view->Items(i);
        const QString field = item->FieldName();
        // The prefix decides the band, so C_OutgoingSameAsIncoming belongs to the outgoing one
        // although its name also contains "Incoming". Columns with neither prefix, C_ID among
        // them, are expected in the general band.
        TqvGridBand* expected = field.startsWith(QLatin1String("C_Incoming"))   ? page->IncomingBand()
                                : field.startsWith(QLatin1String("C_Outgoing")) ? page->OutgoingBand()
                                                                                : page->GeneralBand();
        EXPECT_EQ(item->Band(), expected) << field.toStdString();
    }
    // the icon column leads the first band
    EXPECT_EQ(page->GetTableView()->Items(0)->FieldName(), QStringLiteral("C_ID"));
    EXPECT_EQ(page->GetTableView()->Items(0)->ColIndex(), 0);
}

// A band dragged by its caption on the e-mail page: the band of the icon column
// stays first, and the order the user made comes back when the page is made
// again from its stored layout.
TEST_F(PasswordObjectViewFormsTest, TheEmailBandsAreDraggedTheIconsBandStaysFirstAndTheOrderIsStored)
{
    // Each case starts from General, Incoming Server, Outgoing Server. Dropping Outgoing Server
    // left of General puts it second, not first; Incoming Server dragged to the right end becomes
    // last; General dragged there does not move.
    enum TWhere { wLeftOfGeneral, wRightEnd };
    const struct {
        const char* Band;
        TWhere Where;
        QStringList Order;
    } cases[] = {
        {"Outgoing Server", wLeftOfGeneral, {"General", "Outgoing Server", "Incoming Server"}},
        {"Incoming Server", wRightEnd, {"General", "Outgoing Server", "Incoming Server"}},
        {"General", wRightEnd, {"General", "Incoming Server", "Outgoing Server"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Band);
        OpenPage(TEmailAccount::InfoClass());
        auto* page = dynamic_cast<TEmailAccountViewForm*>(FPage.get());
        ASSERT_NE(page, nullptr);
        // A fixed size and a shown page give the band header real rectangles, from which the mouse
        // positions below are computed.
        page->resize(1200, 500);
        page->show();
        TqvGridView* view = page->GetTableView();
        TqvGridBandHeader* bands = page->grdList()->BandHeader(view);
        ASSERT_NE(bands, nullptr);
        // The positions below rely on this order, with OutgoingBand() as the rightmost band, so
        // the test stops if an earlier case left another one behind.
        ASSERT_EQ(bands->ShownCaptions(), QStringList({"General", "Incoming Server", "Outgoing Server"}))
            << "the stored layout of the case before was put back";
        TqvGridBand* band = nullptr;
        for (TqvGridBand* each : {page->GeneralBand(), page->IncomingBand(), page->OutgoingBand()})
            if (each->Caption() == QLatin1String(c.Band))
                band = each;
        const QRect general = bands->BandRect(page->GeneralBand());
        const QRect last = bands->BandRect(page->OutgoingBand());
        const QPoint from = bands->BandRect(band).center();
        // The drop point lies 3 pixels inside the outer edge of the first or last band, at the
        // height where the drag began, so it stays within the header.
        const QPoint to =
            c.Where == wLeftOfGeneral ? QPoint(general.left() + 3, from.y()) : QPoint(last.right() - 3, from.y());
        // sendEvent delivers at once, so the header has handled each step when the call returns.
        // The button is the one that caused the event and the buttons are those still held: a move
        // has no causing button but the left one held, a release the reverse.
        auto send = [bands](QEvent::Type AType, QPoint AAt, Qt::MouseButton AButton, Qt::MouseButtons AButtons) {
            QMouseEvent event(AType, AAt, bands->mapToGlobal(AAt), AButton, AButtons, Qt::NoModifier);
            QApplication::sendEvent(bands, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(bands->ShownCaptions(), c.Order);
        EXPECT_EQ(view->Items(0)->FieldName(), QStringLiteral("C_ID"));
        EXPECT_EQ(view->Items(0)->Band(), page->GeneralBand());

        // the page goes (storing its layout) and comes again
        FPage.reset();
        // The old page was destroyed beforehand because OpenPage creates the new one before it
        // drops the old; otherwise the new page would be made before the layout was stored.
        OpenPage(TEmailAccount::InfoClass());
        page = dynamic_cast<TEmailAccountViewForm*>(FPage.get());
        ASSERT_NE(page, nullptr);
        page->resize(1200, 500);
        page->show();
        EXPECT_EQ(page->grdList()->BandHeader(page->GetTableView())->ShownCaptions(), c.Order);

        // back to the first order for the next case
        {
            // The inner block ends the update before the page is destroyed. After the first two
            // cases this turns General, Outgoing Server, Incoming Server back into the starting
            // order; after the third Incoming Server is already at position 1.
            TqvGridViewUpdate update(page->GetTableView());
            page->GetTableView()->MoveBand(page->IncomingBand(), 1);
        }
        // Destroying the page stores the restored order, which the next case then finds when it
        // opens its own page.
        FPage.reset();
    }
}
