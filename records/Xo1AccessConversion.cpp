#include "Xo1AccessConversion.h"

#include "ContactPhotos.h"
#include "EventLabel.h"
#include "Format.h"
#include "InfoObject.h"
#include "XoFirebirdDBFile.h"
#include "XoMultiLang.h"
#include "qvAttachmentList.h"
#include "qvEncryption.h"
#include "qvRichViewUtils.h"
#include "qvUtils.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The detail tables of format 1 that become text columns.
const char* const KDetailTables[] = {"T_ContactPhoto", "T_DeletedEventItem", "T_EventAttachment", "T_TaskAttachment"};

bool SameName(const QString& A, const char* B)
{
    return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0;
}

bool IsDetailTable(const QString& ATableName)
{
    for (const char* table : KDetailTables)
        if (SameName(ATableName, table))
            return true;
    return false;
}

// The null date of the date editor, which earlier versions stored.
constexpr double KEditorNullDate = -700000.0;

// A table's rows as plain values, for shaping.
struct TRows {
    TAccessColumns Columns;
    std::vector<QVariantList> Rows;

    int Index(const char* AName) const
    {
        for (int i = 0; i < Columns.size(); ++i)
            if (SameName(Columns.at(i).Name(), AName))
                return i;
        return -1;
    }
    bool Has(const char* AName) const { return Index(AName) >= 0; }
    // Adds a column (unless the table has it) with AValue in every row.
    int Add(const char* AName, TFieldType AType, const QVariant& AValue = QVariant(), int ASize = 0)
    {
        int index = Index(AName);
        if (index >= 0)
            return index;
        Columns.append(TFieldDef(QString::fromLatin1(AName), AType, ASize));
        for (QVariantList& row : Rows)
            row.append(AValue);
        return static_cast<int>(Columns.size()) - 1;
    }
    QVariant& Cell(QVariantList& ARow, const char* AName)
    {
        const int index = Index(AName);
        if (index < 0)
            throw EqvAccessError(QStringLiteral("The table has no column %1").arg(QLatin1String(AName)));
        return ARow[index];
    }
    static QVariant Get(const TRows& ATable, const QVariantList& ARow, const char* AName)
    {
        const int index = ATable.Index(AName);
        return index < 0 ? QVariant() : ARow.at(index);
    }
};

TRows ToRows(TAccessRowSet& ASet)
{
    TRows rows;
    rows.Columns = ASet.Columns();
    for (ASet.First(); !ASet.Eof(); ASet.Next()) {
        QVariantList row;
        row.reserve(rows.Columns.size());
        for (int i = 0; i < rows.Columns.size(); ++i)
            row.append(ASet.Fields()[i]->Value());
        rows.Rows.push_back(std::move(row));
    }
    return rows;
}

std::unique_ptr<TAccessRowSet> ToRowSet(TRows ARows)
{
    return std::make_unique<TAccessRowSet>(ARows.Columns, std::move(ARows.Rows));
}

constexpr TFieldType KYesNo = TFieldType::ftBoolean;
constexpr TFieldType KMemo = TFieldType::ftWideMemo;
constexpr TFieldType KImage = TFieldType::ftBlob;
constexpr TFieldType KTinyInt = TFieldType::ftSmallint;
constexpr TFieldType KInt = TFieldType::ftInteger;
constexpr TFieldType KFloat = TFieldType::ftFloat;
constexpr TFieldType KDateTime = TFieldType::ftDateTime;
constexpr TFieldType KText = TFieldType::ftWideString;

void AddAttachmentColumns(TRows& ATable)
{
    ATable.Add("C_AttachmentFlag", KYesNo, false);
    ATable.Add("C_Attachments", KMemo);
}

void RaisePriority(TRows& ATable)
{
    const int priority = ATable.Index("C_Priority");
    if (priority < 0)
        return;
    for (QVariantList& row : ATable.Rows)
        if (!row.at(priority).isNull())
            row[priority] = row.at(priority).toInt() + 1;
}

// Appointments from midnight to midnight are whole-day.
void MarkWholeDay(TRows& ATable)
{
    const int start = ATable.Index("C_StartTime");
    const int end = ATable.Index("C_EndTime");
    const int flag = ATable.Index("C_WholeDayFlag");
    if (start < 0 || end < 0 || flag < 0)
        return;
    for (QVariantList& row : ATable.Rows) {
        if (row.at(start).isNull() || row.at(end).isNull())
            continue;
        const double s = row.at(start).toDouble();
        const double e = row.at(end).toDouble();
        if (s == std::trunc(s) && e == std::trunc(e))
            row[flag] = true;
    }
}

// Events and changed occurrences follow their labels' new keys and colours.
void MoveEventLabels(TRows& ATable)
{
    const int label = ATable.Index("C_LabelID");
    const int color = ATable.Index("C_Color");
    if (label < 0)
        return;
    for (QVariantList& row : ATable.Rows) {
        if (row.at(label).isNull())
            continue;
        const int oldKey = row.at(label).toInt();
        const int newKey = TXo1AccessConvertedSource::NewEventLabelKey(oldKey);
        if (newKey == oldKey)
            continue;
        row[label] = newKey;
        if (color >= 0)
            row[color] = TXo1AccessConvertedSource::LabelColor(newKey);
    }
}

// The plain text of a rich-text blob (empty for a document of an older
// format, which cannot be read).
QString PlainTextOf(const QVariant& AValue, bool AFirstParagraph)
{
    if (AValue.isNull())
        return QString();
    const QByteArray bytes = AValue.toByteArray();
    return AFirstParagraph ? TRichViewUtils::GetFirstParagraph(bytes) : TRichViewUtils::GetPlainText(bytes, true);
}

} // namespace

// ---- The rules --------------------------------------------------------------------------------------

int TXo1AccessConvertedSource::NewEventLabelType(int AOldType)
{
    static const int map[11] = {0, 1, 2, 3, 11, 8, 9, 4, 6, 7, 10};
    return AOldType >= 0 && AOldType < 11 ? map[AOldType] : -1;
}

int32_t TXo1AccessConvertedSource::LabelColor(int AKey)
{
    static const int32_t colors[12] = {0x20000000, 0x8496FC, 0xE49E84, 0x64DEA4, 0xD4E6E4, 0x74B6FC,
                                       0xF4EE84,   0x84CED4, 0xF4A6C4, 0xC4CEA4, 0x74E6FC, 0xBFFFCC};
    return AKey >= 1 && AKey <= 12 ? colors[AKey - 1] : 0x20000000;
}

int TXo1AccessConvertedSource::NewEventLabelKey(int AOldKey)
{
    // The old label of type t has the key t + 1, and so has the new one: a
    // row moves from the old type's key to its new type's key. Keys 1 to 4
    // and 11 keep their types.
    switch (AOldKey) {
    case 5:
        return 12;
    case 6:
        return 9;
    case 7:
        return 10;
    case 8:
        return 5;
    case 9:
        return 7;
    case 10:
        return 8;
    default:
        return AOldKey;
    }
}

std::array<QString, 12> TXo1AccessConvertedSource::EventLabelNames(const std::array<QString, 11>& AOldNames)
{
    std::array<QString, 12> names;
    for (int oldType = 0; oldType < 11; ++oldType) {
        const int newType = NewEventLabelType(oldType);
        const QString& name = AOldNames[static_cast<size_t>(oldType)];
        const bool custom = name.contains(QLatin1String("custom"), Qt::CaseInsensitive) ||
                            name.contains(QString::fromUtf8("自定义"), Qt::CaseInsensitive);
        names[static_cast<size_t>(newType)] =
            custom || name.trimmed().isEmpty() ? TEventLabel::GetEventLabelTypeName(newType) : name;
    }
    names[5] = TEventLabel::GetEventLabelTypeName(5);
    for (size_t i = 1; i < names.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (QString::localeAwareCompare(names[j].toLower(), names[i].toLower()) == 0) {
                names[i] = names[j] + QLatin1Char('1');
                break;
            }
    return names;
}

QString TXo1AccessConvertedSource::ReservedTaskLabelName(const QStringList& AExistingNames)
{
    for (int n = 11;; ++n) {
        const QString name = Format(TXoRSStore::Sole()->EventTaskLabelTypeName_ReservedFmt(), n);
        if (!AExistingNames.contains(name, Qt::CaseInsensitive))
            return name;
    }
}

QString TXo1AccessConvertedSource::DeletedEventItemsText(const QList<double>& AScheduledTimes)
{
    QStringList lines;
    QList<double> seen;
    for (double time : AScheduledTimes) {
        // One occurrence once: times within a second are the same occurrence.
        if (std::any_of(seen.begin(), seen.end(), [time](double A) { return std::abs(A - time) < 1.0 / 86400; }))
            continue;
        seen << time;
        lines << FloatToStrF(time, 'g', 15);
    }
    return lines.join(QStringLiteral("\r\n"));
}

// ---- The source --------------------------------------------------------------------------------------

TXo1AccessConvertedSource::TXo1AccessConvertedSource(IAccessSourcePtr AFormat1, const QString& AFilePathName)
    : FFormat1(std::move(AFormat1)), FFilePathName(AFilePathName)
{
    if (!FFormat1)
        throw EArgumentException(QStringLiteral("The format-1 conversion needs the file's source"));
}

TXo1AccessConvertedSource::~TXo1AccessConvertedSource() = default;

QString TXo1AccessConvertedSource::FileName() const
{
    return FFormat1->FileName();
}

QStringList TXo1AccessConvertedSource::TableNames()
{
    QStringList names;
    for (const QString& name : FFormat1->TableNames())
        if (!IsDetailTable(name))
            names << name;
    return names;
}

TAccessColumns TXo1AccessConvertedSource::Columns(const QString& ATableName)
{
    return Shape(ATableName)->Columns();
}

std::unique_ptr<TAccessRowSet> TXo1AccessConvertedSource::ReadTable(const QString& ATableName)
{
    return Shape(ATableName);
}

std::unique_ptr<TAccessRowSet> TXo1AccessConvertedSource::ReadOld(const QString& ATableName)
{
    if (!FFormat1->HasTable(ATableName))
        return nullptr;
    return FFormat1->ReadTable(ATableName);
}

const QHash<int32_t, QString>& TXo1AccessConvertedSource::Photos()
{
    if (FPhotos)
        return *FPhotos;
    FPhotos = std::make_unique<QHash<int32_t, QString>>();
    std::unique_ptr<TAccessRowSet> rows = ReadOld(QStringLiteral("T_ContactPhoto"));
    if (!rows)
        return *FPhotos;
    rows->SortBy(QStringLiteral("C_ContactID, C_Order"));
    std::map<int32_t, std::unique_ptr<TContactPhotos>> byContact;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const TField& path = rows->FieldByName(QStringLiteral("C_PhotoFilePathName"));
        if (path.IsNull() || path.AsString().trimmed().isEmpty())
            continue;
        std::unique_ptr<TContactPhotos>& photos =
            byContact[rows->FieldByName(QStringLiteral("C_ContactID")).AsInteger()];
        if (!photos)
            photos = std::make_unique<TContactPhotos>();
        // The path as stored: a bare name lies in the old file's attachment folder.
        TContactPhoto* photo = photos->Add(path.AsString());
        photo->SetPhotoFilePathName(path.AsString());
        if (TField* comment = rows->FindField(QStringLiteral("C_Comment")); comment && !comment->IsNull())
            photo->SetComment(comment->AsString());
    }
    for (const auto& [contact, photos] : byContact)
        FPhotos->insert(contact, photos->AsString());
    return *FPhotos;
}

const QHash<int32_t, QString>& TXo1AccessConvertedSource::DeletedItems()
{
    if (FDeletedItems)
        return *FDeletedItems;
    FDeletedItems = std::make_unique<QHash<int32_t, QString>>();
    std::unique_ptr<TAccessRowSet> rows = ReadOld(QStringLiteral("T_DeletedEventItem"));
    if (!rows)
        return *FDeletedItems;
    rows->SortBy(QStringLiteral("C_EventID"));
    std::map<int32_t, QList<double>> byEvent;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const TField& time = rows->FieldByName(QStringLiteral("C_ScheduledTime"));
        if (!time.IsNull())
            byEvent[rows->FieldByName(QStringLiteral("C_EventID")).AsInteger()] << time.AsFloat();
    }
    for (const auto& [event, times] : byEvent)
        FDeletedItems->insert(event, DeletedEventItemsText(times));
    return *FDeletedItems;
}

const QHash<int32_t, QString>& TXo1AccessConvertedSource::Attachments(bool ATasks)
{
    std::unique_ptr<QHash<int32_t, QString>>& cache = ATasks ? FTaskAttachments : FEventAttachments;
    if (cache)
        return *cache;
    cache = std::make_unique<QHash<int32_t, QString>>();
    const QString owner = ATasks ? QStringLiteral("C_TaskID") : QStringLiteral("C_EventID");
    std::unique_ptr<TAccessRowSet> rows =
        ReadOld(ATasks ? QStringLiteral("T_TaskAttachment") : QStringLiteral("T_EventAttachment"));
    if (!rows)
        return *cache;
    rows->SortBy(owner + QStringLiteral(", C_Order"));
    std::map<int32_t, std::unique_ptr<TqvAttachmentList>> byOwner;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const TField& path = rows->FieldByName(QStringLiteral("C_AttachmentFilePathName"));
        if (path.IsNull() || path.AsString().trimmed().isEmpty())
            continue;
        std::unique_ptr<TqvAttachmentList>& list = byOwner[rows->FieldByName(owner).AsInteger()];
        if (!list)
            list = std::make_unique<TqvAttachmentList>();
        // Recorded as stored, without copying: a bare name stays a file of
        // the old attachment folder.
        list->AddLink(path.AsString());
    }
    for (const auto& [key, list] : byOwner)
        if (list->Count() > 0)
            cache->insert(key, list->AsString());
    return *cache;
}

std::unique_ptr<TAccessRowSet> TXo1AccessConvertedSource::Shape(const QString& ATableName)
{
    if (IsDetailTable(ATableName))
        throw EqvAccessError(QStringLiteral("The table %1 does not exist").arg(ATableName));
    std::unique_ptr<TAccessRowSet> old = FFormat1->ReadTable(ATableName);
    TRows t = ToRows(*old);
    old.reset();
    const int id = t.Index("C_ID");
    auto key = [&](const QVariantList& ARow) { return id < 0 ? 0 : ARow.at(id).toInt(); };

    if (SameName(ATableName, "T_Common")) {
        for (QVariantList& row : t.Rows) {
            t.Cell(row, "C_MajorVer") = 2;
            t.Cell(row, "C_MinorVer") = 0;
            t.Cell(row, "C_RevisionVer") = 8;
        }
    } else if (SameName(ATableName, "T_FileOptions")) {
        t.Add("C_OtherOptions", KImage);
        for (const char* blob : {"C_P1", "C_P2", "C_P3", "C_P4", "C_P5", "C_P6", "C_P7"})
            t.Add(blob, KImage);
        t.Add("C_GlobalSearchResultGridViewSetting", KMemo);
    } else if (SameName(ATableName, "T_Folder")) {
        const int isDefault = t.Add("C_IsDefault", KYesNo, false);
        const int parent = t.Index("C_ParentID");
        const int name = t.Index("C_Name");
        QSet<int32_t> defaults;
        for (QVariantList& row : t.Rows) {
            row[isDefault] = parent >= 0 && row.at(parent).isNull();
            if (row.at(isDefault).toBool())
                defaults.insert(key(row));
        }
        for (QVariantList& row : t.Rows) {
            if (row.at(isDefault).toBool() && name >= 0) {
                auto it = FDefaultFolderNames.find(key(row));
                if (it == FDefaultFolderNames.end())
                    it = FDefaultFolderNames.insert(key(row), TqvUtils::GetNewGUIDAsString());
                row[name] = it.value();
            } else if (parent >= 0 && defaults.contains(row.at(parent).toInt())) {
                row[parent] = QVariant();
            }
        }
    } else if (SameName(ATableName, "T_ViewSetting")) {
        t.Rows.clear();
    } else if (SameName(ATableName, "T_Contact")) {
        t.Add("C_AttachmentFlag", KYesNo, false);
        const int photoFlag = t.Add("C_PhotoFlag", KYesNo, false);
        t.Add("C_Attachments", KMemo);
        const int photos = t.Add("C_Photos", KMemo);
        t.Add("C_Priority", KTinyInt, 2);
        for (const char* custom : {"C_Custom1", "C_Custom2", "C_Custom3", "C_Custom4", "C_Custom5", "C_Custom6"})
            t.Add(custom, KText, QVariant(), 255);
        for (QVariantList& row : t.Rows) {
            for (const char* date : {"C_Birthday", "C_Anniversary"})
                if (t.Has(date) && !t.Cell(row, date).isNull() && t.Cell(row, date).toDouble() == KEditorNullDate)
                    t.Cell(row, date) = QVariant();
            const auto it = Photos().constFind(key(row));
            if (it != Photos().constEnd()) {
                row[photos] = it.value();
                row[photoFlag] = true;
            }
        }
    } else if (SameName(ATableName, "T_Event")) {
        const int flag = t.Add("C_AttachmentFlag", KYesNo, false);
        const int deleted = t.Add("C_DeletedEventItems", KMemo);
        const int attachments = t.Add("C_Attachments", KMemo);
        MarkWholeDay(t);
        t.Add("C_LastDismissedScheduledTime", KDateTime);
        for (QVariantList& row : t.Rows) {
            if (const auto it = DeletedItems().constFind(key(row)); it != DeletedItems().constEnd())
                row[deleted] = it.value();
            if (const auto it = Attachments(false).constFind(key(row)); it != Attachments(false).constEnd()) {
                row[attachments] = it.value();
                row[flag] = true;
            }
        }
        RaisePriority(t);
        MoveEventLabels(t);
    } else if (SameName(ATableName, "T_EventItem")) {
        AddAttachmentColumns(t);
        t.Add("C_UseOwnAttachments", KYesNo, false);
        MarkWholeDay(t);
        RaisePriority(t);
        MoveEventLabels(t);
    } else if (SameName(ATableName, "T_Task")) {
        const int order = t.Add("C_Order", KFloat);
        const int flag = t.Add("C_AttachmentFlag", KYesNo, false);
        t.Add("C_ExpandedFlag", KYesNo, true);
        const int attachments = t.Add("C_Attachments", KMemo);
        t.Add("C_ParentID", KInt);
        t.Add("C_RecurrenceRemindType", KTinyInt);
        const int label = t.Index("C_LabelID");
        const int color = t.Index("C_Color");
        for (QVariantList& row : t.Rows) {
            row[order] = TInfoObject::GetDefaultOrder(key(row));
            if (const auto it = Attachments(true).constFind(key(row)); it != Attachments(true).constEnd()) {
                row[attachments] = it.value();
                row[flag] = true;
            }
            if (label >= 0 && color >= 0 && !row.at(label).isNull()) {
                const int labelKey = row.at(label).toInt();
                if (labelKey >= 5 && labelKey <= 10)
                    row[color] = LabelColor(labelKey);
            }
        }
        RaisePriority(t);
    } else if (SameName(ATableName, "T_Diary") || SameName(ATableName, "T_Note")) {
        AddAttachmentColumns(t);
        t.Add("C_Priority", KTinyInt, 2);
        const int brief = t.Add("C_ContentBrief", KText, QVariant(), 255);
        const int plain = t.Add("C_ContentPlainText", KMemo);
        const int content = t.Index("C_Content");
        for (QVariantList& row : t.Rows) {
            const QVariant value = content >= 0 ? row.at(content) : QVariant();
            row[brief] = PlainTextOf(value, true).left(255);
            if (row.at(plain).isNull())
                row[plain] = PlainTextOf(value, false);
        }
    } else if (SameName(ATableName, "T_StickyNote") || SameName(ATableName, "T_Password") ||
               SameName(ATableName, "T_SoftRegCode") || SameName(ATableName, "T_EmailAccount") ||
               SameName(ATableName, "T_FTPAccount") || SameName(ATableName, "T_FavoriteURL")) {
        AddAttachmentColumns(t);
        t.Add("C_Priority", KTinyInt, 2);
        if (SameName(ATableName, "T_EmailAccount") && t.Has("C_IncomingPassword") && t.Has("C_OutgoingPassword")) {
            // An outgoing password stored as the scrambled form of the
            // incoming one is the incoming one.
            for (QVariantList& row : t.Rows) {
                const QString incoming = t.Cell(row, "C_IncomingPassword").toString();
                const QString outgoing = t.Cell(row, "C_OutgoingPassword").toString();
                if (!incoming.isEmpty() &&
                    outgoing.compare(TqvEncryption::Encode(incoming, TXoFirebirdDBFile::FileEncryptionSeed),
                                     Qt::CaseInsensitive) == 0)
                    t.Cell(row, "C_OutgoingPassword") = incoming;
            }
        }
    } else if (SameName(ATableName, "T_EventLabel")) {
        std::array<QString, 11> oldNames;
        const int type = t.Index("C_LabelType");
        const int name = t.Index("C_Name");
        for (const QVariantList& row : t.Rows) {
            const int oldType = type >= 0 ? row.at(type).toInt() : -1;
            if (oldType >= 0 && oldType < 11 && name >= 0)
                oldNames[static_cast<size_t>(oldType)] = row.at(name).toString();
        }
        const std::array<QString, 12> names = EventLabelNames(oldNames);
        TRows labels;
        labels.Columns = t.Columns;
        for (int newType = 0; newType < 12; ++newType) {
            QVariantList row;
            const auto old = std::find_if(t.Rows.begin(), t.Rows.end(),
                                          [&](const QVariantList& A) { return key(A) == newType + 1; });
            if (old != t.Rows.end())
                row = *old;
            else
                for (int i = 0; i < t.Columns.size(); ++i)
                    row.append(QVariant());
            if (id >= 0)
                row[id] = newType + 1;
            if (name >= 0)
                row[name] = names[static_cast<size_t>(newType)];
            if (type >= 0)
                row[type] = newType;
            if (t.Has("C_Color"))
                labels.Cell(row, "C_Color") = LabelColor(newType + 1);
            labels.Rows.push_back(std::move(row));
        }
        t = std::move(labels);
    } else if (SameName(ATableName, "T_TaskLabel")) {
        QStringList existing;
        const int name = t.Index("C_Name");
        for (QVariantList& row : t.Rows) {
            if (name >= 0)
                existing << row.at(name).toString();
            const int labelKey = key(row);
            if (t.Has("C_Color") && labelKey >= 1 && labelKey <= 11)
                t.Cell(row, "C_Color") = LabelColor(labelKey);
        }
        if (std::none_of(t.Rows.begin(), t.Rows.end(), [&](const QVariantList& A) { return key(A) == 12; })) {
            QVariantList row;
            for (int i = 0; i < t.Columns.size(); ++i)
                row.append(QVariant());
            if (id >= 0)
                row[id] = 12;
            if (name >= 0)
                row[name] = ReservedTaskLabelName(existing);
            if (t.Has("C_LabelType"))
                t.Cell(row, "C_LabelType") = 11;
            if (t.Has("C_Color"))
                t.Cell(row, "C_Color") = LabelColor(12);
            t.Rows.push_back(std::move(row));
        }
    }
    return ToRowSet(std::move(t));
}
