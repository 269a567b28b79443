// Renders a base form with a message dialog over it into PNG files under the
// build tree (test-output), so that a person can look at them.

#include "QvPanel.h"
#include "TestSupport.h"
#include "qvBaseFrm.h"
#include "qvDialogs.h"
#include "qvDxSkins.h"
#include "qvMultiLangWidgets.h"
#include "qvSepLine.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class TContactForm : public TqvBaseForm {
public:
    TContactForm()
    {
        setObjectName(QStringLiteral("ContactForm"));
        setWindowTitle(QStringLiteral("Contact"));
        resize(520, 330);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 8);
        auto* caption = new TQvPanel(this);
        caption->setObjectName(QStringLiteral("pnlCaption"));
        caption->SetCaption(QStringLiteral("  Contact details"));
        caption->SetOffice2003CaptionStyle(true);
        caption->SetShowTopBorder(false);
        caption->setFixedHeight(28);
        layout->addWidget(caption);
        auto* fields = new QFormLayout;
        fields->setContentsMargins(12, 8, 12, 8);
        fields->addRow(QStringLiteral("&First name:"), new QLineEdit(QStringLiteral("Ada"), this));
        fields->addRow(QStringLiteral("&Last name:"), new QLineEdit(QStringLiteral("Lovelace"), this));
        fields->addRow(QStringLiteral("&E-mail:"), new QLineEdit(QStringLiteral("ada@example.org"), this));
        fields->addRow(QString(), new QCheckBox(QStringLiteral("Show in the address book"), this));
        layout->addLayout(fields);
        auto* line = new TqvSepLine(this);
        line->SetOfficeSectionStyle(true);
        layout->addWidget(line);
        layout->addStretch();
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(new QPushButton(QStringLiteral("OK"), this));
        buttons->addWidget(new QPushButton(QStringLiteral("Cancel"), this));
        buttons->setContentsMargins(12, 0, 12, 0);
        layout->addLayout(buttons);
    }
};

// The form with the dialog drawn centred over it, as the screen shows them.
QImage Compose(QWidget& AForm, QWidget& ADialog)
{
    const QImage form = AForm.grab().toImage();
    const QImage dialog = ADialog.grab().toImage();
    QImage shot(form.size(), QImage::Format_RGB32);
    QPainter painter(&shot);
    painter.drawImage(0, 0, form);
    painter.fillRect(shot.rect(), QColor(0, 0, 0, 40));
    const QPoint at((form.width() - dialog.width()) / 2, (form.height() - dialog.height()) / 2);
    painter.fillRect(QRect(at + QPoint(4, 4), dialog.size()), QColor(0, 0, 0, 60));
    painter.drawImage(at, dialog);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawRect(QRect(at, dialog.size()).adjusted(-1, -1, 0, 0));
    return shot;
}

void Shoot(const QString& AFileName)
{
    std::unique_ptr<TContactForm> form(TqvBaseForm::Create<TContactForm>());
    form->show();
    std::unique_ptr<TqvMessageForm> dialog(CreateMessageDialog(
        form.get(), QStringLiteral("The contact \"Ada Lovelace\" has been changed.\nDo you want to save the changes?"),
        TMsgDlgType::mtConfirmation, true, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}));
    dialog->show();
    const QImage shot = Compose(*form, *dialog);
    const QString path = TestOutputPath(AFileName);
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
    EXPECT_EQ(QImage(path).size(), form->size());
}

} // namespace

TEST(Screenshot, ABaseFormWithAMessageDialog)
{
    RegisterLanguageWidgetRules();
    QCoreApplication::setApplicationName(QStringLiteral("Corvellan Organizer"));
    TQvDxSkins::UsePlainLook();
    Shoot(QStringLiteral("BaseFormWithMessageDialog.png"));

    TQvDxSkins::SetSkinsPath(QDir::cleanPath(TestDataPath() + QStringLiteral("/../../resources/skins")));
    TQvDxSkins::SetActiveSkin(QStringLiteral("Office Blue"));
    Shoot(QStringLiteral("BaseFormWithMessageDialog-OfficeBlue.png"));
    TQvDxSkins::UsePlainLook();
    TQvDxSkins::SetSkinsPath(QString());
}
