/*
 * Decides by class name whether the shared edit menu serves a window, falling back on the caller's
 * text-edit flag for other names.
 */
#include "qvEditMenuRules.h"

const QStringList& TqvEditWindowRules::EditClassNames()
{
    static const QStringList names = {QStringLiteral("TEditControl"), QStringLiteral("TInplaceEditList"),
                                      QStringLiteral("TMemo")};
    return names;
}

const QStringList& TqvEditWindowRules::ExcludedClassNames()
{
    static const QStringList names = {QStringLiteral("TRVTableInplaceEdit"), QString()};
    return names;
}

// Exclusion must be tested first: TRVTableInplaceEdit ends with "Edit", so the suffix test would
// accept it.
bool TqvEditWindowRules::IsEditWindow(const QString& AClassName, bool AIsTextEdit)
{
    if (AClassName.isEmpty() || ExcludedClassNames().contains(AClassName, Qt::CaseInsensitive))
        return false;
    if (EditClassNames().contains(AClassName, Qt::CaseInsensitive) ||
        AClassName.endsWith(QLatin1String("Edit"), Qt::CaseInsensitive))
        return true;
    return AIsTextEdit;
}
