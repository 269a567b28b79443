/*
 * Pins down the behaviour of the TqvUtils helpers with small literal inputs: choosing between
 * values, comparing lists, variants and bound methods, reading and writing GUIDs, formatting
 * versions and freeing objects. Each test calls the helpers directly on data it builds itself, so
 * the tests share no state and need no order among them. The variant and GUID helpers that raise
 * on bad input are tried beside their forms that answer false for the same input.
 */
#include "qvUtils.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(qvUtils, IifAndNullID)
{
    EXPECT_EQ(TqvUtils::iif(true, QVariant(1), QVariant(QStringLiteral("b"))), QVariant(1));
    EXPECT_EQ(TqvUtils::iif(false, QVariant(1), QVariant(QStringLiteral("b"))), QVariant(QStringLiteral("b")));
    int a = 1, b = 2;
    // The pointer call needs a form of iif that returns one of the two addresses unchanged, not a
    // QVariant.
    EXPECT_EQ(TqvUtils::iif(false, &a, &b), &b);
    // The lowest 32-bit integer is the one that counts as invalid, while 0 and -1 are ordinary
    // IDs. It is written as a subtraction because 2147483648 does not fit an int, so a plain
    // -2147483648 would have a wider type.
    EXPECT_TRUE(TqvUtils::InvalidID(-2147483647 - 1));
    EXPECT_FALSE(TqvUtils::InvalidID(0));
    EXPECT_FALSE(TqvUtils::InvalidID(-1));
}

TEST(qvUtils, DynamicArrays)
{
    EXPECT_TRUE(TqvUtils::InDynArray(3, {1, 2, 3}));
    EXPECT_FALSE(TqvUtils::InDynArray(4, {1, 2, 3}));
    // With a list as first argument one common element is enough: 2 is in both, although 9 is not.
    // An empty first list has nothing to share and gives false.
    EXPECT_TRUE(TqvUtils::InDynArray(TIntegerDynArray{9, 2}, {1, 2, 3}));
    EXPECT_FALSE(TqvUtils::InDynArray(TIntegerDynArray{}, {1, 2, 3}));
    // The last argument switches case folding on, and the accented letters show that it must reach
    // beyond ASCII.
    EXPECT_TRUE(TqvUtils::InDynArray(QStringLiteral("ÉTÉ"), {"hiver", "été"}, true));
    EXPECT_FALSE(TqvUtils::InDynArray(QStringLiteral("ÉTÉ"), {"hiver", "été"}, false));

    EXPECT_EQ(TqvUtils::ReverseDynArray({1, 2, 3}), (TIntegerDynArray{3, 2, 1}));
    EXPECT_EQ(TqvUtils::CombineDynArray({"a"}, {"b", "c"}), (QStringList{"a", "b", "c"}));
    // Every occurrence goes, so both "a" entries vanish. The match is case-sensitive: "B" stays
    // although "b" is to be removed.
    EXPECT_EQ(TqvUtils::RemoveFromDynArray({"a", "B", "c", "a"}, {"a", "b"}), (QStringList{"B", "c"}));
    EXPECT_EQ(TqvUtils::MakeIntegerDynArray({5, 6}), (TIntegerDynArray{5, 6}));

    // Order does not matter but the number of occurrences does. {1, 1, 2} and {1, 2, 2} have the
    // same length and the same distinct values and still differ, so comparing lengths and
    // membership alone would not pass.
    EXPECT_TRUE(TqvUtils::SameSet({1, 2, 2}, {2, 1, 2}));
    EXPECT_FALSE(TqvUtils::SameSet({1, 2}, {1, 2, 2}));
    EXPECT_FALSE(TqvUtils::SameSet({1, 1, 2}, {1, 2, 2}));
    EXPECT_TRUE(TqvUtils::SameSet({}, {}));
    // The result keeps the order and the duplicates of the first list: 2 and 4 drop out and 1
    // appears twice.
    EXPECT_EQ(TqvUtils::InFirstNotInSecond({1, 2, 3, 1, 4}, {2, 4}), (TIntegerDynArray{1, 3, 1}));
}

TEST(qvUtils, SameValueOfVariants)
{
    struct TCase {
        QVariant A, B;
        bool Same;
    };
    const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0));
    // Each row holds two values and the expected answer. A gap of 1e-13 between floats still
    // counts as equal and 1e-9 does not, while date-times get no slack, so one millisecond makes
    // them differ. A plain date equals midnight of the same day, and an empty variant is not the
    // number 0.
    const TCase cases[] = {
        {QVariant(), QVariant(), true},
        {QVariant(), QVariant(0), false},
        {QVariant(1.0), QVariant(1.0 + 1e-13), true}, // floats: the tolerance of TMathUtils
        {QVariant(1.0), QVariant(1.0 + 1e-9), false},
        {QVariant(3), QVariant(3.0), true},
        {QVariant(3), QVariant(qint64(3)), true},
        {QVariant(3), QVariant(QStringLiteral("3")), true}, // text read as a number
        {QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("abc")), true},
        {QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("ABC")), false},
        {QVariant(noon), QVariant(noon.addMSecs(1)), false},
        {QVariant(noon), QVariant(QDateTime(QDate(2024, 5, 1), QTime(12, 0))), true},
        {QVariant(QDate(2024, 5, 1)), QVariant(QDateTime(QDate(2024, 5, 1), QTime(0, 0))), true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TqvUtils::SameValue(c.A, c.B), c.Same)
            << c.A.toString().toStdString() << " / " << c.B.toString().toStdString();
    }
    // The plain test compares floating-point numbers exactly.
    EXPECT_FALSE(TqvUtils::SafeVarSameValue(QVariant(1.0), QVariant(1.0 + 1e-13)));
    EXPECT_TRUE(TqvUtils::SafeVarSameValue(QVariant(), QVariant()));
    EXPECT_TRUE(TqvUtils::SafeVarSameValue(QVariant(3), QVariant(QStringLiteral("3"))));
    // An empty variant and a variant that holds an empty string are told apart.
    EXPECT_FALSE(TqvUtils::SafeVarSameValue(QVariant(), QVariant(QString())));
    // A text that is no number cannot be compared with a number: the plain test
    // raises, the safe one answers false; lists are never the same.
    EXPECT_THROW(TqvUtils::SameValue(QVariant(3), QVariant(QStringLiteral("three"))), EConvertError);
    EXPECT_FALSE(TqvUtils::SafeVarSameValue(QVariant(3), QVariant(QStringLiteral("three"))));
    EXPECT_FALSE(TqvUtils::SafeVarSameValue(QVariant(QVariantList{1}), QVariant(QVariantList{1})));

    EXPECT_TRUE(TqvUtils::SameValue(QByteArray(), QByteArray()));
    // The length 4 is passed because the constructor would otherwise stop at the zero byte. The
    // next pair differs only behind that byte, so a comparison that ended there would wrongly call
    // them equal.
    EXPECT_TRUE(TqvUtils::SameValue(QByteArray("ab\0c", 4), QByteArray("ab\0c", 4)));
    EXPECT_FALSE(TqvUtils::SameValue(QByteArray("ab\0c", 4), QByteArray("ab\0d", 4)));
}

TEST(qvUtils, GuidTextForms)
{
    // Parsed from lower case, yet both text forms below come out in upper case.
    const TGUID guid = QUuid::fromString(QStringLiteral("{6f9619ff-8b86-d011-b42d-00c04fc964ff}"));
    EXPECT_EQ(TqvUtils::GUIDToString(guid), QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
    EXPECT_EQ(TqvUtils::GUIDToStringExcludeBraces(guid), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));

    // Four spellings of one GUID: with braces, without them, as 32 bare digits, and in lower case.
    const char* accepted[] = {"{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "6F9619FF-8B86-D011-B42D-00C04FC964FF",
                              "6F9619FF8B86D011B42D00C04FC964FF", "{6f9619ff-8b86-d011-b42d-00c04fc964ff}"};
    for (const char* text : accepted) {
        EXPECT_EQ(TqvUtils::StringToGUID(QString::fromUtf8(text)), guid) << text;
        EXPECT_TRUE(TqvUtils::IsValidGUIDString(QString::fromUtf8(text), false)) << text;
    }
    // With true as second argument the braces are required, so of these three spellings only the
    // first passes.
    EXPECT_TRUE(TqvUtils::IsValidGUIDString(QString::fromUtf8(accepted[0]), true));
    EXPECT_FALSE(TqvUtils::IsValidGUIDString(QString::fromUtf8(accepted[1]), true));
    EXPECT_FALSE(TqvUtils::IsValidGUIDString(QString::fromUtf8(accepted[2]), true));

    // Apart from the two empty forms, each text breaks one detail: a digit short, G or Z as a
    // digit, a plus sign in place of a dash, round brackets in place of braces.
    const char* rejected[] = {"",
                              "{}",
                              "6F9619FF-8B86-D011-B42D-00C04FC964F",
                              "{6F9619FF-8B86-D011-B42D-00C04FC964FG}",
                              "{6F9619FF+8B86-D011-B42D-00C04FC964FF}",
                              "6F9619FF8B86D011B42D00C04FC964FZ",
                              "(6F9619FF-8B86-D011-B42D-00C04FC964FF)"};
    for (const char* text : rejected) {
        EXPECT_THROW(TqvUtils::StringToGUID(QString::fromUtf8(text)), EConvertError) << text;
        // Starts with a known value, so the check after the failed call proves that the output was
        // not touched.
        TGUID out = guid;
        EXPECT_FALSE(TqvUtils::TryStringToGUID(QString::fromUtf8(text), out)) << text;
        EXPECT_EQ(out, guid) << text;
        EXPECT_FALSE(TqvUtils::IsValidGUIDString(QString::fromUtf8(text), false)) << text;
    }

    const QRegularExpression braced(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    EXPECT_TRUE(braced.match(TqvUtils::GetNewGUIDAsString()).hasMatch());
    // 32 digits and 4 dashes make 36 characters; the braces would add two more.
    EXPECT_EQ(TqvUtils::GetNewGUIDAsStringExcludeBraces().size(), 36);
    const QString bare = TqvUtils::GetNewGUIDAsStringExcludePunctuations();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(bare).hasMatch()) << bare.toStdString();
    EXPECT_NE(TqvUtils::GetNewGUIDAsString(), TqvUtils::GetNewGUIDAsString());
}

TEST(qvUtils, StrToBoolAndYesNo)
{
    // Besides the words, whole numbers other than 0 count as true, negative ones and "$10"
    // included.
    for (const char* text : {"y", "TRUE", "2", "-1", "yes", "t", "Yes", "$10"})
        EXPECT_TRUE(TqvUtils::StrToBool(QString::fromUtf8(text))) << text;
    // Unknown text gives false and does not raise. "1.5" is no whole number, and "yess" shows that
    // a matching beginning is not enough.
    for (const char* text : {"0", "no", "", "false", "maybe", "1.5", "yess"})
        EXPECT_FALSE(TqvUtils::StrToBool(QString::fromUtf8(text))) << text;
    EXPECT_EQ(TqvUtils::BoolToLocalYesNoStr(true), QStringLiteral("Yes"));
    EXPECT_EQ(TqvUtils::BoolToLocalYesNoStr(false), QStringLiteral("No"));
}

TEST(qvUtils, FormatVersionAndWords)
{
    // A release of 0 is left out and the minor number then stands unpadded, as in 4.0. With a
    // release, minor and release are padded to two digits: 4, 2, 3 becomes 4.02.03, while 10 stays
    // 10.
    EXPECT_EQ(TqvUtils::FormatVersion(4, 20, 0, 15), QStringLiteral("4.20 (Build 15)"));
    EXPECT_EQ(TqvUtils::FormatVersion(4, 2, 3, 15), QStringLiteral("4.02.03 (Build 15)"));
    EXPECT_EQ(TqvUtils::FormatVersion(4, 0, 0, 1), QStringLiteral("4.0 (Build 1)"));
    EXPECT_EQ(TqvUtils::FormatVersion(5, 2, 10, 300), QStringLiteral("5.02.10 (Build 300)"));
    EXPECT_EQ(TqvUtils::FormatVersion(5, 123, 0, 0), QStringLiteral("5.123 (Build 0)"));

    EXPECT_EQ(TqvUtils::LowWord(0x12345678u), 0x5678);
    EXPECT_EQ(TqvUtils::HighWord(0x12345678u), 0x1234);

    // The name is what follows the last " - ". The spaces belong to the separator, so "A-B" comes
    // back whole.
    EXPECT_EQ(TqvUtils::GetProductNameFromAppTitle(QStringLiteral("Notes - Big - Organizer")),
              QStringLiteral("Organizer"));
    EXPECT_EQ(TqvUtils::GetProductNameFromAppTitle(QStringLiteral("Organizer")), QStringLiteral("Organizer"));
    EXPECT_EQ(TqvUtils::GetProductNameFromAppTitle(QStringLiteral("A-B")), QStringLiteral("A-B"));
}

namespace {
// Counts its living instances in a variable of the caller, which must outlive them because only a
// reference is kept.
struct TCounted {
    explicit TCounted(int& ACount) : FCount(ACount) { ++FCount; }
    ~TCounted() { --FCount; }
    int& FCount;
};
} // namespace

TEST(qvUtils, DisposeAndNil)
{
    int alive = 0;
    TCounted* object = new TCounted(alive);
    TqvUtils::DisposeAndNil(object);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(alive, 0);
    // The first call left the pointer null, so this one checks that null is accepted and nothing
    // is freed twice.
    TqvUtils::DisposeAndNil(object); // nothing to free
}

namespace {
// Changed and Other share one signature, so only the member itself can tell them apart in a
// comparison. Twice is const and returns a value, which covers the other kind of call.
struct TMethodOwner {
    void Changed(int AValue) { FSum += AValue; }
    void Other(int AValue) { FSum -= AValue; }
    int Twice(int AValue) const { return 2 * AValue; }
    int FSum = 0;
};
void FreeHandler(int) {}
} // namespace

TEST(qvUtils, SameMethodComparesObjectAndMember)
{
    TMethodOwner a, b;
    EXPECT_TRUE(TqvUtils::SameMethod(TMethod(&a, &TMethodOwner::Changed), TMethod(&a, &TMethodOwner::Changed)));
    EXPECT_FALSE(TqvUtils::SameMethod(TMethod(&a, &TMethodOwner::Changed), TMethod(&b, &TMethodOwner::Changed)));
    EXPECT_FALSE(TqvUtils::SameMethod(TMethod(&a, &TMethodOwner::Changed), TMethod(&a, &TMethodOwner::Other)));
    EXPECT_FALSE(TqvUtils::SameMethod(TMethod(&a, &TMethodOwner::Changed), TMethod()));
    EXPECT_TRUE(TqvUtils::SameMethod(TMethod(&FreeHandler), TMethod(&FreeHandler)));
    // Closures have no equality of their own, so Make takes an address that stands for the
    // identity of the handler. The same lambda on the same object is equal under tag1 twice and
    // different under tag1 and tag2.
    int tag1 = 0, tag2 = 0;
    auto lambda = [](int) {};
    EXPECT_TRUE(
        TqvUtils::SameMethod(TMethod::Make<void(int)>(&a, &tag1, lambda), TMethod::Make<void(int)>(&a, &tag1, lambda)));
    EXPECT_FALSE(
        TqvUtils::SameMethod(TMethod::Make<void(int)>(&a, &tag1, lambda), TMethod::Make<void(int)>(&a, &tag2, lambda)));

    TMethod m(&a, &TMethodOwner::Changed);
    // The signature is given at the call and has to match the bound one. FSum goes from 0 to 5 on
    // the original object, so the method works on a itself and not on a copy.
    m.Invoke<void(int)>(5);
    EXPECT_EQ(a.FSum, 5);
    EXPECT_EQ(TMethod(&a, &TMethodOwner::Twice).Invoke<int(int)>(4), 8);
    EXPECT_EQ(m.Data(), &a);
    // Calling with another signature, or calling nothing, raises.
    EXPECT_THROW(m.Invoke<void(double)>(1.0), EInvalidOperation);
    EXPECT_THROW(TMethod().Invoke<void(int)>(1), EInvalidOperation);
}
