/*
 * Gathers the step registrations of the end-to-end run behind one call. RegisterEndToEndSteps
 * calls a registration function for each included step header, layer by layer: the shell's
 * windows, the record views, the record editors, then the exchange windows. Opening and capturing
 * a window is left to the steps of those headers. The calls share the run's table of named steps,
 * where a later registration of a name replaces an earlier one, so two layers must not use the
 * same step name.
 */
#include "EndToEndSteps.h"

#include "AttachmentEndToEndStep.h"
#include "BackupEndToEndStep.h"
#include "ContactEditorEndToEndStep.h"
#include "DatesEndToEndSteps.h"
#include "EditorsDefaultSizeEndToEndStep.h"
#include "EditorInputEndToEndSteps.h"
#include "EditorsEndToEndSteps.h"
#include "EventEditorEndToEndSteps.h"
#include "EventsEndToEndStep.h"
#include "ExchangeEndToEndSteps.h"
#include "FindEndToEndSteps.h"
#include "GroupSwitchEndToEndStep.h"
#include "HolidayEndToEndStep.h"
#include "InfoNavigatorEndToEndSteps.h"
#include "LabelsEndToEndSteps.h"
#include "ListCommentPaneEndToEndStep.h"
#include "NoteDiaryEndToEndSteps.h"
#include "PasswordEditorsEndToEndStep.h"
#include "PasswordPagesEndToEndStep.h"
#include "PickerEndToEndSteps.h"
#include "RecurrenceEndToEndStep.h"
#include "ReminderEndToEndStep.h"
#include "RestoreQuestionEndToEndStep.h"
#include "ShellDialogsEndToEndSteps.h"
#include "ShellEndToEndSteps.h"
#include "SpellEndToEndStep.h"
#include "StickyNoteEndToEndSteps.h"
#include "TaskEditorEndToEndSteps.h"
#include "TaskTreeEndToEndStep.h"
#include "TodayEndToEndStep.h"
#include "TrayAdsEndToEndStep.h"
#include "ViewsEndToEndSteps.h"

// Has to be called before the run takes its first step, as a name finds its step only once it is
// registered. The order of the calls does not set the order of the run, which PIM_E2E_STEPS gives.
void RegisterEndToEndSteps()
{
    // the shell's windows
    RegisterShellEndToEndSteps();
    RegisterHolidayEndToEndStep();
    RegisterShellDialogsEndToEndSteps();
    RegisterReminderEndToEndStep();
    RegisterBackupEndToEndStep();
    RegisterRestoreQuestionEndToEndStep();
    RegisterTrayAdsEndToEndStep();
    RegisterGroupSwitchEndToEndStep();
    // the record views
    RegisterViewEndToEndSteps();
    RegisterInfoNavigatorEndToEndSteps();
    RegisterEventsEndToEndSteps();
    RegisterFindEndToEndSteps();
    RegisterTodayEndToEndSteps();
    RegisterPasswordPagesEndToEndSteps();
    RegisterDatesEndToEndSteps();
    RegisterTaskTreeEndToEndSteps();
    // the record editors
    RegisterAttachmentEndToEndStep();
    RegisterLabelsEndToEndSteps();
    RegisterPickerEndToEndSteps();
    RegisterEditorsEndToEndSteps();
    RegisterStickyNoteEndToEndSteps();
    RegisterSpellEndToEndSteps();
    RegisterRecurrenceEndToEndStep();
    RegisterEventEditorEndToEndSteps();
    RegisterPasswordEditorsEndToEndSteps();
    RegisterNoteDiaryEndToEndSteps();
    RegisterContactEditorEndToEndSteps();
    RegisterListCommentPaneEndToEndStep();
    RegisterTaskEditorEndToEndSteps();
    RegisterEditorsDefaultSizeEndToEndStep();
    RegisterEditorInputEndToEndSteps();
    // the exchange windows
    RegisterExchangeEndToEndSteps();
}
