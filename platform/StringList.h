#pragma once

#include "Exception.h"
#include "Object.h"
#include "ScopeGuards.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// What a sorted list does with a text it already holds.
enum class TDuplicates { dupIgnore, dupAccept, dupError };

// A sorted list refused an insertion, a change in place or a duplicate.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

// A list of texts, each with an object slot. The slot is an integer wide enough
// for a pointer: most callers keep a number there (a key, a day number), some a
// pointer to an object that someone else owns; the list never frees it.
//
// Items may be name=value pairs (Names, Values, ValueFromIndex). A sorted list
// keeps its items in order (code-point order, after case folding unless the list
// is case-sensitive) and finds them by binary search. Comparisons ignore case
// unless CaseSensitive is set. OnChange is called after every change, and once
// at the end of an update when anything changed inside BeginUpdate/EndUpdate.
class TStringList : public TObject {
public:
    using TObjectSlot = intptr_t;
    using TNotifyEvent = std::function<void(TStringList* ASender)>;

    TStringList();
    explicit TStringList(const QStringList& AStrings);
    // Copies the items and the settings, not the change handler.
    TStringList(const TStringList& AOther);
    // Replaces the items and settings with the other list's; calls this list's handler.
    TStringList& operator=(const TStringList& AOther);
    ~TStringList() override;

    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.isEmpty(); }

    // Items; an index outside 0..Count-1 raises EArgumentOutOfRangeException.
    QString Strings(int AIndex) const;
    QString operator[](int AIndex) const { return Strings(AIndex); }
    // Raises EStringListError on a sorted list.
    void SetStrings(int AIndex, const QString& AValue);
    TObjectSlot Objects(int AIndex) const;
    void SetObjects(int AIndex, TObjectSlot AObject);
    template <class T> T* ObjectPtr(int AIndex) const { return reinterpret_cast<T*>(Objects(AIndex)); }
    void SetObjectPtr(int AIndex, const void* AObject) { SetObjects(AIndex, reinterpret_cast<TObjectSlot>(AObject)); }

    // Appends (or, when sorted, inserts in order) and answers the index. A sorted
    // list with dupIgnore answers the index of the text it already holds, with
    // dupError raises EStringListError.
    int Add(const QString& AText);
    int AddObject(const QString& AText, TObjectSlot AObject);
    int AddObjectPtr(const QString& AText, const void* AObject)
    {
        return AddObject(AText, reinterpret_cast<TObjectSlot>(AObject));
    }
    void AddStrings(const QStringList& AStrings);
    void AddStrings(const TStringList& AStrings);
    // Inserts at an index (0..Count); raises EStringListError on a sorted list.
    void Insert(int AIndex, const QString& AText);
    void InsertObject(int AIndex, const QString& AText, TObjectSlot AObject);
    void Delete(int AIndex);
    void Clear();
    // Replaces the items with the texts (objects 0).
    void Assign(const QStringList& AStrings);
    QStringList ToStringList() const;

    // First item equal to the text (a binary search when sorted); -1 when none.
    int IndexOf(const QString& AText) const;
    // First name=value item whose name equals AName; -1 when none.
    int IndexOfName(const QString& AName) const;
    int IndexOfObject(TObjectSlot AObject) const;
    // Sorted lists: true when the text is present; AIndex receives its first
    // position, or the position where it would be inserted.
    bool Find(const QString& AText, int& AIndex) const;
    // Sorts once (a list that is not Sorted stays unsorted afterwards).
    void Sort();
    // -1, 0 or 1 by the list's rule (case folded unless CaseSensitive).
    int CompareStrings(const QString& A, const QString& B) const;

    // name=value items: the part before the first separator, the part after it
    // ("" for both when an item has no separator).
    QString Names(int AIndex) const;
    QString ValueFromIndex(int AIndex) const;
    void SetValueFromIndex(int AIndex, const QString& AValue);
    // The value of the first item named AName, "" when none.
    QString Values(const QString& AName) const;
    // Sets the value of AName, adding the item when missing; an empty value
    // deletes the item.
    void SetValues(const QString& AName, const QString& AValue);
    QChar NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(QChar AValue) { FNameValueSeparator = AValue; }

    bool Sorted() const { return FSorted; }
    void SetSorted(bool AValue);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates AValue) { FDuplicates = AValue; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool AValue);

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent AHandler) { FOnChange = std::move(AHandler); }

    // Every item followed by the line break. Setting it splits at CR LF, LF or CR;
    // a final line break makes no empty last item.
    QString Text() const;
    void SetText(const QString& AText);
    // "\r\n" unless set: the line break of the texts and files the system keeps.
    QString LineBreak() const { return FLineBreak; }
    void SetLineBreak(const QString& AValue) { FLineBreak = AValue; }

    // The items joined by the delimiter; an item that holds a blank or control
    // character (unless StrictDelimiter), the quote or the delimiter is quoted,
    // quotes inside doubled; a list of one empty item gives two quotes. Setting
    // it reads the same form back; without StrictDelimiter, blanks outside quotes
    // also separate items.
    QString DelimitedText() const;
    void SetDelimitedText(const QString& AText);
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar AValue) { FDelimiter = AValue; }
    QChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(QChar AValue) { FQuoteChar = AValue; }
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool AValue) { FStrictDelimiter = AValue; }
    // DelimitedText with "," and '"', not strict, whatever the list's settings.
    QString CommaText() const;
    void SetCommaText(const QString& AText);

    // Reads a text file: a byte-order mark decides, else UTF-8 when valid, else
    // the legacy code page. Raises EFOpenError when the file cannot be read (the
    // list is then unchanged).
    void LoadFromFile(const QString& AFileName);
    // Writes Text as UTF-8 without byte-order mark, through a temporary file, so a
    // failure leaves the old file whole. Raises EFCreateError.
    void SaveToFile(const QString& AFileName) const;

private:
    struct TItem {
        QString FString;
        TObjectSlot FObject = 0;
    };

    void CheckIndex(int AIndex) const;
    void InsertItem(int AIndex, const QString& AText, TObjectSlot AObject);
    void SortItems();
    void ReplaceSorted(int AIndex, const QString& AText);
    void Changed();
    static QString QuotedText(const QString& AText, QChar AQuote);
    QString DelimitedTextWith(QChar ADelimiter, QChar AQuote, bool AStrict) const;
    void SetDelimitedTextWith(const QString& AText, QChar ADelimiter, QChar AQuote, bool AStrict);

    QList<TItem> FItems;
    bool FSorted = false;
    TDuplicates FDuplicates = TDuplicates::dupIgnore;
    bool FCaseSensitive = false;
    QChar FNameValueSeparator = QLatin1Char('=');
    QChar FDelimiter = QLatin1Char(',');
    QChar FQuoteChar = QLatin1Char('"');
    bool FStrictDelimiter = false;
    QString FLineBreak = QStringLiteral("\r\n");
    int FUpdateCount = 0;
    bool FChangedInUpdate = false;
    TNotifyEvent FOnChange;
};

// A string list's changes told once for a scope: BeginUpdate when made,
// EndUpdate when the scope is left (ScopeGuards.h).
class TStringListUpdate : public TScopedPair<TStringList, &TStringList::BeginUpdate, &TStringList::EndUpdate> {
public:
    explicit TStringListUpdate(TStringList& AStrings) : TScopedPair(AStrings, "ending the update of a string list") {}
};
