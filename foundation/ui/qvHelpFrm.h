#pragma once

// The help window: the program's compressed help file (a Qt help file, .qch)
// with its contents, index and search on the left and the page shown on the
// right. One window exists at a time; THelpUtils::ShowHtmlHelp opens it.

#include "qvBaseFrm.h"

#include <QTextBrowser>
#include <QUrl>

#include <memory>

class QAction;
class QHelpEngine;
class QLineEdit;
class QSplitter;
class QTabWidget;
class QTemporaryDir;

// A help file opened for reading: the file registered in a help collection of
// its own in a temporary folder (removed with the object), so that nothing of
// the user's is written and two running programs do not share one.
class TqvHelpFile {
public:
    // Opens the file; Ok() tells whether it could be read and Error() why not.
    explicit TqvHelpFile(const QString& AFileName);
    ~TqvHelpFile();
    TqvHelpFile(const TqvHelpFile&) = delete;
    TqvHelpFile& operator=(const TqvHelpFile&) = delete;

    bool Ok() const { return FError.isEmpty(); }
    // Why the file cannot be shown, ready for the user (empty when it can).
    const QString& Error() const { return FError; }
    const QString& FileName() const { return FFileName; }
    // The engine over the file; nullptr when it could not be read.
    QHelpEngine* Engine() const { return FEngine.get(); }

    // The page of a topic: a page of the help file ("contacts.html"), with an
    // optional "#anchor". Invalid when the topic is empty or names no page of
    // the file.
    QUrl TopicUrl(const QString& ATopic) const;
    // The first page: "index.html" of the file, else its first page.
    QUrl HomeUrl() const;
    // Whether the URL names a page of the file.
    bool HasPage(const QUrl& AUrl) const;

private:
    QString FFileName;
    QString FError;
    QString FNamespace;
    QString FVirtualFolder;
    std::unique_ptr<QTemporaryDir> FCollectionFolder;
    std::unique_ptr<QHelpEngine> FEngine;
};

// The page view: a text browser that reads the pages, style sheets and
// pictures from the help file. Links to other places (web or mail addresses)
// are handed to the address opener; links of any other kind are ignored.
class TqvHelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    TqvHelpBrowser(QHelpEngine* AEngine, QWidget* AParent = nullptr);

    QVariant loadResource(int AType, const QUrl& AName) override;

protected:
    void doSetSource(const QUrl& AName, QTextDocument::ResourceType AType) override;

private:
    QHelpEngine* FEngine;
};

class TqvHelpForm : public TqvAppWindowBaseForm {
    Q_OBJECT
public:
    // Takes the help file, which must be Ok().
    TqvHelpForm(QWidget* AOwner, std::unique_ptr<TqvHelpFile> AHelpFile);
    ~TqvHelpForm() override;

    // Shows the window at the topic, else at the first page with the contents
    // in front; an open window for another help file is replaced. False, with
    // the reason in AError, when the help file is missing or cannot be read;
    // then no window is shown.
    static bool Execute(const QString& AHelpFile, const QString& ATopic, QWidget* AOwner = nullptr,
                        QString* AError = nullptr);
    // The open window; nullptr when there is none.
    static TqvHelpForm* GetForm();
    // Frees the open window (at program end, and in tests).
    static void FreeForm();

    // Shows a topic (see TqvHelpFile::TopicUrl); the first page when the topic
    // is empty or not in the file. Answers whether the topic itself is shown.
    bool ShowTopic(const QString& ATopic);

    const TqvHelpFile& HelpFile() const { return *FHelpFile; }
    QTabWidget* tabNavigation() const { return FtabNavigation; }
    QWidget* tsContents() const { return FtsContents; }
    QWidget* tsIndex() const { return FtsIndex; }
    QWidget* tsSearch() const { return FtsSearch; }
    QLineEdit* edtIndexFilter() const { return FedtIndexFilter; }
    TqvHelpBrowser* brwTopic() const { return FbrwTopic; }
    QAction* actBack() const { return FactBack; }
    QAction* actForward() const { return FactForward; }
    QAction* actHome() const { return FactHome; }

private:
    void ShowUrl(const QUrl& AUrl);
    void UpdateCaption();
    // Selects the page shown in the contents.
    void SyncContents();

    std::unique_ptr<TqvHelpFile> FHelpFile;
    QSplitter* FspltrMain = nullptr;
    QTabWidget* FtabNavigation = nullptr;
    QWidget* FtsContents = nullptr;
    QWidget* FtsIndex = nullptr;
    QWidget* FtsSearch = nullptr;
    QLineEdit* FedtIndexFilter = nullptr;
    TqvHelpBrowser* FbrwTopic = nullptr;
    QAction* FactBack = nullptr;
    QAction* FactForward = nullptr;
    QAction* FactHome = nullptr;
};
