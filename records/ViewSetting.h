#pragma once

// Saved views: every user keeps, inside the data file, one view per record
// kind and scope (all records, the recycle bin, each group, search results)
// and one more per kind with the records visited lately. A view is a row of
// the per-user view V_ViewSetting with two XML texts: the general settings
// (panes, quick-search mode, sub-groups, last focused record, recently visited
// records; TGeneralViewSetting) and the grid layout (TGridViewSetting).
// TViewSetting is the domain object of such a row, with both texts as lazily
// made objects that are written back only when their text changed, so that a
// view nobody changed is never written. TViewSettingGateway finds the rows.
// Rows are made when a view is first saved; they go with their user or group.

#include "InfoObject.h"
#include "InfoObjectMapper.h"
#include "XoTypes.h"
#include "qvDomainBase.h"
#include "qvGridViewSetting.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// The scope of a saved view; stored as its ordinal (vstDefaultReserved is
// not used).
enum class TViewSettingType {
    vstAllInfos,
    vstDeletedInfos,
    vstInfoFolder,
    vstFindResults,
    vstDefaultReserved,
    vstRecentlyVisited
};

class TGeneralViewSetting;

// Told that an id left the recently visited records (also when it was not
// listed).
using TRecentlyVisitedRecordIDRemovedEvent = std::function<void(TGeneralViewSetting* ASender, int32_t AID)>;

// The general settings of a record list. The published properties, in this
// order, are what the stored XML holds (root element "TGeneralViewSetting").
class TGeneralViewSetting : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool AllowToggleShowDetails READ AllowToggleShowDetails WRITE SetAllowToggleShowDetails)
    Q_PROPERTY(bool ShowDetails READ ShowDetails WRITE SetShowDetails)
    Q_PROPERTY(
        bool AllowSetShowDetailsFieldRange READ AllowSetShowDetailsFieldRange WRITE SetAllowSetShowDetailsFieldRange)
    Q_PROPERTY(int ShowDetailsFieldRange READ ShowDetailsFieldRange WRITE SetShowDetailsFieldRange)
    Q_PROPERTY(bool ShowDetailsAtLeft READ ShowDetailsAtLeft WRITE SetShowDetailsAtLeft)
    Q_PROPERTY(bool AllowToggleShowComment READ AllowToggleShowComment WRITE SetAllowToggleShowComment)
    Q_PROPERTY(bool ShowComment READ ShowComment WRITE SetShowComment)
    Q_PROPERTY(double CommentWidthPercent READ CommentWidthPercent WRITE SetCommentWidthPercent)
    Q_PROPERTY(double DetailsCommentHeightPercent READ DetailsCommentHeightPercent WRITE SetDetailsCommentHeightPercent)
    Q_PROPERTY(TLocateOrFilterType LocateOrFilterType READ LocateOrFilterType WRITE SetLocateOrFilterType)
    Q_PROPERTY(bool ShowRecordsOfSubFolders READ ShowRecordsOfSubFolders WRITE SetShowRecordsOfSubFolders)
    Q_PROPERTY(int LastSelectedRecordID READ LastSelectedRecordID WRITE SetLastSelectedRecordID)
    Q_PROPERTY(QString RecentlyVisitedRecordIDs READ RecentlyVisitedRecordIDs WRITE SetRecentlyVisitedRecordIDs)
public:
    // The most recently visited records kept per kind.
    static constexpr int MaxRecentlyVisitedRecordCount = 100;

    // The kind's defaults, then the text when it is not empty.
    explicit TGeneralViewSetting(const TGeneralViewSettingRec& ADefault = TGeneralViewSettingRec(),
                                 const QString& AGeneralViewSetting = QString());
    ~TGeneralViewSetting() override;

    // Takes the pane settings, the quick-search mode and whether group views
    // include sub-groups from the kind's default; no last focused record and
    // no recently visited records.
    void SetAsDefault(const TGeneralViewSettingRec& ADefault);
    // The text of a setting made from the default alone.
    static QString GetDefaultAsString(const TGeneralViewSettingRec& ADefault);

    bool AllowToggleShowDetails() const { return FAllowToggleShowDetails; }
    void SetAllowToggleShowDetails(bool AValue) { FAllowToggleShowDetails = AValue; }
    bool ShowDetails() const { return FShowDetails; }
    void SetShowDetails(bool AValue) { FShowDetails = AValue; }
    bool AllowSetShowDetailsFieldRange() const { return FAllowSetShowDetailsFieldRange; }
    void SetAllowSetShowDetailsFieldRange(bool AValue) { FAllowSetShowDetailsFieldRange = AValue; }
    // 0 all fields, 1 the filled ones, 2 the empty ones.
    int32_t ShowDetailsFieldRange() const { return FShowDetailsFieldRange; }
    void SetShowDetailsFieldRange(int32_t AValue) { FShowDetailsFieldRange = AValue; }
    bool ShowDetailsAtLeft() const { return FShowDetailsAtLeft; }
    void SetShowDetailsAtLeft(bool AValue) { FShowDetailsAtLeft = AValue; }
    bool AllowToggleShowComment() const { return FAllowToggleShowComment; }
    void SetAllowToggleShowComment(bool AValue) { FAllowToggleShowComment = AValue; }
    bool ShowComment() const { return FShowComment; }
    void SetShowComment(bool AValue) { FShowComment = AValue; }
    // Percent of the page width.
    double CommentWidthPercent() const { return FCommentWidthPercent; }
    void SetCommentWidthPercent(double AValue) { FCommentWidthPercent = AValue; }
    // Percent of the page height.
    double DetailsCommentHeightPercent() const { return FDetailsCommentHeightPercent; }
    void SetDetailsCommentHeightPercent(double AValue) { FDetailsCommentHeightPercent = AValue; }
    TLocateOrFilterType LocateOrFilterType() const { return FLocateOrFilterType; }
    // An ordinal that is no mode is ignored.
    void SetLocateOrFilterType(TLocateOrFilterType AValue);
    bool ShowRecordsOfSubFolders() const { return FShowRecordsOfSubFolders; }
    void SetShowRecordsOfSubFolders(bool AValue) { FShowRecordsOfSubFolders = AValue; }
    // NullID when no record was focused.
    int32_t LastSelectedRecordID() const { return FLastSelectedRecordID; }
    void SetLastSelectedRecordID(int32_t AValue) { FLastSelectedRecordID = AValue; }
    // The ids, most recent first, joined with ",".
    QString RecentlyVisitedRecordIDs() const { return FRecentlyVisitedRecordIDs; }
    void SetRecentlyVisitedRecordIDs(const QString& AValue) { FRecentlyVisitedRecordIDs = AValue; }

    // The ids as numbers; items that are no number are passed over.
    TIntegerDynArray RecentlyVisitedRecordIDArray() const;
    void SetRecentlyVisitedRecordIDArray(const TIntegerDynArray& AValue);
    // Puts the id at the front (once), keeping the most recent ones.
    void AddRecentlyVisitedRecordID(int32_t AID);
    // Takes the id out when it is listed, then tells OnRecentlyVisitedRecordIDRemoved.
    void RemoveRecentlyVisitedRecordID(int32_t AID);
    const TRecentlyVisitedRecordIDRemovedEvent& OnRecentlyVisitedRecordIDRemoved() const
    {
        return FOnRecentlyVisitedRecordIDRemoved;
    }
    void SetOnRecentlyVisitedRecordIDRemoved(TRecentlyVisitedRecordIDRemovedEvent AValue)
    {
        FOnRecentlyVisitedRecordIDRemoved = std::move(AValue);
    }

    // The XML text. Reading a text takes the attributes it holds and leaves
    // the others; an empty or unreadable text changes nothing.
    QString AsString();
    void SetAsString(const QString& AValue);

private:
    bool FAllowToggleShowDetails = true;
    bool FShowDetails = false;
    bool FAllowSetShowDetailsFieldRange = true;
    int32_t FShowDetailsFieldRange = 0;
    bool FShowDetailsAtLeft = true;
    bool FAllowToggleShowComment = true;
    bool FShowComment = false;
    double FCommentWidthPercent = 50.0;
    double FDetailsCommentHeightPercent = 25.0;
    TLocateOrFilterType FLocateOrFilterType = TLocateOrFilterType::loftLocate;
    bool FShowRecordsOfSubFolders = false;
    int32_t FLastSelectedRecordID = NullID;
    QString FRecentlyVisitedRecordIDs;
    TRecentlyVisitedRecordIDRemovedEvent FOnRecentlyVisitedRecordIDRemoved;
};

// A record-list page class as the saved views need it: the record class the
// page shows and the grid layout of a page made as designed. The views layer
// registers its pages and installs the lookup (TViewSetting::SetInfoViewForms).
class IInfoViewFormClass {
public:
    virtual ~IInfoViewFormClass() = default;
    virtual TInfoClass GetInfoClass() const = 0;
    virtual QString GetDefaultGridViewSetting() const = 0;
};

class IInfoViewForms {
public:
    virtual ~IInfoViewForms() = default;
    // The page class registered for the record class; nullptr when none is.
    virtual const IInfoViewFormClass* GetInfoViewForm(TInfoClass AInfoClass) = 0;
};

// A saved view: a row of V_ViewSetting. Stored by the default mapper.
class TViewSetting : public TDomainObject {
    QV_DOMAIN_CLASS(TViewSetting, TDomainObject)
public:
    TViewSetting();
    ~TViewSetting() override;

    static QString ClassGetTableName(TDomainClass) { return QStringLiteral("V_ViewSetting"); }

    // The logged-in user's view of the kind, scope and group (the group only
    // for vstInfoFolder): the stored row, or a new view with the defaults of
    // the kind's list page. Either way the view is not modified.
    static TDomainObjectPtr<TViewSetting> Create(int32_t AInfoTypeID, TViewSettingType AViewSettingType,
                                                 int32_t AFolderID, bool AOnline);

    int32_t UserID() const { return GetIntegerFieldValue(QStringLiteral("C_UserID")); }
    void SetUserID(int32_t AValue) { SetIntegerFieldValue(QStringLiteral("C_UserID"), AValue); }
    int32_t InfoTypeID() const { return GetIntegerFieldValue(QStringLiteral("C_InfoTypeID")); }
    void SetInfoTypeID(int32_t AValue) { SetIntegerFieldValue(QStringLiteral("C_InfoTypeID"), AValue); }
    // NullID for a null column.
    int32_t FolderID() const { return GetIntegerFieldValue(QStringLiteral("C_FolderID")); }
    void SetFolderID(int32_t AValue) { SetIntegerFieldValue(QStringLiteral("C_FolderID"), AValue); }
    TViewSettingType ViewSettingType() const;
    void SetViewSettingType(TViewSettingType AValue);
    // The stored texts; reading first writes a changed object back.
    QString GeneralViewSetting();
    // An existing object reads the new text.
    void SetGeneralViewSetting(const QString& AValue);
    QString GridViewSetting();
    void SetGridViewSetting(const QString& AValue);

    // Made on first use from the kind's defaults and the stored text; owned.
    TGeneralViewSetting* GeneralViewSettingObj();
    TGridViewSetting* GridViewSettingObj();

    // Writes both objects back; a view without a user becomes the logged-in
    // user's (which alone does not make it modified).
    void PrepareForSave() override;

    // Installs the record-list pages' lookup and answers the one before.
    static std::shared_ptr<IInfoViewForms> SetInfoViewForms(std::shared_ptr<IInfoViewForms> AValue);
    // The record-list page class of the record class, from the installed
    // lookup; nullptr when no lookup is installed or no page is registered.
    static const IInfoViewFormClass* InfoViewForm(TInfoClass AInfoClass);

protected:
    // A stored view: an automatic grid type becomes tree or table.
    void AfterConstruction() override;
    // The shared holder moved to another row: the objects of the old row go.
    void ResetOtherInfo() override;

private:
    TInfoClass InfoClass() const;
    // The defaults of a new view of the object's kind and scope.
    void InitNewViewSetting();
    void ResolveAutoGridViewType();
    // Writes an object's text into its column when it differs.
    void WriteBackGeneralViewSetting();
    void WriteBackGridViewSetting();
    void WriteBack(const QString& AFieldName, const QString& AText);

    std::unique_ptr<TGeneralViewSetting> FGeneralViewSettingObj;
    std::unique_ptr<TGridViewSetting> FGridViewSettingObj;
};

// Finds saved views of the logged-in user (all columns, no order).
class TViewSettingGateway {
public:
    static QString TableName() { return QStringLiteral("V_ViewSetting"); }
    // The rows of the kind and scope; for vstInfoFolder those of the group,
    // for the other scopes those without a group.
    static IDataSetSourcePtr Find(int32_t AInfoTypeID, TViewSettingType AViewSettingType, int32_t AFolderID,
                                  TqvDataSetType ADataSetType);
    static IDataSetSourcePtr FindForAllInfos(int32_t AInfoTypeID, TqvDataSetType ADataSetType);
    static IDataSetSourcePtr FindForDeletedInfos(int32_t AInfoTypeID, TqvDataSetType ADataSetType);
    static IDataSetSourcePtr FindForInfoFolder(int32_t AInfoTypeID, int32_t AFolderID, TqvDataSetType ADataSetType);
    // The key of the first matching row; NullID when none.
    static int32_t GetViewSettingID(int32_t AInfoTypeID, TViewSettingType AViewSettingType, int32_t AFolderID);
};

// The recently visited records of each kind, kept in the open data file's
// vstRecentlyVisited views (saved when the file closes). A failure to reach
// the view is reported, never passed to the caller: the list is a
// convenience that must not undo a record's save.
class TRecentlyVisitedRecordIDs : public IRecentlyVisitedRecordIDs {
public:
    void AddRecentlyVisitedRecordID(int32_t AInfoTypeID, int32_t AID) override;
    void RemoveRecentlyVisitedRecordID(int32_t AInfoTypeID, int32_t AID) override;
    // The general settings of the kind's view of the open file; nullptr
    // without an open file or record model.
    static TGeneralViewSetting* GeneralViewSettingOf(int32_t AInfoTypeID);
};
