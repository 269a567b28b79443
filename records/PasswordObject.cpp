#include "PasswordObject.h"

#include "CommentColumns.h"
#include "DataSet.h"
#include "Format.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"
#include "qvAESFacade.h"
#include "qvDataSchema.h"
#include "qvEncryption.h"
#include "qvEventManager.h"

#include <vector>

namespace {

// Switches the change handlers of fields off for the guard's lifetime and gives
// them back in reverse order.
class TFieldChangeSuspension {
public:
    explicit TFieldChangeSuspension(const QList<TField*>& AFields)
    {
        FSaved.reserve(static_cast<size_t>(AFields.size()));
        for (TField* field : AFields) {
            FSaved.emplace_back(field, field->OnChange());
            field->SetOnChange(nullptr);
        }
    }
    ~TFieldChangeSuspension()
    {
        for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it)
            it->first->SetOnChange(std::move(it->second));
    }
    TFieldChangeSuspension(const TFieldChangeSuspension&) = delete;
    TFieldChangeSuspension& operator=(const TFieldChangeSuspension&) = delete;

private:
    std::vector<std::pair<TField*, TFieldNotifyEvent>> FSaved;
};

bool HasControlCharacters(const QString& AText)
{
    for (QChar c : AText)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// The display name the schema gives a column, else the column's name.
QString ColumnDisplayName(const QString& ATableName, const QString& AFieldName)
{
    if (const TqvDataSchema* schema = TqvDataSchema::Sole(true))
        if (const TqvTableDef* table = schema->TableDefs().Find(ATableName))
            if (const TqvFieldDef* field = table->FieldDefs().Find(AFieldName))
                if (!field->DisplayName().isEmpty())
                    return field->DisplayName();
    return AFieldName;
}

} // namespace

// ---- TPasswordObjectInfo --------------------------------------------------------------------------

QStringList TPasswordObjectInfo::GetPasswordFieldNames() const
{
    throw EAbstractError(QStringLiteral("Abstract class function GetPasswordFieldNames of %1").arg(ClassName()));
}

bool TPasswordObjectInfo::AllowSetContacts() const
{
    return false;
}

// ---- TPasswordDataSetConverter -----------------------------------------------------------------------

QString TPasswordDataSetConverter::EncodeText(const QString& APlainText, const QString& APassword, bool AUTF8)
{
    return EncryptString(APlainText, APassword, TAESKeySize::ks128, AUTF8, true);
}

std::optional<QString> TPasswordDataSetConverter::TryDecodeText(const QString& AStoredText, const QString& APassword,
                                                                bool AUTF8)
{
    if (AStoredText.isEmpty())
        return QString();
    if (std::optional<QString> plain = TryDecryptString(AStoredText, APassword, TAESKeySize::ks128, AUTF8, true))
        return plain;
    if (!AUTF8)
        return std::nullopt;
    // Earlier versions wrote some values in the legacy code page (text and key).
    // Bytes that a wrong password gives rarely read as text without control
    // characters, so only such a reading is taken.
    std::optional<QString> legacy = TryDecryptString(AStoredText, APassword, TAESKeySize::ks128, false, true);
    if (!legacy || legacy->isEmpty() || HasControlCharacters(*legacy))
        return std::nullopt;
    return legacy;
}

void TPasswordDataSetConverter::Encode(TDataSet& ADataSet, const QStringList& APasswordFieldNames,
                                       const QString& AEncryptionSeed, bool AUTF8)
{
    Convert(ADataSet, APasswordFieldNames,
            [&AEncryptionSeed, AUTF8](const QString& AText) -> std::optional<QString> {
                return EncodeText(AText, AEncryptionSeed, AUTF8);
            },
            {});
}

void TPasswordDataSetConverter::Decode(TDataSet& ADataSet, const QStringList& APasswordFieldNames,
                                       const QString& AEncryptionSeed, bool AUTF8,
                                       const TUndecodableProc& AOnUndecodable)
{
    Convert(
        ADataSet, APasswordFieldNames,
        [&AEncryptionSeed, AUTF8](const QString& AText) { return TryDecodeText(AText, AEncryptionSeed, AUTF8); },
        AOnUndecodable);
}

void TPasswordDataSetConverter::Encode(TDataSet& ADataSet, const QStringList& APasswordFieldNames,
                                       int32_t AEncryptionSeed)
{
    Convert(ADataSet, APasswordFieldNames,
            [AEncryptionSeed](const QString& AText) -> std::optional<QString> {
                return TqvEncryption::Encode(AText, AEncryptionSeed);
            },
            {});
}

void TPasswordDataSetConverter::Decode(TDataSet& ADataSet, const QStringList& APasswordFieldNames,
                                       int32_t AEncryptionSeed, const TUndecodableProc& AOnUndecodable)
{
    Convert(
        ADataSet, APasswordFieldNames,
        [AEncryptionSeed](const QString& AText) -> std::optional<QString> {
            // The scrambler answers the empty text for what it cannot read back.
            QString plain = TqvEncryption::Decode(AText, AEncryptionSeed);
            if (plain.isEmpty())
                return std::nullopt;
            return plain;
        },
        AOnUndecodable);
}

void TPasswordDataSetConverter::Convert(TDataSet& ADataSet, const QStringList& APasswordFieldNames,
                                        const TTextConversion& AConversion, const TUndecodableProc& AOnUndecodable)
{
    QList<TField*> fields;
    for (const QString& name : APasswordFieldNames)
        if (TField* field = ADataSet.FindField(name))
            fields.append(field);
    if (fields.isEmpty())
        return;

    auto convertRow = [&fields, &AConversion, &AOnUndecodable] {
        for (TField* field : fields) {
            if (field->IsNull())
                continue;
            const QString stored = field->AsString();
            if (stored.isEmpty())
                continue;
            const std::optional<QString> converted = AConversion(stored);
            if (!converted) {
                if (AOnUndecodable)
                    AOnUndecodable(*field, stored);
                field->SetAsString(QString());
            } else if (*converted != stored) {
                field->SetAsString(*converted);
            }
        }
    };

    TFieldChangeSuspension handlers(fields);
    const TDataSetState state = ADataSet.State();
    if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert) {
        convertRow();
        return;
    }
    if (state == TDataSetState::dsInactive)
        return;

    TDataSetControlsGuard controls(ADataSet);
    TqvDataSetEventSuspension beforePost(ADataSet, &TDataSet::BeforePost, &TDataSet::SetBeforePost);
    TqvDataSetEventSuspension afterPost(ADataSet, &TDataSet::AfterPost, &TDataSet::SetAfterPost);
    TqvDataSetEventSuspension beforeScroll(ADataSet, &TDataSet::BeforeScroll, &TDataSet::SetBeforeScroll);
    TqvDataSetEventSuspension afterScroll(ADataSet, &TDataSet::AfterScroll, &TDataSet::SetAfterScroll);
    const TBookmark bookmark = ADataSet.GetBookmark();
    auto returnToBookmark = [&ADataSet, &bookmark] {
        if (ADataSet.BookmarkValid(bookmark))
            ADataSet.GotoBookmark(bookmark);
    };
    {
        // The row that failed keeps its stored values; the cursor goes back.
        const TUndoOnError returned(
            [&ADataSet, &returnToBookmark] {
                ADataSet.Cancel();
                returnToBookmark();
            },
            "returning to the row after a failed conversion of secrets");
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
            ADataSet.Edit();
            convertRow();
            ADataSet.Post();
        }
    }
    returnToBookmark();
}

// ---- TPasswordObject --------------------------------------------------------------------------------

QString TPasswordObject::FilePassword()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    return dbFile ? dbFile->Password() : QString();
}

QStringList TPasswordObject::GetPasswordFieldNames() const
{
    if (const auto* info = dynamic_cast<const TPasswordObjectInfo*>(InfoClassType()))
        return info->GetPasswordFieldNames();
    return QStringList();
}

bool TPasswordObject::IsUndecodableSecret(const QString& AFieldName) const
{
    return FUndecodableSecrets.contains(AFieldName.toUpper());
}

void TPasswordObject::CheckSecretSizes() const
{
    for (const QString& name : GetPasswordFieldNames()) {
        const TField* field = DataHolder()->DataSet()->FindField(name);
        if (!field || field->IsNull())
            continue;
        if (field->AsString().toUtf8().size() <= TPasswordDataSetConverter::MaxSecretUtf8Bytes)
            continue;
        const QString tableName = GetTableName();
        throw EqvInvalidFieldValueException(Format(TXoRSStore::Sole()->SecretTooLongFmt(),
                                                   ColumnDisplayName(tableName, name),
                                                   TPasswordDataSetConverter::MaxSecretUtf8Bytes),
                                            tableName, name);
    }
}

void TPasswordObject::EncodeDataHolder()
{
    TInherited::EncodeDataHolder();
    TDataSet& dataSet = *DataHolder()->DataSet();
    QStringList names;
    QList<std::pair<TField*, QString>> kept;
    for (const QString& name : GetPasswordFieldNames()) {
        TField* field = dataSet.FindField(name);
        const auto undecodable = FUndecodableSecrets.constFind(name.toUpper());
        // A secret that did not decrypt goes back as it was stored, unless the
        // user typed a new value over it.
        if (field && undecodable != FUndecodableSecrets.constEnd() && field->AsString().isEmpty())
            kept.append({field, *undecodable});
        else
            names.append(name);
    }
    TPasswordDataSetConverter::Encode(dataSet, names, FilePassword(), true);
    for (const auto& [field, stored] : kept) {
        const TFieldChangeSuspension quiet({field});
        field->SetAsString(stored);
    }
}

void TPasswordObject::DecodeDataHolder()
{
    TInherited::DecodeDataHolder();
    FUndecodableSecrets.clear();
    TPasswordDataSetConverter::Decode(*DataHolder()->DataSet(), GetPasswordFieldNames(), FilePassword(), true,
                                      [this](TField& AField, const QString& AStoredText) {
                                          FUndecodableSecrets.insert(AField.FieldName().toUpper(), AStoredText);
                                      });
}

void TPasswordObject::BeforeSave()
{
    TInherited::BeforeSave();
    CheckSecretSizes();
}

void TPasswordObject::InitNewObject()
{
    TInherited::InitNewObject();
    FieldByName(CommentIsCompressedField).SetAsInteger(1);
}

void TPasswordObject::CopyOtherInfo(TDomainObject* ASource)
{
    TInherited::CopyOtherInfo(ASource);
    if (const auto* source = dynamic_cast<const TPasswordObject*>(ASource))
        FUndecodableSecrets = source->FUndecodableSecrets;
}

// ---- TPasswordObjectMapper ----------------------------------------------------------------------------

void TPasswordObjectMapper::CheckForSave(TDomainObject* AObject)
{
    TInfoObjectMapper::CheckForSave(AObject);
    if (const auto* object = dynamic_cast<const TPasswordObject*>(AObject))
        object->CheckSecretSizes();
}
