/*
 * Builds the field lists of three panes that differ only in their rows and in the info class they
 * serve. Each constructor adds its own rows first and then calls the shared helpers, so the order
 * of the calls is the order in which rows are added.
 */
#include "NoteAllFieldsFram.h"

#include "Diary.h"
#include "Note.h"
#include "StickyNote.h"

namespace {

// The rows every one of the three panes ends with.
void AddTimeRows(TInfoAllFieldsFrame& AFrame)
{
    // The captions in these helpers are translated in the base frame's context, while the rows
    // added in the constructors use the context of their own class.
    AFrame.AddEditorRow(QStringLiteral("C_CreationTime"), TInfoAllFieldsFrame::tr("Creation Time"),
                        TInfoFieldEditorKind::fekDateTime);
    AFrame.AddEditorRow(QStringLiteral("C_LastModificationTime"), TInfoAllFieldsFrame::tr("Last Modification Time"),
                        TInfoFieldEditorKind::fekDateTime);
}

// The number in C_Priority is edited through a picture list rather than the default editor.
void AddImportanceRow(TInfoAllFieldsFrame& AFrame)
{
    AFrame.AddEditorRow(QStringLiteral("C_Priority"), TInfoAllFieldsFrame::tr("Importance"),
                        TInfoFieldEditorKind::fekImageCombo);
}

} // namespace

TNoteAllFieldsFrame::TNoteAllFieldsFrame(QWidget* AOwner) : TInfoAllFieldsFrame(AOwner)
{
    setObjectName(QStringLiteral("NoteAllFieldsFrame"));
    AddEditorRow(QStringLiteral("C_Title"), tr("Title"));
    AddEditorRow(QStringLiteral("C_Categories"), tr("Categories"));
    AddImportanceRow(*this);
    AddTimeRows(*this);
}

TDomainClass TNoteAllFieldsFrame::ClassGetInfoClass()
{
    return TNote::ClassType();
}

// Unlike the note pane, this one has no categories row.
TDiaryAllFieldsFrame::TDiaryAllFieldsFrame(QWidget* AOwner) : TInfoAllFieldsFrame(AOwner)
{
    setObjectName(QStringLiteral("DiaryAllFieldsFrame"));
    AddEditorRow(QStringLiteral("C_Title"), tr("Title"));
    AddImportanceRow(*this);
    AddTimeRows(*this);
}

TDomainClass TDiaryAllFieldsFrame::ClassGetInfoClass()
{
    return TDiary::ClassType();
}

// This pane has neither a title nor a categories row; the desktop switch comes first instead.
TStickyNoteAllFieldsFrame::TStickyNoteAllFieldsFrame(QWidget* AOwner) : TInfoAllFieldsFrame(AOwner)
{
    setObjectName(QStringLiteral("StickyNoteAllFieldsFrame"));
    AddEditorRow(QStringLiteral("C_ShowOnDesktop"), tr("Show on Desktop"));
    AddImportanceRow(*this);
    AddTimeRows(*this);
}

TDomainClass TStickyNoteAllFieldsFrame::ClassGetInfoClass()
{
    return TStickyNote::ClassType();
}

#include "moc_NoteAllFieldsFram.cpp"
