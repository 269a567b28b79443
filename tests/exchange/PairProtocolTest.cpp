/*
 * These tests pin down the pair device protocol from the bytes up: the exact form of each message,
 * what the parsers accept and refuse, and how a byte stream is cut into length-prefixed units.
 * Messages are written with AsBytes or AsText, wrapped by TPairFrame::Encode, and come back
 * through TPairFrameReader and the FromBytes or FromText parsers. A second group follows the
 * memory accounting, where readers charge the bytes they hold to a TPairBufferBudget that several
 * of them can share. The last tests cover per-peer message ids and the announce schedule, which
 * runs on a clock the test moves by hand.
 */
#include "qvPairDeviceProtocol.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// The 32 upper-case hexadecimal digits also stand spelled out in the expected byte strings below,
// so a change here must be made there too.
const QString KId = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
const QString KGroup = QStringLiteral("EA821F53BA254D1AA8BDDD1F0FB5A9EA");

} // namespace

TEST(PairProtocolTest, IdentitiesHaveTheirFixedShapes)
{
    const QString id = TPairDeviceIds::DeviceId();
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(id, id.toUpper());
    EXPECT_TRUE(TPairDeviceIds::IsValidDeviceId(id));
    EXPECT_EQ(TPairDeviceIds::DeviceId(), id); // kept for the run
    EXPECT_TRUE(TPairDeviceIds::IsValidDeviceId(TPairDeviceIds::ProductGroupId()));
    // 40 is the 8 characters of the prefix plus 32 more, as many as an id has; the shutdown
    // command has a prefix of 9 and so comes to 41.
    EXPECT_EQ(TPairDeviceIds::WelcomeCommand().size(), 40);
    EXPECT_TRUE(TPairDeviceIds::WelcomeCommand().startsWith(QStringLiteral("Welcome_")));
    EXPECT_EQ(TPairDeviceIds::ShutdownCommand().size(), 41);
    EXPECT_TRUE(TPairDeviceIds::ShutdownCommand().startsWith(QStringLiteral("Shutdown_")));
    EXPECT_EQ(TPairPortTable::IPv4MulticastGroup().toString(), QStringLiteral("238.19.73.38"));
    EXPECT_EQ(TPairPortTable::IPv6MulticastGroup().toString(), QStringLiteral("ff18::19:73"));
}

TEST(PairProtocolTest, WritesTheExactBytesOfEachForm)
{
    // The comparison is byte for byte, so key order, the lack of spaces and the writing of an
    // empty "m" all belong to the format.
    EXPECT_EQ(
        TPairDeviceMessage(KId, QStringLiteral("RequestSync"), QString(), QStringLiteral("1")).AsBytes(),
        QByteArray("{\"did\":\"0123456789ABCDEF0123456789ABCDEF\",\"c\":\"RequestSync\",\"m\":\"\",\"mid\":\"1\"}"));
    // The port travels as upper-case hexadecimal text: 2260 = 8 * 256 + 13 * 16 + 4, hence "8D4".
    EXPECT_EQ(TPairDeviceWelcomeMessageText(KGroup, QStringLiteral("Desk \"A\""), 2260).AsText(),
              QStringLiteral("{\"Version\":\"1\",\"GroupId\":\"EA821F53BA254D1AA8BDDD1F0FB5A9EA\","
                             "\"Text\":\"Desk \\\"A\\\"\",\"Port\":\"8D4\"}"));
    EXPECT_EQ(TPairDeviceMessage(KId, QStringLiteral("Notes"), QString::fromUtf8("a\"b\\c\n\t\x01/\xc3\xa9"), QString())
                  .AsBytes(),
              QByteArray("{\"did\":\"0123456789ABCDEF0123456789ABCDEF\",\"c\":\"Notes\","
                         "\"m\":\"a\\\"b\\\\c\\n\\t\\u0001/\xc3\xa9\",\"mid\":\"\"}"));
    EXPECT_EQ(TPairDeviceInfoMessage(KId, 2260).AsBytes(), QByteArray("0123456789ABCDEF0123456789ABCDEF|8D4"));
    // Two layers meet here: the response is its code as four big-endian bytes (200 = 0xC8), and
    // the frame puts a four-byte big-endian length, here 4, in front. The length does not count
    // the header itself.
    EXPECT_EQ(TPairFrame::Encode(TPairDeviceResponseMessage(200).AsBytes()), QByteArray::fromHex("00000004000000C8"));
    EXPECT_EQ(TPairFrame::Encode("ab"), QByteArray::fromHex("000000026162"));
}

TEST(PairProtocolTest, ReadsWhatItWrites)
{
    // The body holds a backslash followed by u00e9 as plain characters. They must come back as
    // those six characters and not as one accented letter, which works only if the backslash is
    // itself escaped on writing. The three NULs at the end must not disturb the parser.
    const TPairDeviceMessage message = TPairDeviceMessage::FromBytes(
        TPairDeviceMessage(KId, QStringLiteral("Events"), QStringLiteral("{\"a\":\"\\u00e9\"}\n"), QStringLiteral("A"))
            .AsBytes() +
        QByteArray(3, '\0'));
    ASSERT_TRUE(message.IsValid());
    EXPECT_EQ(message.Command(), QStringLiteral("Events"));
    EXPECT_EQ(message.Message(), QStringLiteral("{\"a\":\"\\u00e9\"}\n"));
    EXPECT_EQ(message.MessageId(), QStringLiteral("A"));

    const auto welcome = TPairDeviceWelcomeMessageText::FromText(
        TPairDeviceWelcomeMessageText(KGroup, QStringLiteral("Büro"), 2399).AsText());
    ASSERT_TRUE(welcome.IsValid());
    EXPECT_EQ(welcome.Text(), QStringLiteral("Büro"));
    EXPECT_EQ(welcome.Port(), 2399);

    // The size is given because the literal contains NULs: 32 digits, the bar, 3 port digits and 2
    // NULs make 38. Lower-case digits are accepted on reading although the writer uses upper case.
    const auto info = TPairDeviceInfoMessage::FromBytes(QByteArray("0123456789abcdef0123456789abcdef|8d4\0\0", 38));
    ASSERT_TRUE(info.IsValid());
    EXPECT_EQ(info.Port(), 2260);

    // The parser gets the four code bytes alone; the frame header has been taken off by then.
    EXPECT_EQ(TPairDeviceResponseMessage::FromBytes(QByteArray::fromHex("000000C8")).Code(), 200);
    // A message with neither "m" nor "mid" reads them as empty.
    const auto bare = TPairDeviceMessage::FromBytes("{\"c\":\"Done\",\"did\":\"" + KId.toUtf8() + "\"}");
    ASSERT_TRUE(bare.IsValid());
    EXPECT_TRUE(bare.Message().isEmpty());
    EXPECT_TRUE(bare.MessageId().isEmpty());
}

TEST(PairProtocolTest, RejectsMalformedInput)
{
    // A valid id is shared by the cases below so that each of them fails for the reason it names
    // and not for its id.
    const QByteArray did = "\"did\":\"" + KId.toUtf8() + "\"";
    struct TCase {
        const char* Name;
        bool Valid;
    };
    // The port must lie in 1 to 65535 after hexadecimal reading: "10000" is 65536, the first value
    // too large.
    const QList<QPair<QByteArray, QString>> announcements = {
        {KId.toUtf8() + "|8D4|1", QStringLiteral("three parts")},
        {KId.toUtf8() + "|8G4", QStringLiteral("port not hexadecimal")},
        {KId.toUtf8() + "|", QStringLiteral("empty port")},
        {KId.toUtf8() + "|0", QStringLiteral("port 0")},
        {KId.toUtf8() + "|10000", QStringLiteral("port above 65535")},
        {"0123|8D4", QStringLiteral("bad device id")},
        {"", QStringLiteral("empty")},
        {"\xff\xfe|8D4", QStringLiteral("not UTF-8")},
    };
    for (const auto& [bytes, name] : announcements)
        EXPECT_FALSE(TPairDeviceInfoMessage::FromBytes(bytes).IsValid()) << qPrintable(name);

    const QList<QPair<QByteArray, QString>> messages = {
        {"not json", QStringLiteral("not JSON")},
        {"[1,2]", QStringLiteral("no object")},
        {"{" + did + ",\"c\":\"\"}", QStringLiteral("empty c")},
        {"{" + did + "}", QStringLiteral("missing c")},
        {"{\"did\":\"xyz\",\"c\":\"Done\"}", QStringLiteral("bad did")},
        {"{" + did + ",\"c\":\"Done\",\"mid\":5}", QStringLiteral("mid not a string")},
    };
    for (const auto& [bytes, name] : messages) {
        const TPairDeviceMessage message = TPairDeviceMessage::FromBytes(bytes);
        EXPECT_FALSE(message.IsValid()) << qPrintable(name);
        // An invalid message shows none of its parts. In the last case "Done" was readable, yet
        // Command must be empty, so a caller cannot act on half a message.
        EXPECT_TRUE(message.Command().isEmpty() && message.Message().isEmpty() && message.MessageId().isEmpty());
    }

    const QList<QPair<QString, QString>> welcomes = {
        {QStringLiteral("{\"Version\":\"1\",\"GroupId\":\"nope\",\"Text\":\"\",\"Port\":\"8D4\"}"),
         QStringLiteral("bad GUID")},
        {QStringLiteral("{\"Version\":\"1\",\"GroupId\":\"%1\",\"Text\":\"\",\"Port\":\"x\"}").arg(KGroup),
         QStringLiteral("port not hexadecimal")},
        {QStringLiteral("{\"Version\":\"v\",\"GroupId\":\"%1\",\"Text\":\"\",\"Port\":\"8D4\"}").arg(KGroup),
         QStringLiteral("version not hexadecimal")},
        {QStringLiteral("{\"Version\":\"1\",\"GroupId\":\"%1\",\"Port\":\"8D4\"}").arg(KGroup),
         QStringLiteral("no text")},
    };
    for (const auto& [text, name] : welcomes)
        EXPECT_FALSE(TPairDeviceWelcomeMessageText::FromText(text).IsValid()) << qPrintable(name);

    // The first two codes would pass as 200 and 0 if only their low 16 bits were kept, so the full
    // value has to be checked. 0x8000 is 32768, one more than a signed 16-bit number holds, and
    // the last input is a byte short.
    for (const QByteArray& ack : {QByteArray::fromHex("010000C8"), QByteArray::fromHex("00010000"),
                                  QByteArray::fromHex("00008000"), QByteArray::fromHex("0000C8")}) {
        const auto response = TPairDeviceResponseMessage::FromBytes(ack);
        EXPECT_FALSE(response.IsValid()) << ack.toHex().constData();
        EXPECT_EQ(response.Code(), -1);
    }
}

TEST(PairProtocolTest, UTF8DecodingDropsTrailingNulsAndRefusesBadBytes)
{
    EXPECT_EQ(TPairDeviceUtils::BytesToUTF8String(QByteArray("ab\0\0", 4)), QStringLiteral("ab"));
    // Only NULs at the end are dropped; one between other characters stays. The explicit sizes
    // keep the literals from being cut at their first NUL.
    EXPECT_EQ(TPairDeviceUtils::BytesToUTF8String(QByteArray("a\0b", 3)), QString::fromUtf8("a\0b", 3));
    // 0xC3 opens a two-byte sequence but 0x28 cannot continue it. The whole result is empty, with
    // no replacement character put in.
    EXPECT_TRUE(TPairDeviceUtils::BytesToUTF8String("\xc3\x28").isEmpty());
}

TEST(PairProtocolTest, FrameReaderSplitsUnitsHoweverTheBytesArrive)
{
    // The empty unit in the middle is a bare header of four zero bytes, so the stream is 9 + 4 + 9
    // = 22 bytes long.
    const QByteArray stream = TPairFrame::Encode("first") + TPairFrame::Encode("") + TPairFrame::Encode("third");
    TPairFrameReader bytewise(1024);
    QList<QByteArray> units;
    for (char byte : stream) {
        ASSERT_TRUE(bytewise.Append(QByteArray(1, byte)));
        // Draining after every byte checks that a unit shows up as soon as its last byte is in;
        // the empty one is complete with its fourth header byte. HasUnit has to be asked, since an
        // empty result is a legitimate unit.
        while (bytewise.HasUnit())
            units.append(bytewise.TakeUnit());
    }
    EXPECT_EQ(units, (QList<QByteArray>{"first", "", "third"}));

    TPairFrameReader whole(1024);
    ASSERT_TRUE(whole.Append(stream));
    EXPECT_EQ(whole.TakeUnit(), QByteArray("first"));
    EXPECT_EQ(whole.TakeUnit(), QByteArray(""));
    EXPECT_EQ(whole.TakeUnit(), QByteArray("third"));
    EXPECT_FALSE(whole.HasUnit());
}

TEST(PairProtocolTest, AUnitLongerThanTheCapStopsTheReader)
{
    // The cap is inclusive and counts the content without its header: 16 bytes pass, 17 do not.
    TPairFrameReader reader(16);
    EXPECT_TRUE(reader.Append(TPairFrame::Encode(QByteArray(16, 'x'))));
    EXPECT_TRUE(reader.HasUnit());
    // Append reports false for the call as a whole even though the unit "whole" at its front was
    // accepted, so a caller should still drain the reader after a failure.
    EXPECT_FALSE(reader.Append(TPairFrame::Encode("whole") + TPairFrame::Encode(QByteArray(17, 'x'))));
    EXPECT_TRUE(reader.TooLong());
    // What came whole before the overlong unit can still be taken.
    EXPECT_EQ(reader.TakeUnit(), QByteArray(16, 'x'));
    EXPECT_EQ(reader.TakeUnit(), QByteArray("whole"));
    EXPECT_FALSE(reader.HasUnit());
    // The stop is lasting: a short, well-formed unit is refused even after the earlier ones have
    // been taken.
    EXPECT_FALSE(reader.Append(TPairFrame::Encode("ok")));
    EXPECT_EQ(TPairTimings().MaxUnitSize, 64ll * 1024 * 1024);
}

TEST(PairProtocolTest, AnAnnouncedLengthIsNotAllocatedBeforeTheBytesCome)
{
    // The cap is 2147483648 and the announced 0x7F000000 is 2130706432, so the length check lets
    // it through and only the way memory is allocated is under test.
    TPairFrameReader reader(2ll * 1024 * 1024 * 1024);
    const long before = PeakMemoryKiB();
    QByteArray header(4, '\0');
    header[0] = 0x7F; // about 2 GiB announced
    ASSERT_TRUE(reader.Append(header + QByteArray(100, 'x')));
    EXPECT_FALSE(reader.HasUnit());
    // Only 100 content bytes came, so the peak may grow by far less than the announced size; the
    // bound of 100 MiB leaves room for unrelated allocations.
    EXPECT_LT(PeakMemoryKiB() - before, 100 * 1024);
}

TEST(PairProtocolTest, TheReaderReservesTheRoomItTakesAndFreesItOnceUnitsAreHandled)
{
    // The test and the reader share ownership of the budget, so it can still be read after the
    // reader has gone out of scope.
    auto budget = std::make_shared<TPairBufferBudget>(100000);
    {
        TPairFrameReader reader(60000, budget);
        const QByteArray unit = TPairFrame::Encode(QByteArray(50000, 'u'));
        // Room grows with the bytes, never past what came times two.
        ASSERT_TRUE(reader.Append(unit.left(4 + 1000)));
        // The charge is the room reserved, which may exceed the bytes received: 1000 content bytes
        // may hold up to 2000.
        EXPECT_EQ(budget->Used(), reader.BufferedBytes());
        EXPECT_GE(reader.BufferedBytes(), 1000);
        EXPECT_LE(reader.BufferedBytes(), 2000);
        ASSERT_TRUE(reader.Append(unit.mid(4 + 1000, 20000)));
        EXPECT_LE(reader.BufferedBytes(), 2 * 21000);
        // A whole unit holds exactly its bytes, also while it is handled.
        ASSERT_TRUE(reader.Append(unit.mid(4 + 21000)));
        // The four header bytes are not charged: 50004 bytes came in and 50000 are counted.
        EXPECT_EQ(budget->Used(), 50000);
        const QByteArray taken = reader.TakeUnit();
        EXPECT_EQ(taken, QByteArray(50000, 'u'));
        EXPECT_EQ(budget->Used(), 50000);
        // TakeUnit hands the bytes over but keeps the charge, since they are still in memory while
        // being handled. ReleaseTaken ends it, so it belongs after the handling.
        reader.ReleaseTaken();
        EXPECT_EQ(budget->Used(), 0);
        // What is left when the reader goes is released.
        ASSERT_TRUE(reader.Append(TPairFrame::Encode("whole") + unit.left(30000)));
        EXPECT_GT(budget->Used(), 0);
    }
    EXPECT_EQ(budget->Used(), 0);
}

TEST(PairProtocolTest, RoomTheBudgetRefusesStopsTheReaderAndKeepsTheWholeUnits)
{
    auto budget = std::make_shared<TPairBufferBudget>(3000);
    TPairFrameReader reader(100000, budget);
    // The first unit fits into 3000, but the 5000 bytes of the second do not. The cap of 100000 is
    // far off, so OverBudget is set and TooLong is not; the two flags tell the reasons apart.
    EXPECT_FALSE(reader.Append(TPairFrame::Encode(QByteArray(1000, 'a')) + TPairFrame::Encode(QByteArray(5000, 'b'))));
    EXPECT_TRUE(reader.OverBudget());
    EXPECT_FALSE(reader.TooLong());
    EXPECT_EQ(reader.TakeUnit(), QByteArray(1000, 'a'));
    EXPECT_FALSE(reader.HasUnit());
    // Four more bytes would fit the budget, but a reader once refused takes nothing until Clear.
    EXPECT_FALSE(reader.Append(TPairFrame::Encode("more")));
    // Clear also gives back the 1000 bytes of the unit that was taken without a ReleaseTaken, and
    // lets the reader start afresh at a unit boundary.
    reader.Clear();
    EXPECT_EQ(budget->Used(), 0);
    EXPECT_TRUE(reader.Append(TPairFrame::Encode("again")));
    EXPECT_EQ(reader.TakeUnit(), QByteArray("again"));
}

// Strangers hold no more than their share, each no more than its own; what
// is left stays for the paired devices, and a small unit is always taken.
TEST(PairProtocolTest, StrangersTakeOnlyTheirShareOfTheBudget)
{
    // The limits are 1000 in all, 300 for strangers together, 200 for one stranger and a floor of
    // 10. Reserve takes the amount, whether a stranger asks, and what that connection already
    // holds.
    TPairBufferBudget budget(1000, 300, 200, 10);
    EXPECT_TRUE(budget.Reserve(150, true, 0));
    // 150 held plus 100 is 250, past the 200 of one stranger though within the 300 for all of
    // them.
    EXPECT_FALSE(budget.Reserve(100, true, 150)); // past one stranger's own
    EXPECT_TRUE(budget.Reserve(140, true, 0));
    // This connection holds nothing yet, but 290 + 20 is 310. A refused request must leave the
    // counts as they were, as the 290 below shows.
    EXPECT_FALSE(budget.Reserve(20, true, 0)); // past the strangers' share
    EXPECT_EQ(budget.StrangerUsed(), 290);
    // A paired device's connection takes the rest, and no more.
    EXPECT_TRUE(budget.Reserve(710, false, 0));
    // The total stands at 290 + 710 = 1000. Asking for 1 is less than the floor of 10, yet it is
    // refused because the 710 already held count towards the floor.
    EXPECT_FALSE(budget.Reserve(1, false, 710));
    // Below the floor room is always granted, and counted.
    EXPECT_TRUE(budget.Reserve(10, true, 0));
    EXPECT_TRUE(budget.Reserve(10, false, 0));
    // Grants under the floor may carry the total past its limit, here 1020 of 1000, so Used must
    // not be taken as bounded by the limit.
    EXPECT_EQ(budget.Used(), 1020);
    EXPECT_EQ(budget.StrangerUsed(), 300);
    // A stranger's bytes that come to speak for a paired device leave the
    // strangers' share.
    budget.Move(150, false);
    EXPECT_EQ(budget.StrangerUsed(), 150);
    // After the move the paired side holds 710 + 10 + 150 = 870 and strangers 140 + 10 = 150. Each
    // release must name the side the bytes are on now, or the stranger count would not return to
    // 0.
    budget.Release(1020 - 150, false);
    budget.Release(150, true);
    EXPECT_EQ(budget.Used(), 0);
    EXPECT_EQ(budget.StrangerUsed(), 0);
    // A reader of a stranger's connection takes the strangers' share.
    auto shared = std::make_shared<TPairBufferBudget>(100000, 30000, 20000, 0);
    TPairFrameReader reader(60000, shared);
    reader.SetStranger(true);
    // 25000 is under the cap of the reader and the strangers' 30000, but over the 20000 one
    // stranger may hold.
    EXPECT_FALSE(reader.Append(TPairFrame::Encode(QByteArray(25000, 's'))));
    EXPECT_TRUE(reader.OverBudget());
    reader.Clear();
    reader.SetStranger(false);
    EXPECT_TRUE(reader.Append(TPairFrame::Encode(QByteArray(25000, 'p'))));
    EXPECT_EQ(shared->StrangerUsed(), 0);
    EXPECT_EQ(shared->Used(), 25000);
}

TEST(PairProtocolTest, TheReaderTellsTheUnitStillArriving)
{
    TPairFrameReader reader(1000);
    EXPECT_EQ(reader.PendingBytes(), 0);
    // -1 means the length is not known yet, which stays so until all four header bytes are in; 0
    // could not serve, being a valid length.
    EXPECT_EQ(reader.PendingUnitSize(), -1);
    ASSERT_TRUE(reader.Append(QByteArray::fromHex("0000")));
    EXPECT_EQ(reader.PendingBytes(), 2);
    EXPECT_EQ(reader.PendingUnitSize(), -1);
    ASSERT_TRUE(reader.Append(QByteArray::fromHex("00C8") + "abc"));
    // Pending bytes include the header: 4 + 3 = 7, while the unit size of 200 leaves it out.
    EXPECT_EQ(reader.PendingBytes(), 7);
    EXPECT_EQ(reader.PendingUnitSize(), 200);
    ASSERT_TRUE(reader.Append(QByteArray(197, 'x')));
    // A completed unit no longer counts as pending, even before it is taken.
    EXPECT_EQ(reader.PendingBytes(), 0);
    EXPECT_EQ(reader.TakeUnit().size(), 200);
}

TEST(PairProtocolTest, AMessageIsReadFromItsBytesAsTheTextFormReadsIt)
{
    const QByteArray good =
        TPairDeviceMessage(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), QStringLiteral("Events"),
                           QStringLiteral("Grüße 日本"), QStringLiteral("1"))
            .AsBytes();
    // Trailing NULs are dropped, a byte-order mark is read over.
    EXPECT_EQ(TPairDeviceMessage::FromBytes(good + QByteArray(3, '\0')).Message(), QStringLiteral("Grüße 日本"));
    EXPECT_EQ(TPairDeviceMessage::FromBytes("\xEF\xBB\xBF" + good).Message(), QStringLiteral("Grüße 日本"));
    // Bytes that are not UTF-8, inside a string or outside, make it invalid.
    for (const QByteArray& bad : {QByteArray("\xC3\x28"), QByteArray("\xED\xA0\x80"), QByteArray("\xC0\xAF"),
                                  QByteArray("\xF8\x88\x80\x80\x80"), QByteArray("\xFF")}) {
        QByteArray text = good;
        // The bad bytes are, in turn, a broken two-byte sequence, an encoded surrogate, an
        // overlong slash, a five-byte form and a byte UTF-8 never uses. Put inside the string they
        // leave the JSON structure whole, so only the check of the encoding can refuse them.
        text.replace("Events", "Ev" + bad + "ents");
        EXPECT_FALSE(TPairDeviceMessage::FromBytes(text).IsValid()) << bad.toHex().constData();
        // Both ways of decoding must agree on what is not UTF-8, hence the same input goes through
        // the text helper.
        EXPECT_TRUE(TPairDeviceUtils::BytesToUTF8String(text).isEmpty()) << bad.toHex().constData();
        EXPECT_FALSE(TPairDeviceMessage::FromBytes(bad + good).IsValid()) << bad.toHex().constData();
    }
}

// A message id is short: the program's own are at most eight digits; one
// longer than 64 characters makes the message invalid.
TEST(PairProtocolTest, AMessageWhoseIdPassesItsCapIsInvalid)
{
    const QString device = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    for (const auto& [length, valid] : {std::pair{1, true}, std::pair{64, true}, std::pair{65, false},
                                        std::pair{4000000, false}}) {
        const TPairDeviceMessage message = TPairDeviceMessage::FromBytes(
            TPairDeviceMessage(device, QStringLiteral("Events"), QStringLiteral("x"), QString(length, QLatin1Char('7')))
                .AsBytes());
        EXPECT_EQ(message.IsValid(), valid) << length;
        EXPECT_EQ(message.MessageId().size(), valid ? length : 0) << length;
    }
}

TEST(PairProtocolTest, MessageIdsCountPerPeerForTheWholeRun)
{
    // The counts carry on between calls, so these two peers must not draw ids anywhere else in the
    // process before this test, or the first id would not be "1".
    const QString peer = QStringLiteral("11111111111111111111111111111111");
    const QString other = QStringLiteral("22222222222222222222222222222222");
    QStringList ids;
    for (int i = 0; i < 11; ++i)
        ids.append(TPairMessageIds::Next(peer));
    // Ids are upper-case hexadecimal without padding, so "A" follows "9".
    EXPECT_EQ(ids, QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B"}));
    EXPECT_EQ(TPairMessageIds::Next(other), QStringLiteral("1"));
    // The id drawn for the other peer in between has not moved this count.
    EXPECT_EQ(TPairMessageIds::Next(peer), QStringLiteral("C"));
}

TEST(PairProtocolTest, AnnounceScheduleRunsTwoToThreeHundredSixteenSecondsForHalfAnHour)
{
    // The clock is in milliseconds and captured by reference, so changing this variable moves time
    // for the schedule. It starts at 1000, not 0, so that time has to be measured from Start.
    int64_t now = 1000;
    TPairAnnounceSchedule schedule(30ull * 60 * 1000, [&now] { return now; });
    schedule.Start();
    QList<uint32_t> intervals;
    while (!schedule.Expired()) {
        // Interval is read before PassDone, which moves on to the next, longer one.
        intervals.append(schedule.Interval());
        now += static_cast<int64_t>(schedule.Interval()) * 1000;
        schedule.PassDone();
    }
    // Each interval is the one before times 1.5, rounded down: 3 gives 4, 9 gives 13, 211 gives
    // 316. There it stays, as the next step would be 474.
    const QList<uint32_t> expected = {2, 3, 4, 6, 9, 13, 19, 28, 42, 63, 94, 141, 211, 316, 316, 316, 316};
    EXPECT_EQ(intervals, expected);
    // The passes run at 0, 2, 5, ... 1583 s; the next would come at 1899 s.
    EXPECT_EQ(now - 1000, 1899 * 1000);

    now = 0;
    // Start can be called again after expiry and begins a new half hour from the current clock.
    schedule.Start();
    now = 30 * 60 * 1000 - 1;
    EXPECT_FALSE(schedule.Expired());
    // The end is exclusive: at 1799999 ms the schedule still runs, at exactly 1800000 ms it has
    // expired.
    now += 1;
    EXPECT_TRUE(schedule.Expired());
}
