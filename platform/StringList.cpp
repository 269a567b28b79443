/*
 * Keeps strings, each with an object slot, in a list that can also serve as a sorted list, as name
 * and value pairs, or as plain, delimited or file text. Changes are reported through FOnChange, at
 * once or, between BeginUpdate and EndUpdate, in one call by the outermost EndUpdate. While
 * FSorted is set the items stay in CompareStrings order, as Find's binary search needs, so Add
 * picks the position itself while Insert and SetStrings refuse. Reading a whole text empties
 * FItems and refills it through Add, so sorting and the duplicates rule apply there too.
 */
#include "StringList.h"

#include "AnsiCodePage.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace {

[[noreturn]] void SortedListError()
{
    throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
}

// Covers tab, line breaks and NUL as well as the space, but not the no-break space U+00A0.
bool IsBlankOrControl(QChar AChar)
{
    return AChar.unicode() <= u' ';
}

} // namespace

TStringList::TStringList() = default;

TStringList::TStringList(const QStringList& AStrings)
{
    for (const QString& s : AStrings)
        FItems.append(TItem{s, 0});
}

// FOnChange and the update count stay out of the copy, here and in the assignment: they belong to
// each list, not to its content.
TStringList::TStringList(const TStringList& AOther)
    : TObject(AOther), FItems(AOther.FItems), FSorted(AOther.FSorted), FDuplicates(AOther.FDuplicates),
      FCaseSensitive(AOther.FCaseSensitive), FNameValueSeparator(AOther.FNameValueSeparator),
      FDelimiter(AOther.FDelimiter), FQuoteChar(AOther.FQuoteChar), FStrictDelimiter(AOther.FStrictDelimiter),
      FLineBreak(AOther.FLineBreak)
{
}

TStringList& TStringList::operator=(const TStringList& AOther)
{
    if (this == &AOther)
        return *this;
    FItems = AOther.FItems;
    FSorted = AOther.FSorted;
    FDuplicates = AOther.FDuplicates;
    FCaseSensitive = AOther.FCaseSensitive;
    FNameValueSeparator = AOther.FNameValueSeparator;
    FDelimiter = AOther.FDelimiter;
    FQuoteChar = AOther.FQuoteChar;
    FStrictDelimiter = AOther.FStrictDelimiter;
    FLineBreak = AOther.FLineBreak;
    Changed();
    return *this;
}

TStringList::~TStringList() = default;

void TStringList::CheckIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= FItems.size())
        throw EArgumentOutOfRangeException::ForIndex(AIndex, FItems.size());
}

QString TStringList::Strings(int AIndex) const
{
    CheckIndex(AIndex);
    return FItems[AIndex].FString;
}

void TStringList::SetStrings(int AIndex, const QString& AValue)
{
    // Text written in place could break the order Find relies on.
    if (FSorted)
        SortedListError();
    CheckIndex(AIndex);
    FItems[AIndex].FString = AValue;
    Changed();
}

TStringList::TObjectSlot TStringList::Objects(int AIndex) const
{
    CheckIndex(AIndex);
    return FItems[AIndex].FObject;
}

void TStringList::SetObjects(int AIndex, TObjectSlot AObject)
{
    CheckIndex(AIndex);
    FItems[AIndex].FObject = AObject;
    Changed();
}

int TStringList::Add(const QString& AText)
{
    return AddObject(AText, 0);
}

// On a sorted list Find replaces Count() as the position. A text that compares equal to one
// already present is, by FDuplicates, left out (the index of the present one is returned and
// AObject is not stored), refused with an error, or inserted before its equals. An unsorted list
// appends without looking for duplicates.
int TStringList::AddObject(const QString& AText, TObjectSlot AObject)
{
    int index = Count();
    if (FSorted && Find(AText, index)) {
        switch (FDuplicates) {
        case TDuplicates::dupIgnore:
            return index;
        case TDuplicates::dupError:
            throw EStringListError(QStringLiteral("String list does not allow duplicates"));
        case TDuplicates::dupAccept:
            break;
        }
    }
    InsertItem(index, AText, AObject);
    return index;
}

void TStringList::AddStrings(const QStringList& AStrings)
{
    const TStringListUpdate update(*this);
    for (const QString& s : AStrings)
        Add(s);
}

void TStringList::AddStrings(const TStringList& AStrings)
{
    const QList<TItem> items = AStrings.FItems; // AStrings may be this list
    const TStringListUpdate update(*this);
    for (const TItem& item : items)
        AddObject(item.FString, item.FObject);
}

void TStringList::Insert(int AIndex, const QString& AText)
{
    InsertObject(AIndex, AText, 0);
}

void TStringList::InsertObject(int AIndex, const QString& AText, TObjectSlot AObject)
{
    if (FSorted)
        SortedListError();
    if (AIndex < 0 || AIndex > FItems.size())
        throw EArgumentOutOfRangeException::ForIndex(AIndex, FItems.size());
    InsertItem(AIndex, AText, AObject);
}

// Checks neither range nor order: AddObject and InsertObject settle both first.
void TStringList::InsertItem(int AIndex, const QString& AText, TObjectSlot AObject)
{
    FItems.insert(AIndex, TItem{AText, AObject});
    Changed();
}

void TStringList::Delete(int AIndex)
{
    CheckIndex(AIndex);
    FItems.removeAt(AIndex);
    Changed();
}

void TStringList::Clear()
{
    if (FItems.isEmpty())
        return;
    FItems.clear();
    Changed();
}

void TStringList::Assign(const QStringList& AStrings)
{
    const TStringListUpdate update(*this);
    FItems.clear();
    // FItems is emptied without Clear(), so the flag is set here; the listener is then told even
    // if AStrings is empty.
    FChangedInUpdate = true;
    for (const QString& s : AStrings)
        Add(s);
}

QStringList TStringList::ToStringList() const
{
    QStringList result;
    result.reserve(FItems.size());
    for (const TItem& item : FItems)
        result.append(item.FString);
    return result;
}

int TStringList::CompareStrings(const QString& A, const QString& B) const
{
    int c = QString::compare(A, B, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int TStringList::IndexOf(const QString& AText) const
{
    if (FSorted) {
        int index = 0;
        return Find(AText, index) ? index : -1;
    }
    for (int i = 0; i < FItems.size(); ++i) {
        if (CompareStrings(FItems[i].FString, AText) == 0)
            return i;
    }
    return -1;
}

int TStringList::IndexOfName(const QString& AName) const
{
    for (int i = 0; i < FItems.size(); ++i) {
        const QString& s = FItems[i].FString;
        qsizetype sep = s.indexOf(FNameValueSeparator);
        // A line without the separator has no name and never matches, not even an empty AName.
        if (sep >= 0 && CompareStrings(s.left(sep), AName) == 0)
            return i;
    }
    return -1;
}

int TStringList::IndexOfObject(TObjectSlot AObject) const
{
    for (int i = 0; i < FItems.size(); ++i) {
        if (FItems[i].FObject == AObject)
            return i;
    }
    return -1;
}

// A binary search, valid only while the items are in CompareStrings order. Among a, c, c, e,
// looking for c tries positions 2, 1 and 0 and ends at 1, the first of the equals; looking for d
// ends at 3, not found, which is where it would be inserted.
bool TStringList::Find(const QString& AText, int& AIndex) const
{
    // The first position whose text is not below AText.
    int low = 0;
    int high = Count();
    while (low < high) {
        int mid = low + (high - low) / 2;
        if (CompareStrings(FItems[mid].FString, AText) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    AIndex = low;
    return low < Count() && CompareStrings(FItems[low].FString, AText) == 0;
}

// Stable, so items that compare equal keep their order; each object slot moves with its text.
void TStringList::SortItems()
{
    std::stable_sort(FItems.begin(), FItems.end(),
                     [this](const TItem& A, const TItem& B) { return CompareStrings(A.FString, B.FString) < 0; });
}

void TStringList::Sort()
{
    if (FItems.size() < 2)
        return;
    SortItems();
    Changed();
}

QString TStringList::Names(int AIndex) const
{
    const QString s = Strings(AIndex);
    qsizetype sep = s.indexOf(FNameValueSeparator);
    return sep >= 0 ? s.left(sep) : QString();
}

QString TStringList::ValueFromIndex(int AIndex) const
{
    const QString s = Strings(AIndex);
    // The first separator divides the line: with = as separator, a=b=c has the name a and the
    // value b=c.
    qsizetype sep = s.indexOf(FNameValueSeparator);
    return sep >= 0 ? s.mid(sep + 1) : QString();
}

void TStringList::SetValueFromIndex(int AIndex, const QString& AValue)
{
    const QString name = Names(AIndex);
    if (FSorted) {
        ReplaceSorted(AIndex, name + FNameValueSeparator + AValue);
    } else {
        SetStrings(AIndex, name + FNameValueSeparator + AValue);
    }
}

// AIndex must be valid: SetValueFromIndex has checked it through Names, and SetValues got it from
// a search. With dupIgnore, an item whose new text is already held by another item is dropped.
void TStringList::ReplaceSorted(int AIndex, const QString& AText)
{
    // The item moves to the position of its new text; a refused duplicate
    // raises before anything changed.
    if (CompareStrings(FItems[AIndex].FString, AText) == 0) {
        // Without this case Find would meet the item itself and take it for a duplicate; the new
        // text may still differ in case.
        FItems[AIndex].FString = AText;
        Changed();
        return;
    }
    int pos = 0;
    const bool found = Find(AText, pos);
    if (found && FDuplicates == TDuplicates::dupError)
        throw EStringListError(QStringLiteral("String list does not allow duplicates"));
    const TObjectSlot object = FItems[AIndex].FObject;
    FItems.removeAt(AIndex);
    if (!found || FDuplicates == TDuplicates::dupAccept) {
        // The removal can shift the position: turning a into c in the list a, b, d gives 2 before
        // it and 1 after.
        Find(AText, pos);
        FItems.insert(pos, TItem{AText, object});
    }
    Changed();
}

QString TStringList::Values(const QString& AName) const
{
    int i = IndexOfName(AName);
    return i >= 0 ? ValueFromIndex(i) : QString();
}

void TStringList::SetValues(const QString& AName, const QString& AValue)
{
    int i = IndexOfName(AName);
    // An empty value removes the line, so Values then answers as it does for an unknown name.
    if (AValue.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    const QString item = AName + FNameValueSeparator + AValue;
    if (i < 0) {
        Add(item);
    } else if (FSorted) {
        ReplaceSorted(i, item);
    } else {
        SetStrings(i, item);
    }
}

void TStringList::SetSorted(bool AValue)
{
    if (FSorted == AValue)
        return;
    // Duplicates already present stay; FDuplicates is consulted when a text is added or replaced,
    // not here.
    if (AValue)
        Sort();
    FSorted = AValue;
}

void TStringList::SetCaseSensitive(bool AValue)
{
    if (FCaseSensitive == AValue)
        return;
    FCaseSensitive = AValue;
    // The order depends on the case rule, so it has to be redone before the next Find.
    if (FSorted)
        Sort();
}

void TStringList::BeginUpdate()
{
    // An inner BeginUpdate must not reset the flag, or changes made so far would go unreported.
    if (FUpdateCount == 0)
        FChangedInUpdate = false;
    ++FUpdateCount;
}

void TStringList::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    --FUpdateCount;
    if (FUpdateCount == 0 && FChangedInUpdate) {
        FChangedInUpdate = false;
        if (FOnChange)
            FOnChange(this);
    }
}

void TStringList::Changed()
{
    if (FUpdateCount > 0) {
        FChangedInUpdate = true;
        return;
    }
    if (FOnChange)
        FOnChange(this);
}

QString TStringList::Text() const
{
    QString result;
    for (const TItem& item : FItems) {
        result += item.FString;
        // The last item gets a break too, and SetText does not read that as another, empty item.
        result += FLineBreak;
    }
    return result;
}

// Splits at CR, LF or CR LF, the pair counting as one break: a, CR, LF, LF, b gives a, an empty
// item and b.
void TStringList::SetText(const QString& AText)
{
    const TStringListUpdate update(*this);
    FItems.clear();
    FChangedInUpdate = true;
    const qsizetype n = AText.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype start = i;
        while (i < n && AText[i] != u'\n' && AText[i] != u'\r')
            ++i;
        Add(AText.mid(start, i - start));
        if (i < n && AText[i] == u'\r')
            ++i;
        if (i < n && AText[i] == u'\n')
            ++i;
    }
}

QString TStringList::QuotedText(const QString& AText, QChar AQuote)
{
    QString result(AQuote);
    for (QChar c : AText) {
        result += c;
        if (c == AQuote)
            result += c;
    }
    result += AQuote;
    return result;
}

QString TStringList::DelimitedTextWith(QChar ADelimiter, QChar AQuote, bool AStrict) const
{
    // Written as nothing, a single empty item would read back as an empty list.
    if (FItems.size() == 1 && FItems[0].FString.isEmpty())
        return QString(2, AQuote);
    QString result;
    bool first = true;
    for (const TItem& item : FItems) {
        const QString& s = item.FString;
        // With a comma and double quotes, the items a b and c give "a b",c when not strict; strict
        // needs no quotes for the blank and gives a b,c.
        bool quote = std::any_of(s.begin(), s.end(), [&](QChar c) {
            return c == AQuote || c == ADelimiter || c.unicode() == 0 || (!AStrict && IsBlankOrControl(c));
        });
        if (!first)
            result += ADelimiter;
        first = false;
        result += quote ? QuotedText(s, AQuote) : s;
    }
    return result;
}

// When not strict, blanks around items are skipped and a blank inside unquoted text ends the item,
// so a b,c gives three items; strict, it gives a b and c. A quote opens a quoted item just at the
// item's start; later in unquoted text it is an ordinary character.
void TStringList::SetDelimitedTextWith(const QString& AText, QChar ADelimiter, QChar AQuote, bool AStrict)
{
    const TStringListUpdate update(*this);
    FItems.clear();
    FChangedInUpdate = true;
    const qsizetype n = AText.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        if (!AStrict) {
            while (i < n && IsBlankOrControl(AText[i]))
                ++i;
        }
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (AText[i] == AQuote) {
            // Quoted item: doubled quotes stand for one; an unclosed quote takes the rest.
            ++i;
            while (i < n) {
                if (AText[i] == AQuote) {
                    if (i + 1 < n && AText[i + 1] == AQuote) {
                        item += AQuote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += AText[i++];
            }
        } else {
            qsizetype start = i;
            while (i < n && AText[i] != ADelimiter && (AStrict || !IsBlankOrControl(AText[i])))
                ++i;
            item = AText.mid(start, i - start);
        }
        Add(item);
        skipBlanks();
        if (i < n && AText[i] == ADelimiter) {
            if (i + 1 == n)
                Add(QString()); // a final delimiter ends with an empty item
            ++i;
            skipBlanks();
        }
    }
}

QString TStringList::DelimitedText() const
{
    return DelimitedTextWith(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStringList::SetDelimitedText(const QString& AText)
{
    SetDelimitedTextWith(AText, FDelimiter, FQuoteChar, FStrictDelimiter);
}

QString TStringList::CommaText() const
{
    return DelimitedTextWith(QLatin1Char(','), QLatin1Char('"'), false);
}

void TStringList::SetCommaText(const QString& AText)
{
    SetDelimitedTextWith(AText, QLatin1Char(','), QLatin1Char('"'), false);
}

void TStringList::LoadFromFile(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError::ForFile(AFileName, file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll() has no failure result of its own, so the file's error state is asked. Raising here
    // leaves the list as it was, since SetText comes last.
    if (file.error() != QFileDevice::NoError)
        throw EFOpenError::ForFile(AFileName, file.errorString());
    SetText(TAnsiCodePage::DecodeText(bytes));
}

void TStringList::SaveToFile(const QString& AFileName) const
{
    // QSaveFile writes to a temporary file that takes the target's place at commit(), so a failed
    // write leaves an existing file as it was.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError::ForFile(AFileName, file.errorString());
    const QByteArray bytes = Text().toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EFCreateError::ForFile(AFileName, file.errorString());
}
