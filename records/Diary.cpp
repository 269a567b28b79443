#include "Diary.h"

#include "DateTimeCore.h"
#include "NoteContent.h"
#include "XoMultiLang.h"

#include <cmath>

namespace {
const QString TitleField = QStringLiteral("C_Title");
const QString ContentField = QStringLiteral("C_Content");
const QString ContentBriefField = QStringLiteral("C_ContentBrief");
const QString ContentPlainTextField = QStringLiteral("C_ContentPlainText");
const QString ContentIsCompressedField = QStringLiteral("C_ContentIsCompressed");
const QString MobileContentField = QStringLiteral("C_MobileContent");
const QString IconKindField = QStringLiteral("C_IconKind");
const QString IconKind2Field = QStringLiteral("C_IconKind2");
const QString DateField = QStringLiteral("C_Date");
const QString YearField = QStringLiteral("C_Year");
const QString MonthField = QStringLiteral("C_Month");

// The diary pictures in the program's shared image lists.
constexpr int DiaryImageIndex = 25;
} // namespace

// ---- TDiaryInfo ---------------------------------------------------------------------------------

TGUID TDiaryInfo::InfoTypeGUID() const
{
    return TGUID(InfoTypeGUIDOfInfoTypeID(InfoTypeID()));
}

QString TDiaryInfo::GetCommentFieldName() const
{
    return ContentField;
}

QString TDiaryInfo::GetCommentFieldDisplayName() const
{
    return TXoRSStore::Sole()->DiaryContentFieldDisplayName();
}

QString TDiaryInfo::GetCommentPlainTextFieldName() const
{
    return QString();
}

QString TDiaryInfo::InfoTypeName() const
{
    return TXoRSStore::Sole()->Diary();
}

QString TDiaryInfo::InfoTypePluralName() const
{
    return TXoRSStore::Sole()->Diaries();
}

QString TDiaryInfo::TitleOfAll() const
{
    return TXoRSStore::Sole()->AllDiaries();
}

QString TDiaryInfo::TitleOfDeleted() const
{
    return TXoRSStore::Sole()->DeletedDiaries();
}

QString TDiaryInfo::TitleOfMyInfos() const
{
    return TXoRSStore::Sole()->MyDiaries();
}

int TDiaryInfo::ImageIndex() const
{
    return DiaryImageIndex;
}

int TDiaryInfo::ImageIndexOfAll() const
{
    return DiaryImageIndex;
}

int TDiaryInfo::SelectedIndexOfAll() const
{
    return DiaryImageIndex;
}

QString TDiaryInfo::GotoShortCut() const
{
    return QStringLiteral("Ctrl+6");
}

QString TDiaryInfo::NewInfoShortCut() const
{
    return QStringLiteral("Shift+Ctrl+D");
}

TGeneralViewSettingRec TDiaryInfo::DefaultGeneralViewSetting() const
{
    TGeneralViewSettingRec setting = TInfoClassInfo::DefaultGeneralViewSetting();
    setting.ShowComment = true;
    setting.DetailsCommentHeightPercent = 75.0;
    return setting;
}

// ---- TDiary -------------------------------------------------------------------------------------

QString TDiary::ClassGetNameFieldName(TDomainClass /*AClass*/)
{
    return ContentBriefField;
}

QString TDiary::Title() const
{
    return FieldByName(TitleField).AsString();
}

void TDiary::SetTitle(const QString& AValue)
{
    FieldByName(TitleField).SetAsString(AValue);
}

QString TDiary::ContentBrief() const
{
    return FieldByName(ContentBriefField).AsString();
}

void TDiary::SetContentBrief(const QString& AValue)
{
    FieldByName(ContentBriefField).SetAsString(AValue);
}

QString TDiary::ContentPlainText() const
{
    return FieldByName(ContentPlainTextField).AsString();
}

void TDiary::SetContentPlainText(const QString& AValue)
{
    FieldByName(ContentPlainTextField).SetAsString(AValue);
}

QString TDiary::MobileContent() const
{
    return FieldByName(MobileContentField).AsString();
}

void TDiary::SetMobileContent(const QString& AValue)
{
    FieldByName(MobileContentField).SetAsString(AValue);
}

TDiaryIconKind TDiary::IconKindOf(const QString& AFieldName) const
{
    const TField& field = FieldByName(AFieldName);
    const int32_t kind = field.IsNull() ? 0 : (field.AsInteger() & 0xFF);
    if (kind > static_cast<int32_t>(TDiaryIconKind::dikLove))
        return TDiaryIconKind::dikGeneral;
    return static_cast<TDiaryIconKind>(kind);
}

TDiaryIconKind TDiary::IconKind() const
{
    return IconKindOf(IconKindField);
}

void TDiary::SetIconKind(TDiaryIconKind AValue)
{
    FieldByName(IconKindField).SetAsInteger(static_cast<int32_t>(AValue));
}

TDiaryIconKind TDiary::IconKind2() const
{
    return IconKindOf(IconKind2Field);
}

void TDiary::SetIconKind2(TDiaryIconKind AValue)
{
    FieldByName(IconKind2Field).SetAsInteger(static_cast<int32_t>(AValue));
}

TDateTime TDiary::Date() const
{
    return GetDateFieldValue(DateField);
}

void TDiary::SetDate(TDateTime AValue)
{
    SetDateFieldValue(DateField, AValue);
}

int32_t TDiary::Year() const
{
    return GetIntegerFieldValue(YearField);
}

void TDiary::SetYear(int32_t AValue)
{
    SetIntegerFieldValue(YearField, AValue);
}

int32_t TDiary::Month() const
{
    return GetIntegerFieldValue(MonthField);
}

void TDiary::SetMonth(int32_t AValue)
{
    SetIntegerFieldValue(MonthField, AValue);
}

void TDiary::BeforeSave()
{
    TInherited::BeforeSave();
    TNoteContent::CutContentBrief(*this);
}

void TDiary::InitNewObject()
{
    TInherited::InitNewObject();
    SetDate(::Date());
    DateChanged();
    SetIconKind(TDiaryIconKind::dikFine);
    SetIconKind2(TDiaryIconKind::dikHappy);
    SetTitle(TXoRSStore::Sole()->DiaryDefaultTitle());
    FieldByName(ContentIsCompressedField).SetAsInteger(1);
}

void TDiary::RegisterFieldOnChanges()
{
    TInherited::RegisterFieldOnChanges();
    RegisterFieldOnChange(ContentField, TMethod(this, &TDiary::ContentChanged));
    RegisterFieldOnChange(DateField, TMethod(this, &TDiary::DateChanged));
}

void TDiary::ContentChanged()
{
    TNoteContent::ContentChanged(*this);
}

void TDiary::DateChanged()
{
    const TDateTime date = Date();
    // A cleared date leaves the year and month as they were.
    if (date == NullDateTime)
        return;
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(date, year, month, day);
    SetYear(year);
    SetMonth(month);
}
