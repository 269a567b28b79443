/*
 * Builds the option pages' section lines, labels and drop-down lists under the parent passed in,
 * each with its object name and ready for the page to place.
 */
#include "OptionsPageWidgets.h"

#include "qvGroupLine.h"

#include <QComboBox>
#include <QLabel>

TqvGroupLine* TOptionsPageWidgets::GroupLine(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* line = new TqvGroupLine(AParent);
    line->setObjectName(QLatin1String(AName));
    line->SetCaption(ACaption);
    return line;
}

QLabel* TOptionsPageWidgets::Label(QWidget* AParent, const char* AName, const QString& ACaption, QWidget* ABuddy)
{
    // ACaption marks its accelerator with an ampersand, which Qt acts on once a buddy is set.
    auto* label = new QLabel(ACaption, AParent);
    label->setObjectName(QLatin1String(AName));
    if (ABuddy)
        label->setBuddy(ABuddy);
    return label;
}

QComboBox* TOptionsPageWidgets::DropDownList(QWidget* AParent, const char* AName)
{
    auto* list = new QComboBox(AParent);
    list->setObjectName(QLatin1String(AName));
    list->setEditable(false);
    return list;
}
