#pragma once

// The Mobile Version dialog: the picture (a QR code) that installs the
// companion mobile app in the current language, the product's web address as
// a link and a description of the mobile edition.

#include "qvBaseFrm.h"

class QLabel;
class TAboutLinks;

class TMobileVersionForm : public TqvBaseForm {
    Q_OBJECT
public:
    explicit TMobileVersionForm(QWidget* AOwner);
    ~TMobileVersionForm() override;

    // Shows the dialog modally over the owner (or the active form).
    static void Execute(QWidget* AOwner);

    // The description's English text, its line breaks escaped as the
    // language files keep them.
    static QString DefaultDescription();
    // The text cut at a word and ended with an ellipsis so that it fits in
    // ASize when word-wrapped in AFont; the text itself when it fits.
    static QString FitText(const QString& AText, const QFont& AFont, const QSize& ASize);

    TAboutLinks* Links() const { return FLinks; }
    QLabel* imgQRCode() const { return FimgQRCode; }
    QLabel* lblQRCode() const { return FlblQRCode; }
    QLabel* lblWebsite() const { return FlblWebsite; }
    QLabel* lblDesc() const { return FlblDesc; }
    // The description as localised, before it is fitted into its label.
    const QString& Description() const { return FDescription; }

protected:
    void EndLocalize() override;
    void FontChanged() override;

private:
    void ShowDescription();

    TAboutLinks* FLinks;
    QLabel* FimgQRCode;
    QLabel* FlblQRCode;
    QLabel* FlblWebsite;
    QLabel* FlblDesc;
    QString FDescription;
    QString FShownDescription;
};
