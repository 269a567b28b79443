/*
 * Fills the inherited list of editor rows with the fields of a task and ties the frame class to
 * TTask in the details-frame registry. The constructor does all the row work: each call names a
 * data field, a caption and, where the default editor does not fit, an editor kind. Registration
 * and removal use the same class key, so the registry can hand out this frame for tasks.
 */
#include "TaskAllFieldsFram.h"

#include "EventTaskUtils.h"
#include "Task.h"

TTaskAllFieldsFrame::TTaskAllFieldsFrame(QWidget* AOwner) : TInfoAllFieldsFrame(AOwner)
{
    setObjectName(QStringLiteral("TaskAllFieldsFrame"));
    AddEditorRow(QStringLiteral("C_Subject"), QStringLiteral("Subject"), TInfoFieldEditorKind::fekText);
    AddEditorRow(QStringLiteral("C_StartTime"), QStringLiteral("Start Date"), TInfoFieldEditorKind::fekDate);
    AddEditorRow(QStringLiteral("C_EndTime"), QStringLiteral("Due Date"), TInfoFieldEditorKind::fekDate);
    AddEditorRow(QStringLiteral("C_Priority"), QStringLiteral("Priority"));
    // The row index is kept because the combo items belong to this one row. They are filled right
    // after the row exists, since FillTaskStateList writes straight into the row's ComboItems.
    const int state = AddEditorRow(QStringLiteral("C_State"), QStringLiteral("State"),
                                   TInfoFieldEditorKind::fekImageCombo);
    TEventTaskUtils::FillTaskStateList(Rows().Row(state).ComboItems);
    AddEditorRow(QStringLiteral("C_CompletionPercent"), QStringLiteral("% Complete"),
                 TInfoFieldEditorKind::fekNumber);
    AddEditorRow(QStringLiteral("C_CompletionTime"), QStringLiteral("Date Completed"),
                 TInfoFieldEditorKind::fekDate);
    AddEditorRow(QStringLiteral("C_Categories"), QStringLiteral("Categories"));
    AddEditorRow(QStringLiteral("C_Contacts"), QStringLiteral("Contacts"));
    AddEditorRow(QStringLiteral("C_CreationTime"), QStringLiteral("Creation Time"),
                 TInfoFieldEditorKind::fekDateTime);
    AddEditorRow(QStringLiteral("C_LastModificationTime"), QStringLiteral("Last Modification Time"),
                 TInfoFieldEditorKind::fekDateTime);
    AddEditorRow(QStringLiteral("C_TotalWorkMinutes"), QStringLiteral("Total Work"), TInfoFieldEditorKind::fekNumber);
    AddEditorRow(QStringLiteral("C_ActualWorkMinutes"), QStringLiteral("Actual Work"),
                 TInfoFieldEditorKind::fekNumber);
    AddEditorRow(QStringLiteral("C_Mileage"), QStringLiteral("Mileage"));
    AddEditorRow(QStringLiteral("C_BillingInformation"), QStringLiteral("Billing Information"));
    AddEditorRow(QStringLiteral("C_Company"), QStringLiteral("Company"));
}

TDomainClass TTaskAllFieldsFrame::ClassGetInfoClass()
{
    return TTask::ClassType();
}

void TTaskAllFieldsFrame::Register()
{
    RegisterInfoDetailsFrame(TTask::ClassType(), TInfoDetailsFrameClassOf<TTaskAllFieldsFrame>::Class());
}

void TTaskAllFieldsFrame::Unregister()
{
    // The registry entry is compared first, so a frame class registered later for TTask survives
    // this call. Without the test, unregistering here would remove that other class.
    if (GetInfoDetailsFrameClass(TTask::ClassType()) == TInfoDetailsFrameClassOf<TTaskAllFieldsFrame>::Class())
        UnRegisterInfoDetailsFrame(TTask::ClassType());
}

#include "moc_TaskAllFieldsFram.cpp"
