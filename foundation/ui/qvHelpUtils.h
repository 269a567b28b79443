#pragma once

#include <QString>

class QWidget;

// The help: the program's compressed help file, shown in the help window
// (TqvHelpForm) at a topic.
class THelpUtils {
public:
    // Nothing to set up for the help; kept so that start-up reads as before.
    static void InitializeHtmlHelp();
    // Frees the help window.
    static void UnInitializeHtmlHelp();
    // Opens the help window on AHelpFile: with a topic (a page of the help
    // file, optionally with "#anchor") that the file has, at that page;
    // otherwise at its first page with the contents in front. Answers false,
    // with the reason ready for the user in AError, when the file is missing
    // or cannot be read; nothing is shown then.
    static bool ShowHtmlHelp(const QString& AHelpFile, const QString& ATopic, QString* AError = nullptr);
    // ShowHtmlHelp for a command of the user: when the help cannot be shown,
    // the reason is shown in an error box over AOwner. Answers whether the
    // help is shown.
    static bool ShowHelp(const QString& AHelpFile, const QString& ATopic, QWidget* AOwner = nullptr);
};
