// bench-libs: views_ui views dataframework_ui records datafiles dataframework resources foundation platform
// Firebird::fbclient Qt6::Widgets
//
// Saving a stored contact again after its groups changed, in a data file of
// 5,000 contacts in one group (made once, see ContactFileBench.h), beside a
// bare reference in the same program. The contact is in that group and in one
// of two more; each save moves it from the one to the other.
// - BM_ResaveContactGroups_Record: the contact, loaded once, swaps its second
//   group and is saved through the record model (the row locked, its groups
//   merged with what is stored, the link rows and the row written, committed).
// - BM_ResaveContactGroups_Bare: another contact, the same change written
//   through the Firebird interface alone, on an attachment of its own, with
//   statements prepared once: the row's group text and modification time, the
//   old link deleted, the new one inserted, committed.
// Run a Release build, the pair interleaved and repeated, and compare the
// medians: --benchmark_enable_random_interleaving=true --benchmark_repetitions=5

#include "BenchAnswers.h"
#include "BenchMain.h"
#include "ContactFileBench.h"
#include "FbClient.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace contactbench;

constexpr int Contacts = 5000;

struct TGroups {
    int32_t Everyone = NullID;
    int32_t First = NullID;
    int32_t Second = NullID;
};

TContactFile* GFile = nullptr;
TGroups GGroups;
int32_t GRecordContact = NullID;
int32_t GBareContact = NullID;

int32_t NewGroup(const QString& AName)
{
    TDomainObjectPtr<TFolder> folder = TFolder::Create(NullID, false);
    folder->EnsureEditMode();
    folder->SetInfoTypeID(TContact::InfoClass()->InfoTypeID());
    folder->SetName(AName);
    folder->Save();
    return folder->Key();
}

void BM_ResaveContactGroups_Record(benchmark::State& AState)
{
    TDomainObjectPtr<TContact> contact = TContact::Create(GRecordContact, false);
    bool inFirst = contact->Folders()->ContainsID(GGroups.First);
    for (auto _ : AState) {
        contact->Folders()->DeleteByID(inFirst ? GGroups.First : GGroups.Second);
        contact->Folders()->Add(inFirst ? GGroups.Second : GGroups.First);
        contact->Save();
        inFirst = !inFirst;
    }
}

void BM_ResaveContactGroups_Bare(benchmark::State& AState)
{
    TFbAttachment attachment = AttachBare(GFile->FilePath());
    TFbTransaction preparing = attachment.StartTransaction();
    TFbStatement row = attachment.Prepare(
        preparing.Get(),
        QStringLiteral(
            "UPDATE T_Contact SET C_Folders = ?, C_LastModificationTime = CURRENT_TIMESTAMP WHERE C_ID = ?"));
    TFbStatement unlink = attachment.Prepare(
        preparing.Get(), QStringLiteral("DELETE FROM T_InfoFolder WHERE C_InfoTypeID = ? AND C_InfoID = ? AND "
                                        "C_FolderID = ?"));
    TFbStatement link = attachment.Prepare(
        preparing.Get(),
        QStringLiteral("INSERT INTO T_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) VALUES (?, ?, ?)"));
    preparing.Commit();
    TFbMessage rowIn(row.InputMetadata());
    TFbMessage unlinkIn(unlink.InputMetadata());
    TFbMessage linkIn(link.InputMetadata());
    const int kind = TContact::InfoClass()->InfoTypeID();
    // Where the last run left the contact.
    IDataSetSourcePtr place = TXoDBFileBase::Sole()->Conn()->ExecuteQuery(
        QStringLiteral(
            "SELECT COUNT(*) FROM T_InfoFolder WHERE C_InfoTypeID = %1 AND C_InfoID = %2 AND C_FolderID = %3")
            .arg(kind)
            .arg(GBareContact)
            .arg(GGroups.First),
        TqvDataSetType::dstReader);
    place->First();
    bool inFirst = place->Fields()[0]->AsInteger() > 0;
    for (auto _ : AState) {
        const int32_t from = inFirst ? GGroups.First : GGroups.Second;
        const int32_t to = inFirst ? GGroups.Second : GGroups.First;
        TFbTransaction transaction = attachment.StartTransaction();
        rowIn.SetValue(0, QStringLiteral("%1,%2").arg(GGroups.Everyone).arg(to), TFbTextEncoding::Utf8);
        rowIn.SetValue(1, GBareContact, TFbTextEncoding::Utf8);
        row.Execute(transaction.Get(), rowIn.Data());
        unlinkIn.SetValue(0, kind, TFbTextEncoding::Utf8);
        unlinkIn.SetValue(1, GBareContact, TFbTextEncoding::Utf8);
        unlinkIn.SetValue(2, from, TFbTextEncoding::Utf8);
        unlink.Execute(transaction.Get(), unlinkIn.Data());
        linkIn.SetValue(0, kind, TFbTextEncoding::Utf8);
        linkIn.SetValue(1, GBareContact, TFbTextEncoding::Utf8);
        linkIn.SetValue(2, to, TFbTextEncoding::Utf8);
        link.Execute(transaction.Get(), linkIn.Data());
        transaction.Commit();
        inFirst = !inFirst;
    }
    row.Free();
    unlink.Free();
    link.Free();
}

BENCHMARK(BM_ResaveContactGroups_Record)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResaveContactGroups_Bare)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchProgram(argc, argv, TBenchApplication::Core, [] {
        TBenchMessageAnswers answers(mrNo, true);
        TContactFile file(Contacts);
        GFile = &file;
        GGroups.Everyone = file.GroupID();
        GGroups.First = NewGroup(QStringLiteral("Suppliers"));
        GGroups.Second = NewGroup(QStringLiteral("Customers"));
        // Two contacts of the file, each also in the first of the two groups.
        TqvConnectionBase* conn = TXoDBFileBase::Sole()->Conn();
        IDataSetSourcePtr keys = conn->ExecuteQuery(
            QStringLiteral("SELECT FIRST 2 C_ID FROM T_Contact ORDER BY C_ID DESC"), TqvDataSetType::dstReader);
        keys->First();
        GRecordContact = keys->Fields()[0]->AsInteger();
        keys->Next();
        GBareContact = keys->Fields()[0]->AsInteger();
        for (int32_t contact : {GRecordContact, GBareContact}) {
            TDomainObjectPtr<TContact> record = TContact::Create(contact, false);
            record->Folders()->Add(GGroups.First);
            record->Save();
        }
        RunBenchmarks();
        GFile = nullptr;
    });
}
