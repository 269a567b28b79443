#pragma once

// Plain HTTP downloads and the computer's addresses.
//
// Downloads go through Qt's network access with the agent name
// "Application", the system's proxy settings (none for the loopback
// addresses), no cache and redirects followed; a transfer that stalls for 30
// seconds fails. The routines are synchronous: they run a local event loop
// until the answer is in, taking no user input meanwhile.

#include "Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A download failed: "Cannot open internet", "Cannot open url '<address>'"
// (no connection, a refused address or an HTTP error status) or "Cannot read
// file" (the connection broke while the body came in).
class EGetURLException : public Exception {
public:
    using Exception::Exception;
};

class TInternetUtils {
public:
    // The whole body as text: a byte-order mark decides; without one the body
    // is UTF-8 when it is valid UTF-8, else the legacy code page. Raises
    // EGetURLException.
    static QString GetHttpURL(const QString& AURL);
    // As GetHttpURL, empty text on any error.
    static QString TryGetHttpURL(const QString& AURL);
    // Clears AStream and fills it with the body's bytes; raises EGetURLException.
    static void DownloadBinaryFile(const QString& AURL, QByteArray& AStream);
    // Downloads the body and then puts it in place of the local file in one
    // step: a failed download leaves the old file as it was. Raises
    // EGetURLException, or EFCreateError when the file cannot be written.
    static void DownloadFile(const QString& AURL, const QString& ALocalFile);
    // The address up to and including its last "/"; the whole address when it
    // has none.
    static QString ExtractDomainNameFromURL(const QString& AURL);
    // "&", "<", ">" and CR LF replaced by "&amp;", "&lt;", "&gt;" and "<br>".
    static QString StrToHtml(const QString& AText);
};

// The computer's IPv4 addresses as dotted texts: those of its network
// interfaces that are up (loopback left out), else those its host name
// resolves to; empty when neither gives any.
QStringList LocalIPv4Addresses();
// The address the computer is best reached at on the local network: the first
// beginning "192.168.1.", else "192.168.", else "172.16." to "172.31." (in that
// order), else "10.", else the first; empty for an empty list.
QString ChooseLocalIP(const QStringList& AAddresses);
// True when the text is an IPv4 address (four numbers 0-255 joined by dots,
// blanks around it ignored) that the internet can reach: not private (10/8,
// 172.16/12, 192.168/16), shared (100.64/10), loopback, link-local, "this
// network" (0/8), multicast or reserved (224 and above).
bool IsPublicIPv4Address(const QString& AText);
