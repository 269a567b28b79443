#pragma once

// Diary entries: a rich-text document like a note, for one day (C_Date, whose
// year and month are kept in C_Year and C_Month), with a weather and a mood
// icon.

#include "DiaryTypes.h"
#include "FileOptionTypes.h"
#include "InfoObject.h"

#include <QList>

// The two groups of diary icons. (The date filters of the diary pages,
// TDiaryDateRangeKind, are kept in the file options.)
enum class TWeatherOrEmotionKind { woekWeather, woekEmotion };

struct TYearMonthPair {
    int32_t Year = 0;
    int32_t Month = 0;
    friend bool operator==(const TYearMonthPair&, const TYearMonthPair&) = default;
};
using TYearMonthPairDynArray = QList<TYearMonthPair>;

class TDiaryInfo : public TInfoClassInfo {
public:
    using TInfoClassInfo::TInfoClassInfo;
    TGUID InfoTypeGUID() const override;
    QString GetCommentFieldName() const override;
    QString GetCommentFieldDisplayName() const override;
    QString GetCommentPlainTextFieldName() const override;
    QString InfoTypeName() const override;
    QString InfoTypePluralName() const override;
    QString TitleOfAll() const override;
    QString TitleOfDeleted() const override;
    QString TitleOfMyInfos() const override;
    int ImageIndex() const override;
    int ImageIndexOfAll() const override;
    int SelectedIndexOfAll() const override;
    QString GotoShortCut() const override;
    QString NewInfoShortCut() const override;
    TGeneralViewSettingRec DefaultGeneralViewSetting() const override;
};

class TDiary : public TInfoObject {
    QV_DOMAIN_CLASS(TDiary, TInfoObject)
    QV_INFO_CLASS(TDiary, TDiaryInfo)
public:
    TDiary() = default;

    // The brief names a diary entry.
    static QString ClassGetNameFieldName(TDomainClass AClass);

    QString Title() const;
    void SetTitle(const QString& AValue);
    QString ContentBrief() const;
    void SetContentBrief(const QString& AValue);
    QString ContentPlainText() const;
    void SetContentPlainText(const QString& AValue);
    QString MobileContent() const;
    void SetMobileContent(const QString& AValue);
    // The weather and the mood icon: the low byte of the column; an empty
    // column, and a byte that names no icon, read as dikGeneral.
    TDiaryIconKind IconKind() const;
    void SetIconKind(TDiaryIconKind AValue);
    TDiaryIconKind IconKind2() const;
    void SetIconKind2(TDiaryIconKind AValue);
    // The day of the entry: only the date part is read and written. Year and
    // Month follow it.
    TDateTime Date() const;
    void SetDate(TDateTime AValue);
    int32_t Year() const;
    void SetYear(int32_t AValue);
    int32_t Month() const;
    void SetMonth(int32_t AValue);

    // The brief is cut to its column's size.
    void BeforeSave() override;

protected:
    // Today (the local date), Sunny and Happy, the default title, compressed
    // content.
    void InitNewObject() override;
    void RegisterFieldOnChanges() override;

private:
    void ContentChanged();
    void DateChanged();
    TDiaryIconKind IconKindOf(const QString& AFieldName) const;
};
