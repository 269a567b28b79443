#pragma once

// A data file of many contacts in one group, made once per benchmark program
// in a private installation (home, lock folder, the program's template), with
// the record model and the record views registered as the program registers
// them.
//
// The rows are written in bulk but stay what the program would have written:
// one contact is made and saved through the record model (its defaults, its
// derived name columns, its group link); every other contact is a copy of its
// row made by the database itself in one EXECUTE BLOCK, with its own key from
// the contacts' generator, its own GUID and its own names put into every text
// column that held the model contact's names, and its own link to the group.

#include "AppInfo.h"
#include "BenchInstallation.h"
#include "Contact.h"
#include "DataSet.h"
#include "FbClient.h"
#include "Folder.h"
#include "InfoObject.h"
#include "Options.h"
#include "RecordsRegistration.h"
#include "ViewsRegistration.h"
#include "XoDBFileBase.h"
#include "XoDataFilesRegistration.h"
#include "qvConnection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

namespace contactbench {

// The columns of the record list in their order: field and caption.
struct TListColumn {
    const char* FieldName;
    const char* Caption;
};

inline constexpr TListColumn ListColumns[] = {
    {"C_ID", ""},
    {"C_AttachmentFlag", ""},
    {"C_Priority", ""},
    {"C_FirstName", "First Name"},
    {"C_LastName", "Last Name"},
    {"C_FullName", "Full Name"},
    {"C_Company", "Company"},
    {"C_Department", "Department"},
    {"C_JobTitle", "Job Title"},
    {"C_BusinessPhone", "Business Phone"},
    {"C_Mobile", "Mobile Phone"},
    {"C_Email", "E-mail"},
    {"C_BusinessCity", "City (b.)"},
    {"C_Categories", "Categories"},
};
inline constexpr int ListColumnCount = static_cast<int>(std::size(ListColumns));

// The markers in the model contact's texts that each copy replaces.
inline constexpr const char* FirstMarker = "QQFIRST";
inline constexpr const char* LastMarker = "QQLAST";
inline constexpr const char* NumberMarker = "QQNUMBER";

inline QString SqlText(const QString& AText)
{
    QString quoted = AText;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

inline bool IsText(TFieldType AType)
{
    return AType == TFieldType::ftString || AType == TFieldType::ftWideString;
}

class TContactFile {
public:
    // Makes the file of AContacts contacts (printing the time it took to
    // stderr) and leaves it open.
    explicit TContactFile(int AContacts) : FContacts(AContacts)
    {
        QElapsedTimer timer;
        timer.start();
        Make();
        std::fprintf(stderr, "%d contacts made in %lld ms\n", FContacts, static_cast<long long>(timer.elapsed()));
    }
    TContactFile(const TContactFile&) = delete;
    TContactFile& operator=(const TContactFile&) = delete;

    QString File(const QString& AName) const { return FInstallation.File(AName); }
    QString FilePath() const { return File(QStringLiteral("Contacts.cvqw")); }
    int32_t GroupID() const { return FGroupID; }
    int Contacts() const { return FContacts; }

private:
    TBenchInstallation FInstallation{QStringLiteral("RecordListBench")};
    void Make()
    {
        TXoDBFileBase* dbFile = TXoDBFileBase::Sole();
        dbFile->New(FilePath(), QString());

        TDomainObjectPtr<TFolder> folder = TFolder::Create(NullID, false);
        folder->EnsureEditMode();
        folder->SetInfoTypeID(TContact::InfoClass()->InfoTypeID());
        folder->SetName(QStringLiteral("Everyone"));
        folder->Save();
        FGroupID = folder->Key();

        const QString first = QLatin1String(FirstMarker);
        const QString last = QLatin1String(LastMarker);
        const QString number = QLatin1String(NumberMarker);
        TDomainObjectPtr<TContact> contact = TContact::Create(NullID, false);
        contact->EnsureEditMode();
        contact->SetFirstName(first);
        contact->SetLastName(last);
        contact->SetCompany(QStringLiteral("Harbour Works ") + number);
        contact->SetDepartment(QStringLiteral("Logistics"));
        contact->SetWorkPosition(QStringLiteral("Clerk"));
        contact->SetBusinessPhone(QStringLiteral("+1 555 ") + number);
        contact->SetMobile(QStringLiteral("+1 556 ") + number);
        contact->SetEmail(first + QLatin1Char('.') + last + QStringLiteral("@example.com"));
        contact->SetBusinessCity(QStringLiteral("Port Elmsley"));
        contact->Folders()->Clear();
        contact->Folders()->Add(TIntegerDynArray{FGroupID});
        contact->Save();
        const int32_t modelKey = contact->Key();
        contact.reset();

        TqvConnectionBase* conn = dbFile->Conn();
        TqvTransactionScope transaction(*conn);
        QStringList markedColumns;
        conn->ExecuteNonQuery(CopyBlock(*conn, modelKey, markedColumns));
        // The model contact becomes the first of them.
        QStringList assignments;
        for (const QString& column : markedColumns)
            assignments << column + QStringLiteral(" = ") + Unmarked(column, QStringLiteral("'Ann'"),
                                                                     QStringLiteral("'Abbot 0'"), QStringLiteral("'0'"));
        conn->ExecuteNonQuery(QStringLiteral("UPDATE T_Contact SET %1 WHERE C_ID = %2")
                                  .arg(assignments.join(QStringLiteral(", ")))
                                  .arg(modelKey));
        transaction.Commit();
    }

    // The SQL of a marked text column with the markers replaced.
    static QString Unmarked(const QString& AColumn, const QString& AFirst, const QString& ALast,
                            const QString& ANumber)
    {
        return QStringLiteral("REPLACE(REPLACE(REPLACE(%1, '%2', %3), '%4', %5), '%6', %7)")
            .arg(AColumn, QLatin1String(FirstMarker), AFirst, QLatin1String(LastMarker), ALast,
                 QLatin1String(NumberMarker), ANumber);
    }

    // The copies: every column of the model row, the texts with the markers
    // replaced, a key of the generator, a GUID each, a link to the group.
    QString CopyBlock(TqvConnectionBase& AConn, int32_t AModelKey, QStringList& AMarkedColumns) const
    {
        IDataSetSourcePtr model = AConn.ExecuteQuery(
            QStringLiteral("SELECT * FROM T_Contact WHERE C_ID = %1").arg(AModelKey), TqvDataSetType::dstReader);
        TDataSet* row = model->DataSet();
        row->First();
        QStringList columns;
        QStringList values;
        for (int i = 0; i < row->FieldCount(); ++i) {
            const TField* field = row->Fields()[i];
            const QString name = field->FieldName();
            QString value = name;
            if (name.compare(QLatin1String("C_ID"), Qt::CaseInsensitive) == 0)
                value = QStringLiteral(":id");
            else if (name.compare(QLatin1String("C_GUID"), Qt::CaseInsensitive) == 0)
                value = QStringLiteral("'{' || UUID_TO_CHAR(GEN_UUID()) || '}'");
            else if (IsText(field->DataType()) && !field->IsNull()) {
                const QString text = field->AsString();
                if (text.contains(QLatin1String(FirstMarker)) || text.contains(QLatin1String(LastMarker)) ||
                    text.contains(QLatin1String(NumberMarker))) {
                    value = Unmarked(name, QStringLiteral(":f"), QStringLiteral(":l"), QStringLiteral(":n"));
                    AMarkedColumns << name;
                }
            }
            columns << name;
            values << value;
        }
        static const char* const firstNames[] = {"Ann",  "Bert", "Clara", "Dan",  "Eve",  "Frank", "Greta", "Hugo",
                                                 "Iris", "Jon",  "Kate",  "Leo",  "Mia",  "Nils",  "Olga",  "Paul"};
        static const char* const lastNames[] = {"Abbot",  "Baker", "Carver", "Dunn",  "Ellis",  "Frost",
                                                "Garner", "Hale",  "Irving", "Jarvis", "Keller", "Lowe",
                                                "Marsh",  "Noble", "Osborn", "Price"};
        QStringList firstCases;
        QStringList lastCases;
        for (int i = 0; i < 16; ++i) {
            firstCases << QString::number(i) << SqlText(QLatin1String(firstNames[i]));
            lastCases << QString::number(i) << SqlText(QLatin1String(lastNames[i]));
        }
        return QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; DECLARE id INTEGER; "
                              "DECLARE f VARCHAR(40); DECLARE l VARCHAR(40); DECLARE n VARCHAR(12); "
                              "BEGIN WHILE (i < %1) DO BEGIN "
                              "id = GEN_ID(G_Contact_ID, 1); n = CAST(i AS VARCHAR(12)); "
                              "f = DECODE(MOD(i, 16), %2); l = DECODE(MOD(i / 16, 16), %3) || ' ' || n; "
                              "INSERT INTO T_Contact (%4) SELECT %5 FROM T_Contact WHERE C_ID = %6; "
                              "INSERT INTO T_InfoFolder (C_InfoTypeID, C_InfoID, C_FolderID) VALUES (%7, :id, %8); "
                              "i = i + 1; END END")
            .arg(FContacts)
            .arg(firstCases.join(QStringLiteral(", ")), lastCases.join(QStringLiteral(", ")),
                 columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))
            .arg(AModelKey)
            .arg(TContact::InfoClass()->InfoTypeID())
            .arg(FGroupID);
    }

    int FContacts;
    int32_t FGroupID = NullID;
};

// A connection of the bare engine to the file (the program's own stays open).
inline TFbAttachment AttachBare(const QString& APath)
{
    TFbParamBlock dpb(Firebird::IXpbBuilder::DPB);
    dpb.Tag(isc_dpb_utf8_filename);
    dpb.String(isc_dpb_user_name, QStringLiteral("SYSDBA"));
    dpb.String(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    return TFbAttachment::Attach(APath, dpb);
}

} // namespace contactbench
