#include "HelpManager.h"

#include "IniFiles.h"
#include "InfoObject.h"
#include "Local.h"

namespace {

// The record lists' keys, in the order their kinds are compared.
struct TInfoTopic {
    const char* ClassName;
    const char* Key;
};

const TInfoTopic InfoTopics[] = {
    {"TContact", "ContactView"},
    {"TEvent", "EventView"},
    {"TTask", "TaskView"},
    {"TDiary", "DiaryView"},
    {"TStickyNote", "StickyNoteView"},
    {"TNote", "NoteView"},
    {"TPassword", "PasswordView"},
    {"TSoftRegCode", "SoftRegCodeView"},
    {"TEmailAccount", "EmailAccountView"},
    {"TFTPAccount", "FTPAccountView"},
    {"TFavoriteURL", "FavoriteURLView"},
};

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
        for (const TInfoTopic& topic : InfoTopics)
            if (TInfoClassInfo::InfoTypeIDOfClassName(QString::fromLatin1(topic.ClassName)) == AInfoTypeID)
                return Topic(QString::fromLatin1(topic.Key));
        return QString();
    }
    return QString();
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

QString THelpManager::GetDefaultHelpTopic()
{
    return THelpManager().GetDefaultTopic();
}

QString THelpManager::GetConnectToServerHelpTopic()
{
    return THelpManager().GetConnectToServerTopic();
}
