#pragma once

// The Import Holidays dialog: holidays of one of the holiday files that come
// with the program (one group per file, or all of them at once) or of a file
// chosen on disk, listed with check boxes; the checked ones are imported as
// yearly events, optionally reminding some days ahead and skipping holidays
// that exist already. The import runs with a progress bar; Cancel (or closing
// the window) during the import asks whether to abort it, and an aborted
// import leaves nothing behind.

#include "HolidayFileParser.h"
#include "qvBaseFrm.h"

#include <QLocale>

#include <cstdint>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TqvSepLine;
class THolidayFileImporter;

class TImportHolidaysForm : public TqvBaseForm {
    Q_OBJECT
public:
    explicit TImportHolidaysForm(QWidget* AOwner = nullptr);
    ~TImportHolidaysForm() override;

    // Shows the dialog modally; true when it closed after an import, and then
    // ANeedsProcessReminding is the state of "Remind".
    static bool Execute(bool& ANeedsProcessReminding, QWidget* AOwner = nullptr);

    // The Windows language identifier of the user's language
    // (QLocale::system(), unless a test set a provider).
    static int32_t UserDefaultLangID();
    // The language identifier of a locale by a small table of the languages
    // holiday files are written for; English (United States) for the C
    // locale, 0 for a language the table lacks.
    static int32_t LangIDOfLocale(const QLocale& ALocale);
    // Replaces the user's language identifier (tests); an empty function
    // restores QLocale::system().
    static void SetUserLangIDProvider(std::function<int32_t()> AProvider);

    // The days of the days box: a whole number from 0 to 9999 (blanks
    // around it allowed); false for any other text.
    static bool TryRemindBeforeDays(const QString& AText, int32_t& ADays);

    // The files now shown and the predefined files offered.
    const THolidayFileInfoDynArray& HolidayFileInfos() const { return FHolidayFileInfos; }
    const QStringList& PredefinedHolidayFiles() const { return FPredefinedHolidayFiles; }
    bool Importing() const { return FImporting; }
    bool AbortImporting() const { return FAbortImporting; }

    QRadioButton* rbImportPredefinedHolidays() const { return FRbPredefined; }
    QComboBox* cbPredefinedHolidayGroups() const { return FCbGroups; }
    QRadioButton* rbImportFromHolidaysFile() const { return FRbFile; }
    QLineEdit* edtHolidaysFile() const { return FEdtFile; }
    QLabel* lblHolidayGroupTitle() const { return FLblTitle; }
    QListWidget* clbHolidays() const { return FClbHolidays; }
    QCheckBox* cbRemind() const { return FCbRemind; }
    QComboBox* cbRemindBeforeDays() const { return FCbDays; }
    QCheckBox* cbCheckDupHoliday() const { return FCbCheckDup; }
    QLabel* lblImportingPrompt() const { return FLblImporting; }
    QProgressBar* pbProgress() const { return FPbProgress; }
    QPushButton* btnImport() const { return FBtnImport; }
    QPushButton* btnCancel() const { return FBtnCancel; }
    QAction* actBrowseHolidaysFile() const { return FActBrowse; }
    QAction* actSelectAll() const { return FActSelectAll; }
    QAction* actUnselectAll() const { return FActUnselectAll; }
    QAction* actReverseSelect() const { return FActReverseSelect; }
    QAction* actImport() const { return FActImport; }
    QAction* actCancel() const { return FActCancel; }

    // Reads the list again for the chosen group or file.
    void Reload();

protected:
    void EndLocalize() override;
    // During an import: asks whether to abort, and never closes at once.
    void closeEvent(QCloseEvent* AEvent) override;
    void reject() override;

private:
    void FillGroups();
    void UpdateControls();
    void BrowseHolidaysFile();
    void ImportHolidays();
    void CancelImport();
    // Asks whether to abort the running import (once).
    void QueryAbort();
    void SetAllChecks(Qt::CheckState AState, bool AReverse);
    void ImportProgress(THolidayFileImporter* ASender, int32_t AProcessedCount, bool& AAbort, int32_t ATotalCount);
    // The parsed file of a path: the predefined file's kept info, else a new parse.
    IHolidayFileInfoPtr FileInfo(const QString& APath);

    QStringList FPredefinedHolidayFiles;
    // The parsed predefined files, one per entry of FPredefinedHolidayFiles.
    THolidayFileInfoDynArray FPredefinedInfos;
    THolidayFileInfoDynArray FHolidayFileInfos;
    bool FImporting = false;
    bool FAbortImporting = false;

    QRadioButton* FRbPredefined;
    QComboBox* FCbGroups;
    QRadioButton* FRbFile;
    QLineEdit* FEdtFile;
    QPushButton* FBtnBrowse;
    QLabel* FLblTitle;
    QListWidget* FClbHolidays;
    QPushButton* FBtnSelectAll;
    QPushButton* FBtnUnselectAll;
    QPushButton* FBtnReverseSelect;
    QCheckBox* FCbRemind;
    QLabel* FLblRemindBefore1;
    QComboBox* FCbDays;
    QLabel* FLblRemindBefore2;
    QCheckBox* FCbCheckDup;
    QLabel* FLblImporting;
    QProgressBar* FPbProgress;
    QPushButton* FBtnImport;
    QPushButton* FBtnCancel;
    TqvSepLine* FSlSep1;
    TqvSepLine* FSlSep2;
    QList<QAction*> FActions; // alMain
    QAction* FActBrowse;
    QAction* FActSelectAll;
    QAction* FActUnselectAll;
    QAction* FActReverseSelect;
    QAction* FActImport;
    QAction* FActCancel;
};
