#pragma once

// The end-to-end step "ContactsCommentWhileEditing": on the contacts page, a
// contact without a comment current, the user double-clicks the contact that
// has one; while its editor is open (moved off the panes), the main window's
// comment pane shows that comment, on the screen as the window paints it.
void RegisterListCommentPaneEndToEndStep();
