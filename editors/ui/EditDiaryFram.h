#pragma once

// The pane of one diary entry: the day line (the long date with the weekday,
// and the week and day number of the year), the title with the weather and
// mood pictures, the rich-text content and the groups strip. The diary editor
// fills its window with it, and the diary page shows it as its details pane.

#include "DataSource.h"
#include "InfoCommentFram.h"
#include "OptionsNotificationMgr.h"
#include "qvMultiLang.h"

class QLabel;
class TDiary;
class TDomainObject;
class TEditInfoAssociatedInfosFrame;
class TNoteDBImageComboBox;
class TNoteDBLineEdit;
class TqvDBRichViewEdit;

class TEditDiaryFrame : public TInfoCommentFrame, public IAppLanguageChangedListener, public IOptionsObserver {
    Q_OBJECT
public:
    explicit TEditDiaryFrame(QWidget* AOwner = nullptr);
    ~TEditDiaryFrame() override;

    bool AllowSkin() override { return true; }

    TDiary* Diary() const { return FDiary; }
    // Shows the entry (nullptr: none); the entry is not owned.
    void SetDiary(TDiary* Value);

    // ----- The comment pane's operations (the page's own data source and
    // column are not used: the pane shows the entry's row)
    void SetDataSource(TDataSource*) override {}
    void SetDataField(const QString&) override {}
    void SetInfoObject(TInfoObject* AInfoObject) override;
    void SetReadOnly(bool AReadOnly) override;
    void CloseRichViewDialogs() override;
    // Removes the accelerator marks (for the read-only details pane).
    void StripHotKey();

    QWidget* pnlDayInfo() const { return FpnlDayInfo; }
    QLabel* lblWeekYearMonthDayInfo() const { return FlblWeekYearMonthDayInfo; }
    QLabel* lblWeekNumDayNumInfo() const { return FlblWeekNumDayNumInfo; }
    QLabel* lblTitle() const { return FlblTitle; }
    TNoteDBLineEdit* edtTitle() const { return FedtTitle; }
    TNoteDBImageComboBox* cbIconKind() const { return FcbIconKind; }
    TNoteDBImageComboBox* cbIconKind2() const { return FcbIconKind2; }
    TqvDBRichViewEdit* edtContent() const { return FedtContent; }
    TEditInfoAssociatedInfosFrame* fraContactsCategories() const { return FfraContactsCategories; }
    TDataSource* dsDiary() { return &FdsDiary; }

    // The day line again (after the entry, its date, the calendar options,
    // the font or the language changed).
    void RefreshDayInfo();

    void AppLanguageChanged() override;
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds) override;
    void FontChanged() override;
    // The sizes the toolkit does not scale itself (the day line's height and
    // label places, the picture boxes' widths, the groups strip's height, the
    // margins) follow the new pixels per inch.
    void ScaleChanged(int AOldPPI, int ANewPPI) override;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void HookDiary(bool AHook);
    void DiaryScrolled(TDomainObject*);
    void DiaryFreed(TDomainObject*);
    void DiaryDateChanged();
    void FillIconLists();
    void ApplyDefaultDiaryFont();
    void PlaceDayLabels();
    void ApplyScaledSizes();
    int Scaled(int APixels96) const;

    TDiary* FDiary = nullptr;
    TDataSource FdsDiary;
    QWidget* FpnlDayInfo;
    QLabel* FlblWeekYearMonthDayInfo;
    QLabel* FlblWeekNumDayNumInfo;
    QWidget* FpnlDiaryInfo;
    QWidget* FpnlDiaryGeneralInfo;
    QLabel* FlblTitle;
    TNoteDBLineEdit* FedtTitle;
    TNoteDBImageComboBox* FcbIconKind;
    TNoteDBImageComboBox* FcbIconKind2;
    TqvDBRichViewEdit* FedtContent;
    TEditInfoAssociatedInfosFrame* FfraContactsCategories;
    bool FReadOnly = false;
};
