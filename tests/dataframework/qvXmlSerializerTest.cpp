/*
 * Checks that objects written to XML come back with the same property values, and that the readers
 * agree on which input to accept. Most tests fill a sample object, write it as text, stream or
 * file, read the result into another object and compare property by property. Others feed
 * hand-written XML to an object that already has values, so that a refused document or property
 * shows up as a value left alone. Two tests run the same input through more than one reader and
 * demand equal results, without listing expected values. The last group covers the property access
 * by name: iteration, typed items, and lookups that answer a default instead of raising.
 */
#include "XmlTestObjects.h"

#include "FormatSettings.h"
#include "TestSupport.h"
#include "qvTypInfo.h"
#include "qvXmlSerializer.h"

#include <QBuffer>
#include <QDomDocument>
#include <QLocale>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <limits>

namespace {

// Picks values that are hard to store: markup characters, both quotes, a negative number and
// control characters. Two objects filled here are equal, which the tests use to get a reference
// object. It adds three list items, so it is meant for a new object.
void Fill(TXmlSample& AObj)
{
    AObj.SetNumber(-42);
    AObj.SetFlag(true);
    AObj.SetText(QStringLiteral("Tom & Jerry <\"quoted\"> 'single'"));
    AObj.SetKind(TXmlSample::TKind::kC);
    AObj.SetOptions(TXmlSample::oFirst | TXmlSample::oThird);
    AObj.SetRatio(0.1);
    // The smallest 64-bit value has no positive counterpart in its type, so code that negates
    // before writing would fail on it.
    AObj.SetBig(std::numeric_limits<qint64>::min());
    // An XML parser turns raw line breaks and tabs in an attribute into blanks, so these must be
    // written as character references. The last character lies outside the 16-bit range and takes
    // two QChars.
    AObj.SetNote(QStringLiteral("line 1\r\nline 2\ttab \u00e9\u65e5\U0001F600"));
    AObj.Sub()->SetCaption(QStringLiteral("Sub caption"));
    AObj.Sub()->SetWidth(120);
    for (int i = 0; i < 3; ++i) {
        auto* item = static_cast<TXmlItem*>(AObj.AddItem());
        item->SetFieldName(QStringLiteral("C_Field%1").arg(i));
        item->SetOrder(i * 10);
    }
}

// Reads the text's UTF-8 bytes into the object: the stream reader alone.
void DeserializeBytes(TXmlSample& AObj, const QString& AText)
{
    QBuffer buffer;
    // The data is set before opening, because QBuffer ignores setData while it is open.
    buffer.setData(AText.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    TXmlSerializer::Deserialize(&AObj, &buffer);
}

void ExpectSame(const TXmlSample& AExpected, const TXmlSample& AActual)
{
    EXPECT_EQ(AActual.Number(), AExpected.Number());
    EXPECT_EQ(AActual.Flag(), AExpected.Flag());
    EXPECT_EQ(AActual.Text(), AExpected.Text());
    EXPECT_EQ(AActual.Kind(), AExpected.Kind());
    EXPECT_EQ(AActual.Options(), AExpected.Options());
    // Compared without a tolerance: the stored text must give back the very same double.
    EXPECT_EQ(AActual.Ratio(), AExpected.Ratio());
    EXPECT_EQ(AActual.Big(), AExpected.Big());
    EXPECT_EQ(AActual.Note(), AExpected.Note());
    EXPECT_EQ(AActual.Sub()->Caption(), AExpected.Sub()->Caption());
    EXPECT_EQ(AActual.Sub()->Width(), AExpected.Sub()->Width());
    // This has to stop the helper, since the loop below indexes both lists up to the expected
    // count.
    ASSERT_EQ(AActual.Count(), AExpected.Count());
    for (int i = 0; i < AExpected.Count(); ++i) {
        EXPECT_EQ(AActual.Item(i)->FieldName(), AExpected.Item(i)->FieldName());
        EXPECT_EQ(AActual.Item(i)->Order(), AExpected.Item(i)->Order());
    }
}

// Restores the process-wide number formats and Qt's default locale.
class TLocaleGuard {
public:
    // Takes a copy of both settings at construction; the destructor puts them back even when an
    // assertion leaves the test early.
    TLocaleGuard() : FSettings(FormatSettings()), FLocale(QLocale()) {}
    ~TLocaleGuard()
    {
        SetFormatSettings(FSettings);
        QLocale::setDefault(FLocale);
    }

private:
    TFormatSettings FSettings;
    QLocale FLocale;
};

} // namespace

TEST(XmlSerializer, WritesSimplePropertiesAsAttributesOfOneElement)
{
    TXmlBase obj;
    obj.SetNumber(100);
    obj.SetFlag(true);
    obj.SetText(QStringLiteral("a & b"));
    // The root element takes the name of the class, a boolean is written as 1, and an ampersand is
    // escaped.
    const QString xml = TXmlSerializer::Serialize(&obj);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<TXmlBase "))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("Number=\"100\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("Flag=\"1\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("Text=\"a &amp; b\""))) << xml.toStdString();

    TXmlBase back;
    TXmlSerializer::Deserialize(&back, xml);
    EXPECT_EQ(back.Number(), 100);
    EXPECT_TRUE(back.Flag());
    EXPECT_EQ(back.Text(), QStringLiteral("a & b"));
}

TEST(XmlSerializer, WritesEnumerationsSetsSubObjectsAndListItemsInTheStoredForm)
{
    TXmlSample obj;
    Fill(obj);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(TXmlSerializer::Serialize(&obj)));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("TXmlSample"));
    // An enumeration is stored as its ordinal, so kC is 2. A set is stored as the sum of its bits:
    // oFirst is 1 and oThird is 4, which gives 5.
    EXPECT_EQ(root.attribute(QStringLiteral("Kind")), QStringLiteral("2"));
    EXPECT_EQ(root.attribute(QStringLiteral("Options")), QStringLiteral("5"));
    EXPECT_EQ(root.attribute(QStringLiteral("Big")), QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(root.attribute(QStringLiteral("Ratio")), QStringLiteral("0.1"));

    const QDomElement sub = root.firstChildElement(QStringLiteral("Sub"));
    ASSERT_FALSE(sub.isNull());
    EXPECT_EQ(sub.attribute(QStringLiteral("Caption")), QStringLiteral("Sub caption"));
    // Sub-objects and list items are both child elements, and the IsListItem attribute is what
    // tells them apart, so a sub-object must not have it.
    EXPECT_FALSE(sub.hasAttribute(QStringLiteral("IsListItem")));

    int items = 0;
    for (QDomElement e = root.firstChildElement(QStringLiteral("TXmlItem")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("TXmlItem"))) {
        EXPECT_EQ(e.attribute(QStringLiteral("IsListItem")), QStringLiteral("true"));
        // Items must stand in list order: the running count is also the number in the expected
        // field name.
        EXPECT_EQ(e.attribute(QStringLiteral("FieldName")), QStringLiteral("C_Field%1").arg(items));
        ++items;
    }
    EXPECT_EQ(items, 3);
}

// Stored texts are compared with the text of the object to see whether it
// changed, so the same values always give the same text: the attributes stand
// in property order (base class first), in the text and the stream form.
TEST(XmlSerializer, TheTextFormsKeepThePropertyOrder)
{
    TXmlSample obj;
    Fill(obj);
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    TXmlSerializer::Serialize(&obj, &buffer);
    for (const QString& xml : {TXmlSerializer::Serialize(&obj), QString::fromUtf8(buffer.data())}) {
        // The start is searched for because the stream form begins with an XML declaration.
        const qsizetype start = xml.indexOf(QStringLiteral("<TXmlSample "));
        ASSERT_GE(start, 0) << xml.toStdString();
        // Cutting at the first '>' works because the '>' inside Text is written as an entity.
        // Written raw, it would end the cut there and Kind would not be found.
        const QString root = xml.mid(start, xml.indexOf(QLatin1Char('>'), start) - start);
        qsizetype last = -1;
        for (const char* name : {"Number=", "Flag=", "Text=", "Kind=", "Options=", "Ratio=", "Big=", "Note="}) {
            // A missing name gives -1, which is never greater than the last position, so this one
            // check catches both a missing and a misplaced attribute.
            const qsizetype at = root.indexOf(QLatin1String(name));
            EXPECT_GT(at, last) << name << " in " << root.toStdString();
            last = at;
        }
    }
}

TEST(XmlSerializer, RoundTripsThroughTextStreamAndFile)
{
    TXmlSample original;
    Fill(original);
    TTestDir dir;

    {
        TXmlSample back;
        // The target is a new object each time, so equal values can only have come from the XML.
        TXmlSerializer::Deserialize(&back, TXmlSerializer::Serialize(&original));
        SCOPED_TRACE("text");
        ExpectSame(original, back);
    }
    {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        TXmlSerializer::Serialize(&original, &buffer);
        EXPECT_TRUE(buffer.data().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        // Writing left the position at the end of the buffer; without going back the reader would
        // find nothing.
        buffer.seek(0);
        TXmlSample back;
        TXmlSerializer::Deserialize(&back, &buffer);
        SCOPED_TRACE("stream");
        ExpectSame(original, back);
    }
    {
        const QString path = dir.FilePath(QStringLiteral("sample.xml"));
        TXmlSerializer::SerializeToFile(&original, path);
        TXmlSample back;
        TXmlSerializer::DeserializeFromFile(&back, path);
        SCOPED_TRACE("file");
        ExpectSame(original, back);
    }
}

TEST(XmlSerializer, NumbersRoundTripExactly)
{
    // The values range from whole numbers to extremes: 1.0 / 3 has no finite decimal form and
    // 4.9e-324 is the smallest positive double. Writing a fixed number of decimals would lose
    // them.
    const double floats[] = {0.0,     -0.5,   2.0,      1234.567,      1e-7, 1e20,   45000.000011574074,
                             1.0 / 3, -1e300, 4.9e-324, 123456789.125, 1e15, 0.00001};
    for (double value : floats) {
        TXmlSample obj;
        obj.SetRatio(value);
        TXmlSample back;
        TXmlSerializer::Deserialize(&back, TXmlSerializer::Serialize(&obj));
        EXPECT_EQ(back.Ratio(), value) << TXmlSerializer::Serialize(&obj).toStdString();
    }
    // Reading these through a double would spoil the largest one: 9223372036854775807 would be
    // rounded to 9223372036854775808.
    const qint64 bigs[] = {0, -1, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
    for (qint64 value : bigs) {
        TXmlSample obj;
        obj.SetBig(value);
        TXmlSample back;
        TXmlSerializer::Deserialize(&back, TXmlSerializer::Serialize(&obj));
        EXPECT_EQ(back.Big(), value);
    }
}

TEST(XmlSerializer, LineBreaksInAttributesSurviveAConformingParser)
{
    TXmlBase obj;
    // Has CR LF, a lone LF, a lone CR and a tab, since a parser's normalization treats them in
    // different ways.
    obj.SetText(QStringLiteral("one\r\ntwo\nthree\rfour\tfive"));
    const QString xml = TXmlSerializer::Serialize(&obj);

    // Another conforming parser sees the same characters.
    QXmlStreamReader reader(xml);
    // Skips whatever comes before the root. The loop also ends on a parse error, which the
    // assertion after it then reports.
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    ASSERT_TRUE(reader.isStartElement());
    EXPECT_EQ(reader.attributes().value(QStringLiteral("Text")).toString(), obj.Text());

    TXmlBase back;
    TXmlSerializer::Deserialize(&back, xml);
    EXPECT_EQ(back.Text(), obj.Text());
}

TEST(XmlSerializer, ReadsRawLineBreaksOfEarlierTextsAsLineBreaks)
{
    // Earlier versions wrote CR LF raw inside attribute values.
    TXmlBase back;
    // By the XML rules a raw CR LF in a value would arrive as a blank; this reader keeps both
    // characters. The comment in the element holds quotes and a line break too, which must not be
    // mistaken for part of a value.
    TXmlSerializer::Deserialize(
        &back, QStringLiteral("<TXmlBase Number=\"7\" Text=\"first\r\nsecond\"><!-- a \"comment\r\n --></TXmlBase>"));
    EXPECT_EQ(back.Text(), QStringLiteral("first\r\nsecond"));
    EXPECT_EQ(back.Number(), 7);

    QBuffer buffer;
    // The same for the stream form, here with single quotes. The line breaks after the declaration
    // and between the attributes are plain markup and must not end up in a value.
    buffer.setData("<?xml version=\"1.0\"?>\r\n<TXmlBase Text='a\r\nb'\r\n Number=\"3\"/>");
    buffer.open(QIODevice::ReadOnly);
    TXmlBase fromStream;
    TXmlSerializer::Deserialize(&fromStream, &buffer);
    EXPECT_EQ(fromStream.Text(), QStringLiteral("a\r\nb"));
    EXPECT_EQ(fromStream.Number(), 3);
}

TEST(XmlSerializer, FloatsUseAPointWhateverTheLocale)
{
    TLocaleGuard guard;
    TFormatSettings german = FormatSettings();
    // With these separators a locale-aware conversion would write 1234.5 with a comma.
    german.DecimalSeparator = QLatin1Char(',');
    german.ThousandSeparator = QLatin1Char('.');
    SetFormatSettings(german);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    TXmlSample obj;
    obj.SetRatio(1234.5);
    const QString xml = TXmlSerializer::Serialize(&obj);
    EXPECT_TRUE(xml.contains(QStringLiteral("Ratio=\"1234.5\""))) << xml.toStdString();

    TXmlSample back;
    TXmlSerializer::Deserialize(&back, xml);
    EXPECT_EQ(back.Ratio(), 1234.5);

    // A text written with a comma by an earlier version still reads.
    TXmlSample legacy;
    // Reading is more tolerant than writing: a comma is taken as the decimal separator, so "2,25"
    // gives 2.25.
    TXmlSerializer::Deserialize(&legacy, QStringLiteral("<TXmlSample Ratio=\"2,25\"/>"));
    EXPECT_EQ(legacy.Ratio(), 2.25);
}

TEST(XmlSerializer, ReadsLenientlyPropertyByProperty)
{
    // The properties are set beforehand so that one the reader skips is recognizable by its old
    // value.
    TXmlSample obj;
    obj.SetNumber(5);
    obj.SetText(QStringLiteral("keep"));
    obj.SetKind(TXmlSample::TKind::kB);
    obj.SetRatio(9.5);
    obj.SetBig(77);
    obj.SetOptions(TXmlSample::oSecond);
    // Unknown attribute and element, no Text attribute, a number that is no number,
    // an enumeration ordinal that does not exist, unknown bits in a set.
    TXmlSerializer::Deserialize(&obj, QStringLiteral("<Whatever Unknown=\"1\" Number=\"12\" Flag=\"true\" "
                                                     "Kind=\"7\" Ratio=\"abc\" Big=\"1.5\" Options=\"11\">"
                                                     "<Nothing A=\"1\"/></Whatever>"));
    // The good attributes are applied although others in the same element are not usable, and the
    // name of the root element does not have to match the class.
    EXPECT_EQ(obj.Number(), 12);
    EXPECT_TRUE(obj.Flag());
    EXPECT_EQ(obj.Text(), QStringLiteral("keep"));
    EXPECT_EQ(obj.Kind(), TXmlSample::TKind::kB);
    EXPECT_EQ(obj.Ratio(), 9.5);
    // "1.5" is not a whole number; it is refused, not cut down to 1.
    EXPECT_EQ(obj.Big(), 77);
    // 11 is 1 + 2 + 8. No option has bit 8, so it is dropped and the two known bits remain.
    EXPECT_EQ(obj.Options(), TXmlSample::oFirst | TXmlSample::oSecond);
}

TEST(XmlSerializer, TextThatIsNotAWholeDocumentChangesNothing)
{
    // Several of these begin with a readable Number attribute. The document must be found whole
    // before anything is assigned, or Number would change from -42 to 1 before the error is
    // reached.
    const QString inputs[] = {
        QString(),
        QStringLiteral("   \r\n\t "),
        QStringLiteral("<TXmlSample Number=\"1\""),
        QStringLiteral("<TXmlSample Number=\"1\"><Sub Caption=\"x\"></TXmlSample>"),
        QStringLiteral("not xml at all"),
        QStringLiteral("<TXmlSample Number=\"1\"/><Second/>"),
        QStringLiteral("<TXmlSample Number=\"1\" Number=\"2\"/>"),
    };
    for (const QString& input : inputs) {
        TXmlSample obj;
        Fill(obj);
        TXmlSample reference;
        Fill(reference);
        TXmlSerializer::Deserialize(&obj, input);
        SCOPED_TRACE(input.toStdString());
        ExpectSame(reference, obj);

        // The same object goes through the stream reader next; as the text reader left it
        // unchanged, a difference now would come from this call.
        DeserializeBytes(obj, input);
        ExpectSame(reference, obj);
    }
}

// Texts of one element read the same as through the document reader: the
// predefined entities, character references, blanks in values, both quotes,
// and documents that are not one element or not well-formed.
TEST(XmlSerializer, OneElementTextsReadAsTheDocumentReaderReadsThem)
{
    // The list mixes well-formed and malformed texts and says nothing about which is which; the
    // document reader decides that in the loop.
    const QString inputs[] = {
        QStringLiteral("<TXmlSample Number=\"12\" Text=\"a &amp; b &lt;c&gt; &quot;q&quot; &apos;s&apos;\"/>"),
        QStringLiteral("<TXmlSample Text=\"line&#13;&#10;two &#x41;&#xe9;&#233;&#x1F600;\" Note=\"\u65e5 \U0001F600\"/>"),
        QStringLiteral("<TXmlSample Text=\"tab\there\nand there\"/>"),
        QStringLiteral("<TXmlSample Text='x \"y\" > z'/>"),
        QStringLiteral("  \r\n<TXmlSample   Number = \"3\"\tFlag='1'   />\n "),
        QStringLiteral("<?xml version=\"1.0\"?><TXmlSample Number=\"4\"/>"),
        QStringLiteral("<TXmlSample Number=\"5\"></TXmlSample>"),
        QStringLiteral("<TXmlSample Number=\"6\"><Sub Caption=\"c\"/></TXmlSample>"),
        QStringLiteral("<TXmlSample Number=\"7\"/><!-- after -->"),
        QStringLiteral("<TXmlSample xmlns:a=\"urn:x\" a:Number=\"8\" Number=\"9\"/>"),
        QStringLiteral("<TXmlSample Number=\"1\"Text=\"x\"/>"),
        QStringLiteral("<TXmlSample Text=\"a < b\"/>"),
        QStringLiteral("<TXmlSample Text=\"&unknown;\"/>"),
        QStringLiteral("<TXmlSample Text=\"&#0;\"/>"),
        QStringLiteral("<TXmlSample Text=\"&#xZ1;\"/>"),
        QStringLiteral("<TXmlSample Text=\"&amp\"/>"),
        QStringLiteral("<TXmlSample Number=\"1\" Number=\"2\"/>"),
        QStringLiteral("<TXmlSample Number=\"1\"/> trailing"),
        QStringLiteral("<TXmlSample Number=\"1\""),
        QStringLiteral("<TXmlSample Number=\"1\" Text=\"bell\u0007\"/>"),
        QStringLiteral("<TXmlSample Number=\"1\" Text=\"nul") + QChar(0) + QStringLiteral("\"/>"),
        QStringLiteral("<TXmlSample Number=\"1\" Text=\"lone ") + QChar(0xD800) + QStringLiteral("\"/>"),
        QStringLiteral("<TXmlSample Number=\"1\" Text=\"\uFF21\uFFFD\"/>"),
        QStringLiteral("<TXmlSample Number=\"2\">text</TXmlSample>"),
        QStringLiteral("<TXmlSample Number=\"2\"> \n </TXmlSample \t>"),
        QStringLiteral("<TXmlSample Number=\"2\"></Other>"),
        QStringLiteral("<TXmlSample Number=\"2\"/ >"),
        QStringLiteral("< TXmlSample Number=\"2\"/>"),
        QStringLiteral("<1TXmlSample Number=\"2\"/>"),
        QStringLiteral("<TXmlSample Number/>"),
        QStringLiteral("<TXmlSample Number=2/>"),
        QStringLiteral("<TXml:Sample Number=\"2\" x.y-z=\"\"/>"),
        // Colons: a name is a qualified name (one colon inside it) or refused.
        QStringLiteral("<TXmlSample Number:=\"1\" Number=\"2\"/>"),
        QStringLiteral("<TXmlSample :Number=\"1\" Number=\"2\"/>"),
        QStringLiteral("<TXmlSample a::b=\"1\" Number=\"2\"/>"),
        QStringLiteral("<TXmlSample a:b:c=\"1\" Number=\"2\"/>"),
        QStringLiteral("<TXmlSample a:b=\"1\" Number=\"2\"/>"),
        QStringLiteral("<TXmlSample: Number=\"2\"/>"),
        QStringLiteral("<:TXmlSample Number=\"2\"/>"),
        QStringLiteral("<TXml:Sample:x Number=\"2\"/>"),
        QStringLiteral("<TXmlSample Number=\"2\" x-=\"1\" x.=\"1\" _=\"1\" x9=\"1\"/>"),
        QStringLiteral("<TXmlSample Number=\"2\" -x=\"1\"/>"),
        QStringLiteral("<TXmlSample Number=\"2\" .x=\"1\"/>"),
        QStringLiteral("<TXmlSample Number=\"2\" Text=\"\"/>"),
        QStringLiteral("\uFEFF<TXmlSample Number=\"2\"/>"),
        QStringLiteral(" <?xml version=\"1.0\"?><TXmlSample Number=\"2\"/>"),
        QStringLiteral("<TXmlSample Number=\"2\"/>\n<!-- a -->\n"),
        QString(),
    };
    for (const QString& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        TXmlSample read;
        // Starts from filled values, so a reader that applies part of a refused text differs from
        // one that applies nothing.
        Fill(read);
        TXmlSerializer::Deserialize(&read, input);
        TXmlSample expected;
        Fill(expected);
        QDomDocument document;
        // When the document is refused, the expected object stays as filled, and the text reader
        // must then have changed nothing either.
        if (TXmlSerializer::ParseDocument(input.toUtf8(), document))
            TXmlSerializer::Deserialize(&expected, document.documentElement());
        ExpectSame(expected, read);
        // The bytes go through the stream reader alone.
        TXmlSample streamed;
        // With this third object the text, document and stream readers are all held to the same
        // result for each input.
        Fill(streamed);
        DeserializeBytes(streamed, input);
        ExpectSame(streamed, read);
    }
}

// Texts near the common one-element form, changed a character at a time:
// the text reader (which takes the plain form itself) and the stream reader
// alone read each of them alike.
TEST(XmlSerializer, TextsNearTheOneElementFormReadAsTheStreamReaderReadsThem)
{
    // The three bases cover an empty-element tag, a start and end tag pair, and a prefixed
    // attribute with blanks around the element.
    const QString bases[] = {
        QStringLiteral("<TXmlSample Number=\"1\" Text=\"abc\"/>"),
        QStringLiteral("<TXmlSample Number='1' Flag=\"1\"></TXmlSample>"),
        QStringLiteral(" <TXmlSample a:b=\"1\" Number=\"2\" /> "),
    };
    // Mostly characters that mean something in XML syntax, so that a random edit often changes the
    // structure and not just a value.
    const QString alphabet = QStringLiteral("<>/=\"' :&;#a_-.1\t\n\u00e9x");
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 random(20260501);
    int compared = 0;
    for (int round = 0; round < 3000; ++round) {
        // The rounds take the bases in turn, 1000 rounds each.
        QString text = bases[round % std::size(bases)];
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            // The position may be one past the end, where an insertion appends. Replacing and
            // removing need an existing character, so they do nothing there.
            const auto at = static_cast<qsizetype>(random() % static_cast<unsigned>(text.size() + 1));
            const QChar c = alphabet.at(static_cast<qsizetype>(random() % static_cast<unsigned>(alphabet.size())));
            switch (random() % 3) {
            case 0:
                text.insert(at, c);
                break;
            case 1:
                if (at < text.size())
                    text[at] = c;
                break;
            default:
                if (at < text.size())
                    text.remove(at, 1);
            }
        }
        TXmlSample read;
        Fill(read);
        TXmlSerializer::Deserialize(&read, text);
        TXmlSample streamed;
        Fill(streamed);
        DeserializeBytes(streamed, text);
        // Names the edited text in a failure message, since it cannot be seen from the round
        // alone.
        SCOPED_TRACE(text.toStdString());
        ExpectSame(streamed, read);
        ++compared;
        // Stops at the first text read differently, so that its message is not buried under later
        // ones.
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_EQ(compared, 3000);
}

TEST(XmlSerializer, ReadingAListReplacesItsItems)
{
    TXmlSample obj;
    Fill(obj);
    // The IsListItem attribute decides what is an item, not the tag: AnyName and Sub become items,
    // while the TXmlItem element without it does not. The three items from before are replaced by
    // these two.
    TXmlSerializer::Deserialize(&obj, QStringLiteral("<TXmlSample><AnyName IsListItem=\"true\" FieldName=\"A\"/>"
                                                     "<Sub IsListItem=\"true\" FieldName=\"B\"/>"
                                                     "<TXmlItem FieldName=\"not an item\"/></TXmlSample>"));
    ASSERT_EQ(obj.Count(), 2);
    EXPECT_EQ(obj.Item(0)->FieldName(), QStringLiteral("A"));
    EXPECT_EQ(obj.Item(1)->FieldName(), QStringLiteral("B"));
    // The only "Sub" element is a list item, so the sub-object keeps its values.
    EXPECT_EQ(obj.Sub()->Caption(), QStringLiteral("Sub caption"));

    // A list differs from a simple property here: a missing attribute leaves its property alone,
    // but an element without items empties the list.
    TXmlSerializer::Deserialize(&obj, QStringLiteral("<TXmlSample/>"));
    EXPECT_EQ(obj.Count(), 0);
}

TEST(XmlSerializer, CharactersXmlCannotHoldDoNotSpoilTheDocument)
{
    TXmlBase obj;
    obj.SetNumber(3);
    // XML 1.0 allows neither U+0007 nor U+0000, not even as a character reference. They are left
    // out, and the rest of the text and the other properties still arrive.
    obj.SetText(QStringLiteral("bell\u0007 and nul") + QChar(0) + QStringLiteral(" end"));
    TXmlBase back;
    TXmlSerializer::Deserialize(&back, TXmlSerializer::Serialize(&obj));
    EXPECT_EQ(back.Number(), 3);
    EXPECT_EQ(back.Text(), QStringLiteral("bell and nul end"));
}

TEST(XmlSerializer, ObjectsThatReferToThemselvesAreWrittenOnce)
{
    TXmlNode node;
    node.SetLabel(QStringLiteral("loop"));
    // The object is its own Next, so a writer that followed the reference without keeping track
    // would never finish.
    node.SetNext(&node);
    const QString xml = TXmlSerializer::Serialize(&node);
    EXPECT_TRUE(xml.contains(QStringLiteral("Label=\"loop\"")));
    TXmlSerializer::Deserialize(&node, xml);
    QString value;
    // A name that does not exist forces the search through the sub-objects, so the lookup also has
    // to stop at an object it has already visited.
    EXPECT_FALSE(TTypInfoUtils::DeepGetStrProp(&node, QStringLiteral("Missing"), value));
}

TEST(XmlSerializer, FileFormsRaiseFileErrors)
{
    TTestDir dir;
    TXmlBase obj;
    // The file forms raise on failure, unlike Deserialize with malformed text, which leaves the
    // object unchanged without an error.
    EXPECT_THROW(TXmlSerializer::DeserializeFromFile(&obj, dir.FilePath(QStringLiteral("missing.xml"))), EInOutError);
    // Folders that do not exist are not created on the way.
    EXPECT_THROW(TXmlSerializer::SerializeToFile(&obj, dir.FilePath(QStringLiteral("no/such/folder/x.xml"))),
                 EInOutError);

    // A failing write keeps the previous file whole.
    const QString path = dir.WriteFile(QStringLiteral("keep.xml"), "<TXmlBase Number=\"4\"/>");
    obj.SetNumber(8);
    TXmlSerializer::SerializeToFile(&obj, path);
    TXmlBase back;
    TXmlSerializer::DeserializeFromFile(&back, path);
    // The prepared file held 4, so reading 8 shows that its content was replaced.
    EXPECT_EQ(back.Number(), 8);
}

// --- published properties -------------------------------------------------------

TEST(PublishedProperties, IteratorListsBaseClassPropertiesFirstAndFiltersByKind)
{
    TXmlSample obj;
    QStringList names;
    for (TPublishedPropIterator it(&obj); !it.IsDone(); it.Next())
        names << it.CurrentItem().Name();
    // Number, Flag and Text belong to the base class and come first. The objectName property that
    // each QObject has is not listed.
    EXPECT_EQ(names, QStringList({"Number", "Flag", "Text", "Kind", "Options", "Ratio", "Big", "Sub", "Note"}));

    QStringList ordinals;
    for (TPublishedPropIterator it(&obj, tkOrdinal); !it.IsDone(); it.Next())
        ordinals << it.CurrentItem().Name();
    // The filter takes integers, booleans, enumerations and sets; the 64-bit Big is not among
    // them.
    EXPECT_EQ(ordinals, QStringList({"Number", "Flag", "Kind", "Options"}));

    // A null object gives an empty iteration, not an error.
    EXPECT_EQ(TPublishedPropIterator(nullptr).Count(), 0);
}

TEST(PublishedProperties, ItemsReadAndWriteByKind)
{
    TXmlSample obj;
    // Property names are matched without regard to case: "kind" finds Kind.
    TPublishedPropItem kind(&obj, QStringLiteral("kind"));
    EXPECT_EQ(kind.TypeKind(), TTypeKind::tkEnumeration);
    kind.SetAsInteger(2);
    EXPECT_EQ(obj.Kind(), TXmlSample::TKind::kC);

    TPublishedPropItem options(&obj, QStringLiteral("Options"));
    EXPECT_EQ(options.TypeKind(), TTypeKind::tkSet);
    // 6 is 2 + 4, the bits of oSecond and oThird.
    options.SetAsOrd(6);
    EXPECT_EQ(obj.Options(), TXmlSample::oSecond | TXmlSample::oThird);

    TPublishedPropItem flag(&obj, QStringLiteral("Flag"));
    // A boolean counts as an enumeration and is set through its ordinal, 0 or 1.
    EXPECT_EQ(flag.TypeKind(), TTypeKind::tkEnumeration);
    flag.SetAsInteger(1);
    EXPECT_TRUE(obj.Flag());

    TPublishedPropItem sub(&obj, QStringLiteral("Sub"));
    EXPECT_EQ(sub.TypeKind(), TTypeKind::tkClass);
    EXPECT_EQ(sub.AsObject(), obj.Sub());
    EXPECT_EQ(sub.GetAsObject(&TXmlSub::staticMetaObject), obj.Sub());
    // Asking for a class the object does not belong to answers null. A clone of the item still
    // refers to the same sub-object.
    EXPECT_EQ(sub.GetAsObject(&TXmlItem::staticMetaObject), nullptr);
    EXPECT_EQ(sub.Clone()->AsObject(), obj.Sub());

    // These raise, in contrast to the Try functions: a property that is not published, a float
    // read as a string, and a write to a read-only property.
    EXPECT_THROW(TPublishedPropItem(&obj, QStringLiteral("objectName")), EPropertyError);
    EXPECT_THROW(TPublishedPropItem(&obj, QStringLiteral("Ratio")).AsStr(), EPropertyError);
    EXPECT_THROW(sub.SetAsObject(nullptr), EPropertyError); // read-only
}

TEST(PublishedProperties, TryFunctionsAnswerDefaultsInsteadOfRaising)
{
    TXmlSample obj;
    obj.SetNumber(17);
    obj.SetFlag(true);
    obj.SetBig(5);
    EXPECT_TRUE(TTypInfoUtils::TryGetPropValue(&obj, QStringLiteral("Missing")).isNull());
    EXPECT_EQ(TTypInfoUtils::TryGetPropValue(&obj, QStringLiteral("number")).toInt(), 17);
    EXPECT_TRUE(TTypInfoUtils::TryGetBoolProp(&obj, QStringLiteral("Flag"), false));
    EXPECT_TRUE(TTypInfoUtils::TryGetBoolProp(&obj, QStringLiteral("Number"), true));
    EXPECT_EQ(TTypInfoUtils::TryGetIntegerProp(&obj, QStringLiteral("Number"), -1), 17);
    // Big holds 5, which would fit, but the kind of the property decides and not its value, so the
    // default comes back.
    EXPECT_EQ(TTypInfoUtils::TryGetIntegerProp(&obj, QStringLiteral("Big"), -1), -1);
    EXPECT_EQ(TTypInfoUtils::TryGetIntegerProp(nullptr, QStringLiteral("Number"), -3), -3);

    // An enumeration can be set by the name of its value; an unknown name leaves the property as
    // it was.
    TTypInfoUtils::TrySetPropValue(&obj, QStringLiteral("Kind"), QStringLiteral("kB"));
    EXPECT_EQ(obj.Kind(), TXmlSample::TKind::kB);
    TTypInfoUtils::TrySetPropValue(&obj, QStringLiteral("Kind"), QStringLiteral("NoSuchValue"));
    EXPECT_EQ(obj.Kind(), TXmlSample::TKind::kB);
    // There is no such property, and the test passes this line only if nothing is raised.
    TTypInfoUtils::TrySetPropValue(&obj, QStringLiteral("Missing"), 1);
    TTypInfoUtils::TrySetPropValue(&obj, QStringLiteral("Ratio"), QStringLiteral("2.5"));
    EXPECT_EQ(obj.Ratio(), 2.5);
}

TEST(PublishedProperties, DeepGettersSearchTheObjectBeforeItsSubObjects)
{
    TXmlSample obj;
    obj.SetText(QStringLiteral("own"));
    obj.Sub()->SetCaption(QStringLiteral("from sub"));
    obj.Sub()->SetWidth(33);

    // Starts with a leftover text, so that the failed lookup below can be seen to clear it.
    QString text = QStringLiteral("stale");
    // The object itself has no Caption, so the search goes on into Sub, again ignoring case.
    EXPECT_TRUE(TTypInfoUtils::DeepGetStrProp(&obj, QStringLiteral("CAPTION"), text));
    EXPECT_EQ(text, QStringLiteral("from sub"));
    EXPECT_TRUE(TTypInfoUtils::DeepGetStrProp(&obj, QStringLiteral("Text"), text));
    EXPECT_EQ(text, QStringLiteral("own"));
    EXPECT_FALSE(TTypInfoUtils::DeepGetStrProp(&obj, QStringLiteral("Nothing"), text));
    EXPECT_TRUE(text.isEmpty());

    int32_t width = 0;
    EXPECT_TRUE(TTypInfoUtils::DeepGetIntegerProp(&obj, QStringLiteral("Width"), width));
    EXPECT_EQ(width, 33);
    // Width is an integer, not a float.
    double ratio = 0;
    EXPECT_FALSE(TTypInfoUtils::DeepGetFloatProp(&obj, QStringLiteral("Width"), ratio));

    QObject* sub = nullptr;
    EXPECT_TRUE(TTypInfoUtils::DeepGetObjectProp(&obj, QStringLiteral("Sub"), sub, &TXmlSub::staticMetaObject));
    EXPECT_EQ(sub, obj.Sub());
    // The name matches but the class does not, so the lookup fails.
    EXPECT_FALSE(TTypInfoUtils::DeepGetObjectProp(&obj, QStringLiteral("Sub"), sub, &TXmlItem::staticMetaObject));
}
