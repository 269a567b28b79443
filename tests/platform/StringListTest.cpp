/*
 * Checks a string list that keeps objects beside its texts and can sort itself, read and write
 * name=value items, and convert to and from line-broken text, delimited text and files. Most tests
 * build a small list, change it and compare the whole content through ToStringList. The settings
 * for sorting, case, duplicates and delimiters alter what later calls do, so the order of the
 * setter calls within a test matters. Where an operation is refused, the tests also look at what
 * is left, since a failed call must not lose items.
 */
#include "StringList.h"
#include "AnsiCodePage.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(StringList, AddInsertDeleteAndObjects)
{
    TStringList list;
    EXPECT_EQ(list.Add(QStringLiteral("b")), 0);
    EXPECT_EQ(list.AddObject(QStringLiteral("c"), 7), 1);
    list.Insert(0, QStringLiteral("a"));
    EXPECT_EQ(list.ToStringList(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(list.Objects(2), 7);
    EXPECT_EQ(list.IndexOfObject(7), 2);
    EXPECT_EQ(list.IndexOfObject(8), -1);
    int value = 42;
    list.SetObjectPtr(0, &value);
    EXPECT_EQ(list.ObjectPtr<int>(0), &value);
    list.Delete(1);
    EXPECT_EQ(list.ToStringList(), (QStringList{"a", "c"}));
    // Two items are left after the deletion, so 2 is the first index past the end.
    EXPECT_THROW(list.Strings(2), EArgumentOutOfRangeException);
    EXPECT_THROW(list.Delete(-1), EArgumentOutOfRangeException);
    EXPECT_THROW(list.Insert(3, QStringLiteral("x")), EArgumentOutOfRangeException);
}

TEST(StringList, IndexOfIgnoresCaseUnlessCaseSensitive)
{
    TStringList list(QStringList{"Alpha", "beta"});
    EXPECT_EQ(list.IndexOf(QStringLiteral("ALPHA")), 0);
    EXPECT_EQ(list.IndexOf(QStringLiteral("gamma")), -1);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf(QStringLiteral("ALPHA")), -1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("Alpha")), 0);
}

TEST(StringList, SortedListKeepsOrderAndHandlesDuplicates)
{
    TStringList list;
    list.SetSorted(true);
    list.Add(QStringLiteral("pear"));
    list.Add(QStringLiteral("Apple"));
    list.Add(QStringLiteral("fig"));
    EXPECT_EQ(list.ToStringList(), (QStringList{"Apple", "fig", "pear"}));
    EXPECT_EQ(list.IndexOf(QStringLiteral("FIG")), 1);

    // dupIgnore answers the index of the text already there.
    EXPECT_EQ(list.Add(QStringLiteral("apple")), 0);
    EXPECT_EQ(list.Count(), 3);
    list.SetDuplicates(TDuplicates::dupError);
    // Duplicates are judged without regard to case here, so "PEAR" clashes with "pear".
    EXPECT_THROW(list.Add(QStringLiteral("PEAR")), EStringListError);
    EXPECT_EQ(list.Count(), 3);
    list.SetDuplicates(TDuplicates::dupAccept);
    list.Add(QStringLiteral("fig"));
    EXPECT_EQ(list.ToStringList(), (QStringList{"Apple", "fig", "fig", "pear"}));

    // A sorted list refuses changes in place and insertions at an index.
    EXPECT_THROW(list.Insert(0, QStringLiteral("z")), EStringListError);
    EXPECT_THROW(list.SetStrings(0, QStringLiteral("z")), EStringListError);
}

TEST(StringList, NameValueItems)
{
    TStringList list;
    list.SetText(QStringLiteral("Server=alpha\nPort=3050\nnoseparator\nEmpty=\n"));
    EXPECT_EQ(list.Names(0), QStringLiteral("Server"));
    EXPECT_EQ(list.ValueFromIndex(1), QStringLiteral("3050"));
    // An item without a separator has neither name nor value, and so IndexOfName below does not
    // find it by its whole text either.
    EXPECT_EQ(list.Names(2), QString());
    EXPECT_EQ(list.ValueFromIndex(2), QString());
    EXPECT_EQ(list.IndexOfName(QStringLiteral("port")), 1);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("noseparator")), -1);
    EXPECT_EQ(list.Values(QStringLiteral("SERVER")), QStringLiteral("alpha"));
    EXPECT_EQ(list.Values(QStringLiteral("missing")), QString());

    list.SetValues(QStringLiteral("Port"), QStringLiteral("3051"));
    EXPECT_EQ(list.Strings(1), QStringLiteral("Port=3051"));
    // No item has this name yet, so a new one goes to the end: after four items that is index 4.
    list.SetValues(QStringLiteral("User"), QStringLiteral("sam"));
    EXPECT_EQ(list.Strings(4), QStringLiteral("User=sam"));
    // An empty value deletes the item.
    list.SetValues(QStringLiteral("Server"), QString());
    EXPECT_EQ(list.IndexOfName(QStringLiteral("Server")), -1);
    // Five items less the deleted one leave four.
    EXPECT_EQ(list.Count(), 4);
}

TEST(StringList, SettingAValueInASortedListMovesTheItem)
{
    TStringList list;
    list.SetSorted(true);
    list.AddObject(QStringLiteral("b=1"), 11);
    list.AddObject(QStringLiteral("c=2"), 12);
    // SetStrings is refused on a sorted list, so the changed item has to find its place by the
    // sort order, and its object 11 must go with it.
    list.SetValues(QStringLiteral("b"), QStringLiteral("9"));
    EXPECT_EQ(list.ToStringList(), (QStringList{"b=9", "c=2"}));
    EXPECT_EQ(list.Objects(0), 11);

    // A refused duplicate changes nothing.
    list.SetDuplicates(TDuplicates::dupError);
    list.Add(QStringLiteral("c=3"));
    // The first item named c is "c=2", and the change would make it equal to the "c=3" already
    // there. Taking the old item out before the refusal would lose it.
    EXPECT_THROW(list.SetValues(QStringLiteral("c"), QStringLiteral("3")), EStringListError);
    EXPECT_EQ(list.ToStringList(), (QStringList{"b=9", "c=2", "c=3"}));
}

TEST(StringList, TextSplitsAtEveryLineBreakKind)
{
    struct TCase {
        const char* Text;
        QStringList Items;
    };
    // A carriage return followed by a line feed is a single break. A break ends an item rather
    // than starting the next, so "a\n" is one item and "\n" is one empty item.
    const TCase cases[] = {
        {"", {}},     {"a", {"a"}}, {"a\r\nb\nc\rd", {"a", "b", "c", "d"}}, {"a\n", {"a"}}, {"a\n\nb", {"a", "", "b"}},
        {"\n", {""}},
    };
    for (const TCase& c : cases) {
        TStringList list;
        list.SetText(QString::fromUtf8(c.Text));
        EXPECT_EQ(list.ToStringList(), c.Items) << c.Text;
    }
    TStringList list(QStringList{"a", "b"});
    // Writing ends each item with the line break, the last one included, which is what lets a
    // final empty item survive reading back.
    EXPECT_EQ(list.Text(), QStringLiteral("a\r\nb\r\n"));
    list.SetLineBreak(QStringLiteral("\n"));
    EXPECT_EQ(list.Text(), QStringLiteral("a\nb\n"));
}

TEST(StringList, DelimitedTextQuotesWhatNeedsIt)
{
    struct TCase {
        QStringList Items;
        const char* Comma;
    };
    // A list holding one empty text is written as a pair of quotes, since it would otherwise look
    // like the empty list. Items with a blank, the delimiter or a quote are quoted, and quotes
    // inside are doubled: say "hi" becomes "say ""hi""".
    const TCase cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"a", "b"}, "a,b"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"x,y", "say \"hi\""}, "\"x,y\",\"say \"\"hi\"\"\""},
        {{"a", "", "b"}, "a,,b"},
        {{"a", ""}, "a,"},
        {{"1=Sales, east", "2=Help"}, "\"1=Sales, east\",2=Help"},
    };
    for (const TCase& c : cases) {
        TStringList list(c.Items);
        EXPECT_EQ(list.CommaText(), QString::fromUtf8(c.Comma)) << c.Comma;
        TStringList back;
        back.SetCommaText(QString::fromUtf8(c.Comma));
        EXPECT_EQ(back.ToStringList(), c.Items) << c.Comma;
    }
}

TEST(StringList, DelimitedTextReading)
{
    TStringList list;
    // Outside quotes blanks separate items too, unless the delimiter is strict.
    list.SetCommaText(QStringLiteral("  a b , \"c d\" ,e"));
    // Blanks at the start and around the commas make no empty items, while the blank inside the
    // quotes stays part of "c d".
    EXPECT_EQ(list.ToStringList(), (QStringList{"a", "b", "c d", "e"}));
    list.SetDelimiter(QLatin1Char(';'));
    list.SetStrictDelimiter(true);
    list.SetDelimitedText(QStringLiteral("a b;c"));
    EXPECT_EQ(list.ToStringList(), (QStringList{"a b", "c"}));
    // Under a strict delimiter a blank separates nothing, so writing leaves "a b" without quotes.
    EXPECT_EQ(list.DelimitedText(), QStringLiteral("a b;c"));
    // An unclosed quote takes the rest of the text.
    list.SetDelimitedText(QStringLiteral("\"a;b"));
    EXPECT_EQ(list.ToStringList(), (QStringList{"a;b"}));
}

TEST(StringList, OnChangeFiresOncePerUpdate)
{
    TStringList list;
    int changes = 0;
    list.SetOnChange([&](TStringList*) { ++changes; });
    list.Add(QStringLiteral("a"));
    EXPECT_EQ(changes, 1);
    list.BeginUpdate();
    list.Add(QStringLiteral("b"));
    list.Add(QStringLiteral("c"));
    // Updates nest: the inner EndUpdate stays silent, and the outer one fires once for the two
    // additions and the deletion.
    list.BeginUpdate();
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(changes, 1);
    list.EndUpdate();
    EXPECT_EQ(changes, 2);
    // An update without changes says nothing.
    list.BeginUpdate();
    list.EndUpdate();
    EXPECT_EQ(changes, 2);
    // Replacing the whole content counts as a single change, however many lines the text has.
    list.SetText(QStringLiteral("x\ny"));
    EXPECT_EQ(changes, 3);
}

TEST(StringList, FilesRoundTripAndReadLegacyText)
{
    TTestDir dir;
    TStringList list(QStringList{"Grüße", "日本語", ""});
    const QString path = dir.FilePath(QStringLiteral("list.txt"));
    list.SaveToFile(path);
    // The file is UTF-8 without a byte-order mark, and the last of the three line breaks belongs
    // to the empty item. The literal is split after \x9F because the following e is a hex digit
    // and would be taken into the escape.
    EXPECT_EQ(ReadWholeFile(path), QByteArray("Gr\xC3\xBC\xC3\x9F"
                                              "e\r\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\r\n\r\n"));
    TStringList back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.ToStringList(), list.ToStringList());

    // Without a byte-order mark, text that is not UTF-8 is the legacy code page.
    const QString legacy = dir.WriteFile(QStringLiteral("legacy.txt"), QByteArray("caf\xE9\r\nna\xEFve"));
    // The byte E9 followed by a carriage return cannot be UTF-8, so the whole text is read by the
    // code page, where E9 is é and EF is ï.
    back.LoadFromFile(legacy);
    EXPECT_EQ(back.ToStringList(), (QStringList{QStringLiteral("café"), QStringLiteral("naïve")}));
    // A byte-order mark decides.
    const QString bom = dir.WriteFile(QStringLiteral("bom.txt"), QByteArray("\xEF\xBB\xBFok\n"));
    back.LoadFromFile(bom);
    EXPECT_EQ(back.ToStringList(), QStringList{"ok"});
}

TEST(StringList, FileErrorsRaiseAndLoseNothing)
{
    TTestDir dir;
    TStringList list(QStringList{"keep"});
    // The open error must come before the old items are cleared.
    EXPECT_THROW(list.LoadFromFile(dir.FilePath(QStringLiteral("missing.txt"))), EFOpenError);
    EXPECT_EQ(list.ToStringList(), QStringList{"keep"});

    // Saving into a folder that does not exist fails and leaves no file.
    const QString bad = dir.FilePath(QStringLiteral("no/such/folder/list.txt"));
    EXPECT_THROW(list.SaveToFile(bad), EFCreateError);
    EXPECT_FALSE(QFile::exists(bad));

    // A folder in the way of the file: the save fails and the folder stays.
    const QString folder = dir.FilePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_THROW(list.SaveToFile(folder), EFCreateError);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(StringList, CopyTakesItemsAndSettingsButNotTheHandler)
{
    TStringList a;
    a.SetSorted(true);
    a.SetCaseSensitive(true);
    a.AddObject(QStringLiteral("x"), 5);
    int changes = 0;
    a.SetOnChange([&](TStringList*) { ++changes; });
    TStringList b(a);
    b.Add(QStringLiteral("w"));
    // The addition to b must not call the handler set on a.
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(b.Sorted());
    EXPECT_TRUE(b.CaseSensitive());
    EXPECT_EQ(b.ToStringList(), (QStringList{"w", "x"}));
    EXPECT_EQ(b.Objects(1), 5);
    // Assignment replaces the items but leaves a its own handler, which hears of it once.
    a = b;
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(a.Count(), 2);
}
