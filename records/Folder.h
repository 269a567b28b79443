#pragma once

// Folders ("groups" to the user) arrange the records of one kind in a tree.
// Every kind has one default root folder, made with the data file; users add,
// rename, hide, nest and order the others. A record may sit in several folders.

#include "XoDataGateway.h"
#include "XoModificationTrackObject.h"

class TFolder : public TXoModificationTrackObjectBase {
    QV_DOMAIN_CLASS(TFolder, TXoModificationTrackObjectBase)
public:
    TFolder();

    // V_Folder, or T_Folder in a file written before the view
    // (TXoDBFileBase::PartRowsRelation).
    static QString ClassGetTableName(TDomainClass AClass);

    // NullID for a root folder.
    int32_t ParentID() const;
    void SetParentID(int32_t AValue);
    int32_t InfoTypeID() const;
    void SetInfoTypeID(int32_t AValue);
    // NullID while empty.
    int32_t Order() const;
    void SetOrder(int32_t AValue);
    bool Visible() const;
    void SetVisible(bool AValue);
    bool IsDefault() const;
    // The names from the root down to this folder, joined by "\". The walk up
    // stops at a folder already passed (a damaged file) and at a missing parent.
    QString PathName() const;

    int32_t RecordTypeID() const override;
    QString RecordTypePluralName() const override;
    // A folder without an order goes after every folder of every kind.
    void PrepareForSave() override;

protected:
    // The default folder's name comes from the language, whatever C_Name holds.
    QString GetName() const override;
    void InitNewObject() override;
};

class TFolderMapper : public TXoModificationTrackObjectMapperBase {
    QV_DATA_MAPPER_CLASS(TFolderMapper)
public:
    // Swaps the orders of two folders in one transaction.
    static void ExchangeOrder(int32_t AFolderID1, int32_t AFolderID2);
};

class TFolderGateway : public TXoDataGateway {
public:
    static QString TableName();
    // Ordered by "C_IsDefault,C_Order".
    static IDataSetSourcePtr FindAllByInfoTypeID(int32_t AInfoTypeID, TqvDataSetType ADataSetType);
    // The children of a folder; the root folders for the null key.
    static IDataSetSourcePtr FindChildren(int32_t AInfoTypeID, int32_t AParentID, TqvDataSetType ADataSetType);
    static IDataSetSourcePtr FindRoot(int32_t AInfoTypeID, TqvDataSetType ADataSetType);
    // The folders a record is linked to, by name.
    static IDataSetSourcePtr FindByInfoID(int32_t AInfoTypeID, int32_t AInfoID, TqvDataSetType ADataSetType);
    // The default folder of every kind (C_ID, C_InfoTypeID, C_Name).
    static IDataSetSourcePtr FindAllDefaults(TqvDataSetType ADataSetType, TqvConnectionBase* AConn = nullptr);
    static bool HasSubFolder(int32_t AInfoTypeID, int32_t AParentID);
    // Whether a folder of the kind under the parent (the top level for the null
    // key) has exactly that name, as the database compares text.
    static bool ContainsSubFolder(int32_t AInfoTypeID, int32_t AParentID, const QString& AFolderName);
    // One more than the largest order of all folders of all kinds; 1 for none.
    static int32_t GetNextOrder();
    // NullID when there is no such folder.
    static int32_t GetFolderOrder(int32_t AFolderID);
    // False when there is no such folder.
    static bool GetFolderVisible(int32_t AFolderID);
    // Whether AAncestorID is above AChildID. A folder is not its own ancestor;
    // the walk stops at a folder already passed.
    static bool IsAncestorFolder(int32_t AAncestorID, int32_t AChildID);
};
