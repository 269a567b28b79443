#include "qvAccessSource.h"
#include "qvMultiLang.h"

IAccessSourcePtr TAccessSources::OpenWithLibMdb(const QString& /*AFileName*/, const QString& /*ADatabasePassword*/)
{
    throw EqvDBInvalidFileFormat(TqvRSStore::Sole()->InvalidFileFormat());
}
