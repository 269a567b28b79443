#pragma once

// Which addresses the online services (update check, news, ads, installation
// report) may fetch from and which downloaded links they may open.
//
// A fetch goes only to an "https" address, or to a plain "http" address on
// this computer's loopback interface (the test servers); every other address,
// including those read from downloaded files, is refused before anything is
// sent. A link from downloaded content is opened only when it is an "http" or
// "https" address, through the desktop's default browser; "file:",
// "javascript:", program paths and the like are never opened.

#include <QString>

class TOnlineAddress {
public:
    // True for an https address with a host, or an http address whose host is
    // "localhost" or a loopback address.
    static bool IsFetchAllowed(const QString& AURL);
    // True for an http or https address with a host.
    static bool IsOpenableLink(const QString& AURL);
    // Opens the link with the desktop when IsOpenableLink; false otherwise or
    // when nothing could be started.
    static bool OpenLink(const QString& AURL);
};
