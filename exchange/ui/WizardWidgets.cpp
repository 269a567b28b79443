#include "WizardWidgets.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

QLabel* TWizardWidgets::AddCaptionAndValue(QGridLayout* ALayout, int ARow, const QString& ACaption,
                                           const QString& AValueName)
{
    auto* caption = new QLabel(ACaption);
    QFont font = caption->font();
    font.setBold(true);
    caption->setFont(font);
    auto* value = new QLabel;
    value->setObjectName(AValueName);
    value->setTextFormat(Qt::PlainText);
    value->setStyleSheet(QStringLiteral("color: purple;"));
    ALayout->addWidget(caption, ARow, 0);
    ALayout->addWidget(value, ARow, 1);
    return value;
}

void TWizardWidgets::AddRunProgress(QVBoxLayout* ALayout, const QString& APrompt, const QString& AProgressName,
                                    QLabel*& APromptLabel, QProgressBar*& AProgressBar)
{
    APromptLabel = new QLabel(APrompt);
    APromptLabel->setObjectName(QStringLiteral("lblPrompt"));
    APromptLabel->setWordWrap(true);
    APromptLabel->setVisible(false);
    ALayout->addWidget(APromptLabel);
    AProgressBar = new QProgressBar;
    AProgressBar->setObjectName(AProgressName);
    AProgressBar->setVisible(false);
    ALayout->addWidget(AProgressBar);
    ALayout->addStretch();
}

QPushButton* TWizardWidgets::Button(const QString& ACaption, const QString& AName)
{
    auto* result = new QPushButton(ACaption);
    result->setObjectName(AName);
    return result;
}

QHBoxLayout* TWizardWidgets::ButtonRow(std::initializer_list<QPushButton*> AButtons)
{
    auto* result = new QHBoxLayout;
    result->addStretch();
    for (QPushButton* button : AButtons) {
        button->setAutoDefault(false);
        result->addWidget(button);
    }
    return result;
}
