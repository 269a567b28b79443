// The data checker with real widgets (offscreen): finding the control of a
// field, focusing it with its text selected, the message box; and the live
// data set on an embedded file refusing a row whose required field is empty.

#include "LiveTestSupport.h"
#include "qvDataCheckerUI.h"
#include "qvDialogAnswers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The product's field-name prefix, so names compare without "C_".
class TPrefixSchema : public TqvDataSchema {
public:
    TPrefixSchema()
    {
        SetTableNamePrefix(QStringLiteral("T_"));
        SetFieldNamePrefix(QStringLiteral("C_"));
    }
};

// A form with its controls, the editor of the checker.
class TEditorForm : public QWidget, public IDataEditor {
public:
    TEditorForm()
    {
        setObjectName(QStringLiteral("frmEditor"));
        auto* layout = new QVBoxLayout(this);
        Group = new QGroupBox(this);
        Group->setObjectName(QStringLiteral("grpSubjectArea")); // contains "subject", after its children
        auto* groupLayout = new QVBoxLayout(Group);
        Subject = AddEdit(Group, groupLayout, QStringLiteral("edtSubject"));
        Name = AddEdit(this, layout, QStringLiteral("edtName"));
        Exact = AddEdit(this, layout, QStringLiteral("Location"));
        Bound = AddEdit(this, layout, QStringLiteral("edtMemoText"));
        Bound->setProperty("DataField", QStringLiteral("C_Note"));
        Bound->setProperty("DataSource", QVariant::fromValue(static_cast<QObject*>(this)));
        Unbound = AddEdit(this, layout, QStringLiteral("edtOther"));
        Unbound->setProperty("DataField", QStringLiteral("C_Count")); // no data source
        Note = AddEdit(this, layout, QStringLiteral("edtNote"));
        layout->addWidget(Group);
        auto* window = new QLineEdit(this);
        window->setWindowFlag(Qt::Window); // a window of its own is no part of the form
        window->setObjectName(QStringLiteral("edtWhen"));
    }

    TDataCheckOptions GetCheckOptions() override { return Options; }
    QWidget* GetEditorControl() override { return this; }
    void FillCtrlFieldMap(TCtrlFieldMap& AMap) override
    {
        for (const auto& [ctrl, field, table] : MapEntries)
            AMap.Add(ctrl, field, table);
    }
    QString GetDefaultTableName() override { return DefaultTable; }

    TDataCheckOptions Options = TDataCheckOptions::FromBits(30);
    QList<std::tuple<QWidget*, QString, QString>> MapEntries;
    QString DefaultTable;
    QGroupBox* Group;
    QLineEdit* Subject;
    QLineEdit* Name;
    QLineEdit* Exact;
    QLineEdit* Bound;
    QLineEdit* Unbound;
    QLineEdit* Note;

private:
    static QLineEdit* AddEdit(QWidget* AParent, QVBoxLayout* ALayout, const QString& AName)
    {
        auto* edit = new QLineEdit(AParent);
        edit->setObjectName(AName);
        edit->setText(AName + QStringLiteral(" text"));
        ALayout->addWidget(edit);
        return edit;
    }
};

class DataCheckerUITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TqvDataSchema::RegisterSoleClass<TPrefixSchema>();
        FPrevious = TqvDataFrameworkUI::Set(std::make_shared<TqvDataCheckerUI>());
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            FBoxes << ARequest.Text;
            AResult = mrOk;
            return true;
        };
    }
    void TearDown() override
    {
        TqvDataFrameworkUI::Set(std::move(FPrevious));
        TqvDataSchema::RegisterSoleClass(nullptr);
    }

    void ShowActive(QWidget& AForm)
    {
        AForm.show();
        AForm.activateWindow();
        QApplication::setActiveWindow(&AForm);
    }

    std::shared_ptr<IqvDataFrameworkUI> FPrevious;
    TqvFunctionDialogAnswerer FAnswerer;
    TqvScopedDialogAnswerer FAnswererScope{&FAnswerer};
    QStringList FBoxes;
};

TEST_F(DataCheckerUITest, TheTreeIsSearchedDepthFirstWithTheOptionsTests)
{
    TEditorForm form;
    struct TCase {
        const char* Field;
        unsigned Options;
        QWidget* Expected;
    };
    const QList<TCase> cases = {
        {"C_Name", 30, form.Name},        // the name contains the field's name
        {"c_name", 30, form.Name},        // letter case and prefix ignored
        {"C_Location", 30, form.Exact},   // equal
        {"C_Location", 4, form.Exact},    // equality alone
        {"C_Name", 4, nullptr},           // containment not asked for
        {"C_Note", 30, form.Bound},       // the data field, before any name
        {"C_Note", 31, form.Note},        // table names must match: no data-field test
        {"C_Count", 2, nullptr},          // a data field without a data source
        {"C_Subject", 30, form.Subject},  // the children before their container's name
        {"C_SubjectArea", 8, form.Group}, // the container itself
        {"C_When", 30, nullptr},          // windows of their own are not searched
        {"C_Name", 0, nullptr},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(
            TqvDataCheckerUI::FindControl(&form, QString::fromLatin1(c.Field), TDataCheckOptions::FromBits(c.Options)),
            c.Expected)
            << c.Field << " " << c.Options;
}

TEST_F(DataCheckerUITest, TheEditorsMapIsSearchedFirstWhenAskedFor)
{
    TEditorForm form;
    form.MapEntries = {{form.Unbound, QStringLiteral("C_Name"), QStringLiteral("T_Other")},
                       {form.Note, QStringLiteral("Name"), QString()},
                       {form.Exact, QStringLiteral("C_NAME"), QStringLiteral("t_contact")}};
    form.DefaultTable = QStringLiteral("T_Default");
    struct TCase {
        unsigned Options;
        const char* Table;
        QWidget* Expected;
    };
    const QList<TCase> cases = {
        {30, "T_Contact", form.Unbound}, // without table matching the first entry of the field wins
        {31, "T_Contact", form.Exact},   // tables compared without regard to case
        {31, "T_Default", form.Note},    // an entry without table stands for the default table
        {31, "T_Nowhere", form.Name},    // nothing in the map: the tree ("edtName")
        {14, "T_Contact", form.Name},    // without bit 4 the map is not asked
    };
    for (const TCase& c : cases) {
        form.Options = TDataCheckOptions::FromBits(c.Options);
        EXPECT_EQ(TqvDataChecker::FindCtrl(form, QStringLiteral("C_Name"), QString::fromLatin1(c.Table)), c.Expected)
            << c.Options << " " << c.Table;
    }
}

TEST_F(DataCheckerUITest, AFieldErrorFocusesTheControlWithItsTextSelectedAndShowsTheMessage)
{
    TEditorForm form;
    ShowActive(form);
    form.Subject->setFocus();
    const bool passed = TqvDataChecker::Check(
        [] {
            throw EqvInvalidFieldValueException(QStringLiteral("Name cannot be empty!"), QStringLiteral("T_Item"),
                                                QStringLiteral("C_Name"));
        },
        &form);
    EXPECT_FALSE(passed);
    EXPECT_TRUE(form.Name->hasFocus());
    EXPECT_EQ(form.Name->selectedText(), "edtName text");
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("Name cannot be empty!")});

    // The silent form returns the message and shows nothing; other errors of the
    // program show their message without a focus; the silent abort passes on.
    QString message;
    EXPECT_FALSE(TqvDataChecker::Check([] { throw EConvertError(QStringLiteral("not a number")); }, &form, message));
    EXPECT_EQ(message, "not a number");
    EXPECT_EQ(FBoxes.size(), 1);
    EXPECT_FALSE(
        TqvDataChecker::Check(TIntParaProc([](int32_t) { throw EConvertError(QStringLiteral("bad")); }), 3, nullptr));
    EXPECT_EQ(FBoxes.last(), "bad");
    EXPECT_TRUE(TqvDataChecker::Check([] {}, &form, message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_THROW(TqvDataChecker::Check([] { Abort(); }, &form), EAbort);
    EXPECT_THROW(TqvDataChecker::Check([] { throw std::runtime_error("not ours"); }, &form), std::runtime_error);
    EXPECT_EQ(FBoxes.size(), 2);
}

class LiveDataSetUITest : public LiveDbTest {
protected:
    void SetUp() override
    {
        LiveDbTest::SetUp();
        FUIScope.reset(); // the real widgets instead of the recording stand-in
        FPrevious = TqvDataFrameworkUI::Set(std::make_shared<TqvDataCheckerUI>());
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            FBoxes << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        AddRow(1, QStringLiteral("one"));
        AddRow(2, QStringLiteral("two"));
    }
    void TearDown() override
    {
        TqvDataFrameworkUI::Set(std::move(FPrevious));
        LiveDbTest::TearDown();
    }

    std::shared_ptr<IqvDataFrameworkUI> FPrevious;
    TqvFunctionDialogAnswerer FAnswerer;
    TqvScopedDialogAnswerer FAnswererScope{&FAnswerer};
    QStringList FBoxes;
};

TEST_F(LiveDataSetUITest, AnEmptyRequiredFieldFocusesItsControlAndKeepsTheRowInEdit)
{
    TEditorForm form;
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    auto grid = TFolderLiveSet::Make(OpenItems(), 0, &form);
    grid->LocateKey(2);
    grid->Edit();
    grid->Item()->SetName(QString());
    form.Note->setFocus();

    EXPECT_THROW(grid->Post(), EAbort);
    EXPECT_EQ(grid->DataSet()->State(), TDataSetState::dsEdit);
    EXPECT_TRUE(form.Name->hasFocus());
    EXPECT_EQ(form.Name->selectedText(), "edtName text");
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("Name cannot be empty!")});
    EXPECT_EQ(TLiveMapper::Saves, 0);
    EXPECT_EQ(Stored(2, QStringLiteral("C_Name")).toString(), "two");

    grid->Item()->SetName(QStringLiteral("two fixed"));
    grid->Post();
    EXPECT_EQ(Stored(2, QStringLiteral("C_Name")).toString(), "two fixed");
    EXPECT_EQ(FBoxes.size(), 1);
}

} // namespace
