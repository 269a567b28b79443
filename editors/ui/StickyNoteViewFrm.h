#pragma once

// The work page "Desktop Notes": the desktop notes of a group, newest first.
// Ticking "Show on Desktop" in the list saves at once, and the note's desktop
// window opens or closes. A note can be imported from a text file into a new
// note and the focused note's text exported to a UTF-16 file; "Ensure It
// Visible" brings the desktop windows of the selected notes into view. The
// comment pane is the plain-text memo with the attachment strip.

#include "InfoViewBaseFrm.h"
#include "MainMenuIntf.h"

#include <QMenu> // the base page keeps a guarded menu

class TStickyNoteViewForm : public TInfoViewBaseForm, public IStickyNoteListCommands {
    Q_OBJECT
public:
    explicit TStickyNoteViewForm(QWidget* AOwner = nullptr);
    TInfoClass GetInfoClass() const override;
    // The page class registered for desktop notes.
    static TInfoViewFormClass PageClass();

    // The desktop window of each selected note, if any, comes into the work area.
    void EnsureItVisible() override;

    // The text of an imported file: by its byte-order mark UTF-8 or UTF-16,
    // without one in the legacy code page. Raises when it cannot be read.
    static QString ReadImportFile(const QString& AFileName);

protected:
    TInfoCommentFrameClass GetInfoCommentFrameClass() override;
    bool ShowImportExportFileAction() override { return true; }
    void DoImportFromFile() override;
    void DoExportToFile() override;
    bool IsExportableColumn(TqvGridItem* AColumn) override;

private:
    TqvGridItem* AddColumn(const QString& AFieldName, const QString& ACaption, int AWidth, bool AEditing,
                           bool AVisible = true);
    TqvGridItem* FCreationTimeColumn = nullptr;
    TqvGridItem* FLastModificationTimeColumn = nullptr;
    QString FToBeImportedFile;
};

void RegisterStickyNoteViewForm();
void UnregisterStickyNoteViewForm();
