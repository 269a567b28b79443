#pragma once

// The note editor ("Note"): the title, the rich-text content and the groups
// strip; Tools > Spell Check checks the content.

#include "EditInfoBaseFrm.h"

class QLabel;
class TEditInfoAssociatedInfosFrame;
class TNoteDBLineEdit;

class TEditNoteForm : public TEditInfoBaseForm {
    Q_OBJECT
public:
    TEditNoteForm();

    TInfoClass GetInfoClass() const override;
    // The content when the title is filled, else the title.
    QWidget* GetFirstFocusControl() override;
    QList<TqvDBRichViewEdit*> GetDBRichViewEdits() override;
    void ShowAllFieldsFrame() override;
    // The default note font of the user options.
    void ApplyDefaultFont() override;
    void ApplyDefaultParaAttributes() override;
    void ApplyUserRights() override;

    TNoteDBLineEdit* edtTitle() const { return FedtTitle; }
    TqvDBRichViewEdit* edtContent() const { return FedtContent; }
    TEditInfoAssociatedInfosFrame* fraContactsCategories() const { return FfraContactsCategories; }
    QAction* actToolsSpellCheck = nullptr;

private:
    QWidget* FpnlClient;
    QLabel* FlblTitle;
    TNoteDBLineEdit* FedtTitle;
    TqvDBRichViewEdit* FedtContent;
    TEditInfoAssociatedInfosFrame* FfraContactsCategories;
};

// The diary editor ("Diary"): the diary pane fills the window. File offers a
// new entry, a new entry for a previous day and Go to... a date; Edit moves
// the entry to another day.
class TEditDiaryFrame;
class TDiary;

class TEditDiaryForm : public TEditInfoBaseForm {
    Q_OBJECT
public:
    TEditDiaryForm();

    TInfoClass GetInfoClass() const override;
    QWidget* GetFirstFocusControl() override;
    QList<TqvDBRichViewEdit*> GetDBRichViewEdits() override;
    void ShowAllFieldsFrame() override;
    void ReleaseInfoObjectLinks() override { FDiary = nullptr; }
    void CloseDialogs() override;
    void FreeInfoObject() override;
    void ApplyUserRights() override;
    // The diary pane is rescaled with the window.
    void DpiChanged(int AOldPPI, int ANewPPI) override;

    // The commands.
    void NewDiary();
    void NewBypastDiary();
    void GotoDate();
    void ChangeDateOfDiary();
    void SpellCheck();

    TEditDiaryFrame* fraEditDiary() const { return FfraEditDiary; }
    TDiary* Diary() const { return FDiary; }
    TDateTime NewDiaryDate() const { return FNewDiaryDate; }

    QAction* actFileNew = nullptr;
    QAction* actFileNewBypast = nullptr;
    QAction* actViewGotoDate = nullptr;
    QAction* actEditChangeDateOfDiary = nullptr;
    QAction* actToolsSpellCheck = nullptr;

    // Sets a new entry's date, year and month to ADate.
    static TInitNewInfoObjectProc NewDiaryInitializer(TDateTime ADate);

private:
    TEditDiaryFrame* FfraEditDiary;
    TDiary* FDiary = nullptr;
    TDateTime FNewDiaryDate = 0;
};
