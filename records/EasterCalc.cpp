#include "EasterCalc.h"

#include "Exception.h"

TDateTime TEasterCalc::Calc(int AYear)
{
    if (AYear < MinYear || AYear > MaxYear)
        throw EArgumentOutOfRangeException(
            QStringLiteral("Easter is computed for the years %1 to %2, not %3").arg(MinYear).arg(MaxYear).arg(AYear));
    const int n = AYear - 1900;
    const int a = n % 19;
    const int b = (7 * a + 1) / 19;
    const int m = (11 * a + 4 - b) % 29;
    const int q = n / 4;
    const int w = (n + q + 31 - m) % 7;
    const int d = 25 - m - w;
    return d > 0 ? EncodeDate(AYear, 4, d) : EncodeDate(AYear, 3, d + 31);
}
