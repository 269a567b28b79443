// The Password Generator dialog: its two forms, the controls it loads and
// reads, Re-generate, Copy and what Execute writes back.

#include "KeyboardWalk.h"
#include "qvDialogAnswers.h"
#include "qvPasswordGeneratorFrm.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The unique_ptr owns the form and deletes it when the test's scope ends. Leaving out AOptions
// gives the default settings, which ask for a password of 8 characters.
std::unique_ptr<TqvPasswordGeneratorForm> MakeForm(bool AReturnPassword,
                                                   const TqvPasswordGeneratorOptions& AOptions = {})
{
    return std::unique_ptr<TqvPasswordGeneratorForm>(
        TqvBaseForm::Create<TqvPasswordGeneratorForm>(nullptr, AReturnPassword, AOptions));
}

} // namespace

// Length, special characters and minimum of digits are set by hand, while the other boxes checked
// below rest on the defaults of the options.
TEST(qvPasswordGeneratorFrmTest, LoadsTheSettingsAndGeneratesAFirstPassword)
{
    TqvPasswordGeneratorOptions options;
    options.PasswordLength = 12;
    options.IncludeSpecialCharacters = true;
    options.MinNumberOfDigits = 3;
    auto form = MakeForm(false, options);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Password Generator"));
    EXPECT_EQ(form->edtPasswordLength()->value(), 12);
    EXPECT_EQ(form->edtPasswordLength()->minimum(), 4);
    EXPECT_EQ(form->edtPasswordLength()->maximum(), 32);
    EXPECT_EQ(form->edtMinNumberOfDigits()->value(), 3);
    EXPECT_EQ(form->edtMinNumberOfDigits()->minimum(), 1);
    EXPECT_EQ(form->edtMinNumberOfDigits()->maximum(), 10);
    EXPECT_TRUE(form->cbUppercase()->isChecked());
    EXPECT_TRUE(form->cbSpecialCharacters()->isChecked());
    EXPECT_TRUE(form->cbExcludeSimilarCharacters()->isChecked());
    // Nothing has clicked btnGenerate yet, so this password comes from creating the form.
    EXPECT_EQ(form->Password().size(), 12);
    EXPECT_TRUE(form->edtPassword()->isReadOnly());

    // the show-only form closes; the returning form has OK and Cancel
    form->show();
    // isVisible is true only once the form itself is shown. Before show() the checks for hidden
    // buttons would pass without proving anything.
    EXPECT_TRUE(form->btnClose()->isVisible());
    EXPECT_FALSE(form->btnOK()->isVisible());
    EXPECT_FALSE(form->btnCancel()->isVisible());
    EXPECT_EQ(form->focusWidget(), form->btnCopy());
    auto returning = MakeForm(true);
    returning->show();
    EXPECT_FALSE(returning->btnClose()->isVisible());
    EXPECT_TRUE(returning->btnOK()->isVisible());
    EXPECT_TRUE(returning->btnCancel()->isVisible());
    EXPECT_EQ(returning->Password().size(), 8);
}

// Both forms: every label's letter leads to its box, no letter is taken
// twice.
TEST(qvPasswordGeneratorFrmTest, EveryLabelsLetterLeadsToItsBoxAndNoLetterIsTakenTwice)
{
    for (const bool returnPassword : {false, true}) {
        SCOPED_TRACE(returnPassword);
        auto form = MakeForm(returnPassword);
        ShowActive(form.get());
        // WindowFaults gives a list of strings, so comparing it with an empty list prints the
        // faults themselves when the test fails.
        EXPECT_EQ(KeyboardWalk::WindowFaults(form.get()), QStringList());
        form->hide();
    }
}

TEST(qvPasswordGeneratorFrmTest, RegenerateReadsTheControlsAndOKNeedsAPassword)
{
    auto form = MakeForm(true);
    EXPECT_TRUE(form->btnOK()->isEnabled());
    // The new length must reach both the password and Options() through the click: 8 by default,
    // 20 afterwards.
    form->edtPasswordLength()->setValue(20);
    form->btnGenerate()->click();
    EXPECT_EQ(form->Password().size(), 20);
    EXPECT_EQ(form->Options().PasswordLength, 20);

    // Special characters are off by default, so clearing these three boxes leaves no characters to
    // choose from and the next password is empty.
    for (QCheckBox* box : {form->cbUppercase(), form->cbLowercase(), form->cbDigits()})
        box->setChecked(false);
    // the minimum of digits only while digits are used
    EXPECT_FALSE(form->edtMinNumberOfDigits()->isEnabled());
    EXPECT_FALSE(form->lblMinNumberOfDigits()->isEnabled());
    form->btnGenerate()->click();
    EXPECT_EQ(form->Password(), QString());
    EXPECT_FALSE(form->btnOK()->isEnabled());
    // Qt ignores click() on a disabled button, so the dialog's result stays at its initial 0.
    form->btnOK()->click();
    EXPECT_EQ(form->result(), 0);

    form->cbDigits()->setChecked(true);
    EXPECT_TRUE(form->edtMinNumberOfDigits()->isEnabled());
    form->btnGenerate()->click();
    EXPECT_EQ(form->Password().size(), 20);
    // The loop would also pass on an empty password; the size check before it rules that out.
    for (QChar c : form->Password())
        EXPECT_TRUE(c.isDigit());
    EXPECT_TRUE(form->btnOK()->isEnabled());
}

TEST(qvPasswordGeneratorFrmTest, CopyPutsThePasswordOnTheClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard outlives the test, so its text is kept here and put back in the last line.
    const QString before = clipboard->text();
    clipboard->setText(QStringLiteral("before"));
    auto form = MakeForm(false);
    form->btnCopy()->click();
    EXPECT_EQ(clipboard->text(), form->Password());
    // A second password is made so that the action cannot pass on the text the button has already
    // copied.
    form->btnGenerate()->click();
    form->actCopyPassword()->trigger();
    EXPECT_EQ(clipboard->text(), form->Password());

    // nothing to copy: the clipboard keeps what it had
    clipboard->setText(QStringLiteral("kept"));
    form->cbUppercase()->setChecked(false);
    form->cbLowercase()->setChecked(false);
    form->cbDigits()->setChecked(false);
    form->btnGenerate()->click();
    form->btnCopy()->click();
    EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));
    clipboard->setText(before);
}

TEST(qvPasswordGeneratorFrmTest, ExecuteWritesTheSettingsBackAndReturnsThePasswordOnOK)
{
    QString shown;
    TqvFunctionDialogAnswerer answerer;
    TModalResult answer = mrOk;
    // The lambda plays the user inside the modal call. It captures by reference, so a later change
    // of answer decides the next call, and shown holds the password of the latest one. The cast to
    // a reference throws if any other kind of dialog arrives.
    answerer.OnModalForm = [&](QDialog& AForm, TModalResult& AResult) {
        auto& form = dynamic_cast<TqvPasswordGeneratorForm&>(AForm);
        form.edtPasswordLength()->setValue(16);
        form.cbSpecialCharacters()->setChecked(true);
        form.btnGenerate()->click();
        shown = form.Password();
        AResult = answer;
        return true;
    };
    // Declared after answerer and therefore destroyed before it, so the pointer passed here does
    // not outlive its object.
    TqvScopedDialogAnswerer scope(&answerer);

    TqvPasswordGeneratorOptions options;
    TqvPasswordGeneratorForm::Execute(options);
    EXPECT_EQ(options.PasswordLength, 16);
    EXPECT_TRUE(options.IncludeSpecialCharacters);

    // Fresh options start again at length 8, so the 16 below can only come from this call.
    TqvPasswordGeneratorOptions returning;
    QString password;
    EXPECT_TRUE(TqvPasswordGeneratorForm::Execute(returning, password));
    // The caller must get the very password the form showed, not one generated anew on closing.
    EXPECT_EQ(password, shown);
    EXPECT_EQ(password.size(), 16);
    EXPECT_EQ(returning.PasswordLength, 16);

    answer = mrCancel;
    TqvPasswordGeneratorOptions cancelled;
    // A known text shows that Cancel leaves the caller's password alone, rather than emptying it.
    password = QStringLiteral("unchanged");
    EXPECT_FALSE(TqvPasswordGeneratorForm::Execute(cancelled, password));
    EXPECT_EQ(password, QStringLiteral("unchanged"));
    // the settings are written back also on Cancel
    EXPECT_EQ(cancelled.PasswordLength, 16);
    EXPECT_TRUE(cancelled.IncludeSpecialCharacters);
}
