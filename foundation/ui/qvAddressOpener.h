#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Hands web and mail addresses taken from records to the desktop, and only
// those: a record's text must never make the desktop open a local file, run a
// program or fill a mail's headers.
class TAddressOpener {
public:
    // The web address a record's text stands for: http, https and ftp as they
    // are, a text without a scheme with "http://" in front. Any other scheme
    // ("file:", "javascript:", a program path...) or an empty text gives an
    // invalid URL.
    static QUrl WebUrl(const QString& AText);
    // "mailto:" with the bare address as its path; invalid when the text is
    // not a bare address (a query, "&", a line break, spaces or no "@").
    static QUrl MailUrl(const QString& AText);
    // A "mailto:" text as a mail address, anything else as a web address.
    static QUrl AnyUrl(const QString& AText);

    // Open through the desktop; false (and nothing opened) when the text is
    // refused or the desktop could not open it.
    static bool OpenWebAddress(const QString& AText);
    static bool OpenMailAddress(const QString& AText);
    static bool OpenAddress(const QString& AText);

    // How accepted URLs are opened (the desktop by default); tests install
    // their own so that nothing is launched. Answers the previous opener.
    using TOpener = std::function<bool(const QUrl&)>;
    static TOpener SetOpener(TOpener AOpener);
};
