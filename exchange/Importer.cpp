#include "Importer.h"

#include "DataSet.h"
#include "DataSetField.h"
#include "Exception.h"
#include "Folder.h"
#include "InfoTypes.h"
#include "StateKeepers.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"
#include "qvRichViewUtils.h"

#include <QHash>

namespace {

QHash<QString, TImportInfoHelper::TCreate>& Helpers()
{
    static QHash<QString, TImportInfoHelper::TCreate> helpers;
    [[maybe_unused]] static const bool kept = KeepState(helpers);
    return helpers;
}

bool IsTextType(TFieldType AType)
{
    switch (AType) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftWideMemo:
    case TFieldType::ftOraClob:
        return true;
    default:
        return false;
    }
}

template <class T> TImportInfoHelper::TCreate Maker()
{
    return [](TInfoClass AInfoClass) -> std::unique_ptr<TImportInfoHelper> { return std::make_unique<T>(AInfoClass); };
}

// The helpers by record class name.
const struct {
    const char* ClassName;
    TImportInfoHelper::TCreate (*Make)();
} KindHelpers[] = {
    {"TContact", &Maker<TImportContactHelper>},
    {"TNote", &Maker<TImportNoteHelper>},
    {"TDiary", &Maker<TImportNoteHelper>},
};

} // namespace

// ---- TImportInfoHelper

TImportInfoHelper::TImportInfoHelper(TInfoClass AInfoClass) : FInfoClass(AInfoClass) {}

bool TImportInfoHelper::Is(const QString& AName, const char* AWanted)
{
    return AName.compare(QLatin1String(AWanted), Qt::CaseInsensitive) == 0;
}

void TImportInfoHelper::DoInitNewRecord(TInfoObject&) {}

void TImportInfoHelper::DoPrepareSaveRecord(TInfoObject&) {}

void TImportInfoHelper::DoAfterSaveRecord(TInfoObject&) {}

QString TImportInfoHelper::GetActualFieldName(const QString& ATargetFieldName) const
{
    return ATargetFieldName;
}

void TImportInfoHelper::SetFieldValue(TInfoObject& ARecord, TField& AField, const QString& ATargetFieldName,
                                      const QVariant& AValue)
{
    if (Is(ATargetFieldName, "C_Comment")) {
        const QString text = AValue.toString();
        if (text.isEmpty()) {
            AField.Clear();
            return;
        }
        TRichViewUtils::ImportFromText(text, *ARecord.DataHolder()->DataSet(), nullptr,
                                       FInfoClass->GetCommentPlainTextFieldName(), QString(), AField.FieldName());
        return;
    }
    if (IsTextType(AField.DataType()) && !AField.IsNull() && !AField.AsString().isEmpty() &&
        AValue.toString().isEmpty())
        return;
    AField.SetValue(AValue);
}

void TImportInfoHelper::RegisterImportInfoHelper(const QString& AInfoClassName, TCreate ACreate)
{
    Helpers().insert(AInfoClassName.toLower(), std::move(ACreate));
}

void TImportInfoHelper::UnregisterImportInfoHelper(const QString& AInfoClassName)
{
    Helpers().remove(AInfoClassName.toLower());
}

std::unique_ptr<TImportInfoHelper> TImportInfoHelper::CreateImportInfoHelper(TInfoClass AInfoClass)
{
    if (!AInfoClass)
        throw EInvalidOperation(QStringLiteral("No record kind to import into"));
    const auto found = Helpers().constFind(AInfoClass->ClassName().toLower());
    if (found != Helpers().constEnd() && *found)
        return (*found)(AInfoClass);
    return std::make_unique<TImportInfoHelper>(AInfoClass);
}

// ---- Kind helpers

void TImportContactHelper::SetFieldValue(TInfoObject& ARecord, TField& AField, const QString& ATargetFieldName,
                                         const QVariant& AValue)
{
    if (Is(ATargetFieldName, "C_HomeStreet") || Is(ATargetFieldName, "C_BusinessStreet")) {
        const QString value = AValue.toString();
        const QString held = AField.IsNull() ? QString() : AField.AsString();
        if (held.isEmpty())
            AField.SetAsString(value);
        else if (!value.isEmpty())
            AField.SetAsString(held + QStringLiteral("\r\n") + value);
        return;
    }
    TImportInfoHelper::SetFieldValue(ARecord, AField, ATargetFieldName, AValue);
}

void TImportNoteHelper::SetFieldValue(TInfoObject& ARecord, TField& AField, const QString& ATargetFieldName,
                                      const QVariant& AValue)
{
    if (Is(ATargetFieldName, "C_ContentPlainText")) {
        TDataSet& row = *ARecord.DataHolder()->DataSet();
        const bool hasBrief = row.FindField(QStringLiteral("C_ContentBrief")) != nullptr;
        TRichViewUtils::ImportFromText(AValue.toString(), row, nullptr, QStringLiteral("C_ContentPlainText"),
                                       hasBrief ? QStringLiteral("C_ContentBrief") : QString(),
                                       QStringLiteral("C_Content"));
        return;
    }
    TImportInfoHelper::SetFieldValue(ARecord, AField, ATargetFieldName, AValue);
}

void RegisterImportInfoHelpers()
{
    for (const auto& helper : KindHelpers)
        TImportInfoHelper::RegisterImportInfoHelper(QLatin1String(helper.ClassName), helper.Make());
}

void UnregisterImportInfoHelpers()
{
    for (const auto& helper : KindHelpers)
        TImportInfoHelper::UnregisterImportInfoHelper(QLatin1String(helper.ClassName));
}

// ---- TImporter

TImportResult TImporter::Execute(const IImportFieldMappingPtr& AFieldMapping,
                                 const IImportDataProviderPtr& ADataProvider, const TOnProgressEvent& AOnProgress,
                                 bool AInfoIsPrivate, int32_t AImportToFolderID, int32_t AImportToInfoTypeID,
                                 const IImportOriginalDataParserPtr& ADataParser)
{
    TImporter importer(AFieldMapping, ADataProvider, AOnProgress, AInfoIsPrivate, AImportToFolderID,
                       AImportToInfoTypeID, ADataParser);
    return importer.Execute();
}

TImporter::TImporter(const IImportFieldMappingPtr& AFieldMapping, const IImportDataProviderPtr& ADataProvider,
                     const TOnProgressEvent& AOnProgress, bool AInfoIsPrivate, int32_t AImportToFolderID,
                     int32_t AImportToInfoTypeID, const IImportOriginalDataParserPtr& ADataParser)
    : FFieldMapping(AFieldMapping)
    , FDataProvider(ADataProvider)
    , FDataParser(ADataParser)
    , FOnProgress(AOnProgress)
    , FInfoIsPrivate(AInfoIsPrivate)
    , FImportToFolderID(AImportToFolderID)
    , FImportToInfoTypeID(AImportToInfoTypeID)
{
    if (!FFieldMapping || !FDataProvider || !FDataParser)
        throw EInvalidOperation(QStringLiteral("The import lacks its mapping, file or value parser"));
    for (int i = 0; i < FDataProvider->GetFieldCount(); ++i)
        FTargetFieldNames.append(FFieldMapping->GetTargetFieldName(FDataProvider->GetFieldName(i)));
    FInfoClass = TInfoTypeMgr::GetInfoClass(FImportToInfoTypeID);
    if (!FInfoClass)
        throw EInvalidOperation(QStringLiteral("Records of kind %1 cannot be imported").arg(FImportToInfoTypeID));
    FImportInfoHelper = TImportInfoHelper::CreateImportInfoHelper(FInfoClass);
}

TImporter::~TImporter() = default;

bool TImporter::Progress(int APosition)
{
    bool abort = false;
    if (FOnProgress)
        FOnProgress(APosition, FDataProvider->GetRecordCount(), abort);
    return abort;
}

TImportResult TImporter::Execute()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    TqvConnectionBase* conn = dbFile && dbFile->Active() ? dbFile->Conn() : nullptr;
    if (!conn)
        throw EInvalidOperation(QStringLiteral("No data file is open"));

    TImportResult result;
    TqvTransactionScope trans(*conn);
    // The kind's folders as they are inside the run's transaction.
    FInfoTypeFolders.clear();
    FInfoTypeDefaultFolderID = NullID;
    IDataSetSourcePtr folders = TFolderGateway::FindAllByInfoTypeID(FImportToInfoTypeID, TqvDataSetType::dstReader);
    for (folders->First(); !folders->Eof(); folders->Next()) {
        const TField& parent = folders->FieldByName(QStringLiteral("C_ParentID"));
        const int32_t id = folders->FieldByName(QStringLiteral("C_ID")).AsInteger();
        FInfoTypeFolders.append({id, parent.IsNull() ? NullID : parent.AsInteger(),
                                 folders->FieldByName(QStringLiteral("C_Name")).AsString()});
        const TField& isDefault = folders->FieldByName(QStringLiteral("C_IsDefault"));
        if (!isDefault.IsNull() && isDefault.AsBoolean())
            FInfoTypeDefaultFolderID = id;
    }

    auto cancel = [&] {
        trans.Rollback();
        return TImportResult{0, 0, true};
    };
    if (Progress(0))
        return cancel();
    int done = 0;
    for (FDataProvider->First(); !FDataProvider->Eof(); FDataProvider->Next()) {
        const qsizetype knownFolders = FInfoTypeFolders.size();
        try {
            TqvTransactionScope record(*conn);
            ImportRecord();
            record.Commit();
            ++result.ImportedCount;
        } catch (...) {
            // The record's save point is rolled back: nothing of it remains,
            // not even the folders its path created.
            FInfoTypeFolders.resize(knownFolders);
            ++result.SkippedCount;
        }
        ++done;
        if (Progress(done))
            return cancel();
    }
    if (Progress(FDataProvider->GetRecordCount()))
        return cancel();
    trans.Commit();
    return result;
}

void TImporter::ImportRecord()
{
    TDomainObjectPtr<> object = FInfoClass->DomainClass()->Create(NullID, false);
    auto* record = dynamic_cast<TInfoObject*>(object.get());
    if (!record)
        throw EInvalidOperation(QStringLiteral("The kind's records cannot be imported"));
    record->EnsureEditMode();
    record->SetIsPrivate(FInfoIsPrivate);
    FImportInfoHelper->DoInitNewRecord(*record);
    int32_t folderID = FImportToFolderID;
    for (int i = 0; i < FTargetFieldNames.size(); ++i) {
        const QString& target = FTargetFieldNames.at(i);
        if (target.isEmpty() || target.compare(QLatin1String("C_Creator"), Qt::CaseInsensitive) == 0 ||
            target.compare(QLatin1String("C_Modifier"), Qt::CaseInsensitive) == 0 ||
            target.compare(QLatin1String("C_AssignedTo"), Qt::CaseInsensitive) == 0)
            continue;
        const QVariant value = FDataProvider->GetFieldValue(i);
        if (target.compare(QLatin1String("C_FolderID"), Qt::CaseInsensitive) == 0) {
            folderID = ResolveFolderPath(value.toString());
            continue;
        }
        WriteValue(*record, target, value);
    }
    if (folderID != NullID) {
        record->Folders()->Clear();
        record->Folders()->Add(folderID, QString(), folderID == FInfoTypeDefaultFolderID);
    }
    FImportInfoHelper->DoPrepareSaveRecord(*record);
    // The row, its folder link, its reminder rows and a contact's birthday and
    // anniversary events, through the kind's mapper.
    record->Save();
    FImportInfoHelper->DoAfterSaveRecord(*record);
}

void TImporter::WriteValue(TInfoObject& ARecord, const QString& ATargetFieldName, const QVariant& AValue)
{
    // A value that cannot be read or written leaves the field as it was.
    try {
        const QString column = FImportInfoHelper->GetActualFieldName(ATargetFieldName);
        TField* field = ARecord.DataHolder()->DataSet()->FindField(column);
        if (!field)
            return;
        TField& target = ARecord.FieldByName(column);
        IImportOriginalDataParser& parser = *FDataParser;
        const TFieldType type = target.DataType();
        QVariant converted;
        switch (type) {
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime: {
            double value = 0;
            if (!parser.AsDateTime(column, AValue, value))
                return;
            converted = value;
            break;
        }
        case TFieldType::ftBoolean: {
            bool value = false;
            if (!parser.AsBoolean(column, AValue, value))
                return;
            converted = value;
            break;
        }
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger: {
            int32_t value = 0;
            converted = parser.AsInteger(column, AValue, value) ? QVariant(value) : AValue;
            break;
        }
        case TFieldType::ftLargeint: {
            int64_t value = 0;
            if (!parser.AsInt64(column, AValue, value))
                return;
            converted = QVariant(qlonglong(value));
            break;
        }
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
        case TFieldType::ftBCD: {
            double value = 0;
            if (!parser.AsFloat(column, AValue, value))
                return;
            converted = value;
            break;
        }
        default:
            if (IsTextType(type)) {
                QString value;
                if (!parser.AsString(column, AValue, value))
                    return;
                converted = value;
            } else {
                converted = AValue;
            }
        }
        FImportInfoHelper->SetFieldValue(ARecord, target, ATargetFieldName, converted);
    } catch (...) {
        // Not raised on: the field keeps what the new row had.
    }
}

QStringList TImporter::SplitFolderPath(const QString& APath)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < APath.size(); ++i) {
        if (APath.at(i) == QLatin1Char('|')) {
            if (i + 1 < APath.size() && APath.at(i + 1) == QLatin1Char('|')) {
                current += QLatin1Char('|');
                ++i;
                continue;
            }
            parts.append(current);
            current.clear();
            continue;
        }
        current += APath.at(i);
    }
    parts.append(current);
    return parts;
}

int32_t TImporter::ResolveFolderPath(const QString& APath)
{
    const QStringList parts = SplitFolderPath(APath);
    if (parts.size() == 1) {
        const QString name = parts.first().trimmed();
        if (name.compare(QLatin1String("Default Group"), Qt::CaseInsensitive) == 0 ||
            name.compare(TInfoTypeMgr::GetDefaultFolderName(FImportToInfoTypeID), Qt::CaseInsensitive) == 0)
            return FInfoTypeDefaultFolderID;
    }
    int32_t result = FInfoTypeDefaultFolderID;
    int32_t parent = NullID;
    for (const QString& part : parts) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            break;
        int32_t found = NullID;
        for (const TFolderEntry& folder : std::as_const(FInfoTypeFolders)) {
            if (folder.ParentID == parent && folder.Name.compare(name, Qt::CaseInsensitive) == 0) {
                found = folder.ID;
                break;
            }
        }
        if (found == NullID) {
            TDomainObjectPtr<TFolder> folder = TFolder::Create(NullID, false);
            folder->EnsureEditMode();
            folder->SetInfoTypeID(FImportToInfoTypeID);
            folder->SetParentID(parent);
            folder->FieldByName(QStringLiteral("C_Name")).SetAsString(name);
            folder->Save();
            found = folder->Key();
            FInfoTypeFolders.append({found, parent, name});
        }
        result = found;
        parent = found;
    }
    return result;
}
