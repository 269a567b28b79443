#pragma once

// Widgets the import and export wizards build alike: the facts of the run
// step, its prompt and progress bar, the row of step buttons, and the check of
// a file name typed into their file box.

#include <QString>

#include <initializer_list>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;
class TqvFileDialog;

class TWizardWidgets {
public:
    // A caption in bold and its value in purple beside it, in row ARow;
    // answers the value's label.
    static QLabel* AddCaptionAndValue(QGridLayout* ALayout, int ARow, const QString& ACaption,
                                      const QString& AValueName);
    // The run's prompt and progress bar, both hidden until the run starts,
    // appended to ALayout.
    static void AddRunProgress(QVBoxLayout* ALayout, const QString& APrompt, const QString& AProgressName,
                               QLabel*& APromptLabel, QProgressBar*& AProgressBar);
    // A push button named so.
    static QPushButton* Button(const QString& ACaption, const QString& AName);
    // The buttons right-aligned in a row, none of them a default button.
    static QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> AButtons);
    // A file name the user typed instead of choosing one with AChooser, checked
    // as the chooser checks its answer: the whole path (a leading "~" is the
    // home folder) of a file, not of a folder, in a folder that exists; to
    // open, a file that exists (ofFileMustExist); to save, the chooser's
    // default extension added to a name without one, and an existing file
    // taken only when the user agrees to replace it (ofOverwritePrompt). The
    // path, or empty after telling the user (a box owned by AOwner) what is
    // wrong.
    static QString CheckTypedFileName(const TqvFileDialog& AChooser, const QString& AText, QWidget* AOwner);
};
