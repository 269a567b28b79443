#pragma once

// Small builders the option pages share: named section lines, labels bound to
// their controls, and drop-down lists.

#include <QString>

class QComboBox;
class QLabel;
class QWidget;
class TqvGroupLine;

class TOptionsPageWidgets {
public:
    TOptionsPageWidgets() = delete;

    // A section heading line with its caption.
    static TqvGroupLine* GroupLine(QWidget* AParent, const char* AName, const QString& ACaption);
    // A label whose accelerator focuses ABuddy (none when nullptr).
    static QLabel* Label(QWidget* AParent, const char* AName, const QString& ACaption, QWidget* ABuddy = nullptr);
    // A drop-down list whose text cannot be typed.
    static QComboBox* DropDownList(QWidget* AParent, const char* AName);
};
