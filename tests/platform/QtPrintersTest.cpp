// Failing assertions show Qt values as text.

#include <QDate>
#include <QStringList>
#include <QTime>
#include <QTimeZone>

#include <gtest/gtest.h>

TEST(QtPrinters, ShowQtValuesAsText)
{
    using ::testing::PrintToString;
    EXPECT_EQ(PrintToString(QStringLiteral("Stra\u00dfe \"x\"\n")), "\"Stra\u00dfe \\\"x\\\"\\n\"");
    EXPECT_EQ(PrintToString(QStringList{QStringLiteral("a"), QStringLiteral("b")}), "{ \"a\", \"b\" }");
    // The explicit length of 4 keeps the embedded zero byte; a length measured from the C string
    // would stop after "ab". Both unprintable bytes come out as \x and two uppercase hex digits.
    EXPECT_EQ(PrintToString(QByteArray("ab\0\xff", 4)), "\"ab\\x00\\xFF\"");
    EXPECT_EQ(PrintToString(QVariant()), "QVariant()");
    // A null variant that still has a type names that type, which tells it from the untyped
    // variant above.
    EXPECT_EQ(PrintToString(QVariant(QMetaType::fromType<QString>())), "QVariant(QString, null)");
    EXPECT_EQ(PrintToString(QVariant(42)), "QVariant(int, 42)");
    EXPECT_EQ(PrintToString(QVariant(QStringLiteral("x"))), "QVariant(QString, \"x\")");
    EXPECT_EQ(PrintToString(QVariant(QVariantList{1, QStringLiteral("y")})),
              "QVariant(QVariantList, {QVariant(int, 1), QVariant(QString, \"y\")})");
    EXPECT_EQ(PrintToString(QVariantList{1.5}), "{ QVariant(double, 1.5) }");
    // The milliseconds are padded to three digits, so 10 ms prints as .010.
    EXPECT_EQ(PrintToString(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 10), QTimeZone::utc())),
              "2024-03-05T07:08:09.010 UTC");
    EXPECT_EQ(PrintToString(QDateTime()), "QDateTime(invalid)");
}
