#include "JetFileWriter.h"

#include "qvMdbAccessSource.h"

#include <QUuid>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

constexpr int KPageSize = 4096;
constexpr int KDataHeader = 14;        // type, 01, free space, table page, 4 unknown, row count
constexpr int KColumnEntry = 25;       // one column's definition in a table definition
constexpr int KColumnsStart = 63;      // where the column definitions begin
constexpr int KInlineLongLimit = 1000; // longer long values get a page of their own

void Put16(QByteArray& AData, int AOffset, int AValue)
{
    AData[AOffset] = static_cast<char>(AValue & 0xff);
    AData[AOffset + 1] = static_cast<char>((AValue >> 8) & 0xff);
}

void Put32(QByteArray& AData, int AOffset, uint32_t AValue)
{
    for (int i = 0; i < 4; ++i)
        AData[AOffset + i] = static_cast<char>((AValue >> (8 * i)) & 0xff);
}

void Append16(QByteArray& AData, int AValue)
{
    AData.append(static_cast<char>(AValue & 0xff));
    AData.append(static_cast<char>((AValue >> 8) & 0xff));
}

void Append32(QByteArray& AData, uint32_t AValue)
{
    for (int i = 0; i < 4; ++i)
        AData.append(static_cast<char>((AValue >> (8 * i)) & 0xff));
}

template <class T> void AppendRaw(QByteArray& AData, T AValue)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &AValue, sizeof(T));
    AData.append(bytes, sizeof(T));
}

QByteArray Ucs2(const QString& AText)
{
    return QByteArray(reinterpret_cast<const char*>(AText.utf16()), AText.size() * 2);
}

// Jet's compressed form (FF FE, one byte per character) when every character
// fits in one byte and none is zero; UCS-2 otherwise.
QByteArray JetText(const QString& AText)
{
    bool narrow = !AText.isEmpty();
    for (QChar c : AText)
        narrow = narrow && c.unicode() > 0 && c.unicode() < 256;
    if (!narrow)
        return Ucs2(AText);
    QByteArray bytes("\xff\xfe", 2);
    for (QChar c : AText)
        bytes.append(static_cast<char>(c.unicode()));
    return bytes;
}

bool IsFixed(TJetTestType AType)
{
    return AType != jtText && AType != jtBinary && AType != jtOle && AType != jtMemo;
}

int FixedSize(TJetTestType AType)
{
    switch (AType) {
    case jtBool:
        return 0;
    case jtByte:
        return 1;
    case jtInt:
        return 2;
    case jtLong:
    case jtSingle:
        return 4;
    case jtMoney:
    case jtDouble:
    case jtDateTime:
        return 8;
    case jtGuid:
        return 16;
    default:
        return 0;
    }
}

struct TLongValue {
    QByteArray Data;
    // Where the row's value head points (filled when pages are placed).
    int Page = 0;
};

// A table laid out on pages.
struct TLayout {
    TJetTestTable Table;
    bool System = false;
    int DefinitionPage = 0;
    std::vector<QByteArray> Rows;
    std::vector<std::vector<int>> PageRows; // rows per data page
    std::vector<int> DataPages;
};

class TWriter {
public:
    QByteArray Write(const QList<TJetTestTable>& ATables, const QString& APassword, double ACreated);

private:
    QByteArray EncodeRow(const TJetTestTable& ATable, const QVariantList& AValues);
    QByteArray Definition(const TLayout& ALayout, int ATableIndex) const;
    QByteArray Header(const QString& APassword, double ACreated) const;
    static QByteArray DataPage(int ATablePage, const std::vector<QByteArray>& ARows, const char* AMark = nullptr);

    // Long values too long for their row: each on a page of its own,
    // pointed to by a placeholder in the row's head.
    std::vector<QByteArray> FLongPages;
    int FFirstLongPage = 0;
};

QByteArray TWriter::EncodeRow(const TJetTestTable& ATable, const QVariantList& AValues)
{
    const int count = static_cast<int>(ATable.Columns.size());
    QByteArray fixed;
    std::vector<QByteArray> variable;
    QByteArray nullMask((count + 7) / 8, '\0');
    for (int i = 0; i < count; ++i) {
        const TJetTestColumn& column = ATable.Columns[i];
        const QVariant value = i < AValues.size() ? AValues[i] : QVariant();
        const bool null = !value.isValid() || value.isNull();
        bool present = !null;
        if (column.Type == jtBool)
            present = !null && value.toBool();
        if (present)
            nullMask[i / 8] = static_cast<char>(nullMask[i / 8] | (1 << (i % 8)));
        if (IsFixed(column.Type)) {
            QByteArray bytes;
            switch (column.Type) {
            case jtBool:
                break;
            case jtByte:
                bytes.append(static_cast<char>(value.toInt()));
                break;
            case jtInt:
                Append16(bytes, value.toInt());
                break;
            case jtLong:
                Append32(bytes, static_cast<uint32_t>(value.toInt()));
                break;
            case jtSingle:
                AppendRaw(bytes, value.toFloat());
                break;
            case jtMoney:
                AppendRaw(bytes, static_cast<int64_t>(qRound64(value.toDouble() * 10000.0)));
                break;
            case jtDouble:
            case jtDateTime:
                AppendRaw(bytes, value.toDouble());
                break;
            case jtGuid: {
                const QUuid uuid(value.toString());
                AppendRaw(bytes, uuid.data1);
                AppendRaw(bytes, uuid.data2);
                AppendRaw(bytes, uuid.data3);
                bytes.append(reinterpret_cast<const char*>(uuid.data4), 8);
                break;
            }
            default:
                break;
            }
            if (null)
                bytes.fill('\0');
            fixed += bytes;
            continue;
        }
        QByteArray bytes;
        if (!null) {
            if (column.Type == jtText)
                bytes = JetText(value.toString());
            else if (column.Type == jtBinary)
                bytes = value.toByteArray();
            else {
                const QByteArray data = column.Type == jtMemo ? JetText(value.toString()) : value.toByteArray();
                if (data.size() <= KInlineLongLimit) {
                    Append32(bytes, static_cast<uint32_t>(data.size()) | 0x80000000u);
                    Append32(bytes, 0);
                    Append32(bytes, 0);
                    bytes += data;
                } else {
                    // Row 0 of a long-value page of its own.
                    const int page = FFirstLongPage + static_cast<int>(FLongPages.size());
                    FLongPages.push_back(DataPage(0, {data}, "LVAL"));
                    Append32(bytes, static_cast<uint32_t>(data.size()) | 0x40000000u);
                    Append32(bytes, static_cast<uint32_t>(page) << 8);
                    Append32(bytes, 0);
                }
            }
        }
        variable.push_back(bytes);
    }
    QByteArray row;
    Append16(row, count);
    row += fixed;
    if (!variable.empty()) {
        std::vector<int> offsets;
        for (const QByteArray& bytes : variable) {
            offsets.push_back(static_cast<int>(row.size()));
            row += bytes;
        }
        Append16(row, static_cast<int>(row.size())); // end of the variable data
        for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
            Append16(row, *it);
        Append16(row, static_cast<int>(variable.size()));
    }
    row += nullMask;
    return row;
}

QByteArray TWriter::DataPage(int ATablePage, const std::vector<QByteArray>& ARows, const char* AMark)
{
    QByteArray page(KPageSize, '\0');
    page[0] = 0x01;
    page[1] = 0x01;
    if (AMark)
        page.replace(4, 4, AMark, 4);
    else
        Put32(page, 4, static_cast<uint32_t>(ATablePage));
    Put16(page, 12, static_cast<int>(ARows.size()));
    int end = KPageSize;
    for (size_t i = 0; i < ARows.size(); ++i) {
        const int start = end - static_cast<int>(ARows[i].size());
        if (start < KDataHeader + 2 * static_cast<int>(ARows.size()))
            throw std::runtime_error("row too long for a page");
        page.replace(start, ARows[i].size(), ARows[i]);
        Put16(page, KDataHeader + 2 * static_cast<int>(i), start);
        end = start;
    }
    Put16(page, 2, end - KDataHeader - 2 * static_cast<int>(ARows.size()));
    return page;
}

QByteArray TWriter::Definition(const TLayout& ALayout, int ATableIndex) const
{
    const TJetTestTable& table = ALayout.Table;
    const int count = static_cast<int>(table.Columns.size());
    QByteArray page(KPageSize, '\0');
    page[0] = 0x02;
    page[1] = 0x01;
    Put32(page, 12, static_cast<uint32_t>(table.Rows.size()));
    Put32(page, 16, static_cast<uint32_t>(table.Rows.size()));
    page[40] = ALayout.System ? 0x53 : 0x4e;
    int variable = 0;
    for (const TJetTestColumn& column : table.Columns)
        variable += IsFixed(column.Type) ? 0 : 1;
    Put16(page, 41, count);
    Put16(page, 43, variable);
    Put16(page, 45, count);
    // Both usage maps are row ATableIndex of page 1.
    Put32(page, 55, (1u << 8) | static_cast<uint32_t>(ATableIndex));
    Put32(page, 59, (1u << 8) | static_cast<uint32_t>(ATableIndex));
    int pos = KColumnsStart;
    int fixedOffset = 0;
    int variableIndex = 0;
    for (int i = 0; i < count; ++i) {
        const TJetTestColumn& column = table.Columns[i];
        page[pos] = static_cast<char>(column.Type);
        Put16(page, pos + 5, i);
        Put16(page, pos + 9, i);
        if (column.Type == jtText || column.Type == jtMemo)
            Put16(page, pos + 11, 0x409);
        const bool fixed = IsFixed(column.Type);
        page[pos + 15] = static_cast<char>((fixed ? 0x01 : 0x00) | 0x02);
        if (fixed) {
            Put16(page, pos + 21, fixedOffset);
            fixedOffset += FixedSize(column.Type);
            Put16(page, pos + 23, column.Type == jtBool ? 1 : FixedSize(column.Type));
        } else {
            Put16(page, pos + 7, variableIndex++);
            if (column.Type == jtText)
                Put16(page, pos + 23, 2 * column.Length);
            else if (column.Type == jtBinary)
                Put16(page, pos + 23, column.Length);
        }
        pos += KColumnEntry;
    }
    for (const TJetTestColumn& column : table.Columns) {
        const QByteArray name = Ucs2(column.Name);
        if (pos + 2 + name.size() > KPageSize)
            throw std::runtime_error("table definition too long for a page");
        Put16(page, pos, static_cast<int>(name.size()));
        page.replace(pos + 2, name.size(), name);
        pos += 2 + static_cast<int>(name.size());
    }
    Put32(page, 8, static_cast<uint32_t>(pos - 8));
    Put16(page, 2, KPageSize - pos - 8);
    return page;
}

QByteArray TWriter::Header(const QString& APassword, double ACreated) const
{
    QByteArray page(KPageSize, '\0');
    page.replace(0, 20, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20));
    Put32(page, 0x14, 1);
    // The scrambled area, written plain first.
    Put16(page, 0x3c, 1252);
    Put32(page, 0x6e, 0x409);
    double created = ACreated;
    std::memcpy(page.data() + 0x72, &created, 8);
    const auto whole = static_cast<uint32_t>(static_cast<int32_t>(ACreated));
    const QByteArray password = Ucs2(APassword.left(20));
    for (int i = 0; i < 40; ++i) {
        const auto plain = static_cast<uint8_t>(i < password.size() ? password[i] : 0);
        page[0x42 + i] = static_cast<char>(plain ^ ((whole >> (8 * (i % 4))) & 0xff));
    }
    TMdbAccessSource::ToggleHeaderScrambling(page, 1);
    return page;
}

QByteArray TWriter::Write(const QList<TJetTestTable>& ATables, const QString& APassword, double ACreated)
{
    std::vector<TLayout> layouts;
    TLayout catalog;
    catalog.System = true;
    catalog.Table.Name = QStringLiteral("MSysObjects");
    catalog.Table.Columns = {{QStringLiteral("Id"), jtLong},
                             {QStringLiteral("ParentId"), jtLong},
                             {QStringLiteral("Name"), jtText, 128},
                             {QStringLiteral("Type"), jtInt},
                             {QStringLiteral("DateCreate"), jtDateTime},
                             {QStringLiteral("DateUpdate"), jtDateTime},
                             {QStringLiteral("Flags"), jtLong},
                             {QStringLiteral("LvProp"), jtOle}};
    layouts.push_back(catalog);
    for (const TJetTestTable& table : ATables) {
        TLayout layout;
        layout.Table = table;
        layouts.push_back(layout);
    }

    // Long values that need pages of their own go after everything else; so
    // the rows are encoded once to count the pages, then placed.
    auto encodeAll = [&]() {
        FLongPages.clear();
        for (TLayout& layout : layouts) {
            layout.Rows.clear();
            for (const QVariantList& values : layout.Table.Rows)
                layout.Rows.push_back(EncodeRow(layout.Table, values));
        }
    };
    auto place = [&]() {
        int next = 2;
        for (TLayout& layout : layouts) {
            layout.DefinitionPage = next++;
            layout.PageRows.clear();
            layout.DataPages.clear();
            int used = KDataHeader;
            std::vector<int> current;
            for (int r = 0; r < static_cast<int>(layout.Rows.size()); ++r) {
                const int size = static_cast<int>(layout.Rows[static_cast<size_t>(r)].size()) + 2;
                if (!current.empty() && used + size > KPageSize) {
                    layout.PageRows.push_back(current);
                    current.clear();
                    used = KDataHeader;
                }
                current.push_back(r);
                used += size;
            }
            if (!current.empty())
                layout.PageRows.push_back(current);
            for (size_t p = 0; p < layout.PageRows.size(); ++p)
                layout.DataPages.push_back(next++);
        }
        return next;
    };
    // The catalogue's rows name the tables' definition pages, known once placed.
    auto fillCatalog = [&]() {
        layouts[0].Table.Rows.clear();
        layouts[0].Table.Rows << QVariantList{
            layouts[0].DefinitionPage,     0x0f000000, QStringLiteral("MSysObjects"), 1, ACreated, ACreated,
            static_cast<int>(0x80000002u), QVariant()};
        for (size_t t = 1; t < layouts.size(); ++t)
            layouts[0].Table.Rows << QVariantList{
                layouts[t].DefinitionPage, 0x0f000001, layouts[t].Table.Name, 1, ACreated, ACreated, 0, QVariant()};
    };
    FFirstLongPage = 0;
    fillCatalog();
    encodeAll();
    place();
    fillCatalog();
    encodeAll();
    FFirstLongPage = place();
    encodeAll();
    const int pages = place() + static_cast<int>(FLongPages.size());

    QByteArray file;
    file += Header(APassword, ACreated);
    // Page 1: the usage maps, one row per table (type 0: first page, then a bit per page).
    std::vector<QByteArray> maps;
    for (const TLayout& layout : layouts) {
        QByteArray map(1 + 4 + (pages + 7) / 8 + 1, '\0');
        for (int page : layout.DataPages)
            map[5 + page / 8] = static_cast<char>(map[5 + page / 8] | (1 << (page % 8)));
        maps.push_back(map);
    }
    file += DataPage(0, maps);
    for (size_t t = 0; t < layouts.size(); ++t) {
        const TLayout& layout = layouts[t];
        file += Definition(layout, static_cast<int>(t));
        for (const std::vector<int>& rows : layout.PageRows) {
            std::vector<QByteArray> bytes;
            for (int r : rows)
                bytes.push_back(layout.Rows[static_cast<size_t>(r)]);
            file += DataPage(layout.DefinitionPage, bytes);
        }
    }
    for (const QByteArray& page : FLongPages)
        file += page;
    if (file.size() != static_cast<qsizetype>(pages) * KPageSize)
        throw std::runtime_error("page count mismatch");
    return file;
}

} // namespace

QByteArray MakeJet4File(const QList<TJetTestTable>& ATables, const QString& APassword, double ACreated)
{
    TWriter writer;
    return writer.Write(ATables, APassword, ACreated);
}
