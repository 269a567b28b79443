/*
 * Checks a record against the rules defined for its table and raises an exception that names the
 * field at fault. A check enters through TqvDataSchema::Check, finds the table definition by name,
 * runs its field rules and then, only when a record finder is given, its uniqueness rules, so an
 * empty or overlong value is reported before a duplicate. Message texts come from the definition
 * that failed, or from TqvRSStore when it has none. One schema instance is held for the whole
 * program, and it also puts the table and field name prefixes on names and takes them off.
 */
#include "qvDataSchema.h"

#include "AnsiCodePage.h"
#include "Format.h"
#include "qvMultiLang.h"

#include <QStringList>

#include <mutex>
#include <set>

namespace {

// A text that stays for the life of the program, as a string over that kept
// text: copies of it share the characters without a reference count.
QString LastingText(const QString& AText)
{
    // One lock covers both the insert and the read of the kept text, because every caller shares
    // the set. Inserting a text a second time finds the string already kept.
    static std::mutex guard;
    static std::set<QString> texts;
    const std::lock_guard<std::mutex> lock(guard);
    const QString& kept = *texts.insert(AText).first;
    // The result does not own its characters but points into the set's string, so a text must
    // never be erased from the set while such a string is in use.
    return QString::fromRawData(kept.constData(), kept.size());
}

// The holder is built on the first call, so a registration that runs during static initialisation
// already finds it ready.
TSoleHolder<TqvDataSchema>& SchemaHolder()
{
    static TSoleHolder<TqvDataSchema> holder;
    return holder;
}

// Both formats get the same arguments, so a definition's own text can use the same placeholders as
// the library's text.
QString FormatOr(const QString& AOwnFormat, const QString& ADefaultFormat, const QVariantList& AArgs)
{
    return FormatV(AOwnFormat.isEmpty() ? ADefaultFormat : AOwnFormat, AArgs);
}

// An empty prefix counts as absent. The include and exclude methods then give the name back
// unchanged.
bool StartsWithPrefix(const QString& AName, const QString& APrefix)
{
    return !APrefix.isEmpty() && AName.startsWith(APrefix, Qt::CaseInsensitive);
}

// Selects the types for which TqvFieldDef::Check treats an empty text like null and applies the
// size limit. Other types are only tested for null.
bool IsSizedTextType(TFieldType AType)
{
    return AType == TFieldType::ftString || AType == TFieldType::ftWideString;
}

} // namespace

// ---- Exceptions ------------------------------------------------------------------------------

EqvInvalidFieldValueException::EqvInvalidFieldValueException(const QString& AMsg, const QString& ATableName,
                                                             const QString& AFieldName)
    : Exception(AMsg), FTableName(ATableName), FFieldName(AFieldName)
{
}

// AFieldDef must not be null. Its texts are copied into the exception, which keeps no pointer to
// the definition.
EqvFieldCannotBeNullException::EqvFieldCannotBeNullException(const QString& ATableName, const TqvFieldDef* AFieldDef)
    : EqvInvalidFieldValueException(FormatOr(AFieldDef->CannotBeNullErrMsg(),
                                             TqvRSStore::Sole()->FieldCannotBeNullFmt(), {AFieldDef->DisplayName()}),
                                    ATableName, AFieldDef->FieldName())
{
}

namespace {

// The default text depends on the type because the limit counts characters for ftWideString but
// bytes for ftString. The display name is argument 0 and the size argument 1.
QString SizeTooLongMessage(const TqvFieldDef* AFieldDef)
{
    QString defaultFormat = AFieldDef->DataType() == TFieldType::ftWideString
                                ? TqvRSStore::Sole()->WideStrFieldSizeTooLongFmt()
                                : TqvRSStore::Sole()->StrFieldSizeTooLongFmt();
    return FormatOr(AFieldDef->SizeTooLongErrMsg(), defaultFormat, {AFieldDef->DisplayName(), AFieldDef->Size()});
}

} // namespace

EqvFieldSizeTooLongException::EqvFieldSizeTooLongException(const QString& ATableName, const TqvFieldDef* AFieldDef)
    : EqvInvalidFieldValueException(SizeTooLongMessage(AFieldDef), ATableName, AFieldDef->FieldName())
{
}

// The message shows the display names of the whole rule, while the field name passed to the base
// is the single one to focus.
EqvDupFieldValueException::EqvDupFieldValueException(const QString& ATableName, const TqvUniqueDef* AUniqueDef)
    : EqvInvalidFieldValueException(
          FormatOr(AUniqueDef->ErrMsg(), TqvRSStore::Sole()->DupFieldValueFmt(), {AUniqueDef->FieldDisplayNames()}),
          ATableName, AUniqueDef->FocusedFieldName()),
      FUniqueFields(AUniqueDef->FieldNames())
{
}

// ---- Field definitions -----------------------------------------------------------------------

TqvFieldDef::TqvFieldDef(const QString& AFieldName, const QString& ADisplayName, TFieldType ADataType, bool ARequired,
                         int32_t ASize, const QString& ACannotBeNullErrMsg, const QString& ASizeTooLongErrMsg)
    : FFieldName(AFieldName), FDisplayName(ADisplayName), FDataType(ADataType), FRequired(ARequired), FSize(ASize),
      FCannotBeNullErrMsg(ACannotBeNullErrMsg), FSizeTooLongErrMsg(ASizeTooLongErrMsg)
{
}

void TqvFieldDef::Check(const IRecordGettable& ARecord) const
{
    const QVariant value = ARecord.GetFieldValue(FFieldName);
    const bool isText = IsSizedTextType(FDataType);

    // A new record's key is still null: the key is never reported empty.
    if (FRequired && FFieldName.compare(ARecord.GetKeyFieldName(), Qt::CaseInsensitive) != 0) {
        // A text field is empty when null or of length zero; a number 0 or a text of blanks still
        // passes.
        bool empty = value.isNull() || (isText && value.toString().isEmpty());
        if (empty)
            throw EqvFieldCannotBeNullException(ARecord.GetTableName(), this);
    }

    // A null text has nothing to measure, and a size of 0 or less switches the limit off.
    if (FSize > 0 && isText && !value.isNull()) {
        const QString text = value.toString();
        // The legacy code page's bytes for a single-byte text column, characters
        // (code points, so a surrogate pair counts once) for a Unicode column.
        qsizetype count = FDataType == TFieldType::ftString ? TAnsiCodePage::Encode(text).size() : text.toUcs4().size();
        // A text exactly at the limit passes: with size 3, "abc" is accepted and "abcd" raises.
        if (count > FSize)
            throw EqvFieldSizeTooLongException(ARecord.GetTableName(), this);
    }
}

// The cast is unchecked, and the class also exposes the base list's Add, so nothing but
// TqvFieldDef objects may be put into this list.
TqvFieldDef* TqvFieldDefs::Find(const QString& AFieldName) const
{
    for (TObject* item : *this) {
        auto* def = static_cast<TqvFieldDef*>(item);
        if (def->FieldName().compare(AFieldName, Qt::CaseInsensitive) == 0)
            return def;
    }
    return nullptr;
}

void TqvFieldDefs::Check(const IRecordGettable& ARecord) const
{
    for (TObject* item : *this)
        static_cast<TqvFieldDef*>(item)->Check(ARecord);
}

// ---- Uniqueness rules ------------------------------------------------------------------------

TqvUniqueDef::TqvUniqueDef(const QString& AFocusedFieldName, const QString& AErrMsg)
    : TqvObjectList(false), FFocusedFieldName(AFocusedFieldName), FErrMsg(AErrMsg)
{
}

QString TqvUniqueDef::FocusedFieldName() const
{
    return FFocusedFieldName.isEmpty() ? LastFieldName() : FFocusedFieldName;
}

// The order is that of the list and must stay the same as the order in which Check collects the
// values. Fields Code and Year give "Code;Year".
QString TqvUniqueDef::FieldNames() const
{
    QStringList names;
    for (TObject* item : *this)
        names << static_cast<TqvFieldDef*>(item)->FieldName();
    return names.join(QLatin1Char(';'));
}

QString TqvUniqueDef::FieldDisplayNames() const
{
    QStringList names;
    for (TObject* item : *this)
        names << static_cast<TqvFieldDef*>(item)->DisplayName();
    return names.join(QLatin1Char('+'));
}

QString TqvUniqueDef::LastFieldName() const
{
    return Count() == 0 ? QString() : GetField(Count() - 1)->FieldName();
}

void TqvUniqueDef::Check(IRecordGettable& ARecord, IRecordFindable& ARecords) const
{
    if (Count() == 0)
        return;
    QVariant values;
    // A single field passes its bare value and several fields pass a list. With Code and Year the
    // finder gets "Code;Year" and a list of two values in that order.
    if (Count() == 1) {
        values = ARecord.GetFieldValue(GetField(0)->FieldName());
    } else {
        QVariantList list;
        for (int i = 0; i < Count(); ++i)
            list << ARecord.GetFieldValue(GetField(i)->FieldName());
        values = list;
    }
    // The record's object and key go along with the values, so that the finder can tell the
    // record's own row from another row.
    if (ARecords.Exists(FieldNames(), values, ARecord.GetObject(), ARecord.GetKey()))
        throw EqvDupFieldValueException(ARecord.GetTableName(), this);
}

void TqvUniqueDefs::Check(IRecordGettable& ARecord, IRecordFindable& ARecords) const
{
    for (TObject* item : *this)
        static_cast<TqvUniqueDef*>(item)->Check(ARecord, ARecords);
}

// ---- Tables ----------------------------------------------------------------------------------

TqvTableDef::TqvTableDef(const QString& ATableName) : FTableName(ATableName) {}

void TqvTableDef::Check(IRecordGettable& ARecord, IRecordFindable* ARecords) const
{
    // The field rules come first: a row with an empty required field raises here, before the
    // finder is asked anything.
    FFieldDefs.Check(ARecord);
    if (ARecords)
        FUniqueDefs.Check(ARecord, *ARecords);
}

TqvTableDef* TqvTableDefs::Find(const QString& ATableName) const
{
    for (TObject* item : *this) {
        auto* def = static_cast<TqvTableDef*>(item);
        if (def->TableName().compare(ATableName, Qt::CaseInsensitive) == 0)
            return def;
    }
    return nullptr;
}

// ---- The schema ------------------------------------------------------------------------------

TqvDataSchema::TqvDataSchema() = default;

TqvDataSchema::~TqvDataSchema() = default;

void TqvDataSchema::RegisterSoleClass(TqvDataSchemaClass AClass)
{
    SchemaHolder().RegisterClass(std::move(AClass));
}

TqvDataSchema* TqvDataSchema::Sole(bool ACreate)
{
    TSoleHolder<TqvDataSchema>& holder = SchemaHolder();
    // Without a registered class there is no schema, and saving skips the check.
    if (!holder.HasFactory())
        return nullptr;
    return holder.Get(ACreate);
}

void TqvDataSchema::Check(IRecordGettable& ARecord, IRecordFindable* ARecords) const
{
    // The record's table name is looked up as it stands, without adding or removing the prefix, so
    // the definition must be registered under the same form of the name.
    if (const TqvTableDef* table = FTableDefs.Find(ARecord.GetTableName()))
        table->Check(ARecord, ARecords);
}

void TqvDataSchema::LoadFromFile(const QString& /*AFilePathName*/) {}

// The prefix is recognised by its letters alone. With prefix "T_", "Order" becomes "T_Order",
// while "t_Order" stays as it is, including its letter case.
QString TqvDataSchema::GetTableNameIncludePrefix(const QString& ATableName) const
{
    return StartsWithPrefix(ATableName, FTableNamePrefix) ? ATableName : FTableNamePrefix + ATableName;
}

QString TqvDataSchema::GetFieldNameIncludePrefix(const QString& AFieldName) const
{
    return StartsWithPrefix(AFieldName, FFieldNamePrefix) ? AFieldName : FFieldNamePrefix + AFieldName;
}

// Cuts the prefix once and by its length, so with prefix "T_" both "T_Order" and "t_Order" give
// "Order".
QString TqvDataSchema::GetTableNameExcludePrefix(const QString& ATableName) const
{
    return StartsWithPrefix(ATableName, FTableNamePrefix) ? ATableName.mid(FTableNamePrefix.size()) : ATableName;
}

QString TqvDataSchema::GetFieldNameExcludePrefix(const QString& AFieldName) const
{
    return StartsWithPrefix(AFieldName, FFieldNamePrefix) ? AFieldName.mid(FFieldNamePrefix.size()) : AFieldName;
}

void TqvDataSchema::SetFieldNamePrefix(const QString& AValue)
{
    FFieldNamePrefix = AValue;
    // Both names derive from the prefix and must be renewed whenever it changes. Prefix "F" gives
    // "FID" and "FName"; an empty prefix gives "ID" and "Name", the same as the initial values.
    // Copies taken under an earlier prefix stay valid, because LastingText keeps the old texts
    // too.
    FKeyFieldName = LastingText(AValue + QStringLiteral("ID"));
    FNameFieldName = LastingText(AValue + QStringLiteral("Name"));
}
