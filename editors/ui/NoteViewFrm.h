#pragma once

// The work page of notes: title, brief, categories, times and creator; the
// details pane shows the content in full formatting mode. A note's content
// is found, imported and exported as its plain text.

#include "InfoViewBaseFrm.h"

#include <QMenu> // the base page keeps a guarded menu

class TNoteViewForm : public TInfoViewBaseForm {
    Q_OBJECT
public:
    explicit TNoteViewForm(QWidget* AOwner = nullptr);
    TInfoClass GetInfoClass() const override;
    static TInfoViewFormClass PageClass();

    // The columns as the page made them (tests and the end-to-end run).
    TqvGridItem* ContentBriefColumn() const { return FContentBriefColumn; }

    void GetImportableFields(TFieldNameDisplayNamePairDynArray& AFields) override;
    void GetExportableFieldInfos(TGridViewSetting* AGridViewSetting, TExportableFieldInfoDynArray& AInfos) override;

protected:
    TInfoCommentFrameClass GetInfoCommentFrameClass() override;
    bool ShowImportExportFileAction() override { return true; }
    void GetDefaultImportFont(QFont& AFont) override;
    void GetFindFieldInfos(TFieldDataKind AFieldDataKind, TFindFieldInfoDynArray& AFindFieldInfos) override;
    bool IsFindableColumn(TqvGridItem* AColumn) override;

private:
    TqvGridItem* FContentBriefColumn = nullptr;
};

// Adds a column of the page's table view (named by the view and the field).
TqvGridItem* AddNoteViewColumn(TqvGridView* AView, const QString& AFieldName, const QString& ACaption, int AWidth,
                               bool AEditing, bool AVisible = true);
// The find field of a content's plain text under the given caption (its
// accelerator mark removed), replacing the comment's entry when there is one.
void SetContentFindField(TFindFieldInfoDynArray& AFindFieldInfos, const QString& ACaption);

void RegisterNoteViewForm();
void UnregisterNoteViewForm();
