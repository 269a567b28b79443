/*
 * Connects the note, diary and desktop note classes to their edit forms, list pages and all-fields
 * panes. Registration hands over factories and class objects, so the forms are made later on
 * demand. Unregistering runs through the same entries in exactly the reverse order.
 */
#include "NoteDiaryRegistration.h"

#include "Diary.h"
#include "DiaryViewFrm.h"
#include "EditNoteFrm.h"
#include "EditStickyNoteFrm.h"
#include "InfoDetailsFram.h"
#include "Note.h"
#include "NoteAllFieldsFram.h"
#include "NoteViewFrm.h"
#include "StickyNote.h"

namespace {

// The frame type supplies both the key, its info class, and the value, its frame class, so the two
// cannot be mismatched.
template <class TFrame> void RegisterAllFieldsFrame()
{
    TInfoDetailsFrame::RegisterInfoDetailsFrame(TFrame::ClassGetInfoClass(), TInfoDetailsFrameClassOf<TFrame>::Class());
}

// The entry is removed only while it still refers to this frame; a pane registered over it by
// other code stays in place.
template <class TFrame> void UnregisterAllFieldsFrame()
{
    if (TInfoDetailsFrame::GetInfoDetailsFrameClass(TFrame::ClassGetInfoClass()) ==
        TInfoDetailsFrameClassOf<TFrame>::Class())
        TInfoDetailsFrame::UnRegisterInfoDetailsFrame(TFrame::ClassGetInfoClass());
}

} // namespace

void RegisterNoteDiaryEditors()
{
    TEditInfoBaseForm::RegisterEditInfoForm(TNote::InfoClass(), [] { return MakeEditInfoForm<TEditNoteForm>(); });
    TEditInfoBaseForm::RegisterEditInfoForm(TDiary::InfoClass(), [] { return MakeEditInfoForm<TEditDiaryForm>(); });
    TEditInfoBaseForm::RegisterEditInfoForm(TStickyNote::InfoClass(),
                                            [] { return MakeEditInfoForm<TEditStickyNoteForm>(); });
    RegisterNoteViewForm();
    RegisterDiaryViewForm();
    RegisterAllFieldsFrame<TNoteAllFieldsFrame>();
    RegisterAllFieldsFrame<TDiaryAllFieldsFrame>();
    RegisterAllFieldsFrame<TStickyNoteAllFieldsFrame>();
}

void UnregisterNoteDiaryEditors()
{
    UnregisterAllFieldsFrame<TStickyNoteAllFieldsFrame>();
    UnregisterAllFieldsFrame<TDiaryAllFieldsFrame>();
    UnregisterAllFieldsFrame<TNoteAllFieldsFrame>();
    UnregisterDiaryViewForm();
    UnregisterNoteViewForm();
    // The edit forms are removed by info class alone.
    for (TInfoClass infoClass : {TStickyNote::InfoClass(), TDiary::InfoClass(), TNote::InfoClass()})
        TEditInfoBaseForm::UnRegisterEditInfoForm(infoClass);
}
