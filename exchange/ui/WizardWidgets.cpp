/*
 * Builds small groups of wizard widgets and checks a file name typed by hand. The widgets are made
 * without a parent; Qt gives them one once their layout is installed on a widget. The name check
 * turns the text step by step into a full path with native separators, and an empty result means
 * it was refused or the user declined to overwrite.
 */
#include "WizardWidgets.h"

#include "Format.h"
#include "XoMultiLang.h"
#include "qvDialogs.h"
#include "qvMsgBoxUtils.h"
#include "qvRSStore.h"

#include <QDir>
#include <QFileInfo>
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
    // Plain text shows a value such as "<b>x" literally instead of rendering it as markup.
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
    // Label and bar start hidden; the caller shows them through the two reference parameters.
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
        // Inside a QDialog an auto-default button could be pressed by Enter.
        button->setAutoDefault(false);
        result->addWidget(button);
    }
    return result;
}

QString TWizardWidgets::CheckTypedFileName(const TqvFileDialog& AChooser, const QString& AText, QWidget* AOwner)
{
    TXoRSStore* t = TXoRSStore::Sole();
    QString path = AText;
    // Only the tilde is dropped, so "~/a.txt" becomes the home path plus "/a.txt"; "~bob/a.txt" is
    // not expanded and is refused as relative.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    if (QDir::isRelativePath(path)) {
        TMsgBoxUtils::ShowInfo(Format(t->TypedFileNameNotWholePathFmt(), AText), AOwner);
        return QString();
    }
    // Must run before cleanPath, which strips a trailing slash and would let "/tmp/new/" pass as a
    // file called "new".
    if (path.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir()) {
        TMsgBoxUtils::ShowInfo(Format(t->TypedFileNameIsFolderFmt(), AText), AOwner);
        return QString();
    }
    path = QDir::cleanPath(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        TMsgBoxUtils::ShowInfo(Format(t->FolderNotExistsFmt(), QDir::toNativeSeparators(folder)), AOwner);
        return QString();
    }
    if (AChooser.IsSaveDialog()) {
        // With the default extension "csv", "report" becomes "report.csv", while "report.v2"
        // already has a suffix and stays.
        if (QFileInfo(path).suffix().isEmpty() && !AChooser.DefaultExt().isEmpty())
            path += QLatin1Char('.') + AChooser.DefaultExt();
        // Tested again because the added extension may have produced the name of an existing
        // folder.
        if (QFileInfo(path).isDir()) {
            TMsgBoxUtils::ShowInfo(Format(t->TypedFileNameIsFolderFmt(), QDir::toNativeSeparators(path)), AOwner);
            return QString();
        }
        // Asked after the extension is added, so the question names the final path.
        if (QFileInfo::exists(path) && AChooser.Options().Contains(TOpenOption::ofOverwritePrompt) &&
            !TMsgBoxUtils::ShowYesNo(Format(t->OverwriteFilePromptFmt(), QDir::toNativeSeparators(path)),
                                     TMsgBoxResult::mbrNo, AOwner))
            return QString();
    } else if (AChooser.Options().Contains(TOpenOption::ofFileMustExist) && !QFileInfo(path).isFile()) {
        TMsgBoxUtils::ShowInfo(Format(TqvRSStore::Sole()->FileNotExistsErrorFmt(), QDir::toNativeSeparators(path)),
                               AOwner);
        return QString();
    }
    return QDir::toNativeSeparators(path);
}
