// The keyboard in every window of the shell, each shown and active on an open
// data file: the options dialog on each of its pages, the reminder window,
// the About box, the custom fields, the navigation pane's options, the
// recently visited records, the server administrator's login. Every label's
// letter puts the cursor into its box, no letter is taken twice, every box
// with a list keeps what is typed.

#include "AboutFrm.h"
#include "CalendarOptionsFram.h"
#include "ContactOptionsFram.h"
#include "CustomFieldManagerFrm.h"
#include "DialogsOptionsFram.h"
#include "EditCustomFieldFrm.h"
#include "FontOptionsFram.h"
#include "GeneralOptionsFram.h"
#include "KeyboardWalk.h"
#include "MobileVersionFrm.h"
#include "NavigationPaneOptionsFrm.h"
#include "OptionsFrm.h"
#include "RecentlyVisitedRecordsFrm.h"
#include "RecordsRegistration.h"
#include "ReminderFrm.h"
#include "ServerAdminLoginFrm.h"
#include "TaskOptionsFram.h"
#include "UserInput.h"
#include "TodayOptionsFram.h"
#include "XoDBFileTestSupport.h"
#include "qvDialogAnswers.h"

#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QComboBox>
#include <QMap>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int32_t KeysContactKind = 1;

// The shell's windows over an open data file, the options pages registered
// as at start-up; message boxes are answered OK.
class TShellWindowsFile : public TXoDBFileTest {
protected:
    void SetUp() override
    {
        TXoDBFileTest::SetUp();
        RegisterRecordUnits();
        TOptionsFrameRegistry::RegisterOptionsFrame<TGeneralOptionsFrame>(TOptionsSubType::ostGeneral);
        TOptionsFrameRegistry::RegisterOptionsFrame<TPortableOptionsFrame>(TOptionsSubType::ostPortable);
        TOptionsFrameRegistry::RegisterOptionsFrame<TTodayOptionsFrame>(TOptionsSubType::ostToday);
        TOptionsFrameRegistry::RegisterOptionsFrame<TCalendarOptionsFrame>(TOptionsSubType::ostCalendar);
        TOptionsFrameRegistry::RegisterOptionsFrame<TTaskOptionsFrame>(TOptionsSubType::ostTask);
        TOptionsFrameRegistry::RegisterOptionsFrame<TContactOptionsFrame>(TOptionsSubType::ostContact);
        TOptionsFrameRegistry::RegisterOptionsFrame<TContactAddressOrderOptionsFrame>(
            TOptionsSubType::ostContactAddressOrder);
        TOptionsFrameRegistry::RegisterOptionsFrame<TStickyNoteOptionsFrame>(TOptionsSubType::ostStickyNote);
        TOptionsFrameRegistry::RegisterOptionsFrame<TFontOptionsFrame>(TOptionsSubType::ostFont);
        TOptionsFrameRegistry::RegisterOptionsFrame<TDialogsOptionsFrame>(TOptionsSubType::ostDialogs);
        TOptionsFrameRegistry::RegisterOptionsFrame<TPrivacyOptionsFrame>(TOptionsSubType::ostPrivacy);
        TOptionsFrameRegistry::RegisterOptionsFrame<TNetworkEditionOptionsFrame>(TOptionsSubType::ostNetworkEdition);
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            AResult = mrOk;
            return true;
        };
        FScoped = std::make_unique<TqvScopedDialogAnswerer>(&FAnswerer);
        DBFile().Open(MakeFile(QStringLiteral("Keys.cvqw")), QString());
    }
    void TearDown() override
    {
        DBFile().Close({}, false, false);
        FScoped.reset();
        UnregisterRecordUnits();
        TXoDBFileTest::TearDown();
    }

    QStringList Messages;

private:
    TqvFunctionDialogAnswerer FAnswerer;
    std::unique_ptr<TqvScopedDialogAnswerer> FScoped;
};

using TWalk = std::function<void(QWidget*, const std::function<void()>&)>;

struct TShellWindowCase {
    const char* Name;
    std::function<QWidget*()> Make;
    // How the user reaches each page (none: the page controls' tabs).
    TWalk Walk;
};

// Each page of the options dialog, chosen in its tree as the user clicks it.
void OptionsPages(QWidget* AWindow, const std::function<void()>& ADo)
{
    QTreeWidget* tree = static_cast<TOptionsForm*>(AWindow)->tvOptionsSubType();
    QList<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        items << *it;
    for (QTreeWidgetItem* item : items) {
        tree->setCurrentItem(item);
        QCoreApplication::processEvents();
        KeyboardWalk::ForEachPage(AWindow, ADo);
    }
}

QString KeysPaneCaption(TNavBarPanelKind)
{
    return QStringLiteral("Group");
}

const TShellWindowCase ShellWindowCases[] = {
    {"Options", [] { return TqvBaseForm::Create<TOptionsForm>(nullptr, TOptionsSubType::ostGeneral); }, &OptionsPages},
    {"Reminders", [] { return TqvBaseForm::Create<TReminderForm>(nullptr); }, {}},
    {"About", [] { return TqvBaseForm::Create<TAboutForm>(nullptr); }, {}},
    {"MobileVersion", [] { return TqvBaseForm::Create<TMobileVersionForm>(nullptr); }, {}},
    {"CustomFieldManager", [] { return TqvBaseForm::Create<TCustomFieldManagerForm>(nullptr, KeysContactKind); }, {}},
    {"EditCustomField",
     [] { return TqvBaseForm::Create<TEditCustomFieldForm>(nullptr, KeysContactKind, QString()); }, {}},
    {"NavigationPaneOptions", [] { return TqvBaseForm::Create<TNavigationPaneOptionsForm>(nullptr, &KeysPaneCaption); }, {}},
    {"RecentlyVisitedRecords",
     [] { return TqvBaseForm::Create<TRecentlyVisitedRecordsForm>(nullptr, KeysContactKind); }, {}},
    {"ServerAdminLogin",
     [] { return TqvBaseForm::Create<TServerAdminLoginForm>(nullptr, QStringLiteral("localhost"), false); }, {}},
};

class ShellKeyboardTest : public TShellWindowsFile, public ::testing::WithParamInterface<TShellWindowCase> {};

TEST_P(ShellKeyboardTest, EveryLabelsLetterLeadsToItsBoxAndNoLetterIsTakenTwice)
{
    std::unique_ptr<QWidget> window(GetParam().Make());
    ASSERT_NE(window, nullptr);
    ShowActive(window.get());
    KeyboardWalk::TWalkPages walk;
    if (GetParam().Walk)
        walk = [&](const std::function<void()>& ADo) { GetParam().Walk(window.get(), ADo); };
    EXPECT_EQ(KeyboardWalk::WindowFaults(window.get(), walk), QStringList());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    window->hide();
}

// Every box with a list on every page of the options dialog typed into with a
// value its list does not hold and left with Tab, as the user does, then OK:
// each box keeps what was typed, and the dialog opened again shows in each
// box what it showed when OK was pressed: the value saved and used.
TEST_F(TShellWindowsFile, EveryOptionTypedIntoIsTheOptionSaved)
{
    std::unique_ptr<TOptionsForm> form(TqvBaseForm::Create<TOptionsForm>(nullptr, TOptionsSubType::ostGeneral));
    ShowActive(form.get());
    QStringList faults;
    QMap<QString, QPointer<QComboBox>> typedInto;
    OptionsPages(form.get(), [&] {
        KeyboardWalk::TypeValuesNotListed(form.get(), typedInto, faults);
    });
    ASSERT_FALSE(typedInto.isEmpty()) << "the options have boxes with lists";
    QMap<QString, QString> shown;
    for (auto it = typedInto.cbegin(); it != typedInto.cend(); ++it)
        if (it.value())
            shown.insert(it.key(), it.value()->currentText());
    form->btnOK()->click();
    ASSERT_TRUE(EventsUntil([&form] { return !form->isVisible(); })) << Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    form.reset(TqvBaseForm::Create<TOptionsForm>(nullptr, TOptionsSubType::ostGeneral));
    ShowActive(form.get());
    QStringList seen;
    OptionsPages(form.get(), [&] {
        KeyboardWalk::CompareWithShownAtSave(form.get(), shown, seen, faults);
    });
    EXPECT_EQ(faults, QStringList());
    EXPECT_EQ(seen.size(), shown.size()) << "every box typed into is there again";
    form->hide();
}

INSTANTIATE_TEST_SUITE_P(Windows, ShellKeyboardTest, ::testing::ValuesIn(ShellWindowCases),
                         [](const ::testing::TestParamInfo<TShellWindowCase>& AInfo) { return AInfo.param.Name; });

} // namespace
