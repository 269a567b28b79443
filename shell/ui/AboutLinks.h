#pragma once

// TAboutLinks makes labels into the links of the About and mobile-version
// dialogs: blue with a hand cursor, red while the mouse points at them; a
// click opens the web address in the browser or starts a mail to the address.

#include <QColor>
#include <QObject>

class QLabel;

class TAboutLinks : public QObject {
    Q_OBJECT
public:
    enum class TLinkKind { lkWebsite, lkEmail };

    explicit TAboutLinks(QObject* AParent);

    // Makes ALabel a link of the kind (its text is the address).
    void AddLink(QLabel* ALabel, TLinkKind AKind);
    // Gives every link the font in blue.
    void ApplyFont(const QFont& AFont);

    // Opens a web address in the default browser: only web addresses (http
    // and https; an address without a scheme is taken as http); anything else
    // (a "file:" address, a program) is not opened. False when nothing opened.
    static bool OpenWebsite(const QString& AURL);
    // Starts a new mail to the address; false for an empty one.
    static bool SendMailTo(const QString& AAddress);

    static QColor LinkColor() { return QColor(Qt::blue); }
    static QColor HotLinkColor() { return QColor(Qt::red); }
    static QColor ColorOf(const QLabel* ALabel);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    static void SetColor(QLabel* ALabel, const QColor& AColor);
};
