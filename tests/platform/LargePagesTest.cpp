#include "LargePages.h"

#include <QFile>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

#if defined(Q_OS_LINUX)
// The flags the system keeps for the mapping that holds AAddress ("hg": the
// program asked for large pages there); empty when no mapping holds it.
QString MappingFlags(const void* AAddress)
{
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const auto address = reinterpret_cast<uintptr_t>(AAddress);
    bool inside = false;
    // read whole: the system reports no size for the file
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromLatin1(raw).trimmed();
        const qsizetype dash = line.indexOf(QLatin1Char('-'));
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        bool fromOk = false, toOk = false;
        if (dash > 0 && space > dash) {
            const uintptr_t from = line.left(dash).toULongLong(&fromOk, 16);
            const uintptr_t to = line.mid(dash + 1, space - dash - 1).toULongLong(&toOk, 16);
            if (fromOk && toOk) {
                inside = address >= from && address < to;
                continue;
            }
        }
        if (inside && line.startsWith(QLatin1String("VmFlags:")))
            return line.mid(8).trimmed();
    }
    return QString();
}

bool SystemKnowsLargePages()
{
    return QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
}
#endif

// Sizes about the threshold and the large page: each block is writable to its
// last byte and holds what was written until it is freed.
TEST(LargePagesTest, EveryBlockHoldsItsBytesWhateverItsSize)
{
    const size_t sizes[] = {0,
                            1,
                            4096,
                            LargePages::LargeBlockBytes - 1,
                            LargePages::LargeBlockBytes,
                            LargePages::PageBytes - 1,
                            LargePages::PageBytes,
                            LargePages::PageBytes + 1,
                            3 * LargePages::PageBytes + 12345};
    for (size_t size : sizes) {
        auto* block = static_cast<unsigned char*>(LargePages::Allocate(size));
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u) << size;
        for (size_t i = 0; i < size; i += 997)
            block[i] = static_cast<unsigned char>(i % 251);
        if (size > 0) {
            block[size - 1] = 0x5a;
        }
        for (size_t i = 0; i + 1 < size; i += 997)
            ASSERT_EQ(block[i], static_cast<unsigned char>(i % 251)) << size << " at " << i;
        if (size > 0) {
            EXPECT_EQ(block[size - 1], 0x5a) << size;
        }
        LargePages::Free(block, size);
    }
}

TEST(LargePagesTest, ALargeBlockStartsOnALargePageAndAsksForLargePages)
{
    const size_t size = LargePages::LargeBlockBytes + 100;
    void* block = LargePages::Allocate(size);
#if defined(Q_OS_LINUX)
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % LargePages::PageBytes, 0u);
    if (SystemKnowsLargePages()) {
        EXPECT_TRUE(MappingFlags(block).split(QLatin1Char(' ')).contains(QStringLiteral("hg")))
            << MappingFlags(block).toStdString();
    }
#endif
    LargePages::Free(block, size);
#if defined(Q_OS_LINUX)
    // given back to the system
    EXPECT_TRUE(MappingFlags(block).isEmpty());
#endif
}

TEST(LargePagesTest, ASmallBlockComesFromTheHeap)
{
    void* block = LargePages::Allocate(LargePages::LargeBlockBytes - 1);
#if defined(Q_OS_LINUX)
    EXPECT_FALSE(MappingFlags(block).split(QLatin1Char(' ')).contains(QStringLiteral("hg")));
#endif
    LargePages::Free(block, LargePages::LargeBlockBytes - 1);
}

// A vector growing through the threshold moves its elements between heap and
// large-page blocks and keeps them.
TEST(LargePagesTest, AVectorGrowingPastTheThresholdKeepsItsElements)
{
    std::vector<QString, TLargePageAllocator<QString>> texts;
    const size_t count = 2 * LargePages::PageBytes / sizeof(QString);
    for (size_t i = 0; i < count; ++i)
        texts.push_back(QString::number(i));
    for (size_t i = 0; i < count; i += 1009)
        ASSERT_EQ(texts[i], QString::number(i));
    EXPECT_EQ(texts.back(), QString::number(count - 1));
    texts.clear();
    texts.shrink_to_fit();
    EXPECT_EQ(texts.capacity(), 0u);
}

} // namespace
