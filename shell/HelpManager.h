#pragma once

// The help topics of the work pages and of the connect-to-server dialog, read
// from the help-information file of the current language ("HelpInfo.ini"
// beside the language's help pages, else the English one), section
// "General". A missing key, a page kind without a topic and a record kind the
// table does not name give the empty topic. A record kind's editor window has
// a key of its own ("ContactEditor", ...); without it the editor shows the
// topic of the kind's record list.

#include "FileOptionTypes.h"

#include <QString>

#include <cstdint>
#include <memory>

class TMemIniFile;

class THelpManager {
public:
    // Opens the help-information file; raises EFOpenError when it exists but
    // cannot be read.
    THelpManager();
    ~THelpManager();
    THelpManager(const THelpManager&) = delete;
    THelpManager& operator=(const THelpManager&) = delete;

    // The topic of a work page; for the record lists AInfoTypeID chooses the
    // record kind.
    QString GetHelpTopicOfWorkPage(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID) const;
    // The topic of the editor window of a record kind.
    QString GetHelpTopicOfEditor(int32_t AInfoTypeID) const;
    QString GetDefaultTopic() const;
    QString GetConnectToServerTopic() const;
    // The file the topics were read from.
    QString FileName() const;

    // The same through a help manager made for the one question.
    static QString GetHelpTopic(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID);
    static QString GetEditorHelpTopic(int32_t AInfoTypeID);
    static QString GetDefaultHelpTopic();
    static QString GetConnectToServerHelpTopic();

private:
    QString Topic(const QString& AKey) const;

    std::unique_ptr<TMemIniFile> FHelpInfoFile;
};
