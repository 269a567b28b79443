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
#include <QSet>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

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

// How far apart two colours are: the largest difference of a channel.
int ColourDistance(QRgb AOne, QRgb AOther)
{
    return std::max({std::abs(qRed(AOne) - qRed(AOther)), std::abs(qGreen(AOne) - qGreen(AOther)),
                     std::abs(qBlue(AOne) - qBlue(AOther))});
}

// A colour under the shade Compose lays over the form.
QRgb Shaded(QRgb AColour)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.setPixel(0, 0, AColour);
    QPainter painter(&pixel);
    painter.fillRect(pixel.rect(), QColor(0, 0, 0, 40));
    painter.end();
    return pixel.pixel(0, 0);
}

// How a widget's own picture shows in the shot at its place: the pixels it
// paints itself (opaque in its own grab, its corners left out), those of them
// the shot shows otherwise than shaded, and the colours among them.
struct TShownWidget {
    qsizetype Painted = 0;
    qsizetype Wrong = 0;
    qsizetype Colours = 0;
};

TShownWidget ShownIn(const QImage& AShot, QWidget& AForm, QWidget& AWidget)
{
    const QImage own = AWidget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QPoint at = AWidget.mapTo(&AForm, QPoint(0, 0));
    TShownWidget result;
    QSet<QRgb> colours;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) {
            const QRgb pixel = own.pixel(x, y);
            // the corners, where a rounded frame blends into what lies under
            // the widget, are left out
            const bool corner = (x < 3 || x >= own.width() - 3) && (y < 3 || y >= own.height() - 3);
            if (qAlpha(pixel) != 255 || corner)
                continue;
            ++result.Painted;
            colours.insert(pixel);
            if (ColourDistance(AShot.pixel(at + QPoint(x, y)), Shaded(pixel)) > 2)
                ++result.Wrong;
        }
    result.Colours = colours.size();
    return result;
}

// Saves the shot of the form under its dialog and checks that the saved
// picture shows them: the dialog whole at its place, and the form's widgets
// that the dialog leaves free (the caption, the first name, the buttons) as
// they draw themselves, under the shade. Answers the saved picture.
QImage Shoot(const QString& AFileName)
{
    std::unique_ptr<TContactForm> form(TqvBaseForm::Create<TContactForm>());
    form->show();
    std::unique_ptr<TqvMessageForm> dialog(CreateMessageDialog(
        form.get(), QStringLiteral("The contact \"Ada Lovelace\" has been changed.\nDo you want to save the changes?"),
        TMsgDlgType::mtConfirmation, true, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}));
    dialog->show();
    const QImage shot = Compose(*form, *dialog);
    const QString path = TestOutputPath(AFileName);
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(saved.size(), form->size());
    if (saved.size() != form->size())
        return saved;

    // the dialog, pixel for pixel
    const QImage dialogOwn = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect dialogPlace(QPoint((form->width() - dialogOwn.width()) / 2, (form->height() - dialogOwn.height()) / 2),
                            dialogOwn.size());
    EXPECT_TRUE(saved.copy(dialogPlace) == dialogOwn) << "the dialog is not shown as it draws itself";

    // the form's widgets beside it
    const QRect covered = dialogPlace.adjusted(-1, -1, 4, 4); // its frame and shadow
    // (the dialog is the form's child: its own widgets are left out)
    const auto onForm = [&form](QWidget* AWidget) { return AWidget->window() == form.get(); };
    QList<QWidget*> widgets = {form->findChild<QWidget*>(QStringLiteral("pnlCaption"))};
    for (QLineEdit* edit : form->findChildren<QLineEdit*>())
        if (onForm(edit) && widgets.size() == 1)
            widgets << edit;
    for (QPushButton* button : form->findChildren<QPushButton*>())
        if (onForm(button))
            widgets << button;
    EXPECT_EQ(widgets.size(), 4);
    for (QWidget* widget : widgets) {
        if (!widget) {
            ADD_FAILURE() << "a widget of the form is missing";
            continue;
        }
        const std::string name = widget->metaObject()->className();
        const QRect place(widget->mapTo(form.get(), QPoint(0, 0)), widget->size());
        EXPECT_FALSE(place.intersects(covered)) << name << ": under the dialog, the test shows nothing of it";
        const TShownWidget shown = ShownIn(saved, *form, *widget);
        EXPECT_GE(shown.Painted, place.width() * place.height() / 2) << name;
        EXPECT_EQ(shown.Wrong, 0) << name << " is not shown as it draws itself";
        EXPECT_GE(shown.Colours, 3) << name << " draws no text or frame";
    }
    return saved;
}

} // namespace

TEST(Screenshot, ABaseFormWithAMessageDialog)
{
    RegisterLanguageWidgetRules();
    QCoreApplication::setApplicationName(QStringLiteral("Corvellan Organizer"));
    TQvDxSkins::UsePlainLook();
    const QImage plain = Shoot(QStringLiteral("BaseFormWithMessageDialog.png"));

    TQvDxSkins::SetSkinsPath(QDir::cleanPath(TestDataPath() + QStringLiteral("/../../resources/skins")));
    TQvDxSkins::SetActiveSkin(QStringLiteral("Office Blue"));
    const QImage skinned = Shoot(QStringLiteral("BaseFormWithMessageDialog-OfficeBlue.png"));
    TQvDxSkins::UsePlainLook();
    TQvDxSkins::SetSkinsPath(QString());

    // the skin shows: the two pictures differ, the caption most of all
    ASSERT_EQ(plain.size(), skinned.size());
    qsizetype captionApart = 0;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (ColourDistance(plain.pixel(x, y), skinned.pixel(x, y)) > 8)
                ++captionApart;
    EXPECT_GT(captionApart, plain.width() * 28 / 2);
}
