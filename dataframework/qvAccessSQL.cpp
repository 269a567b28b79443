#include "qvAccessSQL.h"

std::unique_ptr<TAccessRowSet> TAccessSQL::Select(IAccessSource& /*ASource*/, const QString& ASQL)
{
    throw EqvAccessError(QStringLiteral("Cannot run on an Access file: %1").arg(ASQL));
}
