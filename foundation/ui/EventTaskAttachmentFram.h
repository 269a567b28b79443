#pragma once

// The attachments page of the event and task editors: the attachment strip in
// report view (never hidden) under a tool bar of six commands that call the
// strip's operations and follow its enabling rules.

#include "qvBaseFram.h"

class QAction;
class QToolBar;
class TDataSource;
class TqvDBAttachmentsEdit;

class TEventTaskAttachmentFrame : public TqvBaseFrame {
    Q_OBJECT
public:
    explicit TEventTaskAttachmentFrame(QWidget* AOwner = nullptr, QWidget* AParent = nullptr);

    // Binds the strip to the editor's data source (column C_Attachments).
    void Initialize(TDataSource* ADataSource);
    bool ReadOnly() const;
    void SetReadOnly(bool AValue);
    QWidget* GetBarManager() override;

    TqvDBAttachmentsEdit* aeAttachment() const { return FaeAttachment; }
    QToolBar* tbAttachment() const { return FtbAttachment; }
    QAction* actAdd() const { return FactAdd; }
    QAction* actAddLink() const { return FactAddLink; }
    QAction* actDelete() const { return FactDelete; }
    QAction* actOpen() const { return FactOpen; }
    QAction* actMoveUp() const { return FactMoveUp; }
    QAction* actMoveDown() const { return FactMoveDown; }

    // Enables the commands by the strip's rules.
    void UpdateActions();

private:
    TqvDBAttachmentsEdit* FaeAttachment;
    QToolBar* FtbAttachment;
    QAction* FactAdd;
    QAction* FactAddLink;
    QAction* FactDelete;
    QAction* FactOpen;
    QAction* FactMoveUp;
    QAction* FactMoveDown;
};
