/*
 * Registers two end-to-end steps that each open an editor window for a new record, fill it with
 * sample data, capture it under the step's name and close it again.
 */
#include "PasswordEditorsEndToEndStep.h"

#include "EditPasswordObjectFrms.h"
#include "EndToEndRun.h"
#include "PasswordKinds.h"

#include <QCoreApplication>
#include <QTabWidget>

namespace {

void Capture(TEndToEndRun& ARun, TInfoClass AClass, const QString& AName)
{
    auto* form = dynamic_cast<TEditPasswordObjectForm*>(
        TEditInfoBaseFrm::ExecuteForNew(nullptr, AClass, NullID, [AClass](TInfoObject* ARecord) {
            // The casts let one helper serve both record classes; a record of another class stays
            // as it was created.
            if (auto* password = dynamic_cast<TPassword*>(ARecord)) {
                password->SetTitle(QStringLiteral("Online bank"));
                password->SetPassword(QStringLiteral("Tr0ub4dor&3"));
            } else if (auto* mail = dynamic_cast<TEmailAccount*>(ARecord)) {
                mail->SetEmailAddress(QStringLiteral("ann@example.com"));
            }
            (void)AClass;
        }));
    if (!form)
        return;
    form->resize(560, 520);
    form->show();
    // Pending events are run first, so that the window is laid out and painted when it is
    // captured.
    QCoreApplication::processEvents();
    ARun.Capture(form, AName);
    form->Close();
    QCoreApplication::processEvents();
}

} // namespace

void RegisterPasswordEditorsEndToEndSteps()
{
    TEndToEndRun::RegisterStep(QStringLiteral("PasswordEditor"), [](TEndToEndRun& ARun) {
        Capture(ARun, TPassword::InfoClass(), QStringLiteral("PasswordEditor"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("EmailAccountEditor"), [](TEndToEndRun& ARun) {
        Capture(ARun, TEmailAccount::InfoClass(), QStringLiteral("EmailAccountEditor"));
    });
}
