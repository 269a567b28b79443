/*
 * Lets the user choose, try out and store the sound file of a reminder. The box shows names in
 * their relative form; CurrentFile turns the text into a full path for checking, browsing and
 * playing, and the path is made relative again before it is shown or stored. Each text change
 * rechecks whether Play may be used. OK writes to the record, the default option and the recent
 * list before it closes, while Cancel writes nothing. Playback goes through one player shared by
 * all instances of the dialog.
 */
#include "EventTaskSoundSettingFrm.h"

#include "AppInfo.h"
#include "EventTaskBaseRec.h"
#include "EventTaskUtils.h"
#include "Format.h"
#include "MRUItemsManager.h"
#include "Options.h"
#include "ReminderSoundPlayer.h"
#include "qvDialogFactory.h"
#include "qvMsgBoxUtils.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QCompleter>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>

namespace {

// A bare name, in the same relative form as the other list items, so plain string comparison finds
// duplicates.
const QString AlarmSoundFile = QStringLiteral("Alarm.wav");

// Returns a reference to the one static pointer, so reading and replacing it both go through here.
// Null means that no player is installed.
IReminderSoundPlayer*& InstalledPlayer()
{
    static IReminderSoundPlayer* player = nullptr;
    return player;
}

} // namespace

// Builds the controls, fills the list, sets the text and only then listens for text changes.
// AEventTaskBase may be null: the box then starts empty and OK skips the record.
TEventTaskSoundSettingForm::TEventTaskSoundSettingForm(QWidget* AOwner, TEventTaskBaseRec* AEventTaskBase)
    : TqvBaseForm(AOwner), FEventTaskBase(AEventTaskBase)
{
    setObjectName(QStringLiteral("EventTaskSoundSettingForm"));
    setWindowTitle(QStringLiteral("Reminder Sound"));

    auto* label = new QLabel(QStringLiteral("&Sound file:"), this);
    label->setObjectName(QStringLiteral("lblSoundFile"));
    FedtSoundFile = new QComboBox(this);
    FedtSoundFile->setObjectName(QStringLiteral("edtSoundFile"));
    FedtSoundFile->setEditable(true);
    // Enter does not add the typed text to the list; btnOKClick adds it when it is stored.
    FedtSoundFile->setInsertPolicy(QComboBox::NoInsert);
    FedtSoundFile->setCompleter(nullptr); // no drop-down while typing
    FedtSoundFile->setMinimumWidth(300);
    label->setBuddy(FedtSoundFile);

    // Makes an action owned by the form and ties it to a member function, so the three actions
    // share one way of handling errors.
    auto action = [this](const char* AName, const char* ACaption, void (TEventTaskSoundSettingForm::*AHandler)()) {
        auto* result = new QAction(QString::fromLatin1(ACaption), this);
        result->setObjectName(QString::fromLatin1(AName));
        TUIUtils::ConnectGuarded(result, &QAction::triggered, this, [this, AHandler] {
            // An exception from a handler is reported here and does not travel on through the
            // signal.
            try {
                (this->*AHandler)();
            } catch (...) {
                TUIUtils::HandleException(std::current_exception());
            }
        });
        return result;
    };
    FactBrowse = action("actBrowse", "&Browse...", &TEventTaskSoundSettingForm::actBrowseExecute);
    FactPlaySound = action("actPlaySound", "&Play", &TEventTaskSoundSettingForm::actPlaySoundExecute);
    FactStopSound = action("actStopSound", "S&top", &TEventTaskSoundSettingForm::actStopSoundExecute);

    auto* actionButtons = new QHBoxLayout;
    // The buttons mirror their actions: a click triggers the action, and a change of the action
    // copies its text and enabled state back. Code therefore switches FactPlaySound only, and the
    // button follows.
    for (QAction* each : {FactBrowse, FactPlaySound, FactStopSound}) {
        auto* button = new QPushButton(each->text(), this);
        // Drops the "act" prefix: "actBrowse" gives "btnBrowse".
        button->setObjectName(QStringLiteral("btn") + each->objectName().mid(3));
        // An auto-default button would take over Enter while it has the focus; this keeps Enter
        // for OK.
        button->setAutoDefault(false);
        button->setEnabled(each->isEnabled());
        TUIUtils::ConnectGuarded(button, &QPushButton::clicked, each, &QAction::trigger);
        TUIUtils::ConnectGuarded(each, &QAction::changed, button, [button, each] {
            button->setText(each->text());
            button->setEnabled(each->isEnabled());
        });
        actionButtons->addWidget(button);
    }
    actionButtons->addStretch(1);

    FbtnOK = new QPushButton(QStringLiteral("OK"), this);
    FbtnOK->setObjectName(QStringLiteral("btnOK"));
    FbtnOK->setDefault(true);
    FbtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FbtnCancel->setObjectName(QStringLiteral("btnCancel"));
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, [this] {
        try {
            btnOKClick();
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    });
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    auto* closeButtons = new QHBoxLayout;
    closeButtons->addStretch(1);
    closeButtons->addWidget(FbtnOK);
    closeButtons->addWidget(FbtnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(FedtSoundFile);
    layout->addLayout(actionButtons);
    layout->addStretch(1);
    layout->addLayout(closeButtons);
    // Comes after the last widget is in the layout, since the size hint would otherwise be too
    // small for the content.
    setFixedSize(sizeHint());

    // The recently used sounds, the program's alarm and the default sound.
    QStringList items;
    TMRUItemsManager::LoadMRUSoundFiles(items);
    if (!items.contains(AlarmSoundFile))
        items.append(AlarmSoundFile);
    // Made relative first, so that it can be compared with the alarm name and the list items.
    const QString defaultSound =
        TEventTaskUtils::GetRelativeRemindSoundFile(TOptions::Sole()->DefaultRemindSoundFile());
    if (defaultSound != AlarmSoundFile && !items.contains(defaultSound))
        items.append(defaultSound);
    FedtSoundFile->addItems(items);
    SetTextForMRUEdit(
        FEventTaskBase ? TEventTaskUtils::GetRelativeRemindSoundFile(FEventTaskBase->RemindSoundFile()) : QString());
    TUIUtils::ConnectGuarded(FedtSoundFile, &QComboBox::editTextChanged, this,
                             [this] { edtSoundFilePropertiesChange(); });
    // The text was set before the signal was connected, so Play needs this call to get its first
    // state.
    edtSoundFilePropertiesChange();
}

TEventTaskSoundSettingForm::~TEventTaskSoundSettingForm() = default;

bool TEventTaskSoundSettingForm::Execute(TEventTaskBaseRec* AEventTaskBase, QWidget* AOwner)
{
    // The form is freed on return, even when an exception leaves the modal loop.
    std::unique_ptr<TEventTaskSoundSettingForm> form(
        TqvBaseForm::Create<TEventTaskSoundSettingForm>(TUIUtils::GetOwner(AOwner), AEventTaskBase));
    return form->ShowModal() == mrOk;
}

IReminderSoundPlayer& TEventTaskSoundSettingForm::SoundPlayer()
{
    // Looked up on every call, so a newly installed player is used from the next Play or Stop
    // onwards.
    if (IReminderSoundPlayer* installed = InstalledPlayer())
        return *installed;
    // made on first use and freed with the application
    static QPointer<TReminderSoundPlayer> player;
    // QPointer becomes null once the application has deleted the player, so a dead pointer is
    // never returned.
    if (!player) {
        player = new TReminderSoundPlayer;
        player->setParent(QCoreApplication::instance());
    }
    return *player;
}

// A caller can keep the returned pointer and pass it in again later to restore the earlier state.
IReminderSoundPlayer* TEventTaskSoundSettingForm::SetSoundPlayer(IReminderSoundPlayer* APlayer)
{
    IReminderSoundPlayer* previous = InstalledPlayer();
    InstalledPlayer() = APlayer;
    return previous;
}

bool TEventTaskSoundSettingForm::IsPlayableSoundFile(const QString& AFullPath)
{
    if (AFullPath.isEmpty())
        return false;
    // With an error code the check does not throw for a missing or unreadable path; it just
    // answers false.
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(AFullPath.toStdString()), error);
}

QString TEventTaskSoundSettingForm::CurrentFile() const
{
    // With " Alarm.wav " in the box, "Alarm.wav" is resolved to a full path. Blank text gives an
    // empty result and is not resolved at all.
    const QString text = FedtSoundFile->currentText().trimmed();
    return text.isEmpty() ? QString() : TEventTaskUtils::GetActualRemindSoundFile(text);
}

void TEventTaskSoundSettingForm::SetTextForMRUEdit(const QString& AText)
{
    // Matches the whole text with case, so "alarm.wav" and "Alarm.wav" are separate entries while
    // an exact repeat is not added again.
    if (!AText.isEmpty() && FedtSoundFile->findText(AText, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        FedtSoundFile->addItem(AText);
    FedtSoundFile->setEditText(AText);
}

void TEventTaskSoundSettingForm::edtSoundFilePropertiesChange()
{
    // Runs on each change of the text, so Play turns on as soon as the typed name resolves to a
    // playable file.
    FactPlaySound->setEnabled(IsPlayableSoundFile(CurrentFile()));
}

void TEventTaskSoundSettingForm::actBrowseExecute()
{
    // Browsing starts in the folder of the current file, or in the program's sound folder when the
    // box is empty.
    const QString current = CurrentFile();
    std::unique_ptr<TqvOpenDialog> dialog(TDialogFactory::CreateOpenSoundFileDialog(
        this, current.isEmpty() ? TAppInfo::SoundPath() : QFileInfo(current).absolutePath()));
    if (!current.isEmpty())
        dialog->SetFileName(current);
    // A cancelled dialog or an empty choice leaves the text as it was.
    if (!dialog->Execute() || dialog->FileName().isEmpty())
        return;
    SetTextForMRUEdit(TEventTaskUtils::GetRelativeRemindSoundFile(dialog->FileName()));
    edtSoundFilePropertiesChange();
}

void TEventTaskSoundSettingForm::actPlaySoundExecute()
{
    // The name may come from a record another user saved: only an existing
    // regular file goes to the player.
    const QString file = CurrentFile();
    // Checked again at the click, because the file may have vanished since Play was enabled; the
    // button is then brought up to date.
    if (!IsPlayableSoundFile(file)) {
        edtSoundFilePropertiesChange();
        return;
    }
    SoundPlayer().Play(file);
}

void TEventTaskSoundSettingForm::actStopSoundExecute()
{
    // The player is shared, so this also ends a sound that was started from an earlier dialog.
    SoundPlayer().Stop();
}

void TEventTaskSoundSettingForm::btnOKClick()
{
    // An empty box passes the check below and is stored as an empty name.
    const QString file = CurrentFile();
    if (!file.isEmpty() && !QFileInfo::exists(file)) {
        TMsgBoxUtils::ShowInfo(Format(TqvRSStore::Sole()->FileNotExistsErrorFmt(), file), this);
        return;
    }
    const QString stored = file.isEmpty() ? QString() : TEventTaskUtils::GetRelativeRemindSoundFile(file);
    // Without a record, OK still saves the default sound and the recent list.
    if (FEventTaskBase)
        FEventTaskBase->SetRemindSoundFile(stored);
    TOptions::Sole()->SetDefaultRemindSoundFile(stored);
    // Taken from the box, so files picked with Browse are included. A typed name is not in it yet
    // and is appended below.
    QStringList items;
    for (int i = 0; i < FedtSoundFile->count(); ++i)
        items.append(FedtSoundFile->itemText(i));
    if (!stored.isEmpty() && !items.contains(stored))
        items.append(stored);
    TMRUItemsManager::SaveMRUSoundFiles(items, false);
    // Comes last, so Execute answers true only after everything has been stored; an exception
    // before this point leaves the dialog open.
    done(mrOk);
}

#include "moc_EventTaskSoundSettingFrm.cpp"
