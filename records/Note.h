#pragma once

// Notes: records whose substance is a rich-text document (C_Content), kept
// compressed, with its plain text and first line stored beside it.

#include "InfoObject.h"

class TNoteInfo : public TInfoClassInfo {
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

class TNote : public TInfoObject {
    QV_DOMAIN_CLASS(TNote, TInfoObject)
    QV_INFO_CLASS(TNote, TNoteInfo)
public:
    TNote() = default;

    static QString ClassGetNameFieldName(TDomainClass AClass);

    QString Title() const;
    void SetTitle(const QString& AValue);
    // The first line of the content's plain text.
    QString ContentBrief() const;
    void SetContentBrief(const QString& AValue);
    QString ContentPlainText() const;
    void SetContentPlainText(const QString& AValue);
    // The content's plain text as last exchanged with a mobile device.
    QString MobileContent() const;
    void SetMobileContent(const QString& AValue);

    // The brief is cut to its column's size.
    void BeforeSave() override;

protected:
    // Compressed content.
    void InitNewObject() override;
    void RegisterFieldOnChanges() override;

private:
    void ContentChanged();
};
