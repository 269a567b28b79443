#include "HelpManager.h"

#include "IniFiles.h"
#include "InfoObject.h"
#include "Local.h"

namespace {

// The record lists' keys, in the order their kinds are compared.
struct TInfoTopic {
    const char* ClassName;
    const char* Key;
    const char* EditorKey;
};

const TInfoTopic InfoTopics[] = {
    {"TContact", "ContactView", "ContactEditor"},
    {"TEvent", "EventView", "EventEditor"},
    {"TTask", "TaskView", "TaskEditor"},
    {"TDiary", "DiaryView", "DiaryEditor"},
    {"TStickyNote", "StickyNoteView", "StickyNoteEditor"},
    {"TNote", "NoteView", "NoteEditor"},
    {"TPassword", "PasswordView", "PasswordEditor"},
    {"TSoftRegCode", "SoftRegCodeView", "SoftRegCodeEditor"},
    {"TEmailAccount", "EmailAccountView", "EmailAccountEditor"},
    {"TFTPAccount", "FTPAccountView", "FTPAccountEditor"},
    {"TFavoriteURL", "FavoriteURLView", "FavoriteURLEditor"},
};

// The entry of a record kind; nullptr for a kind the table does not name.
const TInfoTopic* InfoTopicOf(int32_t AInfoTypeID)
{
    for (const TInfoTopic& topic : InfoTopics)
        if (TInfoClassInfo::InfoTypeIDOfClassName(QString::fromLatin1(topic.ClassName)) == AInfoTypeID)
            return &topic;
    return nullptr;
}

} // namespace

THelpManager::THelpManager() : FHelpInfoFile(std::make_unique<TMemIniFile>(TLocal::GetHelpInfoFile())) {}

THelpManager::~THelpManager() = default;

QString THelpManager::FileName() const
{
    return FHelpInfoFile->FileName();
}

QString THelpManager::Topic(const QString& AKey) const
{
    return FHelpInfoFile->ReadString(QStringLiteral("General"), AKey, QString());
}

QString THelpManager::GetHelpTopicOfWorkPage(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID) const
{
    switch (AWorkPageKind) {
    case TWorkPageKind::wpkToday:
        return Topic(QStringLiteral("TodayView"));
    case TWorkPageKind::wpkCalendar:
        return Topic(QStringLiteral("CalendarView"));
    case TWorkPageKind::wpkAdvancedFind:
        return Topic(QStringLiteral("AdvancedFind"));
    case TWorkPageKind::wpkRecycleBin:
        return Topic(QStringLiteral("RecycleBin"));
    case TWorkPageKind::wpkInfo:
        if (const TInfoTopic* topic = InfoTopicOf(AInfoTypeID))
            return Topic(QString::fromLatin1(topic->Key));
        return QString();
    }
    return QString();
}

QString THelpManager::GetHelpTopicOfEditor(int32_t AInfoTypeID) const
{
    const TInfoTopic* topic = InfoTopicOf(AInfoTypeID);
    if (!topic)
        return QString();
    const QString editorTopic = Topic(QString::fromLatin1(topic->EditorKey));
    return editorTopic.isEmpty() ? Topic(QString::fromLatin1(topic->Key)) : editorTopic;
}

QString THelpManager::GetDefaultTopic() const
{
    return Topic(QStringLiteral("Default"));
}

QString THelpManager::GetConnectToServerTopic() const
{
    return Topic(QStringLiteral("ConnectToServer"));
}

QString THelpManager::GetHelpTopic(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID)
{
    return THelpManager().GetHelpTopicOfWorkPage(AWorkPageKind, AInfoTypeID);
}

QString THelpManager::GetEditorHelpTopic(int32_t AInfoTypeID)
{
    return THelpManager().GetHelpTopicOfEditor(AInfoTypeID);
}

QString THelpManager::GetDefaultHelpTopic()
{
    return THelpManager().GetDefaultTopic();
}

QString THelpManager::GetConnectToServerHelpTopic()
{
    return THelpManager().GetConnectToServerTopic();
}
