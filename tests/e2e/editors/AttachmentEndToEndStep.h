#pragma once

// The attachment pieces of the editors in the end-to-end run (see
// TEndToEndRun). A host window shows them over an in-memory record:
//
//   "AttachmentStrip": the attachment strip of a record with a few files in
//   large icons and in the list style, the event and task attachment page in
//   its report view with its commands, and the face picker with the
//   library's faces, one chosen.

class QWidget;

// Registers the step; called by RegisterEndToEndSteps.
void RegisterAttachmentEndToEndStep();

// The host window (a window of its own; the caller owns it).
QWidget* CreateAttachmentStripHost();
