#pragma once

// The end-to-end steps "ContactsCommentWhileEditing" and
// "NotesCommentWhileEditing": on the record kind's page, a record without a
// comment current, the user double-clicks a record that has one; while its
// editor is open (the active window, moved off the panes), the main window's
// comment pane shows that comment, on the screen as the window paints it.
void RegisterListCommentPaneEndToEndStep();
