/*
 * Builds the error texts and keeps each exception's message twice, as a QString and as UTF-8
 * bytes, because what() returns a pointer into those bytes.
 */
#include "Exception.h"

Exception::Exception(const QString& AMessage) : FMessage(AMessage), FUtf8(AMessage.toUtf8()) {}

Exception::~Exception() = default;

void Exception::SetMessage(const QString& AMessage)
{
    FMessage = AMessage;
    // A pointer taken from what() before this call must not be used after it.
    FUtf8 = AMessage.toUtf8();
}

EArgumentOutOfRangeException EArgumentOutOfRangeException::ForIndex(qsizetype AIndex, qsizetype ACount)
{
    return EArgumentOutOfRangeException(
        QStringLiteral("Argument out of range: index %1, count %2").arg(AIndex).arg(ACount));
}

EFOpenError EFOpenError::ForFile(const QString& AFileName, const QString& AReason)
{
    // trimmed() drops the space left at the end when AReason is empty.
    return EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, AReason).trimmed());
}

EFCreateError EFCreateError::ForFile(const QString& AFileName, const QString& AReason)
{
    return EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, AReason).trimmed());
}

void Abort()
{
    throw EAbort(QStringLiteral("Operation aborted"));
}
