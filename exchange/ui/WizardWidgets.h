#pragma once

// Widgets the import and export wizards build alike: the facts of the run
// step, its prompt and progress bar, and the row of step buttons.

#include <QString>

#include <initializer_list>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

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
};
