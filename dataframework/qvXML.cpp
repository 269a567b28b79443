/*
 * Each call returns a separate, empty tree, so callers share nothing.
 */
#include "qvXML.h"

QDomDocument TqvXMLDocFactory::CreateXMLDocument()
{
    return QDomDocument();
}
