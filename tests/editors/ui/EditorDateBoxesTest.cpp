// The date boxes of the event and task editors at the editors' default size:
// every date of the year, in the date format the boxes show, fits whole.

#include "EditEventFrm.h"
#include "EditTaskFrm.h"
#include "EditorsFileTest.h"
#include "Event.h"
#include "InfoTypes.h"
#include "Task.h"
#include "qvDateEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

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
        const QLineEdit* field = ABox->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        const QFontMetrics metrics(field->font());
        QString widest;
        for (int month = 1; month <= 12; ++month)
            for (int day = 28; day <= 30; ++day) {
                const QDate date(2026, month, std::min(day, QDate(2026, month, 1).daysInMonth()));
                const QString text = ABox->locale().toString(date, ABox->displayFormat());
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
