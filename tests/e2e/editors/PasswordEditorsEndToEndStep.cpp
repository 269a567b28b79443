/*
 * Registers three steps that picture password-type editors. Two open the editor on a new record
 * filled with sample values; the third opens a password already stored in the file and turns to
 * another page of the same form. All of them go through the shared editor entry point, process
 * events before capturing and close the form afterwards.
 */
#include "PasswordEditorsEndToEndStep.h"

#include "EditPasswordObjectFrms.h"
#include "EndToEndRun.h"
#include "PasswordKinds.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"

#include <QCoreApplication>
#include <QTabWidget>

namespace {

void Capture(TEndToEndRun& ARun, TInfoClass AClass, const QString& AName)
{
    auto* form = dynamic_cast<TEditPasswordObjectForm*>(
        TEditInfoBaseForm::Execute(TEditInfoRequest::ForNew(AClass, NullID, [AClass](TInfoObject* ARecord) {
            // The callback receives the base record type, so the casts decide which sample values
            // fit. A record of neither kind stays as it was created.
            if (auto* password = dynamic_cast<TPassword*>(ARecord)) {
                password->SetTitle(QStringLiteral("Online bank"));
                password->SetPassword(QStringLiteral("Tr0ub4dor&3"));
            } else if (auto* mail = dynamic_cast<TEmailAccount*>(ARecord)) {
                mail->SetEmailAddress(QStringLiteral("ann@example.com"));
            }
            (void)AClass;
        })));
    // Null means either that no editor came up or that it is a form of another type.
    if (!form)
        return;
    form->resize(560, 520);
    form->show();
    QCoreApplication::processEvents();
    ARun.Capture(form, AName);
    form->Close();
    QCoreApplication::processEvents();
}

// The key of the file's first password; NullID when it has none.
int32_t FirstPasswordKey()
{
    TqvConnectionBase* conn = TXoDBFileBase::Sole()->Conn();
    IDataSetSourcePtr rows = conn->ExecuteQuery(
        QStringLiteral("SELECT MIN(C_ID) FROM T_Password WHERE C_DeletedFlag = %1").arg(conn->BoolToSQL(false)),
        TqvDataSetType::dstReader);
    rows->First();
    // MIN without GROUP BY yields one row even when nothing matches, and its value is then NULL.
    // With no undeleted password Eof is therefore false, and the null check is what leads to
    // NullID.
    if (rows->Eof() || rows->Fields()[0]->IsNull())
        return NullID;
    return rows->Fields()[0]->AsInteger();
}

// The first password in its editor, on the "All Fields" page.
void CaptureAllFieldsPage(TEndToEndRun& ARun, const QString& AName)
{
    const int32_t key = FirstPasswordKey();
    if (key == NullID)
        return;
    auto* form = dynamic_cast<TEditPasswordObjectForm*>(
        TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TPassword::InfoClass(), key)));
    if (!form || !form->tsAllFields)
        return;
    form->resize(560, 520);
    form->show();
    QCoreApplication::processEvents();
    form->pcMain->setCurrentWidget(form->tsAllFields);
    // The page change needs its own round of events, or the capture could show the page before it
    // is laid out.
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
    TEndToEndRun::RegisterStep(QStringLiteral("PasswordEditorAllFields"), [](TEndToEndRun& ARun) {
        CaptureAllFieldsPage(ARun, QStringLiteral("PasswordEditorAllFields"));
    });
}
