#pragma once

#include "FormatSettings.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// Fills a format text in the design's syntax:
//   "%" ["index:"] ["-"] [width] ["." precision] type
// with the types d (integer; the precision is the minimum number of digits),
// u, x (hexadecimal), e, f, g, n (with thousands), m (currency), s (text; the
// precision is the maximum length) and p; "%%" is a percent sign. An index
// chooses the argument ("%1:s"), and the following specs continue after it.
// A spec that finds no argument or an argument of the wrong kind, an index
// outside the arguments, a negative number taken by "*" and a width or
// precision beyond 1024 raise EConvertError naming the format text. NaN and
// the infinities are written "NAN", "INF" and "-INF" by every number type.
QString FormatV(const QString& AFormat, const QVariantList& AArgs, const TFormatSettings& ASettings = FormatSettings());

template <typename... TArgs> QString Format(const QString& AFormat, TArgs&&... AArgs)
{
    return FormatV(AFormat, QVariantList{QVariant::fromValue(std::forward<TArgs>(AArgs))...});
}

// Texts and numbers with the design's rules for %f and %n ("NAN", "INF" and
// "-INF" for the values without digits; precision at most 1024).
QString FloatToStrF(double AValue, char AType, int APrecision, const TFormatSettings& ASettings = FormatSettings());
