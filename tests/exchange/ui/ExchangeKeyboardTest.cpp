// The keyboard in the wizards of the exchange, each shown and active on the
// fixture file and walked step by step as the user goes on: the export
// wizard (its general step, its exporting step), the import wizard (its
// general step, its field mapping step). Every label's letter puts the
// cursor into its box, no letter is taken twice, every box with a list keeps
// what is typed.

#include "ExportFrm.h"
#include "ImportFrm.h"
#include "Importer.h"
#include "KeyboardWalk.h"
#include "StandInInfoViewFrm.h"
#include "ViewsTestSupport.h"
#include "ViewsUIRegistration.h"
#include "WizardTestAnswers.h"
#include "qvDialogAnswers.h"
#include "qvDialogs.h"
#include "qvGridViewSetting.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int32_t ContactKind = 1;

class ExchangeKeyboardTest : public TViewsFileTest, protected TWizardTestAnswers {
protected:
    void SetUp() override
    {
        TViewsFileTest::SetUp();
        RegisterViewUIUnits();
        RegisterImportInfoHelpers();
        InstallAnswers();
    }
    void TearDown() override
    {
        RemoveAnswers();
        UnregisterImportInfoHelpers();
        UnregisterStandInInfoViewForms();
        TViewsFileTest::TearDown();
    }
};

TEST_F(ExchangeKeyboardTest, EveryLetterOfTheExportWizardLeadsToItsBoxOnEachStep)
{
    TGridViewSetting grid;
    std::unique_ptr<TExportForm> form(
        TqvBaseForm::Create<TExportForm>(nullptr, ContactKind, QString(), TIntegerDynArray{}, &grid, nullptr, NullID));
    ShowActive(form.get());
    ChosenFile = FilePath(QStringLiteral("people.csv"));
    const QStringList faults = KeyboardWalk::WindowFaults(form.get(), [&](const std::function<void()>& ACheck) {
        ASSERT_EQ(form->CurrStep(), TExportStep::esGeneral);
        ACheck();
        form->btnNextClick();
        ASSERT_EQ(form->CurrStep(), TExportStep::esExporting);
        ACheck();
    });
    EXPECT_EQ(faults, QStringList());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    form->hide();
}

TEST_F(ExchangeKeyboardTest, EveryLetterOfTheImportWizardLeadsToItsBoxOnEachStep)
{
    std::unique_ptr<TImportForm> form(TqvBaseForm::Create<TImportForm>(nullptr, ContactKind, NullID));
    ShowActive(form.get());
    ChosenFile = FilePath(QStringLiteral("people.csv"));
    {
        QFile file(ChosenFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Name,Shoe size\r\nAda Lovelace,38\r\n");
    }
    const QStringList faults = KeyboardWalk::WindowFaults(form.get(), [&](const std::function<void()>& ACheck) {
        ASSERT_EQ(form->CurrStep(), TImportStep::isGeneral);
        ACheck();
        form->actNextStepExecute();
        ASSERT_EQ(form->CurrStep(), TImportStep::isFieldMapping);
        ACheck();
    });
    EXPECT_EQ(faults, QStringList());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    form->hide();
}

} // namespace
