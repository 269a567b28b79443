/*
 * Keeps one process-wide pointer to the current dialog answerer, which a scoped guard can swap and
 * restore, and supplies default answers that decline plus variants that forward to optional
 * callbacks.
 */
#include "qvDialogAnswers.h"

namespace {
// Not owned: nothing here deletes it, so an answerer must outlive its installation.
IqvDialogAnswerer* GAnswerer = nullptr;
}

bool IqvDialogAnswerer::AnswerMessageBox(const TqvMessageBoxRequest&, TModalResult&)
{
    // Declining leaves AResult unwritten.
    return false;
}

bool IqvDialogAnswerer::AnswerModalForm(QDialog&, TModalResult&)
{
    return false;
}

bool IqvDialogAnswerer::AnswerCommonDialog(TqvCommonDialog&, bool&)
{
    return false;
}

bool IqvDialogAnswerer::AnswerSelectDirectory(const QString&, const QString&, QString&, bool&)
{
    return false;
}

IqvDialogAnswerer* TqvDialogAnswers::Answerer()
{
    return GAnswerer;
}

void TqvDialogAnswers::SetAnswerer(IqvDialogAnswerer* AAnswerer)
{
    GAnswerer = AAnswerer;
}

// The initializer saves the old pointer before the body overwrites it.
TqvScopedDialogAnswerer::TqvScopedDialogAnswerer(IqvDialogAnswerer* AAnswerer) : FPrevious(GAnswerer)
{
    GAnswerer = AAnswerer;
}

TqvScopedDialogAnswerer::~TqvScopedDialogAnswerer()
{
    // Overwrites even a later SetAnswerer call, so nested guards must end in reverse order.
    GAnswerer = FPrevious;
}

bool TqvFunctionDialogAnswerer::AnswerMessageBox(const TqvMessageBoxRequest& ARequest, TModalResult& AResult)
{
    // An empty std::function tests false, which skips a call that would throw
    // std::bad_function_call.
    return OnMessageBox && OnMessageBox(ARequest, AResult);
}

bool TqvFunctionDialogAnswerer::AnswerModalForm(QDialog& AForm, TModalResult& AResult)
{
    return OnModalForm && OnModalForm(AForm, AResult);
}

bool TqvFunctionDialogAnswerer::AnswerCommonDialog(TqvCommonDialog& ADialog, bool& AAccepted)
{
    return OnCommonDialog && OnCommonDialog(ADialog, AAccepted);
}

bool TqvFunctionDialogAnswerer::AnswerSelectDirectory(const QString& ACaption, const QString& ARoot,
                                                      QString& ADirectory, bool& AChosen)
{
    return OnSelectDirectory && OnSelectDirectory(ACaption, ARoot, ADirectory, AChosen);
}
