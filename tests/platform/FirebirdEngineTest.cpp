// Proves the embedded Firebird engine works in this environment through its C++
// interface: a new database file, a table with a BLOB, a row written and read
// back, and a save point rolled back.

#include "TestSupport.h"

#include <firebird/Interface.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Firebird;

namespace {

class TEngine {
public:
    TEngine()
        : FMaster(fb_get_master_interface()), FStatus(FMaster->getStatus()), FProvider(FMaster->getDispatcher()),
          FUtil(FMaster->getUtilInterface())
    {
    }
    ~TEngine()
    {
        FProvider->release();
        FStatus.dispose();
    }

    IMaster* FMaster;
    ThrowStatusWrapper FStatus;
    IProvider* FProvider;
    IUtil* FUtil;
};

std::string StatusText(TEngine& AEngine, const FbException& AError)
{
    char buf[1024];
    AEngine.FUtil->formatStatus(buf, sizeof(buf), AError.getStatus());
    return buf;
}

} // namespace

TEST(FirebirdEngine, CreatesWritesReadsAndRollsBackToSavePoint)
{
    TTestDir dir;
    ASSERT_TRUE(dir.IsValid());
    const std::string path = dir.FilePath(QStringLiteral("smoke.fdb")).toStdString();
    TEngine fb;
    IAttachment* att = nullptr;
    ITransaction* tra = nullptr;
    try {
        IXpbBuilder* dpb = fb.FUtil->getXpbBuilder(&fb.FStatus, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&fb.FStatus, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&fb.FStatus, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(&fb.FStatus, isc_dpb_page_size, 8192);
        dpb->insertString(&fb.FStatus, isc_dpb_set_db_charset, "UTF8");
        dpb->insertInt(&fb.FStatus, isc_dpb_sql_dialect, 3);
        att = fb.FProvider->createDatabase(&fb.FStatus, path.c_str(), dpb->getBufferLength(&fb.FStatus),
                                           dpb->getBuffer(&fb.FStatus));
        dpb->dispose();

        tra = att->startTransaction(&fb.FStatus, 0, nullptr);
        att->execute(
            &fb.FStatus, tra, 0,
            "CREATE TABLE T_SMOKE (C_ID INTEGER NOT NULL PRIMARY KEY, C_NAME VARCHAR(50), C_DATA BLOB SUB_TYPE 0)", 3,
            nullptr, nullptr, nullptr, nullptr);
        tra->commit(&fb.FStatus);
        tra = att->startTransaction(&fb.FStatus, 0, nullptr);

        // A BLOB of bytes including NULs.
        std::string blobBytes(70000, '\0');
        for (size_t i = 0; i < blobBytes.size(); ++i)
            blobBytes[i] = static_cast<char>(i % 251);
        ISC_QUAD blobId;
        IBlob* blob = att->createBlob(&fb.FStatus, tra, &blobId, 0, nullptr);
        for (size_t pos = 0; pos < blobBytes.size(); pos += 32768) {
            unsigned len = static_cast<unsigned>(std::min<size_t>(32768, blobBytes.size() - pos));
            blob->putSegment(&fb.FStatus, len, blobBytes.data() + pos);
        }
        blob->close(&fb.FStatus);

        IStatement* ins =
            att->prepare(&fb.FStatus, tra, 0, "INSERT INTO T_SMOKE (C_ID, C_NAME, C_DATA) VALUES (?, ?, ?)", 3,
                         IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* meta = ins->getInputMetadata(&fb.FStatus);
        std::vector<unsigned char> buffer(meta->getMessageLength(&fb.FStatus));
        auto put = [&](unsigned AIndex, const void* AData, unsigned ASize) {
            std::memcpy(buffer.data() + meta->getOffset(&fb.FStatus, AIndex), AData, ASize);
            std::memset(buffer.data() + meta->getNullOffset(&fb.FStatus, AIndex), 0, sizeof(short));
        };
        int id = 1;
        put(0, &id, sizeof(id));
        const std::string name = "Grüße 日本語";
        unsigned short nameLen = static_cast<unsigned short>(name.size());
        unsigned char* nameSlot = buffer.data() + meta->getOffset(&fb.FStatus, 1);
        std::memcpy(nameSlot, &nameLen, sizeof(nameLen));
        std::memcpy(nameSlot + sizeof(nameLen), name.data(), name.size());
        std::memset(buffer.data() + meta->getNullOffset(&fb.FStatus, 1), 0, sizeof(short));
        put(2, &blobId, sizeof(blobId));
        ins->execute(&fb.FStatus, tra, meta, buffer.data(), nullptr, nullptr);

        // A second row inside a save point, then rolled back.
        att->execute(&fb.FStatus, tra, 0, "SAVEPOINT SP0", 3, nullptr, nullptr, nullptr, nullptr);
        id = 2;
        put(0, &id, sizeof(id));
        ins->execute(&fb.FStatus, tra, meta, buffer.data(), nullptr, nullptr);
        att->execute(&fb.FStatus, tra, 0, "ROLLBACK TO SAVEPOINT SP0", 3, nullptr, nullptr, nullptr, nullptr);
        meta->release();
        ins->free(&fb.FStatus);
        tra->commit(&fb.FStatus);

        tra = att->startTransaction(&fb.FStatus, 0, nullptr);
        IResultSet* rs = att->openCursor(&fb.FStatus, tra, 0, "SELECT C_ID, C_NAME, C_DATA FROM T_SMOKE ORDER BY C_ID",
                                         3, nullptr, nullptr, nullptr, nullptr, 0);
        IMessageMetadata* out = rs->getMetadata(&fb.FStatus);
        std::vector<unsigned char> row(out->getMessageLength(&fb.FStatus));
        int rows = 0;
        while (rs->fetchNext(&fb.FStatus, row.data()) == IStatus::RESULT_OK) {
            ++rows;
            int gotId = 0;
            std::memcpy(&gotId, row.data() + out->getOffset(&fb.FStatus, 0), sizeof(gotId));
            EXPECT_EQ(gotId, 1);
            unsigned short gotLen = 0;
            const unsigned char* nameData = row.data() + out->getOffset(&fb.FStatus, 1);
            std::memcpy(&gotLen, nameData, sizeof(gotLen));
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(nameData + 2), gotLen), name);
            ISC_QUAD gotBlob;
            std::memcpy(&gotBlob, row.data() + out->getOffset(&fb.FStatus, 2), sizeof(gotBlob));
            IBlob* rb = att->openBlob(&fb.FStatus, tra, &gotBlob, 0, nullptr);
            std::string read;
            char seg[16384];
            for (;;) {
                unsigned got = 0;
                int rc = rb->getSegment(&fb.FStatus, sizeof(seg), seg, &got);
                if (rc != IStatus::RESULT_OK && rc != IStatus::RESULT_SEGMENT)
                    break;
                read.append(seg, got);
            }
            rb->close(&fb.FStatus);
            EXPECT_EQ(read, blobBytes);
        }
        EXPECT_EQ(rows, 1) << "the row written inside the rolled-back save point must be gone";
        rs->close(&fb.FStatus);
        out->release();
        tra->commit(&fb.FStatus);
        tra = nullptr;
        att->dropDatabase(&fb.FStatus);
        att = nullptr;
    } catch (const FbException& e) {
        ADD_FAILURE() << StatusText(fb, e);
        CheckStatusWrapper status(fb.FMaster->getStatus());
        if (tra)
            tra->rollback(&status);
        if (att)
            att->detach(&status);
        status.dispose();
    }
}
