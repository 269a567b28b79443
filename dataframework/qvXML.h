#pragma once

#include <QDomDocument>

// Makes the XML documents of the program. A document is a shared value: copies
// refer to the same tree, which is freed with the last copy.
class TqvXMLDocFactory {
public:
    // A new, empty document.
    static QDomDocument CreateXMLDocument();
};
