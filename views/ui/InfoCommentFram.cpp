/*
 * Gives record pages a comment pane they can drive through one set of calls: the base answers them
 * by doing nothing, and the editor variant forwards them to a single rich-text control.
 * SetInfoObject stays empty in the editor variant too, because its text comes from the data source
 * and the column.
 */
#include "InfoCommentFram.h"

#include "Options.h"
#include "OptionsForms.h"
#include "qvDBRichViewEdit.h"

#include <QTextDocument>
#include <QVBoxLayout>

TInfoCommentFrame::TInfoCommentFrame(QWidget* AOwner) : TqvBaseFrame(AOwner) {}

void TInfoCommentFrame::SetDataSource(TDataSource* /*ADataSource*/) {}

void TInfoCommentFrame::SetDataField(const QString& /*AFieldName*/) {}

void TInfoCommentFrame::SetInfoObject(TInfoObject* /*AInfoObject*/) {}

void TInfoCommentFrame::SetReadOnly(bool /*AReadOnly*/) {}

void TInfoCommentFrame::CloseRichViewDialogs() {}

// ---------------------------------------------------------------------------

TInfoRichViewEditCommentFrame::TInfoRichViewEditCommentFrame(QWidget* AOwner) : TInfoCommentFrame(AOwner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FedtComment = new TqvDBRichViewEdit(this);
    FedtComment->setObjectName(QStringLiteral("edtComment"));
    layout->addWidget(FedtComment);
    TqvFont font;
    // The document default goes in first, so a part of the font that the options leave alone still
    // has a usable value.
    font.Font = QTextDocument().defaultFont();
    TOptionsForms::GetDefaultCommentFont(*TOptions::Sole(), font);
    FedtComment->SetDefaultFont(font);
}

void TInfoRichViewEditCommentFrame::SetDataSource(TDataSource* ADataSource)
{
    FedtComment->SetDataSource(ADataSource);
}

void TInfoRichViewEditCommentFrame::SetDataField(const QString& AFieldName)
{
    FedtComment->SetDataField(AFieldName);
    // Dialogs opened for the former column must not outlive the switch.
    FedtComment->CloseDialogs();
}

void TInfoRichViewEditCommentFrame::SetReadOnly(bool AReadOnly)
{
    TInfoCommentFrame::SetReadOnly(AReadOnly);
    FedtComment->SetReadOnly(AReadOnly);
}

void TInfoRichViewEditCommentFrame::CloseRichViewDialogs()
{
    FedtComment->CloseDialogs();
}

// ---------------------------------------------------------------------------

TInfoAdvancedRichViewEditCommentFrame::TInfoAdvancedRichViewEditCommentFrame(QWidget* AOwner)
    : TInfoRichViewEditCommentFrame(AOwner)
{
    // The base constructor has already created the editor, so it exists here.
    edtComment()->SetAdvancedEdit(true);
}

#include "moc_InfoCommentFram.cpp"
