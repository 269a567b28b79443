/*
 * Builds data-bound rich-text editors: both functions create, name and bind the widget in the same
 * way and differ in the options they then set.
 */
#include "RichTextEdits.h"

#include "qvDBRichViewEdit.h"

TqvDBRichViewEdit* CreateFullRichTextEdit(QWidget* AParent, const QString& AName, const QString& ADataField)
{
    auto* edit = new TqvDBRichViewEdit(AParent);
    edit->setObjectName(AName);
    edit->SetDataField(ADataField);
    // SetLazyLoad is not called here, so the editor keeps its own default.
    edit->SetAdvancedEdit(true);
    edit->SetAllowEditAttachment(true);
    return edit;
}

TqvDBRichViewEdit* CreateCommentBox(QWidget* AParent, const QString& AName, const QString& ADataField)
{
    auto* edit = new TqvDBRichViewEdit(AParent);
    edit->setObjectName(AName);
    edit->SetDataField(ADataField);
    edit->SetAllowEditAttachment(false);
    // the frame is made now, with every property set
    edit->SetLazyLoad(false);
    return edit;
}
