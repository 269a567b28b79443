#pragma once

// The help commands of the program's windows: the help window at the topic
// that the help-information file ("HelpInfo.ini") names for a work page, an
// editor window or the connect-to-server dialog. A help-information file that
// cannot be read is reported and the help opens at its first page; a help file
// that is missing or cannot be read is told to the user.

#include "FileOptionTypes.h"

#include <cstdint>

class QWidget;

class THelpCommands {
public:
    static bool ShowWorkPageHelp(TWorkPageKind AWorkPageKind, int32_t AInfoTypeID, QWidget* AOwner);
    static bool ShowEditorHelp(int32_t AInfoTypeID, QWidget* AOwner);
    static bool ShowDefaultHelp(QWidget* AOwner);
    static bool ShowConnectToServerHelp(QWidget* AOwner);
};
