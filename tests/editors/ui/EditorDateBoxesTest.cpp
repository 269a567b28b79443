// The date boxes of the event and task editors at the editors' default size:
// every date of the year, in the date format the boxes show, fits whole. The
// contact editor's birthday is typed in the program's date formats.

#include "Contact.h"
#include "EditContactFrm.h"
#include "EditEventFrm.h"
#include "EditTaskFrm.h"
#include "EditorsFileTest.h"
#include "Event.h"
#include "FormatDateTime.h"
#include "InfoTypes.h"
#include "Task.h"
#include "qvDateEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A key as the window system delivers it: the focused control may first claim
// it from the window's shortcuts; true when it did.
bool Press(QWidget* ATarget, int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier, const QString& AText = {})
{
    QKeyEvent claim(QEvent::ShortcutOverride, AKey, AModifiers, AText);
    claim.ignore();
    QApplication::sendEvent(ATarget, &claim);
    QKeyEvent press(QEvent::KeyPress, AKey, AModifiers, AText);
    QApplication::sendEvent(ATarget, &press);
    QKeyEvent release(QEvent::KeyRelease, AKey, AModifiers, AText);
    QApplication::sendEvent(ATarget, &release);
    return claim.isAccepted();
}

class EditorDateBoxesTest : public TEditorsFileTest {
protected:
    void SetUp() override
    {
        // the date format of the program's default locale: "30 Sep 2026"
        FSavedLocale = QLocale();
        QLocale::setDefault(QLocale::c());
        TEditorsFileTest::SetUp();
    }
    void TearDown() override
    {
        TEditorsFileTest::TearDown();
        QLocale::setDefault(FSavedLocale);
    }

    static TEditInfoBaseForm* New(TInfoClass AKind)
    {
        return TEditInfoBaseForm::Execute(
            TEditInfoRequest::ForNew(AKind, TInfoTypeMgr::Sole()->GetDefaultFolderID(AKind->InfoTypeID())));
    }

    // The box's widest date text (day 28 to 30 of each month of a year, so every
    // month and weekday name) against the room its text field has.
    static void ExpectWholeDates(TqvCxDateEdit* ABox)
    {
        ASSERT_NE(ABox, nullptr);
        const QLineEdit* field = ABox->lineEdit();
        ASSERT_NE(field, nullptr);
        const QFontMetrics metrics(field->font());
        QString widest;
        for (int month = 1; month <= 12; ++month)
            for (int day = 28; day <= 30; ++day) {
                const QDate date(2026, month, std::min(day, QDate(2026, month, 1).daysInMonth()));
                const QString text = FormatDateTime(ABox->DisplayFormat(), QDateToDateTime(date));
                if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest))
                    widest = text;
            }
        const QMargins margins = field->textMargins();
        const int room = field->contentsRect().width() - margins.left() - margins.right() - 4; // the field's own margin
        EXPECT_LE(metrics.horizontalAdvance(widest), room)
            << ABox->objectName().toStdString() << ": \"" << widest.toStdString() << "\" in " << field->width()
            << " pixels";
    }

    QLocale FSavedLocale;
};

} // namespace

TEST_F(EditorDateBoxesTest, TheEventEditorsDateBoxesShowWholeDates)
{
    auto* form = dynamic_cast<TEditEventForm*>(New(TEvent::InfoClass()));
    ASSERT_NE(form, nullptr);
    form->show();
    QApplication::processEvents();
    ExpectWholeDates(form->edtStartDate->DateEdit());
    ExpectWholeDates(form->edtEndDate->DateEdit());
    form->Close();
}

TEST_F(EditorDateBoxesTest, TheTaskEditorsDateBoxesShowWholeDates)
{
    auto* form = dynamic_cast<TEditTaskForm*>(New(TTask::InfoClass()));
    ASSERT_NE(form, nullptr);
    form->show();
    QApplication::processEvents();
    ExpectWholeDates(form->edtStartDate());
    ExpectWholeDates(form->edtEndDate());
    form->Close();
}

// The birthday box of a stored contact's editor, under the program's date
// formats: a typed date of the format, of its numeric form or of ISO 8601
// reaches the contact; a text that is no date leaves the stored birthday as it
// was and stays marked; an empty box clears the birthday. Saved, the contact
// keeps what was read.
TEST_F(EditorDateBoxesTest, TheContactEditorsBirthdayIsTyped)
{
    const TDateTime stored = EncodeDate(1980, 3, 3);
    const TDateTime may21 = EncodeDate(1988, 5, 21);
    const TDateTime kept = -1;
    struct TRestore {
        TFormatSettings Saved = FormatSettings();
        ~TRestore() { SetFormatSettings(Saved); }
    } restore;
    const TFormatSettings c = TFormatSettings::FromLocale(QLocale::c());
    const TFormatSettings us = TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    struct TCase {
        const char* Format;
        const TFormatSettings& Settings;
        const char* Text;
        TDateTime Expected;
    };
    const TCase cases[] = {
        {"C", c, "21 May 1988", may21},     {"C", c, "21/05/1988", may21},     {"C", c, "1988-05-21", may21},
        {"C", c, "05/21/1988", kept},       {"C", c, "banana", kept},          {"C", c, "", qvNullDate},
        {"en_US", us, "05/21/1988", may21}, {"en_US", us, "21/05/1988", kept}, {"en_US", us, "May 21, 1988", may21},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(std::string(t.Format) + ": \"" + t.Text + "\"");
        SetFormatSettings(t.Settings);
        const int32_t id = NewRecord(TContact::InfoClass(), QStringLiteral("Bea Born"));
        {
            auto* form = dynamic_cast<TEditContactForm*>(
                TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TContact::InfoClass(), id)));
            ASSERT_NE(form, nullptr);
            form->edtBirthday->SetDate(stored);
            ASSERT_TRUE(form->SaveInfo());
            form->Close();
            CloseEditors();
        }
        auto* form = dynamic_cast<TEditContactForm*>(
            TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TContact::InfoClass(), id)));
        ASSERT_NE(form, nullptr);
        form->pcMain->setCurrentWidget(form->tsDetails);
        form->show();
        QApplication::processEvents();
        TqvCxDateEdit* box = form->edtBirthday->DateEdit();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Text(), DateToStr(stored));
        // Ctrl+A in the box selects its text, not a command of the window
        EXPECT_TRUE(Press(box, Qt::Key_A, Qt::ControlModifier));
        EXPECT_EQ(box->lineEdit()->selectedText(), DateToStr(stored));
        const QString typed = QString::fromUtf8(t.Text);
        for (const QChar ch : typed)
            Press(box, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        if (typed.isEmpty())
            Press(box, Qt::Key_Delete);
        EXPECT_EQ(box->Text(), typed);
        Press(box, Qt::Key_Return);
        TContact* contact = form->Contact();
        if (t.Expected == kept) {
            EXPECT_EQ(contact->Birthday(), stored);
            EXPECT_EQ(box->Text(), typed);
            EXPECT_TRUE(box->TextInvalid());
        } else if (t.Expected == qvNullDate) {
            EXPECT_TRUE(contact->FieldByName(QStringLiteral("C_Birthday")).IsNull());
            EXPECT_FALSE(box->TextInvalid());
        } else {
            EXPECT_EQ(contact->Birthday(), t.Expected);
            EXPECT_EQ(box->Text(), DateToStr(t.Expected));
        }
        ASSERT_TRUE(form->SaveInfo());
        form->Close();
        CloseEditors();
        TDomainObjectPtr<TContact> again = TContact::Create(id, false);
        if (t.Expected == qvNullDate)
            EXPECT_TRUE(again->FieldByName(QStringLiteral("C_Birthday")).IsNull());
        else
            EXPECT_EQ(again->Birthday(), t.Expected == kept ? stored : t.Expected);
    }
}
