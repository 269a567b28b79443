#include "Note.h"

#include "NoteContent.h"
#include "XoMultiLang.h"

namespace {
const QString TitleField = QStringLiteral("C_Title");
const QString ContentField = QStringLiteral("C_Content");
const QString ContentBriefField = QStringLiteral("C_ContentBrief");
const QString ContentPlainTextField = QStringLiteral("C_ContentPlainText");
const QString ContentIsCompressedField = QStringLiteral("C_ContentIsCompressed");
const QString MobileContentField = QStringLiteral("C_MobileContent");

// The note pictures in the program's shared image lists.
constexpr int NoteImageIndex = 36;
} // namespace

// ---- TNoteInfo ----------------------------------------------------------------------------------

TGUID TNoteInfo::InfoTypeGUID() const
{
    return TGUID(InfoTypeGUIDOfInfoTypeID(InfoTypeID()));
}

QString TNoteInfo::GetCommentFieldName() const
{
    return ContentField;
}

QString TNoteInfo::GetCommentFieldDisplayName() const
{
    return TXoRSStore::Sole()->NoteContentFieldDisplayName();
}

QString TNoteInfo::GetCommentPlainTextFieldName() const
{
    return QString();
}

QString TNoteInfo::InfoTypeName() const
{
    return TXoRSStore::Sole()->Note();
}

QString TNoteInfo::InfoTypePluralName() const
{
    return TXoRSStore::Sole()->Notes();
}

QString TNoteInfo::TitleOfAll() const
{
    return TXoRSStore::Sole()->AllNotes();
}

QString TNoteInfo::TitleOfDeleted() const
{
    return TXoRSStore::Sole()->DeletedNotes();
}

QString TNoteInfo::TitleOfMyInfos() const
{
    return TXoRSStore::Sole()->MyNotes();
}

int TNoteInfo::ImageIndex() const
{
    return NoteImageIndex;
}

int TNoteInfo::ImageIndexOfAll() const
{
    return NoteImageIndex;
}

int TNoteInfo::SelectedIndexOfAll() const
{
    return NoteImageIndex;
}

QString TNoteInfo::GotoShortCut() const
{
    return QStringLiteral("Ctrl+7");
}

QString TNoteInfo::NewInfoShortCut() const
{
    return QStringLiteral("Shift+Ctrl+N");
}

TGeneralViewSettingRec TNoteInfo::DefaultGeneralViewSetting() const
{
    TGeneralViewSettingRec setting = TInfoClassInfo::DefaultGeneralViewSetting();
    setting.ShowComment = true;
    setting.DetailsCommentHeightPercent = 50.0;
    return setting;
}

// ---- TNote --------------------------------------------------------------------------------------

QString TNote::ClassGetNameFieldName(TDomainClass /*AClass*/)
{
    return TitleField;
}

QString TNote::Title() const
{
    return FieldByName(TitleField).AsString();
}

void TNote::SetTitle(const QString& AValue)
{
    FieldByName(TitleField).SetAsString(AValue);
}

QString TNote::ContentBrief() const
{
    return FieldByName(ContentBriefField).AsString();
}

void TNote::SetContentBrief(const QString& AValue)
{
    FieldByName(ContentBriefField).SetAsString(AValue);
}

QString TNote::ContentPlainText() const
{
    return FieldByName(ContentPlainTextField).AsString();
}

void TNote::SetContentPlainText(const QString& AValue)
{
    FieldByName(ContentPlainTextField).SetAsString(AValue);
}

QString TNote::MobileContent() const
{
    return FieldByName(MobileContentField).AsString();
}

void TNote::SetMobileContent(const QString& AValue)
{
    FieldByName(MobileContentField).SetAsString(AValue);
}

void TNote::BeforeSave()
{
    TInherited::BeforeSave();
    TNoteContent::CutContentBrief(*this);
}

void TNote::InitNewObject()
{
    TInherited::InitNewObject();
    FieldByName(ContentIsCompressedField).SetAsInteger(1);
}

void TNote::RegisterFieldOnChanges()
{
    TInherited::RegisterFieldOnChanges();
    RegisterFieldOnChange(ContentField, TMethod(this, &TNote::ContentChanged));
}

void TNote::ContentChanged()
{
    TNoteContent::ContentChanged(*this);
}
