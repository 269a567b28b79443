#include "qvDBRichViewEdit.h"

#include "DataSet.h"
#include "DataSource.h"
#include "qvCompressedField.h"
#include "qvErrorReport.h"
#include "qvRichViewUtils.h"

#include <QTextDocument>

TqvDBRichViewEdit::TqvDBRichViewEdit(QWidget* AParent) : QTextEdit(AParent)
{
    FLink.OnDataChange = [this] { LoadFromField(); };
    FLink.OnUpdateData = [this] { WriteToField(); };
    connect(this, &QTextEdit::textChanged, this, &TqvDBRichViewEdit::UserChanged);
    UpdateReadOnly();
}

TqvDBRichViewEdit::~TqvDBRichViewEdit()
{
    FLink.OnDataChange = nullptr;
    FLink.OnUpdateData = nullptr;
    FLink.SetDataSource(nullptr);
}

void TqvDBRichViewEdit::SetDataSource(TDataSource* AValue)
{
    FLink.SetDataSource(AValue);
    LoadFromField();
}

void TqvDBRichViewEdit::SetDataField(const QString& AValue)
{
    FLink.SetFieldName(AValue);
}

void TqvDBRichViewEdit::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
    UpdateReadOnly();
}

void TqvDBRichViewEdit::SetDefaultFont(const TqvFont& AFont)
{
    document()->setDefaultFont(AFont.Font);
}

void TqvDBRichViewEdit::LoadFromField()
{
    if (FWriting)
        return;
    FLoading = true;
    TField* field = FLink.Field();
    if (field)
        FReadable = TRichViewUtils::LoadFieldDocument(*field->DataSet(), field->FieldName(), *document());
    else {
        document()->clear();
        FReadable = true;
    }
    FModified = false;
    FLoading = false;
    UpdateReadOnly();
}

void TqvDBRichViewEdit::UserChanged()
{
    if (FLoading || FWriting)
        return;
    if (FModified)
        return;
    // a change made while read-only (by code) is not the user's: it is undone
    if (!isReadOnly() && FLink.Field() && FLink.Edit()) {
        FModified = true;
        return;
    }
    // the row cannot take the change: show what it holds
    LoadFromField();
}

void TqvDBRichViewEdit::WriteToField()
{
    TField* field = FLink.Field();
    if (!FModified || !field)
        return;
    FWriting = true;
    try {
        TCompressedField::LoadFromBytes(*field, TRichViewUtils::SaveDocument(*document()));
        if (TField* plainText = field->DataSet()->FindField(field->FieldName() + QStringLiteral("PlainText")))
            plainText->SetAsString(TRichViewUtils::GetPlainText(*document(), true));
    } catch (...) {
        FWriting = false;
        throw;
    }
    FWriting = false;
    FModified = false;
}

void TqvDBRichViewEdit::UpdateReadOnly()
{
    QTextEdit::setReadOnly(FReadOnly || !FLink.Field() || !FReadable);
}
