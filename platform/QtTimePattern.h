#pragma once

// Qt's time patterns as the locale gives them, before they become the design's
// format syntax (FormatSettings).

#include <QString>

// A Qt time pattern without its seconds (and their fraction) and the
// separator before them: a short time is hours and minutes, while some
// locales (the C locale among them) give seconds in Qt's short pattern.
QString QtTimePatternWithoutSeconds(const QString& AQtPattern);
