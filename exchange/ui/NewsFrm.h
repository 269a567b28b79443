#pragma once

// The news window and the program's side of the news centre.
//
// TNewsForm shows one news entry: the entry's title as caption, its content in
// a read-only box and its link text as a link that opens the entry's address
// (http and https only) and closes the window. At most one news window exists;
// giving it an entry marks that entry as read at once, so it shows once. Every
// downloaded text is shown as plain text.
//
// TXoNewsListener answers the centre from the program's settings: the addresses
// of "Local.ini"/"Links.ini", the options' next dates and the update option,
// the installation report, and whether nothing modal is open.

#include "HasNewSoftVersionPromptFrm.h"
#include "qvNewsCenter.h"

#include <QPointer>

class QPlainTextEdit;

class TNewsForm : public TqvAppWindowBaseForm {
    Q_OBJECT
public:
    explicit TNewsForm(QWidget* AOwner = nullptr);

    // Shows the one news window with the entry (an existing one is shown,
    // restored and raised); AStore, when given, forgets the entry at once.
    static TNewsForm* Execute(const TqvNewsEntryPtr& ANews, QWidget* AOwner = nullptr,
                              const TqvInlineNewsManager* AStore = nullptr);
    static TNewsForm* Instance();

    void SetNewsEntry(const TqvNewsEntryPtr& ANews, const TqvInlineNewsManager* AStore = nullptr);
    const TqvNewsEntryPtr& NewsEntry() const { return FNews; }

    QPlainTextEdit* mmoContent() const { return FmmoContent; }
    TqvPromptLinkLabel* lblLink() const { return FlblLink; }

protected:
    void FontChanged() override;

private:
    TqvNewsEntryPtr FNews;
    QPlainTextEdit* FmmoContent = nullptr;
    TqvPromptLinkLabel* FlblLink = nullptr;
    static QPointer<TNewsForm> FInstance;
};

class TXoNewsListener : public TqvNewsListener {
public:
    bool CanShowNewsNow() override;
    QString GetNewsInfoURL() override;
    QString GetLatestVerInfoFileURL() override;
    bool CheckForUpdatesAtStartup() override;
    void SetCheckForUpdatesNextDate(TDateTime AValue) override;
    bool CheckForNewsAtStartup() override;
    void SetCheckForNewsNextDate(TDateTime AValue) override;
    QString GetInstStatURLFileName() override;
    QString GetInstStatURL() override;
    void MarkInstStatSuccess() override;
};

// Installs the news window and the new-version prompt as the centre's shower.
void RegisterNewsCenterUI();
void UnregisterNewsCenterUI();
