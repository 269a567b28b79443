/*
 * Puts a tool bar above an attachment strip and keeps its six commands in step with what the strip
 * currently allows. A triggered command runs one of the strip's own operations, then UpdateActions
 * asks the strip again which commands are possible. The same refresh follows a SelectItem signal,
 * a new data source and a change of the read-only state, so the frame keeps no copy of these
 * states. Initialize binds the data; until then the strip has been given no source by this frame.
 */
#include "EventTaskAttachmentFram.h"

#include "qvDBAttachmentsEdit.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>
#include <QVBoxLayout>

TEventTaskAttachmentFrame::TEventTaskAttachmentFrame(QWidget* AOwner, QWidget* AParent) : TqvBaseFrame(AOwner, AParent)
{
    setObjectName(QStringLiteral("EventTaskAttachmentFrame"));
    FtbAttachment = new QToolBar(QStringLiteral("Toolbar"), this);
    FtbAttachment->setObjectName(QStringLiteral("tbAttachment"));
    FtbAttachment->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FtbAttachment->setIconSize(QSize(16, 16));
    FaeAttachment = new TqvDBAttachmentsEdit(this);
    FaeAttachment->setObjectName(QStringLiteral("aeAttachment"));
    FaeAttachment->SetAutoHide(false);
    FaeAttachment->SetViewStyle(TViewStyle::vsReport);

    // Builds one command from a pointer to a strip method that takes no arguments. The pointer is
    // captured by value, because the lambda runs long after this constructor has returned, while
    // the strip is reached through this at the time of the click.
    auto action = [this](const char* AName, const QString& ACaption, const char* AThemeIcon,
                         void (TqvDBAttachmentsEdit::*ACommand)()) {
        auto* result = new QAction(QIcon::fromTheme(QLatin1String(AThemeIcon)), ACaption, this);
        result->setObjectName(QLatin1String(AName));
        TUIUtils::ConnectGuarded(result, &QAction::triggered, this, [this, ACommand] {
            // The exception is reported here rather than left to leave the handler, so that
            // UpdateActions below still runs when a command fails halfway and may have changed the
            // list.
            try {
                (FaeAttachment->*ACommand)();
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
            UpdateActions();
        });
        return result;
    };
    using TCommand = void (TqvDBAttachmentsEdit::*)();
    // The cast names the exact signature, which picks the form of Add without arguments where the
    // name has several.
    FactAdd = action("actAdd", QStringLiteral("Add &Attachment"), "list-add",
                     static_cast<TCommand>(&TqvDBAttachmentsEdit::Add));
    FactAddLink = action("actAddLink", QStringLiteral("Add File &Link"), "insert-link",
                         static_cast<TCommand>(&TqvDBAttachmentsEdit::AddLink));
    FactDelete = action("actDelete", QStringLiteral("&Delete"), "edit-delete", &TqvDBAttachmentsEdit::Delete);
    FactOpen = action("actOpen", QStringLiteral("&Open"), "document-open", &TqvDBAttachmentsEdit::Open);
    FactMoveUp = action("actMoveUp", QStringLiteral("Move &Up"), "go-up", &TqvDBAttachmentsEdit::MoveUp);
    FactMoveDown = action("actMoveDown", QStringLiteral("Move Do&wn"), "go-down", &TqvDBAttachmentsEdit::MoveDown);
    FtbAttachment->addAction(FactAdd);
    FtbAttachment->addAction(FactAddLink);
    FtbAttachment->addAction(FactDelete);
    FtbAttachment->addSeparator();
    FtbAttachment->addAction(FactOpen);
    FtbAttachment->addSeparator();
    FtbAttachment->addAction(FactMoveUp);
    FtbAttachment->addAction(FactMoveDown);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FtbAttachment);
    layout->addWidget(FaeAttachment, 1);

    TUIUtils::ConnectGuarded(FaeAttachment, &TqvDBAttachmentsEdit::SelectItem, this, &TEventTaskAttachmentFrame::UpdateActions);
    // Sets the first enabling; it must come after all six actions exist, since UpdateActions
    // dereferences each of them.
    UpdateActions();
}

void TEventTaskAttachmentFrame::Initialize(TDataSource* ADataSource)
{
    FaeAttachment->SetDataSource(ADataSource);
    UpdateActions();
}

bool TEventTaskAttachmentFrame::ReadOnly() const
{
    return FaeAttachment->ReadOnly();
}

void TEventTaskAttachmentFrame::SetReadOnly(bool AValue)
{
    FaeAttachment->SetReadOnly(AValue);
    UpdateActions();
}

QWidget* TEventTaskAttachmentFrame::GetBarManager()
{
    return FtbAttachment;
}

// Adding a file and adding a link share one condition, CanAdd; the other commands each have their
// own.
void TEventTaskAttachmentFrame::UpdateActions()
{
    FactAdd->setEnabled(FaeAttachment->CanAdd());
    FactAddLink->setEnabled(FaeAttachment->CanAdd());
    FactDelete->setEnabled(FaeAttachment->CanDelete());
    FactOpen->setEnabled(FaeAttachment->CanOpen());
    FactMoveUp->setEnabled(FaeAttachment->CanMoveUp());
    FactMoveDown->setEnabled(FaeAttachment->CanMoveDown());
}

#include "moc_EventTaskAttachmentFram.cpp"
