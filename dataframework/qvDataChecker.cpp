/*
 * Runs an editor's check procedure and turns a failure into a false result, a message and, where
 * possible, focus on the control at fault. A field-value exception carries the field and table
 * names, which are looked up first in the editor's own map, if its options ask for that, and then
 * in its control tree. Tree search, focusing and message boxes go through one process-wide user
 * interface object, which has to be installed before a check can focus anything. The convenience
 * overloads pack their procedure and argument and hand them to one core routine.
 */
#include "qvDataChecker.h"

#include "StateKeepers.h"
#include "qvDataSchema.h"
#include "qvErrorReport.h"

#include <QDebug>

// ---- The control map ----------------------------------------------------------------------------

void TCtrlFieldMap::Add(QWidget* ACtrl, const QString& AFieldName, const QString& ATableName)
{
    TqvObjectList::Add(new TCtrlFieldMapItem(ACtrl, AFieldName, ATableName));
}

QWidget* TCtrlFieldMap::FindCtrl(const QString& AFieldName, const QString& ATableName, bool AMatchTableName,
                                 const QString& ADefaultTableName) const
{
    // Both sides are normalised, so an entry matches whether or not either name carries the
    // schema's prefix.
    const QString wanted = TqvDataChecker::ComparableFieldName(AFieldName);
    for (int i = 0; i < Count(); ++i) {
        const TCtrlFieldMapItem* item = GetMapItem(i);
        if (TqvDataChecker::ComparableFieldName(item->FieldName()) != wanted)
            continue;
        if (AMatchTableName) {
            // An entry without a table counts as one of the default table: with default "Orders"
            // it matches ATableName "ORDERS" but not "Items". Table names are compared without
            // stripping a prefix.
            const QString table = item->TableName().isEmpty() ? ADefaultTableName : item->TableName();
            if (table.compare(ATableName, Qt::CaseInsensitive) != 0)
                continue;
        }
        return item->Ctrl();
    }
    return nullptr;
}

// ---- The user interface of the data layer ----------------------------------------------------------

namespace {

std::shared_ptr<IqvDataFrameworkUI>& InstalledUI()
{
    // Built on the first call, so the slot exists however early another unit installs its user
    // interface.
    static std::shared_ptr<IqvDataFrameworkUI> ui;
    [[maybe_unused]] static const bool kept = KeepState(ui);
    return ui;
}

} // namespace

IqvDataFrameworkUI* TqvDataFrameworkUI::Get()
{
    // The raw pointer does not keep the object alive; it must not be held across a call to Set.
    return InstalledUI().get();
}

std::shared_ptr<IqvDataFrameworkUI> TqvDataFrameworkUI::Set(std::shared_ptr<IqvDataFrameworkUI> AUI)
{
    // The old object is handed to the caller, who can reinstall it later; if the result is
    // dropped, this reference to it ends here.
    std::shared_ptr<IqvDataFrameworkUI> previous = std::move(InstalledUI());
    InstalledUI() = std::move(AUI);
    return previous;
}

void TqvDataFrameworkUI::ShowInfo(const QString& AMessage)
{
    if (IqvDataFrameworkUI* ui = Get())
        ui->ShowInfo(AMessage);
    else
        qInfo().noquote() << AMessage;
}

void TqvDataFrameworkUI::PostEditValueOfActiveControl()
{
    if (IqvDataFrameworkUI* ui = Get())
        ui->PostEditValueOfActiveControl();
}

// ---- The checker -----------------------------------------------------------------------------------

QString TqvDataChecker::ComparableFieldName(const QString& AFieldName)
{
    QString name = AFieldName;
    // The prefix is removed before folding, so the schema sees the name as it was spelled. Without
    // a schema only case is ignored.
    if (const TqvDataSchema* schema = TqvDataSchema::Sole(true))
        name = schema->GetFieldNameExcludePrefix(name);
    return name.toCaseFolded();
}

QWidget* TqvDataChecker::FindCtrl(IDataEditor& AEditor, const QString& AFieldName, const QString& ATableName)
{
    const TDataCheckOptions options = AEditor.GetCheckOptions();
    if (options.Contains(TDataCheckOption::dcoMapFirst)) {
        // The map is refilled for each search and its items go with it; the control returned is
        // not owned by them.
        TCtrlFieldMap map;
        AEditor.FillCtrlFieldMap(map);
        if (QWidget* ctrl = map.FindCtrl(AFieldName, ATableName, options.Contains(TDataCheckOption::dcoMatchTableName),
                                         AEditor.GetDefaultTableName()))
            return ctrl;
    }
    // Also reached when the map has no match. The tree search gets no table name, so it goes by
    // the field alone.
    IqvDataFrameworkUI* ui = TqvDataFrameworkUI::Get();
    QWidget* root = AEditor.GetEditorControl();
    if (!ui || !root)
        return nullptr;
    return ui->FindControlInTree(root, AFieldName, options);
}

bool TqvDataChecker::Check(const TCallProcInfo& AProcInfo, IDataEditor* AEditor, bool AShowMessage, QString& AErrMsg)
{
    AErrMsg.clear();
    // The handlers run from special to general because the first that fits wins; the general one
    // last would otherwise take the field errors and lose the focusing.
    try {
        TProcCaller::Call(AProcInfo);
        return true;
    } catch (const EAbort&) {
        throw; // the silent abort passes on without a message
    } catch (const EqvInvalidFieldValueException& e) {
        // Stored before the focusing, so a failure there cannot lose it.
        AErrMsg = e.Message();
        if (AEditor) {
            try {
                if (QWidget* ctrl = FindCtrl(*AEditor, e.FieldName(), e.TableName()))
                    if (IqvDataFrameworkUI* ui = TqvDataFrameworkUI::Get())
                        ui->FocusAndSelectAll(ctrl);
            } catch (...) {
                // Not finding the control costs the focus, never the message.
                ReportHandledError(QStringLiteral("focusing the control of the field %1").arg(e.FieldName()));
            }
        }
    } catch (const Exception& e) {
        AErrMsg = e.Message();
    }
    // Comes after the focusing, so the control is already current when the message appears.
    if (AShowMessage)
        TqvDataFrameworkUI::ShowInfo(AErrMsg);
    return false;
}

bool TqvDataChecker::Check(const TProc& AProc, IDataEditor* AEditor)
{
    QString message;
    return Check(TProcCaller::GetCallProcInfo(AProc), AEditor, true, message);
}

bool TqvDataChecker::Check(const TIntParaProc& AProc, int32_t AIntPara, IDataEditor* AEditor)
{
    QString message;
    return Check(TProcCaller::GetCallProcInfo(AProc, AIntPara), AEditor, true, message);
}

bool TqvDataChecker::Check(const TObjParaProc& AProc, TObject* AObjPara, IDataEditor* AEditor)
{
    QString message;
    return Check(TProcCaller::GetCallProcInfo(AProc, AObjPara), AEditor, true, message);
}

bool TqvDataChecker::Check(const TDomainObjParaProc& AProc, TObject* AObjPara, IDataEditor* AEditor)
{
    QString message;
    return Check(TProcCaller::GetCallProcInfo(AProc, AObjPara), AEditor, true, message);
}

bool TqvDataChecker::Check(const TVarParaProc& AProc, const QVariant& AVarPara, IDataEditor* AEditor)
{
    QString message;
    return Check(TProcCaller::GetCallProcInfo(AProc, AVarPara), AEditor, true, message);
}

bool TqvDataChecker::Check(const TProc& AProc, IDataEditor* AEditor, QString& AErrMsg)
{
    // The bad field is still focused; only the message box is left to the caller. AErrMsg is empty
    // after a success.
    return Check(TProcCaller::GetCallProcInfo(AProc), AEditor, false, AErrMsg);
}
