#include "qvMdbAccessSource.h"

#include "AnsiCodePage.h"
#include "Format.h"
#include "qvMultiLang.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <mdbtools.h>

namespace {

constexpr int KHeaderEncryptedStart = 0x18;
constexpr int KJet3EncryptedLength = 126;
constexpr int KJet4EncryptedLength = 128;
constexpr int KPasswordOffset = 0x42;
constexpr int KJet3PasswordLength = 20;
constexpr int KJet4PasswordLength = 40;
constexpr int KCreationDateOffset = 0x72;
constexpr int KRowOffsetMask = 0x1fff;

[[noreturn]] void RaiseInvalidFormat()
{
    throw EqvDBInvalidFileFormat(TqvRSStore::Sole()->InvalidFileFormat());
}

// RC4 over ABytes in place (the header's scrambling uses a fixed key).
void RC4(const uint8_t* AKey, int AKeyLength, uint8_t* ABytes, int ALength)
{
    uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<uint8_t>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + AKey[i % AKeyLength]) & 0xff;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < ALength; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        ABytes[n] ^= s[(s[i] + s[j]) & 0xff];
    }
}

uint16_t Get16(const uint8_t* AData, int AOffset)
{
    return static_cast<uint16_t>(AData[AOffset] | (AData[AOffset + 1] << 8));
}

uint32_t Get32(const uint8_t* AData, int AOffset)
{
    return static_cast<uint32_t>(AData[AOffset]) | (static_cast<uint32_t>(AData[AOffset + 1]) << 8) |
           (static_cast<uint32_t>(AData[AOffset + 2]) << 16) | (static_cast<uint32_t>(AData[AOffset + 3]) << 24);
}

template <class T> T GetRaw(const uint8_t* AData, int AOffset)
{
    T value;
    std::memcpy(&value, AData + AOffset, sizeof(T));
    return value;
}

// Jet 4 text: UCS-2, or, behind the marker FF FE, runs of one-byte characters
// and of UCS-2 characters, each 00 byte switching between them.
QString DecodeJet4Text(const uint8_t* AData, int ALength)
{
    if (ALength >= 2 && AData[0] == 0xff && AData[1] == 0xfe) {
        QString text;
        bool compressed = true;
        int start = 2;
        auto segment = [&](int AEnd) {
            if (compressed) {
                for (int i = start; i < AEnd; ++i)
                    text += QChar(static_cast<char16_t>(AData[i]));
            } else {
                for (int i = start; i + 1 < AEnd; i += 2)
                    text += QChar(static_cast<char16_t>(AData[i] | (AData[i + 1] << 8)));
            }
        };
        for (int i = 2; i < ALength; ++i)
            if (AData[i] == 0) {
                segment(i);
                compressed = !compressed;
                start = i + 1;
            }
        segment(ALength);
        return text;
    }
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(AData), ALength / 2);
}

QString DecodeText(const uint8_t* AData, int ALength, bool AJet4)
{
    if (ALength <= 0)
        return QStringLiteral("");
    if (AJet4)
        return DecodeJet4Text(AData, ALength);
    return TAnsiCodePage::Decode(QByteArray(reinterpret_cast<const char*>(AData), ALength));
}

QString GuidText(const uint8_t* AData)
{
    return QStringLiteral("{%1-%2-%3-%4%5-%6%7%8%9%10%11}")
        .arg(Get32(AData, 0), 8, 16, QLatin1Char('0'))
        .arg(Get16(AData, 4), 4, 16, QLatin1Char('0'))
        .arg(Get16(AData, 6), 4, 16, QLatin1Char('0'))
        .arg(AData[8], 2, 16, QLatin1Char('0'))
        .arg(AData[9], 2, 16, QLatin1Char('0'))
        .arg(AData[10], 2, 16, QLatin1Char('0'))
        .arg(AData[11], 2, 16, QLatin1Char('0'))
        .arg(AData[12], 2, 16, QLatin1Char('0'))
        .arg(AData[13], 2, 16, QLatin1Char('0'))
        .arg(AData[14], 2, 16, QLatin1Char('0'))
        .arg(AData[15], 2, 16, QLatin1Char('0'))
        .toUpper();
}

TFieldType FieldTypeOf(int AColType)
{
    switch (AColType) {
    case MDB_BOOL:
        return TFieldType::ftBoolean;
    case MDB_BYTE:
    case MDB_INT:
        return TFieldType::ftSmallint;
    case MDB_LONGINT:
        return TFieldType::ftInteger;
    case MDB_MONEY:
        return TFieldType::ftCurrency;
    case MDB_FLOAT:
    case MDB_DOUBLE:
        return TFieldType::ftFloat;
    case MDB_DATETIME:
        return TFieldType::ftDateTime;
    case MDB_BINARY:
    case MDB_OLE:
        return TFieldType::ftBlob;
    case MDB_TEXT:
    case MDB_REPID:
        return TFieldType::ftWideString;
    case MDB_MEMO:
        return TFieldType::ftWideMemo;
    default:
        return TFieldType::ftUnknown;
    }
}

// Frees a table definition when it goes out of scope.
struct TTableDefGuard {
    MdbTableDef* Table = nullptr;
    ~TTableDefGuard()
    {
        if (Table)
            mdb_free_tabledef(Table);
    }
};

} // namespace

// ---- TMdbAccessSource -------------------------------------------------------------------------

struct TMdbAccessSource::TImpl {
    MdbHandle* Mdb = nullptr;
    bool Jet4 = true;
    // The file's size and its whole pages, which bound every place and length read.
    qint64 FileSize = 0;
    qint64 PageCount = 0;
    QStringList Tables;
    QHash<QString, MdbCatalogEntry*> Entries; // by upper-cased name

    ~TImpl()
    {
        if (Mdb)
            mdb_close(Mdb);
    }

    MdbCatalogEntry* Entry(const QString& ATableName) const
    {
        MdbCatalogEntry* entry = Entries.value(ATableName.toUpper());
        if (!entry)
            throw EqvAccessError(QStringLiteral("The Access file has no table '%1'").arg(ATableName));
        return entry;
    }

    MdbTableDef* OpenTable(const QString& ATableName) const
    {
        // A table the catalogue names but whose definition cannot be read is damage.
        MdbTableDef* table = mdb_read_table(Entry(ATableName));
        if (!table)
            RaiseInvalidFormat();
        if (!UsageMapReadable(table) || !mdb_read_columns(table)) {
            mdb_free_tabledef(table);
            RaiseInvalidFormat();
        }
        return table;
    }

    TAccessColumns ColumnsOf(MdbTableDef* ATable) const
    {
        TAccessColumns columns;
        for (guint i = 0; i < ATable->columns->len; ++i) {
            const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(ATable->columns, i));
            const TFieldType type = FieldTypeOf(col->col_type);
            if (type == TFieldType::ftUnknown)
                throw EqvAccessError(
                    QStringLiteral("The column '%1' of '%2' has a type the Access reader cannot read (%3)")
                        .arg(QString::fromUtf8(col->name), QString::fromUtf8(ATable->name),
                             QString::number(col->col_type)));
            int size = 0;
            if (col->col_type == MDB_TEXT)
                size = Jet4 ? col->col_size / 2 : col->col_size;
            else if (col->col_type == MDB_REPID)
                size = 38;
            columns << TFieldDef(QString::fromUtf8(col->name), type, size, false);
        }
        return columns;
    }

    // Whether libmdb can follow the table's map of its data pages: one it
    // reads without checking (a map of no bytes, or an inline map without its
    // first page number, is read past its end).
    static bool UsageMapReadable(const MdbTableDef* ATable)
    {
        if (!ATable->usage_map || ATable->map_sz < 1)
            return false;
        switch (ATable->usage_map[0]) {
        case 0:
            return ATable->map_sz >= 5;
        case 1:
            return true;
        default:
            return false;
        }
    }

    // The catalogue table's definition (always on page 2), checked before
    // libmdb reads the catalogue through it.
    void CheckCatalogTable() const
    {
        MdbCatalogEntry catalog = {};
        catalog.mdb = Mdb;
        catalog.object_type = MDB_TABLE;
        catalog.table_pg = 2;
        std::strcpy(catalog.object_name, "MSysObjects");
        if (PageCount <= 2)
            RaiseInvalidFormat();
        MdbTableDef* table = mdb_read_table(&catalog);
        const bool readable = table && UsageMapReadable(table);
        if (table)
            mdb_free_tabledef(table);
        if (!readable)
            RaiseInvalidFormat();
    }

    // A page of the file read into APage (without disturbing the pages libmdb
    // holds); a page the file does not have makes the file damaged.
    void ReadPage(uint32_t APageNumber, std::vector<uint8_t>& APage) const
    {
        const auto pageSize = static_cast<size_t>(Mdb->fmt->pg_size);
        if (APageNumber == 0 || APageNumber >= PageCount || pageSize > sizeof(Mdb->alt_pg_buf))
            RaiseInvalidFormat();
        std::vector<uint8_t> saved(Mdb->alt_pg_buf, Mdb->alt_pg_buf + pageSize);
        const ssize_t read = mdb_read_alt_pg(Mdb, APageNumber);
        APage.assign(Mdb->alt_pg_buf, Mdb->alt_pg_buf + pageSize);
        std::memcpy(Mdb->alt_pg_buf, saved.data(), pageSize);
        if (read != static_cast<ssize_t>(pageSize))
            RaiseInvalidFormat();
    }

    // Where row ARow of a data page lies: [AStart, AEnd), inside the page
    // after its row offsets; a row that is not there makes the file damaged.
    void RowBounds(const std::vector<uint8_t>& APage, uint32_t ARow, int& AStart, int& AEnd) const
    {
        const int pageSize = static_cast<int>(APage.size());
        const int rowCountOffset = Mdb->fmt->row_count_offset;
        if (rowCountOffset + 2 > pageSize || APage[0] != MDB_PAGE_DATA)
            RaiseInvalidFormat();
        const uint32_t rowCount = Get16(APage.data(), rowCountOffset);
        const int offsetsEnd = rowCountOffset + 2 + 2 * static_cast<int>(rowCount);
        if (ARow >= rowCount || offsetsEnd > pageSize)
            RaiseInvalidFormat();
        const int row = static_cast<int>(ARow);
        const uint16_t entry = Get16(APage.data(), rowCountOffset + 2 + 2 * row);
        // A deleted row or a pointer to another row holds no long value.
        if (entry & 0xc000)
            RaiseInvalidFormat();
        AStart = entry & KRowOffsetMask;
        AEnd = row == 0 ? pageSize : (Get16(APage.data(), rowCountOffset + 2 * row) & KRowOffsetMask);
        if (AStart < offsetsEnd || AEnd <= AStart || AEnd > pageSize)
            RaiseInvalidFormat();
    }

    // A long value (memo or OLE) whose 12-byte head begins the field's
    // AFieldSize bytes at AHead. Every length and place the head and the
    // long-value pages give is checked against what was read: a damaged file
    // raises EqvDBInvalidFileFormat and never makes the reader read past a
    // page or take more memory than the file's size.
    QByteArray LongValue(const uint8_t* AHead, int AFieldSize) const
    {
        if (AFieldSize < MDB_MEMO_OVERHEAD)
            RaiseInvalidFormat();
        const uint32_t word = Get32(AHead, 0);
        const uint32_t length = word & 0x3fffffffu;
        const uint32_t kind = word & 0xc0000000u;
        if (kind == 0x80000000u) {
            // Kept in the row, behind its head.
            if (length > static_cast<uint32_t>(AFieldSize - MDB_MEMO_OVERHEAD))
                RaiseInvalidFormat();
            return QByteArray(reinterpret_cast<const char*>(AHead + MDB_MEMO_OVERHEAD), static_cast<qsizetype>(length));
        }
        if (length == 0)
            return QByteArray();
        // No value is larger than the file that holds it.
        if (static_cast<qint64>(length) > FileSize)
            RaiseInvalidFormat();
        uint32_t pageRow = Get32(AHead, 4);
        std::vector<uint8_t> page;
        int start = 0;
        int end = 0;
        if (kind == 0x40000000u) {
            // One row of a long-value page holds it whole.
            ReadPage(pageRow >> 8, page);
            RowBounds(page, pageRow & 0xff, start, end);
            if (static_cast<uint32_t>(end - start) < length)
                RaiseInvalidFormat();
            return QByteArray(reinterpret_cast<const char*>(page.data() + start), static_cast<qsizetype>(length));
        }
        if (kind != 0)
            RaiseInvalidFormat();
        // A chain of rows, each beginning with the place of the next; every
        // row is visited once and gives at least one byte.
        QByteArray value;
        std::unordered_map<uint32_t, std::vector<uint8_t>> pages;
        std::unordered_set<uint32_t> visited;
        while (static_cast<uint32_t>(value.size()) < length) {
            if (pageRow == 0 || !visited.insert(pageRow).second)
                RaiseInvalidFormat();
            std::vector<uint8_t>& chainPage = pages[pageRow >> 8];
            if (chainPage.empty())
                ReadPage(pageRow >> 8, chainPage);
            RowBounds(chainPage, pageRow & 0xff, start, end);
            if (end - start <= 4)
                RaiseInvalidFormat();
            const uint32_t rest = length - static_cast<uint32_t>(value.size());
            const auto chunk = std::min<uint32_t>(static_cast<uint32_t>(end - start - 4), rest);
            value.append(reinterpret_cast<const char*>(chainPage.data() + start + 4), static_cast<qsizetype>(chunk));
            pageRow = Get32(chainPage.data(), start);
        }
        return value;
    }

    // The value of a field of the row that lies at [ARowStart, ARowEnd) of APage.
    QVariant Value(MdbColumn* ACol, const MdbField& AField, const uint8_t* APage, int ARowStart, int ARowEnd) const
    {
        if (ACol->col_type == MDB_BOOL)
            return QVariant(!AField.is_null);
        if (AField.is_null)
            return QVariant();
        if (AField.siz < 0 || AField.start < ARowStart || AField.start > ARowEnd || AField.siz > ARowEnd - AField.start)
            RaiseInvalidFormat();
        const uint8_t* data = APage + AField.start;
        const int size = AField.siz;
        auto need = [&](int ABytes) {
            if (size < ABytes)
                RaiseInvalidFormat();
        };
        switch (ACol->col_type) {
        case MDB_BYTE:
            need(1);
            return QVariant(static_cast<int>(data[0]));
        case MDB_INT:
            need(2);
            return QVariant(static_cast<int>(static_cast<int16_t>(Get16(data, 0))));
        case MDB_LONGINT:
            need(4);
            return QVariant(static_cast<int>(static_cast<int32_t>(Get32(data, 0))));
        case MDB_MONEY:
            need(8);
            return QVariant(static_cast<double>(GetRaw<int64_t>(data, 0)) / 10000.0);
        case MDB_FLOAT:
            need(4);
            return QVariant(static_cast<double>(GetRaw<float>(data, 0)));
        case MDB_DOUBLE:
        case MDB_DATETIME:
            need(8);
            return QVariant(GetRaw<double>(data, 0));
        case MDB_REPID:
            need(16);
            return QVariant(GuidText(data));
        case MDB_TEXT:
            return QVariant(DecodeText(data, size, Jet4));
        case MDB_BINARY:
            return QVariant(QByteArray(reinterpret_cast<const char*>(data), size));
        case MDB_OLE:
            return QVariant(LongValue(data, size));
        case MDB_MEMO: {
            const QByteArray bytes = LongValue(data, size);
            return QVariant(
                DecodeText(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<int>(bytes.size()), Jet4));
        }
        default:
            return QVariant();
        }
    }
};

void TMdbAccessSource::ToggleHeaderScrambling(QByteArray& APage, int AJetVersion)
{
    static const uint8_t key[] = {0xc7, 0xda, 0x39, 0x6b};
    const int length = AJetVersion == 1 ? KJet4EncryptedLength : KJet3EncryptedLength;
    if (APage.size() < KHeaderEncryptedStart + length)
        RaiseInvalidFormat();
    RC4(key, 4, reinterpret_cast<uint8_t*>(APage.data()) + KHeaderEncryptedStart, length);
}

TJetHeaderInfo TMdbAccessSource::ReadHeader(const QByteArray& AFirstPage)
{
    static const QByteArray signature("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    if (AFirstPage.size() < KHeaderEncryptedStart + KJet4EncryptedLength || !AFirstPage.startsWith(signature))
        RaiseInvalidFormat();
    QByteArray page = AFirstPage.left(KHeaderEncryptedStart + KJet4EncryptedLength);
    auto* bytes = reinterpret_cast<uint8_t*>(page.data());
    TJetHeaderInfo info;
    info.JetVersion = static_cast<int>(Get32(bytes, 0x14));
    if (info.JetVersion != 0 && info.JetVersion != 1)
        RaiseInvalidFormat();
    const bool jet4 = info.JetVersion == 1;
    ToggleHeaderScrambling(page, info.JetVersion);
    if (jet4) {
        // The password is further masked with the creation date's whole days,
        // which a damaged header may not have.
        const double createdDays = GetRaw<double>(bytes, KCreationDateOffset);
        if (!std::isfinite(createdDays) || createdDays <= -2147483649.0 || createdDays >= 2147483648.0)
            RaiseInvalidFormat();
        const auto created = static_cast<int32_t>(createdDays);
        uint8_t mask[4];
        for (int i = 0; i < 4; ++i)
            mask[i] = static_cast<uint8_t>((static_cast<uint32_t>(created) >> (8 * i)) & 0xff);
        QString password;
        for (int i = 0; i < KJet4PasswordLength; i += 2) {
            const uint16_t unit = static_cast<uint16_t>((bytes[KPasswordOffset + i] ^ mask[i % 4]) |
                                                        ((bytes[KPasswordOffset + i + 1] ^ mask[(i + 1) % 4]) << 8));
            if (unit == 0)
                break;
            password += QChar(static_cast<char16_t>(unit));
        }
        info.DatabasePassword = password;
    } else {
        QByteArray password;
        for (int i = 0; i < KJet3PasswordLength && bytes[KPasswordOffset + i] != 0; ++i)
            password += static_cast<char>(bytes[KPasswordOffset + i]);
        info.DatabasePassword = TAnsiCodePage::Decode(password);
    }
    return info;
}

TMdbAccessSource::TMdbAccessSource(const QString& AFileName, const QString& ADatabasePassword)
    : FFileName(AFileName), FImpl(std::make_unique<TImpl>())
{
    const QFileInfo info(AFileName);
    if (!info.exists())
        throw EqvDBFileNotExists(Format(TqvRSStore::Sole()->FileNotExistsErrorFmt(), AFileName));
    // Only a regular file: a pipe or a device would hang or never end.
    if (!info.isFile())
        RaiseInvalidFormat();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        RaiseInvalidFormat();
    const QByteArray head = file.read(4096);
    file.close();
    const TJetHeaderInfo header = ReadHeader(head);
    if (header.DatabasePassword != ADatabasePassword)
        throw EqvDBInvalidPassword(TqvRSStore::Sole()->InvalidPassword());
    FImpl->Jet4 = header.JetVersion == 1;

    FImpl->Mdb = mdb_open(QFile::encodeName(AFileName).constData(), MDB_NOFLAGS);
    if (!FImpl->Mdb || FImpl->Mdb->fmt->pg_size <= 0 || FImpl->Mdb->fmt->pg_size > MDB_PGSIZE)
        RaiseInvalidFormat();
    FImpl->FileSize = info.size();
    FImpl->PageCount = FImpl->FileSize / FImpl->Mdb->fmt->pg_size;
    FImpl->CheckCatalogTable();
    GPtrArray* catalog = mdb_read_catalog(FImpl->Mdb, MDB_TABLE);
    if (!catalog)
        RaiseInvalidFormat();
    for (guint i = 0; i < FImpl->Mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(FImpl->Mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        const QString name = QString::fromUtf8(entry->object_name);
        if (FImpl->Entries.contains(name.toUpper()))
            continue;
        FImpl->Tables << name;
        FImpl->Entries.insert(name.toUpper(), entry);
    }
}

TMdbAccessSource::~TMdbAccessSource() = default;

QStringList TMdbAccessSource::TableNames()
{
    return FImpl->Tables;
}

TAccessColumns TMdbAccessSource::Columns(const QString& ATableName)
{
    TTableDefGuard table{FImpl->OpenTable(ATableName)};
    return FImpl->ColumnsOf(table.Table);
}

std::unique_ptr<TAccessRowSet> TMdbAccessSource::ReadTable(const QString& ATableName)
{
    TTableDefGuard guard{FImpl->OpenTable(ATableName)};
    MdbTableDef* table = guard.Table;
    MdbHandle* mdb = FImpl->Mdb;
    const TAccessColumns columns = FImpl->ColumnsOf(table);
    const int columnCount = static_cast<int>(table->columns->len);
    std::vector<MdbField> fields(static_cast<size_t>(std::max(columnCount, 1)) + 256);
    std::vector<QVariantList> rows;
    const int rowCountOffset = mdb->fmt->row_count_offset;
    const auto pageSize = static_cast<int>(mdb->fmt->pg_size);

    mdb_rewind_table(table);
    while (mdb_fetch_row(table)) {
        // The row just read: crack it again from its page to tell null from
        // empty. Every place on the page is checked before it is read.
        const int row = static_cast<int>(table->cur_row) - 1;
        const uint8_t* page = mdb->pg_buf;
        const int rowCount = Get16(page, rowCountOffset);
        if (row < 0 || row >= rowCount || rowCountOffset + 2 + 2 * (row + 1) > pageSize)
            RaiseInvalidFormat();
        const uint16_t entry = Get16(page, rowCountOffset + 2 + 2 * row);
        int start = entry & KRowOffsetMask;
        int end = row == 0 ? pageSize : (Get16(page, rowCountOffset + 2 * row) & KRowOffsetMask);
        bool swapped = false;
        if (entry & 0x4000) {
            // The row moved to an overflow page: its place holds a pointer to it.
            if (start + 4 > pageSize)
                RaiseInvalidFormat();
            void* buffer = nullptr;
            int offset = 0;
            size_t length = 0;
            if (mdb_find_pg_row(mdb, static_cast<int>(Get32(page, start)), &buffer, &offset, &length) != 0 ||
                length > static_cast<size_t>(pageSize))
                RaiseInvalidFormat();
            mdb_swap_pgbuf(mdb);
            swapped = true;
            start = offset;
            end = offset + static_cast<int>(length);
        }
        const TClosingCall swappedBack(
            [&] {
                if (swapped)
                    mdb_swap_pgbuf(mdb);
            },
            "swapping back the page buffer of an Access file");
        if (start < 0 || end <= start || end > pageSize)
            RaiseInvalidFormat();
        const int cracked = mdb_crack_row(table, start, static_cast<size_t>(end - start), fields.data());
        if (cracked < 0 || cracked > static_cast<int>(fields.size()))
            RaiseInvalidFormat();
        QVariantList values(columnCount);
        for (int i = 0; i < cracked; ++i) {
            const int index = fields[static_cast<size_t>(i)].colnum;
            if (index < 0 || index >= columnCount)
                continue;
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, index));
            values[index] = FImpl->Value(col, fields[static_cast<size_t>(i)], mdb->pg_buf, start, end);
        }
        rows.push_back(std::move(values));
    }
    return std::make_unique<TAccessRowSet>(columns, std::move(rows));
}

// ---- TAccessSources ---------------------------------------------------------------------------

IAccessSourcePtr TAccessSources::OpenWithLibMdb(const QString& AFileName, const QString& ADatabasePassword)
{
    return std::make_shared<TMdbAccessSource>(AFileName, ADatabasePassword);
}
