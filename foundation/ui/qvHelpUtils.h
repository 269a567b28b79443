#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The help: HTML pages opened in the user's browser or help viewer.
class THelpUtils {
public:
    // Nothing to set up or tear down for HTML help; kept so that start-up and
    // shut-down read as before.
    static void InitializeHtmlHelp();
    static void UnInitializeHtmlHelp();
    // Opens the help: nothing when AHelpFile does not exist. With a topic (a
    // page relative to the help file's folder, optionally with "#anchor") that
    // exists, that page; otherwise, or when it cannot be opened, the help
    // file's own page. Answers whether a page was opened.
    static bool ShowHtmlHelp(const QString& AHelpFile, const QString& ATopic);
    // The URL of the page ShowHtmlHelp opens first; empty when the help file
    // does not exist.
    static QUrl TopicUrl(const QString& AHelpFile, const QString& ATopic);

    // How pages are opened (the desktop's browser by default); tests install
    // their own so that nothing is launched.
    static void SetUrlOpener(std::function<bool(const QUrl&)> AOpener);
};
