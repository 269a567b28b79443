/*
 * Opens a Qt help file and shows it in a single window with contents, index, search and a page
 * view. Execute opens and checks the file first, hands it to a new form or reuses the open one,
 * and then shows the topic. Choices in the navigation tabs end in ShowUrl, which sets the
 * browser's source; the browser reads the page from the engine, and its sourceChanged signal
 * updates the caption and the contents selection. The engine belongs to the help file object,
 * which the form owns, so the widgets that use it must be destroyed first.
 */
#include "qvHelpFrm.h"

#include "Format.h"
#include "StateKeepers.h"
#include "qvAddressOpener.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QFileInfo>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString HelpScheme = QStringLiteral("qthelp");

// The pointer lives in a function so that it is created on first use. Being a QPointer, it turns
// null when the form is destroyed, and GetForm then reports no window.
QPointer<TqvHelpForm>& OpenForm()
{
    static QPointer<TqvHelpForm> form;
    [[maybe_unused]] static const bool kept = KeepState(form);
    return form;
}

QString Unreadable(const QString& AFileName, const QString& AReason)
{
    return Format(TqvRSStore::Sole()->HelpFileUnreadableFmt(), AFileName, AReason);
}

} // namespace

// ---- TqvHelpFile --------------------------------------------------------------------------------

TqvHelpFile::TqvHelpFile(const QString& AFileName)
    : FFileName(AFileName.isEmpty() ? QString() : QFileInfo(AFileName).absoluteFilePath())
{
    // The message names the file as the caller gave it, since FFileName may be empty here.
    if (FFileName.isEmpty() || !QFileInfo(FFileName).isFile()) {
        FError = Format(TqvRSStore::Sole()->HelpFileNotFoundFmt(), AFileName);
        return;
    }
    FNamespace = QHelpEngineCore::namespaceName(FFileName);
    if (FNamespace.isEmpty()) {
        FError = Unreadable(FFileName, QStringLiteral("It is not a help file, or it cannot be opened."));
        return;
    }
    // The folder is declared before the engine in the class, so it is destroyed after it: the
    // engine lets go of its collection file before the folder is removed.
    FCollectionFolder = std::make_unique<QTemporaryDir>();
    if (!FCollectionFolder->isValid()) {
        FError = Unreadable(FFileName, FCollectionFolder->errorString());
        return;
    }
    FEngine = std::make_unique<QHelpEngine>(FCollectionFolder->filePath(QStringLiteral("help.qhc")));
    // Registering the documentation writes to the new collection, so the engine must be writable
    // before setupData runs.
    FEngine->setReadOnly(false);
    FEngine->setUsesFilterEngine(true);
    if (!FEngine->setupData() || !FEngine->registerDocumentation(FFileName)) {
        // The reason has to be read before the reset, because the engine holds it. Dropping the
        // engine then makes Engine() return nullptr for a file that failed.
        FError = Unreadable(FFileName, FEngine->error());
        FEngine.reset();
        return;
    }
    const QList<QUrl> pages = FEngine->files(FNamespace, QString(), QStringLiteral("html"));
    if (pages.isEmpty()) {
        FError = Unreadable(FFileName, QStringLiteral("It has no pages."));
        FEngine.reset();
        return;
    }
    // the pages' virtual folder: the first part of their path
    FVirtualFolder = pages.first().path().section(QLatin1Char('/'), 1, 1);
}

// Defined here because the header only forward-declares QHelpEngine and QTemporaryDir, and the
// unique pointers need the complete types to delete them.
TqvHelpFile::~TqvHelpFile() = default;

// QUrl keeps hosts in lower case, so the namespace is lowered to match. The anchor is not part of
// the stored file's name and is removed for the lookup. A file without content counts as not
// there.
bool TqvHelpFile::HasPage(const QUrl& AUrl) const
{
    return FEngine && AUrl.scheme() == HelpScheme && AUrl.host() == FNamespace.toLower() &&
           !FEngine->fileData(AUrl.adjusted(QUrl::RemoveFragment)).isEmpty();
}

QUrl TqvHelpFile::TopicUrl(const QString& ATopic) const
{
    const QString topic = ATopic.trimmed();
    if (!FEngine || topic.isEmpty())
        return QUrl();
    const QUrl folder(HelpScheme + QStringLiteral("://") + FNamespace + QLatin1Char('/') + FVirtualFolder +
                      QLatin1Char('/'));
    const QUrl url = folder.resolved(QUrl(topic));
    return HasPage(url) ? url : QUrl();
}

QUrl TqvHelpFile::HomeUrl() const
{
    if (!FEngine)
        return QUrl();
    const QUrl index = TopicUrl(QStringLiteral("index.html"));
    if (index.isValid())
        return index;
    const QList<QUrl> pages = FEngine->files(FNamespace, QString(), QStringLiteral("html"));
    return pages.isEmpty() ? QUrl() : pages.first();
}

// ---- TqvHelpBrowser -----------------------------------------------------------------------------

TqvHelpBrowser::TqvHelpBrowser(QHelpEngine* AEngine, QWidget* AParent) : QTextBrowser(AParent), FEngine(AEngine)
{
    // With external opening off and link opening on, a clicked link of either kind goes through
    // setSource to doSetSource, where the scheme decides what happens.
    setOpenExternalLinks(false);
    setOpenLinks(true);
}

QVariant TqvHelpBrowser::loadResource(int AType, const QUrl& AName)
{
    if (AName.scheme() == HelpScheme)
        return FEngine->fileData(AName.adjusted(QUrl::RemoveFragment));
    // nothing outside the help file is read into a page
    (void)AType;
    return QVariant();
}

void TqvHelpBrowser::doSetSource(const QUrl& AName, QTextDocument::ResourceType AType)
{
    // Relative links, such as a bare "#anchor", belong to the page shown, and the base class
    // resolves them. Other links never reach the base class, so the current page and the history
    // stay as they are.
    if (AName.scheme() == HelpScheme || AName.isRelative()) {
        QTextBrowser::doSetSource(AName, AType);
        return;
    }
    const QString scheme = AName.scheme();
    if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https") || scheme == QStringLiteral("mailto"))
        TAddressOpener::OpenAddress(AName.toString());
}

// ---- TqvHelpForm --------------------------------------------------------------------------------

TqvHelpForm::TqvHelpForm(QWidget* AOwner, std::unique_ptr<TqvHelpFile> AHelpFile)
    : TqvAppWindowBaseForm(AOwner), FHelpFile(std::move(AHelpFile))
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("Help"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // Closing the window deletes it, so a later Execute builds a new form and opens the help file
    // again.
    setAttribute(Qt::WA_DeleteOnClose);
    QHelpEngine* engine = FHelpFile->Engine();

    auto action = [this](const char* AName, const char* ACaption, QKeySequence AKey) {
        auto* result = new QAction(QString::fromLatin1(ACaption), this);
        result->setObjectName(QString::fromLatin1(AName));
        result->setShortcut(AKey);
        return result;
    };
    FactBack = action("actBack", "&Back", QKeySequence::Back);
    FactForward = action("actForward", "&Forward", QKeySequence::Forward);
    FactHome = action("actHome", "&Home", QKeySequence(Qt::ALT | Qt::Key_Home));
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("tbHelp"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar->addAction(FactBack);
    toolbar->addAction(FactForward);
    toolbar->addAction(FactHome);

    FspltrMain = new QSplitter(Qt::Horizontal, this);
    FspltrMain->setObjectName(QStringLiteral("spltrMain"));
    FtabNavigation = new QTabWidget(FspltrMain);
    FtabNavigation->setObjectName(QStringLiteral("tabNavigation"));

    FtsContents = new QWidget(FtabNavigation);
    FtsContents->setObjectName(QStringLiteral("tsContents"));
    auto* contentsLayout = new QVBoxLayout(FtsContents);
    contentsLayout->setContentsMargins(2, 2, 2, 2);
    // The engine creates this widget and hands out the same one on later calls. Adding it to the
    // layout makes it a child of the Contents tab, where SyncContents looks for it.
    QHelpContentWidget* contents = engine->contentWidget();
    contents->setObjectName(QStringLiteral("tvContents"));
    contentsLayout->addWidget(contents);
    FtabNavigation->addTab(FtsContents, QStringLiteral("&Contents"));

    FtsIndex = new QWidget(FtabNavigation);
    FtsIndex->setObjectName(QStringLiteral("tsIndex"));
    auto* indexLayout = new QVBoxLayout(FtsIndex);
    indexLayout->setContentsMargins(2, 2, 2, 2);
    FedtIndexFilter = new QLineEdit(FtsIndex);
    FedtIndexFilter->setObjectName(QStringLiteral("edtIndexFilter"));
    FedtIndexFilter->setPlaceholderText(QStringLiteral("Type a keyword to find"));
    FedtIndexFilter->setClearButtonEnabled(true);
    QHelpIndexWidget* index = engine->indexWidget();
    index->setObjectName(QStringLiteral("lvIndex"));
    indexLayout->addWidget(FedtIndexFilter);
    indexLayout->addWidget(index);
    FtabNavigation->addTab(FtsIndex, QStringLiteral("&Index"));

    FtsSearch = new QWidget(FtabNavigation);
    FtsSearch->setObjectName(QStringLiteral("tsSearch"));
    auto* searchLayout = new QVBoxLayout(FtsSearch);
    searchLayout->setContentsMargins(2, 2, 2, 2);
    QHelpSearchEngine* search = engine->searchEngine();
    QHelpSearchQueryWidget* query = search->queryWidget();
    query->setObjectName(QStringLiteral("edtSearchQuery"));
    QHelpSearchResultWidget* results = search->resultWidget();
    results->setObjectName(QStringLiteral("lvSearchResults"));
    searchLayout->addWidget(query);
    searchLayout->addWidget(results, 1);
    FtabNavigation->addTab(FtsSearch, QStringLiteral("&Search"));

    FbrwTopic = new TqvHelpBrowser(engine, FspltrMain);
    FbrwTopic->setObjectName(QStringLiteral("brwTopic"));
    // Adding both in this order puts the navigation at index 0 and the page at index 1, which the
    // stretch factors and sizes below rely on. Extra width goes to the page.
    FspltrMain->addWidget(FtabNavigation);
    FspltrMain->addWidget(FbrwTopic);
    FspltrMain->setStretchFactor(0, 0);
    FspltrMain->setStretchFactor(1, 1);
    FspltrMain->setSizes({260, 640});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(toolbar);
    layout->addWidget(FspltrMain, 1);
    resize(900, 620);

    TUIUtils::ConnectGuarded(contents, &QHelpContentWidget::linkActivated, this, &TqvHelpForm::ShowUrl);
    TUIUtils::ConnectGuarded(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& ADocument, const QString&) { ShowUrl(ADocument.url); });
    // Qt uses this signal for a keyword that leads to several pages; the first of them is shown
    // without asking.
    TUIUtils::ConnectGuarded(index, &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink>& ADocuments, const QString&) {
                if (!ADocuments.isEmpty())
                    ShowUrl(ADocuments.first().url);
            });
    TUIUtils::ConnectGuarded(FedtIndexFilter, &QLineEdit::textChanged, index,
            [index](const QString& AText) { index->filterIndices(AText); });
    TUIUtils::ConnectGuarded(FedtIndexFilter, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    // The query widget only announces that a search was asked for; the engine has to be started
    // with its input.
    TUIUtils::ConnectGuarded(query, &QHelpSearchQueryWidget::search, search, [search, query] { search->search(query->searchInput()); });
    TUIUtils::ConnectGuarded(results, &QHelpSearchResultWidget::requestShowLink, this, &TqvHelpForm::ShowUrl);
    TUIUtils::ConnectGuarded(FactBack, &QAction::triggered, FbrwTopic, &QTextBrowser::backward);
    TUIUtils::ConnectGuarded(FactForward, &QAction::triggered, FbrwTopic, &QTextBrowser::forward);
    TUIUtils::ConnectGuarded(FactHome, &QAction::triggered, this, [this] { ShowUrl(FHelpFile->HomeUrl()); });
    TUIUtils::ConnectGuarded(FbrwTopic, &QTextBrowser::backwardAvailable, FactBack, &QAction::setEnabled);
    TUIUtils::ConnectGuarded(FbrwTopic, &QTextBrowser::forwardAvailable, FactForward, &QAction::setEnabled);
    // This signal follows link clicks, Back and Forward as well as ShowUrl, so the caption and the
    // contents selection keep up however the page was reached.
    TUIUtils::ConnectGuarded(FbrwTopic, &QTextBrowser::sourceChanged, this, [this] {
        UpdateCaption();
        SyncContents();
    });
    // the first level of the contents open, with the page shown selected
    TUIUtils::ConnectGuarded(engine->contentModel(), &QHelpContentModel::contentsCreated, this, [this, contents] {
        contents->expandToDepth(0);
        // The contents are built in the background and may arrive after the first page is shown,
        // when the earlier selection found nothing.
        SyncContents();
    });
    // The browser reports only changes in its history, so both actions start disabled.
    FactBack->setEnabled(false);
    FactForward->setEnabled(false);

    // the full-text index is built in the background on first use
    search->reindexDocumentation();
    OpenForm() = this;
}

// The splitter is deleted by hand because the base class would delete it only after the members,
// and with them the engine, are gone. Its deletion also takes it off the form's child list, so it
// is not deleted twice. OpenForm is cleared first, and only if it still points to this form.
TqvHelpForm::~TqvHelpForm()
{
    if (OpenForm() == this)
        OpenForm() = nullptr;
    // the engine's widgets go before the engine
    delete FspltrMain;
}

bool TqvHelpForm::Execute(const QString& AHelpFile, const QString& ATopic, QWidget* AOwner, QString* AError)
{
    // Made absolute in the same way as in TqvHelpFile, so that the two names can be compared as
    // text.
    const QString fileName = AHelpFile.isEmpty() ? QString() : QFileInfo(AHelpFile).absoluteFilePath();
    TqvHelpForm* form = GetForm();
    // A window whose file has since disappeared is freed too; opening the file again below then
    // reports the error.
    if (form && (form->HelpFile().FileName() != fileName || !QFileInfo(fileName).isFile())) {
        FreeForm();
        form = nullptr;
    }
    if (!form) {
        // The file is opened before any form exists, so a failure leaves no new window behind.
        auto helpFile = std::make_unique<TqvHelpFile>(AHelpFile);
        if (!helpFile->Ok()) {
            if (AError)
                *AError = helpFile->Error();
            return false;
        }
        form = TqvBaseForm::Create<TqvHelpForm>(TUIUtils::GetOwner(AOwner, TAlternateOwner::aoMainForm),
                                                 std::move(helpFile));
        // Only a new window is centred; a reused one stays where the user put it. On an available
        // area of 1920 by 1040 starting at 0,0, a 900 by 620 form moves to 959 - 449 = 510 and 519
        // - 309 = 210.
        if (QScreen* screen = form->screen())
            form->move(screen->availableGeometry().center() - form->rect().center());
    }
    // The answer is not used: a missing topic falls back to the first page, and Execute still
    // succeeds.
    form->ShowTopic(ATopic);
    TUIUtils::ShowForm(form);
    form->raise();
    form->activateWindow();
    return true;
}

TqvHelpForm* TqvHelpForm::GetForm()
{
    return OpenForm().data();
}

void TqvHelpForm::FreeForm()
{
    // Deletes at once, so Execute can create the next form straight away. Without an open window
    // this deletes a null pointer, which does nothing.
    delete OpenForm().data();
}

bool TqvHelpForm::ShowTopic(const QString& ATopic)
{
    const QUrl url = FHelpFile->TopicUrl(ATopic);
    if (url.isValid()) {
        ShowUrl(url);
        return true;
    }
    ShowUrl(FHelpFile->HomeUrl());
    // Only the fallback brings the contents forward; a topic that was found leaves the user's tab
    // alone.
    FtabNavigation->setCurrentWidget(FtsContents);
    return false;
}

void TqvHelpForm::ShowUrl(const QUrl& AUrl)
{
    // An invalid URL, such as HomeUrl gives when there is no page, leaves the current page in
    // place.
    if (AUrl.isValid())
        FbrwTopic->setSource(AUrl);
}

void TqvHelpForm::SyncContents()
{
    // The page is looked up without its anchor. If the contents do not list it, the old selection
    // stays. Setting the current index does not activate the link, so this does not load the page
    // again.
    auto* contents = FtsContents->findChild<QHelpContentWidget*>();
    const QModelIndex index = contents ? contents->indexOf(FbrwTopic->source().adjusted(QUrl::RemoveFragment))
                                       : QModelIndex();
    if (index.isValid())
        contents->setCurrentIndex(index);
}

void TqvHelpForm::UpdateCaption()
{
    // A page titled "Contacts" gives "Contacts - Help".
    const QString title = FbrwTopic->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title + QStringLiteral(" - Help"));
}

#include "moc_qvHelpFrm.cpp"
