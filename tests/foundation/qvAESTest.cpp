/*
 * Checks AES in ECB mode over Qt streams, first with raw keys and blocks, then through a facade
 * that takes text passwords and gives hex texts or streams with an optional length record. The raw
 * tests push bytes through memory buffers with two helpers and compare the results with the
 * FIPS-197 vectors, whose plain block and key are shared constants. Zero padding links both
 * halves: raw decryption keeps it, while string decryption and the length record take it off
 * again. Several failure tests also look at the destination's bytes and position, so the code
 * under test has to check its input before the first write.
 */
#include "qvAES.h"
#include "qvAESFacade.h"

#include "AnsiCodePage.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// fromHex skips characters that are not hex digits, so a typing slip in a literal shows up as
// shorter or shifted bytes and not as an error here.
QByteArray Hex(const char* AHex)
{
    return QByteArray::fromHex(AHex);
}

// Takes as many leading bytes as the key type holds: 16, 24 or 32. The copy checks no length, so
// ABytes must have at least that many.
template <class TKey> TKey KeyOf(const QByteArray& ABytes)
{
    TKey key{};
    std::copy_n(ABytes.constData(), key.size(), key.begin());
    return key;
}

// Runs the stream function from one memory buffer to another. The count of 0 asks for the whole
// source, and the local copy exists because QBuffer needs an array it may change.
template <class TKey> QByteArray EncryptBytes(const QByteArray& APlain, const TKey& AKey)
{
    QByteArray in = APlain;
    QBuffer source(&in);
    source.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer dest(&out);
    dest.open(QIODevice::WriteOnly);
    AESEncryptECB(source, 0, AKey, dest);
    return out;
}

// Mirror of EncryptBytes. The result keeps the zero padding, so its length is a multiple of 16 and
// may exceed that of the original text.
template <class TKey> QByteArray DecryptBytes(const QByteArray& ACipher, const TKey& AKey)
{
    QByteArray in = ACipher;
    QBuffer source(&in);
    source.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer dest(&out);
    dest.open(QIODevice::WriteOnly);
    AESDecryptECB(source, 0, AKey, dest);
    return out;
}

// Exactly one block of 16 bytes, so encrypting it adds no padding.
const QByteArray FipsPlain = Hex("00112233445566778899aabbccddeeff");
// The 32 bytes serve three key sizes, because the shorter keys of the FIPS appendix are the first
// 16 and 24 bytes of the longest one.
const QByteArray FipsKey = Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

// FIPS-197 appendix C: one block under each key size, both ways.
TEST(AESTest, FipsAppendixCVectors)
{
    const QByteArray c128 = Hex("69c4e0d86a7b0430d8cdb78070b4c55a");
    const QByteArray c192 = Hex("dda97ca4864cdfe06eaf70a0ec0d7191");
    const QByteArray c256 = Hex("8ea2b7ca516745bfeafc49904b496089");
    const auto k128 = KeyOf<TAESKey128>(FipsKey);
    const auto k192 = KeyOf<TAESKey192>(FipsKey);
    const auto k256 = KeyOf<TAESKey256>(FipsKey);
    EXPECT_EQ(EncryptBytes(FipsPlain, k128), c128);
    EXPECT_EQ(EncryptBytes(FipsPlain, k192), c192);
    EXPECT_EQ(EncryptBytes(FipsPlain, k256), c256);
    EXPECT_EQ(DecryptBytes(c128, k128), FipsPlain);
    EXPECT_EQ(DecryptBytes(c192, k192), FipsPlain);
    EXPECT_EQ(DecryptBytes(c256, k256), FipsPlain);
}

TEST(AESTest, PartialLastBlockIsZeroPaddedAndNothingIsWrittenForNoBytes)
{
    const auto key = KeyOf<TAESKey128>(FipsKey);
    // 16 + 3 = 19 bytes, so the second block holds "abc" and 13 zero bytes, 32 bytes in total.
    const QByteArray plain = FipsPlain + QByteArray("abc");
    const QByteArray cipher = EncryptBytes(plain, key);
    ASSERT_EQ(cipher.size(), 32);
    // ECB encrypts each block on its own, so the first block must equal the FIPS answer whatever
    // follows it.
    EXPECT_EQ(cipher.left(16), Hex("69c4e0d86a7b0430d8cdb78070b4c55a"));
    // The raw functions store no length, so decryption hands the 13 padding bytes back and the
    // caller has to cut them.
    EXPECT_EQ(DecryptBytes(cipher, key), plain + QByteArray(13, '\0'));
    // Empty input gives no block at all, not a block of padding.
    EXPECT_TRUE(EncryptBytes(QByteArray(), key).isEmpty());
    EXPECT_TRUE(DecryptBytes(QByteArray(), key).isEmpty());
}

TEST(AESTest, CountChoosesTheRange)
{
    const auto key = KeyOf<TAESKey128>(FipsKey);
    // 10 + 16 + 4 = 30 bytes, with the FIPS block in the middle so that a wrong start shows at
    // once in the cipher text.
    QByteArray in = QByteArray("0123456789") + FipsPlain + QByteArray("tail");
    QBuffer source(&in);
    source.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer dest(&out);
    dest.open(QIODevice::WriteOnly);

    // A count above 0 starts at the source's position...
    source.seek(10);
    AESEncryptECB(source, 16, key, dest);
    EXPECT_EQ(out, Hex("69c4e0d86a7b0430d8cdb78070b4c55a"));
    // 10 + 16 = 26: the call leaves the source right behind the bytes it took, which lets the next
    // call carry on from there.
    EXPECT_EQ(source.pos(), 26);
    // ...and stops at its end: 4 bytes are left, padded to one block.
    AESEncryptECB(source, 100, key, dest);
    // The second call writes behind the first block in the same destination: 16 + 16 = 32 bytes.
    EXPECT_EQ(out.size(), 32);
    EXPECT_EQ(out.mid(16), EncryptBytes(QByteArray("tail"), key));
    EXPECT_EQ(source.pos(), in.size());

    // A count of 0 takes the whole source from position 0, wherever it stands.
    source.seek(20);
    QByteArray whole;
    QBuffer wholeDest(&whole);
    wholeDest.open(QIODevice::WriteOnly);
    AESEncryptECB(source, 0, key, wholeDest);
    // Had the call begun at position 20, only 10 bytes would go in and give one block; the whole
    // 30 bytes give two.
    EXPECT_EQ(whole, EncryptBytes(in, key));
}

TEST(AESTest, CipherTextOfPartialBlocksRaisesBeforeWriting)
{
    const auto key = KeyOf<TAESKey256>(FipsKey);
    // One byte more than a block. Encryption would pad this, but cipher text must come in whole
    // blocks.
    QByteArray in(17, 'x');
    QBuffer source(&in);
    source.open(QIODevice::ReadOnly);
    QByteArray out("kept");
    QBuffer dest(&out);
    dest.open(QIODevice::ReadWrite);
    // Standing at the end of "kept" makes both kinds of damage visible: changed bytes and a moved
    // position.
    dest.seek(4);
    try {
        AESDecryptECB(source, 0, key, dest);
        FAIL() << "no error";
    } catch (const EAESError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid buffer size for decryption"));
    }
    EXPECT_EQ(out, QByteArray("kept"));
    EXPECT_EQ(dest.pos(), 4);
}

TEST(AESTest, StreamErrorsAreReported)
{
    const auto key = KeyOf<TAESKey128>(FipsKey);
    TTestDir dir;
    // A destination that cannot be written.
    QByteArray in(40, 'a');
    QBuffer source(&in);
    source.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer readOnly(&out);
    // The data and key are fine here, so the write into a read-only buffer is the only step that
    // can fail.
    readOnly.open(QIODevice::ReadOnly);
    try {
        AESEncryptECB(source, 0, key, readOnly);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stream write error"));
    }
    // A source that cannot be read.
    QFile writeOnly(dir.WriteFile("in.bin", QByteArray(40, 'a')));
    // Append keeps the 40 bytes in the file. WriteOnly alone would truncate it, and with an empty
    // source there would be nothing to read and so no read error.
    ASSERT_TRUE(writeOnly.open(QIODevice::WriteOnly | QIODevice::Append));
    QBuffer dest(&out);
    dest.open(QIODevice::WriteOnly);
    try {
        AESEncryptECB(writeOnly, 0, key, dest);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stream read error"));
    }
    // Both attempts used this array as their destination, so one check covers the two failures.
    EXPECT_TRUE(out.isEmpty());
}

TEST(AESTest, KeyOfAnotherLengthIsRefused)
{
    QByteArray in(16, 'a');
    QBuffer source(&in);
    source.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer dest(&out);
    dest.open(QIODevice::WriteOnly);
    // 20 bytes lie between the valid lengths 16 and 24. The overload with a pointer and a length
    // is needed, since the typed keys cannot have a wrong size.
    const uint8_t key[20] = {};
    EXPECT_THROW(AESEncryptECB(source, 0, key, 20, dest), EArgumentException);
    EXPECT_TRUE(out.isEmpty());
}

// Files go through read and write in pieces; memory streams are worked on in
// place. Both must give the same bytes, also across the piece boundary.
TEST(AESTest, FileAndMemoryStreamsGiveTheSameBytes)
{
    const auto key = KeyOf<TAESKey192>(FipsKey);
    // One MiB plus 21 bytes: the tail is a full block and 5 bytes, so 11 zero bytes complete the
    // last block and the cipher text ends at 1 MiB + 32.
    QByteArray plain((1 << 20) + 21, Qt::Uninitialized);
    // The value i * 7 alone would repeat after 256 bytes. Adding i / 251 shifts the pattern, so
    // that blocks written twice or in the wrong place are noticed.
    for (qsizetype i = 0; i < plain.size(); ++i)
        plain[i] = char(i * 7 + i / 251);
    const QByteArray expected = EncryptBytes(plain, key);
    ASSERT_EQ(expected.size(), (1 << 20) + 32);

    TTestDir dir;
    QFile source(dir.WriteFile("plain.bin", plain));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QFile cipherFile(dir.FilePath("cipher.bin"));
    // Opened for both directions because the same file object is the source of the decryption
    // below.
    ASSERT_TRUE(cipherFile.open(QIODevice::ReadWrite));
    AESEncryptECB(source, 0, key, cipherFile);
    // The comparison reads the file by its name, so bytes still held in the QFile buffer must be
    // written out first.
    cipherFile.flush();
    EXPECT_EQ(ReadWholeFile(cipherFile.fileName()), expected);

    QFile back(dir.FilePath("back.bin"));
    ASSERT_TRUE(back.open(QIODevice::WriteOnly));
    // The file stands at its end after the writing. No seek is needed, because a count of 0 starts
    // at position 0.
    AESDecryptECB(cipherFile, 0, key, back);
    back.close();
    EXPECT_EQ(ReadWholeFile(back.fileName()), plain + QByteArray(11, '\0'));
}

TEST(AESTest, WritingIntoASharedArrayLeavesItsCopiesAlone)
{
    const auto key = KeyOf<TAESKey128>(FipsKey);
    QByteArray in = FipsPlain;
    QBuffer source(&in);
    source.open(QIODevice::ReadOnly);
    QByteArray out(16, 'z');
    // Qt arrays share their bytes until one of them is changed. Code that writes straight into the
    // buffer's memory must detach it first, or this copy would change as well.
    const QByteArray copy = out;
    QBuffer dest(&out);
    dest.open(QIODevice::ReadWrite);
    AESEncryptECB(source, 0, key, dest);
    EXPECT_EQ(out, Hex("69c4e0d86a7b0430d8cdb78070b4c55a"));
    EXPECT_EQ(copy, QByteArray(16, 'z'));
}

// ---- Hex forms ----

TEST(AESFacadeTest, HexForms)
{
    EXPECT_EQ(StringToHex(QStringLiteral("J")), QStringLiteral("4A"));
    // Each character becomes one byte and two digits, the euro sign being 80. As UTF-8 the last
    // two characters would take five bytes.
    EXPECT_EQ(StringToHex(QStringLiteral("a\u00E9\u20AC")), QStringLiteral("61E980")); // legacy code page bytes
    EXPECT_EQ(StringToHex(QString()), QString());

    const QByteArray bytes = Hex("00ff1a2b");
    EXPECT_EQ(BytesToHex(bytes, 0, 4), QStringLiteral("00FF1A2B"));
    EXPECT_EQ(BytesToHex(bytes, 1, 2), QStringLiteral("FF1A"));
    // A count of 0 or less is an empty request and gives an empty text; a range outside the array
    // raises, as with 3 + 2 = 5 over 4 bytes.
    EXPECT_EQ(BytesToHex(bytes, 2, 0), QString());
    EXPECT_EQ(BytesToHex(bytes, 2, -1), QString());
    EXPECT_THROW(BytesToHex(bytes, 3, 2), EArgumentOutOfRangeException);
    EXPECT_THROW(BytesToHex(bytes, -1, 1), EArgumentOutOfRangeException);

    EXPECT_EQ(HexToBytes(QStringLiteral("00FF1a2B")), bytes);
    // The two kinds of bad input differ: an odd number of digits quietly gives no bytes, while a
    // character that is no hex digit raises.
    EXPECT_TRUE(HexToBytes(QStringLiteral("ABC")).isEmpty());
    EXPECT_THROW(HexToBytes(QStringLiteral("0G")), EConvertError);

    // The two zero bytes at the end are dropped, which is how block padding disappears from
    // decrypted texts.
    EXPECT_EQ(HexToString(QStringLiteral("4A61E9800000")), QStringLiteral("Ja\u00E9\u20AC"));
    EXPECT_EQ(HexToString(QStringLiteral("4A6")), QString());
}

// The bytes go into the key as they are, with no hashing: 6 bytes get 10 zeros, and 40 bytes are
// cut to 24. A size outside the three known ones gives an empty key.
TEST(AESFacadeTest, KeyIsThePasswordCutOrZeroFilled)
{
    EXPECT_EQ(AESKeyFromPassword("secret", TAESKeySize::ks128), QByteArray("secret") + QByteArray(10, '\0'));
    EXPECT_EQ(AESKeyFromPassword(QByteArray(40, 'p'), TAESKeySize::ks192), QByteArray(24, 'p'));
    EXPECT_EQ(AESKeyFromPassword(QByteArray(), TAESKeySize::ks256), QByteArray(32, '\0'));
    EXPECT_TRUE(AESKeyFromPassword("x", static_cast<TAESKeySize>(3)).isEmpty());
}

// ---- Texts ----

// Known answers pin the stored format: zero-filled key from the password's bytes,
// zero padding, upper-case hex with the high nibble first.
TEST(AESFacadeTest, EncryptStringKnownAnswers)
{
    EXPECT_EQ(EncryptString(QStringLiteral("Hello"), QStringLiteral("secret"), TAESKeySize::ks128, false, true),
              QStringLiteral("734BEE1513EDFEC880E882385AEB837F"));
    // A 256-bit key from the first 32 bytes of a longer password, UTF-8 text.
    EXPECT_EQ(EncryptString(QStringLiteral("Gr\u00FC\u00DFe"),
                            QStringLiteral("ThisPasswordIsLongerThanThirtyTwoBytes!"), TAESKeySize::ks256, true, true),
              QStringLiteral("70DE4A12E74BDB2740888EEE8A5C5836"));
}

// A text that fills its block gets no extra one: 16 bytes give 32 digits, and 17 bytes give two
// blocks or 64 digits. Empty text and an unknown key size both give an empty result.
TEST(AESFacadeTest, EncryptStringLengths)
{
    const QString pw = QStringLiteral("pw");
    EXPECT_EQ(EncryptString(QString(16, u'a'), pw, TAESKeySize::ks128, false, true).size(), 32);
    EXPECT_EQ(EncryptString(QString(17, u'a'), pw, TAESKeySize::ks128, false, true).size(), 64);
    EXPECT_EQ(EncryptString(QString(), pw, TAESKeySize::ks128, false, true), QString());
    EXPECT_EQ(EncryptString(QStringLiteral("x"), pw, static_cast<TAESKeySize>(7), false, true), QString());
}

TEST(AESFacadeTest, StringRoundTrips)
{
    // Shorter than a block, exactly a block, and longer than two blocks. The accented letters and
    // the euro sign exist in the legacy code page too, so the same texts work in both encodings.
    const QString texts[] = {QStringLiteral("a"), QStringLiteral("exactly16bytes!!"),
                             QStringLiteral("Stra\u00DFe, caf\u00E9 and \u20AC 5 over two blocks")};
    // Covers a key of zeros only, a zero-filled key, and a password of 35 characters that is cut
    // even for the 32-byte key.
    const QString passwords[] = {QString(), QStringLiteral("k"), QStringLiteral("a password longer than any key size")};
    for (TAESKeySize size : {TAESKeySize::ks128, TAESKeySize::ks192, TAESKeySize::ks256})
        for (bool utf8 : {false, true})
            for (const QString& text : texts)
                for (const QString& pw : passwords) {
                    const QString cipher = EncryptString(text, pw, size, utf8, true);
                    // Names the text and password in a failure message, since 3 sizes, 2
                    // encodings, 3 texts and 3 passwords make 54 rounds.
                    SCOPED_TRACE((text + QStringLiteral(" / ") + pw).toStdString());
                    EXPECT_EQ(DecryptString(cipher, pw, size, utf8, true), text);
                    EXPECT_EQ(TryDecryptString(cipher, pw, size, utf8, true), std::optional<QString>(text));
                }
    // UTF-8 keeps what the legacy code page cannot hold.
    const QString chinese = QStringLiteral("\u4E2D\u6587");
    EXPECT_EQ(DecryptString(EncryptString(chinese, chinese, TAESKeySize::ks256, true, true), chinese,
                            TAESKeySize::ks256, true, true),
              chinese);
}

// Both passwords begin with the same 16 characters, which is the whole 128-bit key. A 256-bit key
// also takes in "-first" or "-second", so there the results differ.
TEST(AESFacadeTest, PasswordIsCutToTheKey)
{
    const QString a = QStringLiteral("0123456789abcdef-first");
    const QString b = QStringLiteral("0123456789abcdef-second");
    const QString plain = QStringLiteral("the secret");
    EXPECT_EQ(EncryptString(plain, a, TAESKeySize::ks128, false, true),
              EncryptString(plain, b, TAESKeySize::ks128, false, true));
    EXPECT_NE(EncryptString(plain, a, TAESKeySize::ks256, false, true),
              EncryptString(plain, b, TAESKeySize::ks256, false, true));
    // So the one decrypts what the other encrypted.
    EXPECT_EQ(DecryptString(EncryptString(plain, a, TAESKeySize::ks128, true, true), b, TAESKeySize::ks128, true, true),
              plain);
}

// The plain form turns each of these failures into an empty text. Only the form that returns an
// optional lets a caller tell a failure from an empty secret.
TEST(AESFacadeTest, BadCipherTextGivesEmptyTextOrNoValue)
{
    const QString good = EncryptString(QStringLiteral("secret"), QStringLiteral("pw"), TAESKeySize::ks128, true, true);
    ASSERT_EQ(good.size(), 32);
    const QString bad[] = {
        good.left(31),                        // odd length
        good.left(30),                        // not whole blocks
        good.left(30) + QStringLiteral("ZZ"), // not hex
    };
    for (const QString& text : bad) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(DecryptString(text, QStringLiteral("pw"), TAESKeySize::ks128, true, true), QString());
        EXPECT_FALSE(TryDecryptString(text, QStringLiteral("pw"), TAESKeySize::ks128, true, true).has_value());
    }
    EXPECT_FALSE(TryDecryptString(good, QStringLiteral("pw"), static_cast<TAESKeySize>(3), true, true).has_value());
    // Empty cipher text is the empty secret, not a failure.
    EXPECT_EQ(TryDecryptString(QString(), QStringLiteral("pw"), TAESKeySize::ks128, true, true),
              std::optional<QString>(QString()));
}

// A wrong password is not detected by the plain form; the reporting form refuses
// plain bytes that are not UTF-8, so a caller does not write garbage back.
TEST(AESFacadeTest, WrongPasswordUnderUtf8IsReportedByTheReportingForm)
{
    // The outcome rests on these literals: the key from "wrong" turns the block into bytes that
    // are not valid UTF-8. Other values might decrypt to valid text, so try them out before
    // changing any.
    const QString cipher =
        EncryptString(QStringLiteral("server secret"), QStringLiteral("right"), TAESKeySize::ks128, true, true);
    const QString wrong = DecryptString(cipher, QStringLiteral("wrong"), TAESKeySize::ks128, true, true);
    EXPECT_NE(wrong, QStringLiteral("server secret"));
    EXPECT_FALSE(TryDecryptString(cipher, QStringLiteral("wrong"), TAESKeySize::ks128, true, true).has_value());
}

// ---- Streams ----

TEST(AESFacadeTest, StreamWithSizeRecord)
{
    QByteArray plain("twenty bytes of text");
    ASSERT_EQ(plain.size(), 20);
    QBuffer source(&plain);
    source.open(QIODevice::ReadOnly);
    source.seek(7); // the whole source counts, wherever it stands
    QByteArray stored("head");
    QBuffer dest(&stored);
    dest.open(QIODevice::ReadWrite);
    dest.seek(4);
    EncryptStream(source, dest, QStringLiteral("pw"), true, TAESKeySize::ks256);
    // 4 bytes that were there before, 8 for the length record, and 20 bytes of text padded to 32.
    ASSERT_EQ(stored.size(), 4 + 8 + 32);
    EXPECT_EQ(stored.left(4), QByteArray("head"));
    // The record is the plain length as 8 bytes, lowest byte first: hex 14 is 20. It is not
    // encrypted.
    EXPECT_EQ(stored.mid(4, 8), Hex("1400000000000000"));

    // Decrypted into the middle of another stream: its position comes back to
    // where it was, and the size record cuts the padding.
    QByteArray cipher = stored.mid(4);
    QBuffer cipherSource(&cipher);
    cipherSource.open(QIODevice::ReadOnly);
    // 36 bytes, longer than the expected end at 7 + 20 = 27, so the test also sees that old
    // content behind the result is cut off.
    QByteArray back("prefix-and-old-content-to-be-cut-off");
    QBuffer backDest(&back);
    backDest.open(QIODevice::ReadWrite);
    backDest.seek(7);
    DecryptStream(cipherSource, backDest, QStringLiteral("pw"), true, TAESKeySize::ks256);
    EXPECT_EQ(back, QByteArray("prefix-") + plain);
    EXPECT_EQ(backDest.pos(), 7);
}

TEST(AESFacadeTest, StreamWithoutSizeRecordKeepsThePadding)
{
    QByteArray plain("twenty bytes of text");
    QBuffer source(&plain);
    source.open(QIODevice::ReadOnly);
    QByteArray cipher;
    QBuffer dest(&cipher);
    dest.open(QIODevice::WriteOnly);
    EncryptStream(source, dest, QStringLiteral("pw"), false, TAESKeySize::ks128);
    ASSERT_EQ(cipher.size(), 32);
    // Without the record the facade's output is the raw cipher text under the zero-filled
    // password, which ties both layers to one format.
    EXPECT_EQ(cipher, EncryptBytes(plain, KeyOf<TAESKey128>(QByteArray("pw") + QByteArray(14, '\0'))));

    QBuffer cipherSource(&cipher);
    cipherSource.open(QIODevice::ReadOnly);
    QByteArray back;
    QBuffer backDest(&back);
    backDest.open(QIODevice::WriteOnly);
    DecryptStream(cipherSource, backDest, QStringLiteral("pw"), false, TAESKeySize::ks128);
    // With no recorded length the padding cannot be told from data: 20 + 12 = 32 bytes come back.
    EXPECT_EQ(back, plain + QByteArray(12, '\0'));
    EXPECT_EQ(backDest.pos(), 0);
}

TEST(AESFacadeTest, EmptyStreamRoundTripsWithSizeRecord)
{
    QByteArray plain;
    QBuffer source(&plain);
    source.open(QIODevice::ReadOnly);
    QByteArray cipher;
    QBuffer dest(&cipher);
    dest.open(QIODevice::WriteOnly);
    EncryptStream(source, dest, QStringLiteral("pw"), true, TAESKeySize::ks256);
    // Just the record for length 0, with no cipher block after it.
    EXPECT_EQ(cipher, QByteArray(8, '\0'));

    QBuffer cipherSource(&cipher);
    cipherSource.open(QIODevice::ReadOnly);
    QByteArray back;
    QBuffer backDest(&back);
    backDest.open(QIODevice::WriteOnly);
    DecryptStream(cipherSource, backDest, QStringLiteral("pw"), true, TAESKeySize::ks256);
    EXPECT_TRUE(back.isEmpty());
}

// Damaged cipher streams raise and leave the destination as it was.
TEST(AESFacadeTest, DamagedStreamsRaiseBeforeWriting)
{
    // ReadSize says whether the first 8 bytes of Cipher are taken as the length record.
    struct TCase {
        const char* Name;
        QByteArray Cipher;
        bool ReadSize;
    };
    const QByteArray block(16, 'c');
    // The records read lowest byte first. Hex 10 is 16, but 20 bytes follow; hex 21 is 33, more
    // than the two blocks' 32 bytes; eight ff bytes are -1 as a signed number.
    const TCase cases[] = {
        {"cipher part not whole blocks", QByteArray(17, 'c'), false},
        {"cipher part not whole blocks after the record", Hex("1000000000000000") + QByteArray(20, 'c'), true},
        {"length larger than the blocks", Hex("2100000000000000") + block + block, true},
        {"negative length", Hex("ffffffffffffffff") + block, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray cipher = c.Cipher;
        QBuffer source(&cipher);
        source.open(QIODevice::ReadOnly);
        QByteArray dest("unchanged");
        QBuffer destBuffer(&dest);
        destBuffer.open(QIODevice::ReadWrite);
        destBuffer.seek(2);
        EXPECT_THROW(DecryptStream(source, destBuffer, QStringLiteral("pw"), c.ReadSize, TAESKeySize::ks128),
                     EAESError);
        EXPECT_EQ(dest, QByteArray("unchanged"));
        EXPECT_EQ(destBuffer.pos(), 2);
    }
    // A source too short for the length record.
    QByteArray shortCipher("1234");
    QBuffer source(&shortCipher);
    source.open(QIODevice::ReadOnly);
    QByteArray dest;
    QBuffer destBuffer(&dest);
    destBuffer.open(QIODevice::WriteOnly);
    EXPECT_THROW(DecryptStream(source, destBuffer, QStringLiteral("pw"), true, TAESKeySize::ks128), EInOutError);
    // Unlike EncryptString, which returns an empty text, the stream form raises on an unknown key
    // size, and does so before the length record is written.
    EXPECT_THROW(EncryptStream(source, destBuffer, QStringLiteral("pw"), true, static_cast<TAESKeySize>(5)),
                 EArgumentException);
    EXPECT_TRUE(dest.isEmpty());
}

// Same rule as for memory buffers, on a real file: two blocks decrypt to 32 bytes and the file
// ends up with 20.
TEST(AESFacadeTest, StreamToFileIsCutToTheRecordedLength)
{
    TTestDir dir;
    QByteArray plain("twenty bytes of text");
    QBuffer source(&plain);
    source.open(QIODevice::ReadOnly);
    QByteArray cipher;
    QBuffer dest(&cipher);
    dest.open(QIODevice::WriteOnly);
    EncryptStream(source, dest, QStringLiteral("pw"), true, TAESKeySize::ks128);

    QFile cipherFile(dir.WriteFile("cipher.bin", cipher));
    ASSERT_TRUE(cipherFile.open(QIODevice::ReadOnly));
    QFile out(dir.FilePath("plain.bin"));
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    DecryptStream(cipherFile, out, QStringLiteral("pw"), true, TAESKeySize::ks128);
    // Closing writes out what the file object still buffers before the file is read again by name.
    out.close();
    EXPECT_EQ(ReadWholeFile(out.fileName()), plain);
}

} // namespace
