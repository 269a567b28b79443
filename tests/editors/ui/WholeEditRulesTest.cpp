// The rules that derive one field from another (a contact's full name and
// title from its name parts, the parts from a typed full name, a favourite
// address's title from the address, a reminder's lead time shown in the
// largest whole unit) run on what the user entered in a box, not on each
// letter of it. Every editor is shown and focused and typed into as the user
// does: a letter typed and taken back leaves the record as it was, and a
// derived field follows the whole text typed.

#include "Contact.h"
#include "ContactTypes.h"
#include "EditContactFrm.h"
#include "EditEventFrm.h"
#include "EditInfoBaseFrm.h"
#include "EditPasswordObjectFrms.h"
#include "EditTaskFrm.h"
#include "EventTaskTypes.h"
#include "EditorKindCases.h"
#include "EditorsFileTest.h"
#include "InfoTypes.h"
#include "Options.h"
#include "PasswordKinds.h"
#include "UserInput.h"
#include "XoDataGateway.h"
#include "qvConnection.h"
#include "qvDBRichViewEdit.h"
#include "qvDBRichViewEditFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The stored row of the record, column by column as text.
QMap<QString, QString> StoredRow(TInfoClass AKind, int32_t AID)
{
    QMap<QString, QString> row;
    TqvConnectionBase* conn = TXoDataGateway::GetConn();
    IDataSetSourcePtr rows = conn->ExecuteReader(
        QStringLiteral("SELECT * FROM %1 WHERE C_ID = %2").arg(AKind->DomainClass()->GetActualTableName()).arg(AID));
    TDataSet* set = rows->DataSet();
    set->First();
    if (set->Eof())
        return row;
    for (TField* field : set->Fields())
        row.insert(field->FieldName().toUpper(), field->IsNull() ? QStringLiteral("<null>") : field->AsString());
    return row;
}

// The columns whose stored values differ between two rows, as
// "column: before -> after".
QStringList Differences(const QMap<QString, QString>& ABefore, const QMap<QString, QString>& AAfter)
{
    QStringList result;
    for (auto it = ABefore.cbegin(); it != ABefore.cend(); ++it)
        if (AAfter.value(it.key()) != it.value())
            result << QStringLiteral("%1: %2 -> %3").arg(it.key(), it.value(), AAfter.value(it.key()));
    return result;
}

// A letter typed at the end of a memo's or a rich text's text and taken back.
void TypeAndTakeBackAtTheEnd(QAbstractScrollArea* AText)
{
    QTest::mouseClick(AText->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QTest::keyClick(AText, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(AText, Qt::Key_X);
    QTest::keyClick(AText, Qt::Key_Backspace);
    QCoreApplication::processEvents();
}

void TypeAndTakeBack(QPlainTextEdit* AMemo)
{
    TypeAndTakeBackAtTheEnd(AMemo);
}

void TypeAndTakeBack(TDBRichViewEditDx* AText)
{
    TypeAndTakeBackAtTheEnd(AText);
}

// Alt+S on the control with the focus (Save and Close); true when the
// window saved and closed.
bool SaveAndCloseByKey(TEditInfoBaseForm* AForm)
{
    QPointer<TEditInfoBaseForm> form(AForm);
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : AForm;
    QTest::keyClick(focus, Qt::Key_S, Qt::AltModifier);
    return EventsUntil([&form] { return !form || !form->isVisible(); });
}

// The boxes of type T the user types into on the shown page: visible,
// enabled, writable, not the rich text's own (its toolbar formats the text,
// it holds no field).
template <class T> QList<T*> TypedBoxesOfPage(QWidget* AForm)
{
    QList<T*> boxes;
    for (T* box : AForm->findChildren<T*>()) {
        if (!box->isVisible() || !box->isEnabled() || box->isReadOnly())
            continue;
        bool inRichText = false;
        for (QWidget* w = box; w && w != AForm; w = w->parentWidget())
            if (qobject_cast<TqvDBRichViewEdit*>(w))
                inRichText = true;
        if (!inRichText)
            boxes << box;
    }
    return boxes;
}

// A box's name for the messages: its own, or its parent's (a combo box's line).
QString BoxName(const QWidget* ABox)
{
    return ABox->objectName().isEmpty() && ABox->parentWidget() ? ABox->parentWidget()->objectName()
                                                                : ABox->objectName();
}

// The rich texts the user types into on the shown page: visible and
// writable (a document of a format the editor cannot read is not, until the
// user chooses to edit its text).
QList<TDBRichViewEditDx*> TypedRichTextsOfPage(QWidget* AForm)
{
    QList<TDBRichViewEditDx*> texts;
    for (TDBRichViewEditDx* text : AForm->findChildren<TDBRichViewEditDx*>())
        if (text->isVisible() && text->isEnabled() && !text->isReadOnly())
            texts << text;
    return texts;
}

// A rich text's name for the messages: its editor's (edtComment1, edtContent).
QString RichTextName(const QWidget* AText)
{
    for (const QWidget* w = AText; w; w = w->parentWidget())
        if (qobject_cast<const TqvDBRichViewEdit*>(w))
            return w->objectName();
    return AText->objectName();
}

class WholeEditRulesTest : public TEditorsFileTest {
protected:
    void SetUp() override
    {
        TEditorsFileTest::SetUp();
        FNameKind = TOptions::Sole()->EnterContactNameKind();
    }
    void TearDown() override
    {
        TOptions::Sole()->SetEnterContactNameKind(FNameKind);
        TEditorsFileTest::TearDown();
    }
    static TEditInfoBaseForm* Open(TInfoClass AKind, int32_t AID)
    {
        return TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(AKind, AID));
    }
    static TEditInfoBaseForm* New(TInfoClass AKind)
    {
        return TEditInfoBaseForm::Execute(
            TEditInfoRequest::ForNew(AKind, TInfoTypeMgr::Sole()->GetDefaultFolderID(AKind->InfoTypeID())));
    }
    // A stored contact made through the record model by AInit.
    static int32_t NewContact(const std::function<void(TContact&)>& AInit)
    {
        TDomainObjectPtr<> object = TContact::ClassType()->Create(NullID, false);
        auto* contact = static_cast<TContact*>(object.get());
        contact->EnsureEditMode();
        contact->Folders()->Clear();
        contact->Folders()->Add(
            TIntegerDynArray{TInfoTypeMgr::Sole()->GetDefaultFolderID(TContact::InfoClass()->InfoTypeID())});
        AInit(*contact);
        contact->Save();
        return contact->Key();
    }

private:
    TEnterContactNameKind FNameKind = TEnterContactNameKind::ecnkEnterPartialName;
};

class WholeEditRulesKindTest : public WholeEditRulesTest, public ::testing::WithParamInterface<TKindCase> {};

} // namespace

// A contact whose full name was entered whole (as after an import or with
// "Enter Full Name"): a letter typed into a name part and taken back leaves
// the full name, its order and the title as they were.
TEST_F(WholeEditRulesTest, ANamePartTypedAndTakenBackKeepsTheWholeFullName)
{
    TOptions::Sole()->SetEnterContactNameKind(TEnterContactNameKind::ecnkEnterPartialName);
    for (const char* box : {"edtFirstName", "edtLastName"}) {
        SCOPED_TRACE(box);
        const int32_t id = NewContact([](TContact& AContact) { AContact.SetFullName(QStringLiteral("Ada Lovelace")); });
        const QMap<QString, QString> before = StoredRow(TContact::InfoClass(), id);
        ASSERT_EQ(before.value(QStringLiteral("C_FULLNAME")), QStringLiteral("Ada Lovelace"));
        ASSERT_EQ(before.value(QStringLiteral("C_TITLE")), QStringLiteral("Ada Lovelace"));
        auto* form = dynamic_cast<TEditContactForm*>(Open(TContact::InfoClass(), id));
        ASSERT_NE(form, nullptr);
        form->LayoutNameFields();
        ShowActive(form);
        auto* line = form->findChild<QLineEdit*>(QLatin1String(box));
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(line->isVisible());
        TypeAndTakeBack(line);
        EXPECT_EQ(line->text(), QString());
        EXPECT_TRUE(SaveAndCloseByKey(form));
        EXPECT_EQ(Differences(before, StoredRow(TContact::InfoClass(), id)), QStringList());
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

// Names entered as one full name: a letter typed at its end and taken back
// leaves the parts and the order as they were (a full name that matches no
// order on the way would be split in the default order).
TEST_F(WholeEditRulesTest, AFullNameTypedAndTakenBackKeepsItsPartsAndOrder)
{
    TOptions::Sole()->SetEnterContactNameKind(TEnterContactNameKind::ecnkEnterFullName);
    const int32_t id = NewContact([](TContact& AContact) {
        AContact.SetFirstName(QStringLiteral("John"));
        AContact.SetLastName(QStringLiteral("Smith"));
        AContact.SetFullNameOrder(TFullNameOrder::fnoLcommaFM);
    });
    const QMap<QString, QString> before = StoredRow(TContact::InfoClass(), id);
    ASSERT_EQ(before.value(QStringLiteral("C_FULLNAME")), QStringLiteral("Smith, John"));
    auto* form = dynamic_cast<TEditContactForm*>(Open(TContact::InfoClass(), id));
    ASSERT_NE(form, nullptr);
    form->LayoutNameFields();
    ShowActive(form);
    ASSERT_TRUE(form->edtFullName->isVisible());
    TypeAndTakeBack(form->edtFullName);
    EXPECT_EQ(form->edtFullName->text(), QStringLiteral("Smith, John"));
    EXPECT_TRUE(SaveAndCloseByKey(form));
    EXPECT_EQ(Differences(before, StoredRow(TContact::InfoClass(), id)), QStringList());
}

// Parts typed whole make the full name and the title from the whole parts;
// a full name typed whole is split once, as typed.
TEST_F(WholeEditRulesTest, NamesTypedWholeMakeTheFullNameAndTitle)
{
    struct TCase {
        TEnterContactNameKind Kind;
        const char* Box;
        const char* Typed;
        const char* FirstName;
        const char* LastName;
        const char* FullName;
    };
    const TCase cases[] = {
        {TEnterContactNameKind::ecnkEnterPartialName, "edtFirstName", "Grace", "Grace", "", "Grace"},
        {TEnterContactNameKind::ecnkEnterPartialName, "edtLastName", "Hopper", "", "Hopper", "Hopper"},
        {TEnterContactNameKind::ecnkEnterFullName, "edtFullName", "Grace Hopper", "Grace", "Hopper", "Grace Hopper"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        TOptions::Sole()->SetEnterContactNameKind(c.Kind);
        auto* form = dynamic_cast<TEditContactForm*>(New(TContact::InfoClass()));
        ASSERT_NE(form, nullptr);
        form->LayoutNameFields();
        ShowActive(form);
        auto* line = form->findChild<QLineEdit*>(QLatin1String(c.Box));
        ASSERT_NE(line, nullptr);
        TypeInto(line, QString::fromLatin1(c.Typed));
        ASSERT_TRUE(SaveAndCloseByKey(form));
        const QString name = QString::fromLatin1(c.FullName);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM V_Contact WHERE C_FullName = '%1' AND C_Title = '%1' "
                                        "AND COALESCE(C_FirstName, '') = '%2' AND COALESCE(C_LastName, '') = '%3'")
                             .arg(name, QString::fromLatin1(c.FirstName), QString::fromLatin1(c.LastName)))
                      .toInt(),
                  1);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

// A new favourite address: the title follows the whole address typed while
// the user typed no title of his own; a title typed first stays.
TEST_F(WholeEditRulesTest, AFavoriteURLsTitleFollowsTheWholeAddressTyped)
{
    const QString address = QStringLiteral("https://example.org/page");
    struct TCase {
        const char* Title;
        QString Expected;
    };
    const TCase cases[] = {{"", address}, {"Example pages", QStringLiteral("Example pages")}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        auto* form = dynamic_cast<TEditPasswordObjectForm*>(New(TFavoriteURL::InfoClass()));
        ASSERT_NE(form, nullptr);
        ShowActive(form);
        auto* title = qobject_cast<QLineEdit*>(form->Control(QStringLiteral("edtTitle")));
        auto* url = qobject_cast<QLineEdit*>(form->Control(QStringLiteral("edtURL")));
        ASSERT_TRUE(title && url);
        if (*c.Title)
            TypeInto(title, QString::fromLatin1(c.Title));
        TypeInto(url, address);
        QTest::keyClick(url, Qt::Key_Tab);
        EXPECT_EQ(title->text(), c.Expected) << "the title box shows the title once the address is entered";
        ASSERT_TRUE(SaveAndCloseByKey(form));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM V_FavoriteURL WHERE C_URL = '%1' AND C_Title = '%2'")
                             .arg(address, c.Expected))
                      .toInt(),
                  1);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

// A reminder's lead time typed into the amount box is taken whole: 605
// minutes are not read as 60 minutes on the way, shown as 1 hour, and the
// last digit added to that.
TEST_F(WholeEditRulesTest, AReminderLeadTimeTypedIsTakenWhole)
{
    for (TInfoClass kind : {TTask::InfoClass(), TEvent::InfoClass()}) {
        SCOPED_TRACE(kind->InfoTypeName().toStdString());
        TEditInfoBaseForm* form = New(kind);
        ASSERT_NE(form, nullptr);
        auto* task = qobject_cast<TEditTaskForm*>(form);
        auto* event = qobject_cast<TEditEventForm*>(form);
        ASSERT_TRUE(task || event);
        form->resize(760, 600);
        ShowActive(form);
        const QString subject = QStringLiteral("Lead time typed");
        TypeInto(task ? task->edtContent() : event->edtContent, subject);
        QCheckBox* remind = task ? task->cbRemindFlag() : event->cbRemindFlag;
        if (!remind->isChecked())
            QTest::mouseClick(remind, Qt::LeftButton, Qt::NoModifier, QPoint(4, remind->height() / 2));
        ASSERT_TRUE(remind->isChecked());
        QComboBox* unit = task ? task->cbRemindBeforeTimeUnit() : event->cbRemindBeforeTimeUnit;
        const int minutes = unit->findData(static_cast<int>(TTimeUnit::tuMinute));
        ASSERT_GE(minutes, 0);
        unit->setCurrentIndex(minutes);
        emit unit->activated(minutes);
        QComboBox* amount = task ? task->cbRemindBeforeTimeAmount() : event->cbRemindBeforeTimeAmount;
        TypeAndTab(amount, QStringLiteral("605"));
        EXPECT_EQ(amount->currentText(), QStringLiteral("605"));
        EXPECT_EQ(unit->currentIndex(), minutes);
        ASSERT_TRUE(SaveAndCloseByKey(form));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT C_RemindBeforeMinutes FROM %1 WHERE %2 = '%3'")
                             .arg(kind->DomainClass()->GetActualTableName(), kind->GetNameFieldName(), subject))
                      .toInt(),
                  605);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

// A letter typed at the end of every box of the shown editor (rich texts
// too), on every page, and taken back; answers the boxes' names.
QStringList TypeAndTakeBackInEveryBox(TEditInfoBaseForm* AForm)
{
    QStringList typedInto;
    auto typeOnPage = [&] {
        for (QLineEdit* line : TypedBoxesOfPage<QLineEdit>(AForm)) {
            const QString shown = line->text();
            TypeAndTakeBack(line);
            EXPECT_EQ(line->text(), shown) << BoxName(line).toStdString();
            typedInto << BoxName(line);
        }
        for (QPlainTextEdit* memo : TypedBoxesOfPage<QPlainTextEdit>(AForm)) {
            const QString shown = memo->toPlainText();
            TypeAndTakeBack(memo);
            EXPECT_EQ(memo->toPlainText(), shown) << BoxName(memo).toStdString();
            typedInto << BoxName(memo);
        }
        for (TDBRichViewEditDx* text : TypedRichTextsOfPage(AForm)) {
            const QString shown = text->toPlainText();
            TypeAndTakeBack(text);
            EXPECT_EQ(text->toPlainText(), shown) << RichTextName(text).toStdString();
            typedInto << RichTextName(text);
        }
    };
    const QList<QTabWidget*> pageControls = AForm->findChildren<QTabWidget*>();
    if (pageControls.isEmpty())
        typeOnPage();
    for (QTabWidget* pages : pageControls)
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i) || !pages->isVisible())
                continue;
            pages->setCurrentIndex(i);
            QCoreApplication::processEvents();
            typeOnPage();
        }
    return typedInto;
}

// Every box of every editor, on every page: a letter typed at its end and
// taken back, then Alt+S, leaves the stored record as it was.
TEST_P(WholeEditRulesKindTest, ALetterTypedAndTakenBackInAnyBoxLeavesTheRecordAsItWas)
{
    const TInfoClass kind = GetParam().Class();
    TOptions::Sole()->SetEnterContactNameKind(TEnterContactNameKind::ecnkEnterPartialName);
    const int32_t id = NewRecord(kind, QStringLiteral("Entered whole"));
    const QMap<QString, QString> before = StoredRow(kind, id);
    ASSERT_FALSE(before.isEmpty());
    TEditInfoBaseForm* form = Open(kind, id);
    ASSERT_NE(form, nullptr);
    ShowActive(form);
    const QStringList typedInto = TypeAndTakeBackInEveryBox(form);
    EXPECT_FALSE(typedInto.isEmpty());
    ASSERT_TRUE(SaveAndCloseByKey(form));
    EXPECT_EQ(Differences(before, StoredRow(kind, id)), QStringList())
        << typedInto.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

// The same, then the window closed: it closes without asking whether to
// save (were it asked, the answer would be No).
TEST_P(WholeEditRulesKindTest, ALetterTypedAndTakenBackInAnyBoxClosesWithoutAQuestion)
{
    const TInfoClass kind = GetParam().Class();
    TOptions::Sole()->SetEnterContactNameKind(TEnterContactNameKind::ecnkEnterPartialName);
    const int32_t id = NewRecord(kind, QStringLiteral("Entered whole"));
    const QMap<QString, QString> before = StoredRow(kind, id);
    TEditInfoBaseForm* form = Open(kind, id);
    ASSERT_NE(form, nullptr);
    ShowActive(form);
    const QStringList typedInto = TypeAndTakeBackInEveryBox(form);
    MessageAnswer = mrNo;
    QPointer<TEditInfoBaseForm> shown(form);
    form->close();
    EXPECT_TRUE(EventsUntil([&shown] { return !shown || !shown->isVisible(); }));
    EXPECT_TRUE(Messages.isEmpty()) << typedInto.join(QLatin1Char(' ')).toStdString() << ": "
                                    << Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Differences(before, StoredRow(kind, id)), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Kinds, WholeEditRulesKindTest, ::testing::ValuesIn(KindCases),
                         [](const ::testing::TestParamInfo<TKindCase>& AInfo) { return AInfo.param.Name; });
