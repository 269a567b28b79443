/*
 * Reads and writes folder rows and answers questions about the tree they form. The domain class
 * wraps one row and fills in its defaults, the mapper swaps two positions, and the gateway builds
 * the SQL for lists, checks and single values. Null parents mark the top level, so queries and
 * walks treat NullID as "no parent" throughout. Saving a folder without an order asks the gateway
 * for the next number. Both walks up the tree remember the keys they have passed, so a loop in the
 * stored parents cannot keep them running.
 */
#include "Folder.h"

#include "Format.h"
#include "InfoTypes.h"
#include "XoDBFileBase.h"
#include "XoMultiLang.h"

#include <QSet>

namespace {
const QString ParentIDField = QStringLiteral("C_ParentID");
const QString InfoTypeIDField = QStringLiteral("C_InfoTypeID");
const QString OrderField = QStringLiteral("C_Order");
const QString NameField = QStringLiteral("C_Name");
const QString IsDefaultField = QStringLiteral("C_IsDefault");
const QString VisibleField = QStringLiteral("C_Visible");
// The default flag sorts first, so C_Order decides only among folders with the same flag.
const QString FolderOrderBy = QStringLiteral("C_IsDefault,C_Order");

// The parent of a folder: NullID when it has none or is missing.
int32_t ParentOf(int32_t AFolderID, bool& AExists)
{
    // Fetches the one column needed for a step up the tree, without building a folder object.
    // AExists lets the caller tell a missing row from a root folder, since both return NullID.
    IDataSetSourcePtr rows = TXoDataGateway::GetConn()->ExecuteQuery(
        Format(QStringLiteral("SELECT C_ParentID FROM T_Folder WHERE C_ID = %d"), AFolderID),
        TqvDataSetType::dstReader);
    rows->First();
    AExists = !rows->Eof();
    if (!AExists)
        return NullID;
    const TField& parent = rows->FieldByName(ParentIDField);
    return parent.IsNull() ? NullID : parent.AsInteger();
}
} // namespace

TFolder::TFolder() = default;

QString TFolder::ClassGetTableName(TDomainClass AClass)
{
    return TXoDBFileBase::PartRowsRelation(TInherited::ClassGetTableName(AClass));
}

int32_t TFolder::ParentID() const
{
    return GetIntegerFieldValue(ParentIDField);
}

void TFolder::SetParentID(int32_t AValue)
{
    SetIntegerFieldValue(ParentIDField, AValue);
}

int32_t TFolder::InfoTypeID() const
{
    return GetIntegerFieldValue(InfoTypeIDField);
}

void TFolder::SetInfoTypeID(int32_t AValue)
{
    SetIntegerFieldValue(InfoTypeIDField, AValue);
}

int32_t TFolder::Order() const
{
    return GetIntegerFieldValue(OrderField);
}

void TFolder::SetOrder(int32_t AValue)
{
    SetIntegerFieldValue(OrderField, AValue);
}

bool TFolder::Visible() const
{
    // Any non-zero value counts as visible, while SetVisible writes exactly 1 or 0.
    return FieldByName(VisibleField).AsInteger() != 0;
}

void TFolder::SetVisible(bool AValue)
{
    FieldByName(VisibleField).SetAsInteger(AValue ? 1 : 0);
}

bool TFolder::IsDefault() const
{
    return FieldByName(IsDefaultField).AsInteger() != 0;
}

QString TFolder::PathName() const
{
    // Built from the bottom up by prepending. For "Bills" (key 7) under the root folder "Home"
    // (key 3), the path starts as "Bills", becomes "Home\Bills", and the loop ends because the
    // parent of 3 is NullID.
    QString path = Name();
    // Seeded with the folder's own key, so a loop 7 -> 3 -> 7 ends after 3 rather than adding 7 a
    // second time.
    QSet<int32_t> passed{Key()};
    int32_t parentID = ParentID();
    while (parentID != NullID && !passed.contains(parentID)) {
        passed.insert(parentID);
        TDomainObjectPtr<TFolder> parent = TFolder::Create(parentID, false);
        // Create hands back a new object when the key has no row. The path gathered so far is then
        // returned, without the missing ancestor.
        if (parent->IsNew())
            break;
        path = parent->Name() + QLatin1Char('\\') + path;
        parentID = parent->ParentID();
    }
    return path;
}

int32_t TFolder::RecordTypeID() const
{
    return -1;
}

QString TFolder::RecordTypePluralName() const
{
    return TXoRSStore::Sole()->Folders();
}

void TFolder::PrepareForSave()
{
    TInherited::PrepareForSave();
    // Only an empty order is filled in. A folder that has one keeps its place when saved again,
    // which ExchangeOrder relies on for the values it has just swapped.
    if (Order() == NullID)
        SetOrder(TFolderGateway::GetNextOrder());
}

QString TFolder::GetName() const
{
    // Queries that use the C_Name column, such as ContainsSubFolder and the sorting in
    // FindByInfoID, work on the stored text, which for a default folder may differ from the name
    // returned here.
    if (IsDefault())
        return TInfoTypeMgr::GetDefaultFolderName(InfoTypeID());
    return FieldByName(NameField).AsString();
}

void TFolder::InitNewObject()
{
    TInherited::InitNewObject();
    // New folders start as ordinary, visible ones. The order stays unset here, because
    // PrepareForSave picks it when the folder is saved.
    FieldByName(IsDefaultField).SetAsInteger(0);
    SetVisible(true);
    // The data file object may be null, in which case 1 is used as the creator. The modifier is
    // copied from the creator, so both agree on a new row.
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    SetCreator(dbFile ? dbFile->UserID() : 1);
    SetModifier(Creator());
}

void TFolderMapper::ExchangeOrder(int32_t AFolderID1, int32_t AFolderID2)
{
    // Both saves belong together: if either throws, Commit is not reached, so one folder cannot
    // end up committed with the other's order alone.
    TqvTransactionScope trans(*TXoDataGateway::GetConn());
    TDomainObjectPtr<TFolder> folder1 = TFolder::Create(AFolderID1, false);
    TDomainObjectPtr<TFolder> folder2 = TFolder::Create(AFolderID2, false);
    // Checked before any order is changed, so an unknown key raises an error instead of saving a
    // new, empty folder.
    if (folder1->IsNew() || folder2->IsNew())
        throw EInvalidOperation(Format(QStringLiteral("The group %d or %d does not exist"), AFolderID1, AFolderID2));
    // Kept aside because the next line overwrites it. With orders 4 and 9, folder1 gets 9 and
    // folder2 then gets the saved 4. Kind and parent are not compared.
    const int32_t order1 = folder1->Order();
    folder1->SetOrder(folder2->Order());
    folder2->SetOrder(order1);
    folder1->Save();
    folder2->Save();
    trans.Commit();
}

// ---- TFolderGateway -----------------------------------------------------------------------------

QString TFolderGateway::TableName()
{
    return TFolder::ClassType()->GetTableName();
}

IDataSetSourcePtr TFolderGateway::FindAllByInfoTypeID(int32_t AInfoTypeID, TqvDataSetType ADataSetType)
{
    return FindByWhere(TableName(), Format(QStringLiteral("C_InfoTypeID = %d"), AInfoTypeID), ADataSetType,
                       QStringLiteral("*"), FolderOrderBy);
}

IDataSetSourcePtr TFolderGateway::FindChildren(int32_t AInfoTypeID, int32_t AParentID, TqvDataSetType ADataSetType)
{
    // The null key needs its own condition, because in SQL a comparison "= NULL" is not true for
    // any row.
    QString where = Format(QStringLiteral("C_InfoTypeID = %d AND "), AInfoTypeID);
    where += AParentID == NullID ? QStringLiteral("C_ParentID IS NULL")
                                 : Format(QStringLiteral("C_ParentID = %d"), AParentID);
    return FindByWhere(TableName(), where, ADataSetType, QStringLiteral("*"), FolderOrderBy);
}

IDataSetSourcePtr TFolderGateway::FindRoot(int32_t AInfoTypeID, TqvDataSetType ADataSetType)
{
    return FindChildren(AInfoTypeID, NullID, ADataSetType);
}

IDataSetSourcePtr TFolderGateway::FindByInfoID(int32_t AInfoTypeID, int32_t AInfoID, TqvDataSetType ADataSetType)
{
    const QString groups = TableName();
    // EXISTS returns a folder once, however many link rows match. C_ID is qualified with the outer
    // relation's name to tie each link to the folder being tested.
    return FindByWhere(groups,
                       Format(QStringLiteral("EXISTS (SELECT C_InfoID FROM %s WHERE C_InfoTypeID = %d AND "
                                             "C_InfoID = %d AND C_FolderID = %s.C_ID)"),
                              TAssociatedInfoTypeUtils::TableName(TAssociatedInfoType::iaitFolder), AInfoTypeID,
                              AInfoID, groups),
                       ADataSetType, QStringLiteral("*"), QStringLiteral("C_Name"));
}

IDataSetSourcePtr TFolderGateway::FindAllDefaults(TqvDataSetType ADataSetType, TqvConnectionBase* AConn)
{
    // The boolean literal comes from the same connection that runs the query, since its spelling
    // can differ between databases.
    TqvConnectionBase* conn = AConn ? AConn : GetConn();
    return TDataGateway::FindByWhere(conn, TableName(), QStringLiteral("C_IsDefault = ") + conn->BoolToSQL(true),
                                     ADataSetType, QStringLiteral("C_ID,C_InfoTypeID,C_Name"));
}

bool TFolderGateway::HasSubFolder(int32_t AInfoTypeID, int32_t AParentID)
{
    // Reading stops at the first row, as only its presence matters. With NullID as parent it tells
    // whether the kind has root folders.
    IDataSetSourcePtr rows = FindChildren(AInfoTypeID, AParentID, TqvDataSetType::dstReader);
    rows->First();
    return !rows->Eof();
}

bool TFolderGateway::ContainsSubFolder(int32_t AInfoTypeID, int32_t AParentID, const QString& AFolderName)
{
    // StrToSQL yields the complete SQL literal, so %s stands without quotes in both conditions
    // below.
    const QString name = GetConn()->StrToSQL(AFolderName);
    const QString where = AParentID == NullID
                              ? Format(QStringLiteral("(C_InfoTypeID = %d) AND (C_ParentID IS NULL) AND (C_Name = %s)"),
                                       AInfoTypeID, name)
                              : Format(QStringLiteral("(C_InfoTypeID = %d) AND (C_ParentID = %d) AND (C_Name = %s)"),
                                       AInfoTypeID, AParentID, name);
    IDataSetSourcePtr rows = FindByWhere(TableName(), where, TqvDataSetType::dstReader);
    rows->First();
    return !rows->Eof();
}

int32_t TFolderGateway::GetNextOrder()
{
    IDataSetSourcePtr rows = GetConn()->ExecuteQuery(
        Format(QStringLiteral("SELECT Max(C_Order) AS MaxOrder FROM %s"), TableName()), TqvDataSetType::dstReader);
    rows->First();
    // Max over an empty table still returns one row, holding null, so testing Eof alone would not
    // catch that case. With orders 1, 2 and 7 the result is 8; gaps are not refilled. The number
    // is not reserved: a second call before a save returns it again.
    if (rows->Eof() || rows->FieldByName(QStringLiteral("MaxOrder")).IsNull())
        return 1;
    return rows->FieldByName(QStringLiteral("MaxOrder")).AsInteger() + 1;
}

int32_t TFolderGateway::GetFolderOrder(int32_t AFolderID)
{
    const QVariant order = GetFieldValue(TableName(), QStringLiteral("C_ID"), AFolderID, OrderField);
    // An existing folder whose order is empty gives NullID too.
    return order.isNull() ? NullID : order.toInt();
}

bool TFolderGateway::GetFolderVisible(int32_t AFolderID)
{
    const QVariant visible = GetFieldValue(TableName(), QStringLiteral("C_ID"), AFolderID, VisibleField);
    return !visible.isNull() && visible.toInt() != 0;
}

bool TFolderGateway::IsAncestorFolder(int32_t AAncestorID, int32_t AChildID)
{
    // One query per level. With 9 under 5 under 2, asking whether 2 is above 9 reads parent 5,
    // then parent 2, and returns true.
    QSet<int32_t> passed{AChildID};
    int32_t current = AChildID;
    for (;;) {
        bool exists = false;
        const int32_t parent = ParentOf(current, exists);
        // Must come before the match below. In a loop 9 -> 5 -> 9, asking whether 9 is above
        // itself finds 9 already passed and returns false; the other order would return true.
        if (!exists || parent == NullID || passed.contains(parent))
            return false;
        if (parent == AAncestorID)
            return true;
        passed.insert(parent);
        current = parent;
    }
}
