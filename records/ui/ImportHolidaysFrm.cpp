#include "ImportHolidaysFrm.h"

#include "EventTaskUtils.h"
#include "Format.h"
#include "HolidayFileImporter.h"
#include "Local.h"
#include "StateKeepers.h"
#include "StringList.h"
#include "XoDialogFactory.h"
#include "XoMultiLang.h"
#include "qvDialogs.h"
#include "qvMsgBoxUtils.h"
#include "qvSepLine.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <memory>

namespace {

std::function<int32_t()>& LangIDProvider()
{
    static std::function<int32_t()> provider;
    [[maybe_unused]] static const bool kept = KeepState(provider);
    return provider;
}

// A button that runs an action and follows its enabled state and text.
QPushButton* ActionButton(QAction* AAction, const QString& AName, QWidget* AParent)
{
    auto* button = new QPushButton(AAction->text(), AParent);
    button->setObjectName(AName);
    TUIUtils::ConnectGuarded(button, &QPushButton::clicked, AAction, &QAction::trigger);
    TUIUtils::ConnectGuarded(AAction, &QAction::changed, button, [button, AAction] {
        button->setEnabled(AAction->isEnabled());
        button->setText(AAction->text());
    });
    return button;
}

struct TLangIDRow {
    QLocale::Language Language;
    QLocale::Territory Territory; // AnyTerritory: the language's main identifier
    int32_t LangID;
};

// The languages holiday files are written for, with Windows' identifiers.
const TLangIDRow LangIDTable[] = {
    {QLocale::English, QLocale::UnitedKingdom, 2057},   {QLocale::English, QLocale::Australia, 3081},
    {QLocale::English, QLocale::Canada, 4105},          {QLocale::English, QLocale::NewZealand, 5129},
    {QLocale::English, QLocale::Ireland, 6153},         {QLocale::English, QLocale::SouthAfrica, 7177},
    {QLocale::English, QLocale::HongKong, 15369},       {QLocale::English, QLocale::Singapore, 18441},
    {QLocale::English, QLocale::AnyTerritory, 1033},    {QLocale::Chinese, QLocale::Taiwan, 1028},
    {QLocale::Chinese, QLocale::HongKong, 3076},        {QLocale::Chinese, QLocale::AnyTerritory, 2052},
    {QLocale::German, QLocale::AnyTerritory, 1031},     {QLocale::French, QLocale::Canada, 3084},
    {QLocale::French, QLocale::AnyTerritory, 1036},     {QLocale::Spanish, QLocale::AnyTerritory, 3082},
    {QLocale::Italian, QLocale::AnyTerritory, 1040},    {QLocale::Portuguese, QLocale::Brazil, 1046},
    {QLocale::Portuguese, QLocale::AnyTerritory, 2070}, {QLocale::Dutch, QLocale::AnyTerritory, 1043},
    {QLocale::Russian, QLocale::AnyTerritory, 1049},    {QLocale::Japanese, QLocale::AnyTerritory, 1041},
    {QLocale::Korean, QLocale::AnyTerritory, 1042},
};

} // namespace

TImportHolidaysForm::TImportHolidaysForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("ImportHolidaysForm"));
    setWindowTitle(QStringLiteral("Import Holidays"));

    auto makeAction = [this](const QString& AName, const QString& AText) {
        auto* action = new QAction(AText, this);
        action->setObjectName(AName);
        FActions.append(action);
        return action;
    };
    FActBrowse = makeAction(QStringLiteral("actBrowseHolidaysFile"), QStringLiteral("&Browse..."));
    FActSelectAll = makeAction(QStringLiteral("actSelectAll"), QStringLiteral("&Select All"));
    FActUnselectAll = makeAction(QStringLiteral("actUnselectAll"), QStringLiteral("&Unselect All"));
    FActReverseSelect = makeAction(QStringLiteral("actReverseSelect"), QStringLiteral("&Reverse Select"));
    FActImport = makeAction(QStringLiteral("actImport"), QStringLiteral("&Import"));
    FActCancel = makeAction(QStringLiteral("actCancel"), QStringLiteral("Cancel"));

    FRbPredefined = new QRadioButton(QStringLiteral("Import pre&defined holidays:"), this);
    FRbPredefined->setObjectName(QStringLiteral("rbImportPredefinedHolidays"));
    FCbGroups = new QComboBox(this);
    FCbGroups->setObjectName(QStringLiteral("cbPredefinedHolidayGroups"));
    FCbGroups->setMinimumWidth(220);
    FRbFile = new QRadioButton(QStringLiteral("Import from holidays &file:"), this);
    FRbFile->setObjectName(QStringLiteral("rbImportFromHolidaysFile"));
    FEdtFile = new QLineEdit(this);
    FEdtFile->setObjectName(QStringLiteral("edtHolidaysFile"));
    FBtnBrowse = ActionButton(FActBrowse, QStringLiteral("btnBrowseHolidaysFile"), this);
    FSlSep1 = new TqvSepLine(this);
    FSlSep1->setObjectName(QStringLiteral("slSep1"));
    FLblTitle = new QLabel(this);
    FLblTitle->setObjectName(QStringLiteral("lblHolidayGroupTitle"));
    FLblTitle->setTextFormat(Qt::PlainText);
    FClbHolidays = new QListWidget(this);
    FClbHolidays->setObjectName(QStringLiteral("clbHolidays"));
    FClbHolidays->setMinimumSize(360, 220);
    FBtnSelectAll = ActionButton(FActSelectAll, QStringLiteral("btnSelectAll"), this);
    FBtnUnselectAll = ActionButton(FActUnselectAll, QStringLiteral("btnUnselectAll"), this);
    FBtnReverseSelect = ActionButton(FActReverseSelect, QStringLiteral("btnReverseSelect"), this);
    FCbRemind = new QCheckBox(QStringLiteral("Re&mind"), this);
    FCbRemind->setObjectName(QStringLiteral("cbRemind"));
    FLblRemindBefore1 = new QLabel(QStringLiteral(" "), this);
    FLblRemindBefore1->setObjectName(QStringLiteral("lblRemindBefore1"));
    FCbDays = new QComboBox(this);
    FCbDays->setObjectName(QStringLiteral("cbRemindBeforeDays"));
    FCbDays->setEditable(true);
    FCbDays->setInsertPolicy(QComboBox::NoInsert);
    FLblRemindBefore2 = new QLabel(QStringLiteral("day(s) ahead"), this);
    FLblRemindBefore2->setObjectName(QStringLiteral("lblRemindBefore2"));
    FCbCheckDup = new QCheckBox(QStringLiteral("&Check duplicate holidays"), this);
    FCbCheckDup->setObjectName(QStringLiteral("cbCheckDupHoliday"));
    FCbCheckDup->setChecked(true);
    FSlSep2 = new TqvSepLine(this);
    FSlSep2->setObjectName(QStringLiteral("slSep2"));
    FLblImporting = new QLabel(QStringLiteral("Please wait while the application imports data..."), this);
    FLblImporting->setObjectName(QStringLiteral("lblImportingPrompt"));
    FLblImporting->setVisible(false);
    FPbProgress = new QProgressBar(this);
    FPbProgress->setObjectName(QStringLiteral("pbProgress"));
    FPbProgress->setVisible(false);
    FBtnImport = ActionButton(FActImport, QStringLiteral("btnImport"), this);
    FBtnImport->setDefault(true);
    FBtnCancel = ActionButton(FActCancel, QStringLiteral("btnCancel"), this);

    // Layout: the choice, the list with its selection buttons, the reminder
    // row (the label before the days box only when it has a text), the
    // progress and the buttons.
    auto* choice = new QGridLayout;
    choice->addWidget(FRbPredefined, 0, 0);
    choice->addWidget(FCbGroups, 0, 1, 1, 2);
    choice->addWidget(FRbFile, 1, 0);
    choice->addWidget(FEdtFile, 1, 1);
    choice->addWidget(FBtnBrowse, 1, 2);
    choice->setColumnStretch(1, 1);
    auto* selection = new QVBoxLayout;
    selection->addWidget(FBtnSelectAll);
    selection->addWidget(FBtnUnselectAll);
    selection->addWidget(FBtnReverseSelect);
    selection->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(FClbHolidays, 1);
    listRow->addLayout(selection);
    auto* remindRow = new QHBoxLayout;
    remindRow->setSpacing(4);
    remindRow->addWidget(FCbRemind);
    remindRow->addWidget(FLblRemindBefore1);
    remindRow->addWidget(FCbDays);
    remindRow->addSpacing(4);
    remindRow->addWidget(FLblRemindBefore2);
    remindRow->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FBtnImport);
    buttons->addWidget(FBtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(FSlSep1);
    layout->addWidget(FLblTitle);
    layout->addLayout(listRow, 1);
    layout->addLayout(remindRow);
    layout->addWidget(FCbCheckDup);
    layout->addWidget(FSlSep2);
    layout->addWidget(FLblImporting);
    layout->addWidget(FPbProgress);
    layout->addLayout(buttons);

    // The predefined files: those of the language's holiday folder that hold
    // at least one holiday.
    const QString holidayPath = TLocal::GetHolidayPath();
    const QStringList names =
        QDir(holidayPath).entryList({QStringLiteral("*.zqk")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        const QString path = QDir(holidayPath).filePath(name);
        IHolidayFileInfoPtr info = THolidayFileParser::Parse(path);
        if (info->GetHolidayInfos().isEmpty())
            continue;
        FPredefinedHolidayFiles.append(path);
        FPredefinedInfos.append(info);
    }

    FillGroups();
    if (FCbGroups->count() == 0) {
        FRbFile->setChecked(true);
        FRbPredefined->setEnabled(false);
    } else {
        FRbPredefined->setChecked(true);
    }
    TStringList days;
    TEventTaskUtils::FillSelectionTimeAmountList(days, TTimeUnit::tuDay, false);
    FCbDays->addItems(days.ToStringList());
    FCbDays->setEditText(QStringLiteral("5"));

    TUIUtils::ConnectGuarded(FRbPredefined, &QRadioButton::clicked, this, [this] { Reload(); });
    TUIUtils::ConnectGuarded(FCbGroups, &QComboBox::currentIndexChanged, this, [this] { Reload(); });
    TUIUtils::ConnectGuarded(FRbFile, &QRadioButton::clicked, this, [this] {
        if (!FEdtFile->text().isEmpty()) {
            Reload();
            return;
        }
        BrowseHolidaysFile();
        if (FEdtFile->text().isEmpty())
            Reload();
    });
    TUIUtils::ConnectGuarded(FEdtFile, &QLineEdit::editingFinished, this, [this] {
        if (FRbFile->isChecked())
            Reload();
    });
    TUIUtils::ConnectGuarded(FActBrowse, &QAction::triggered, this, [this] { BrowseHolidaysFile(); });
    TUIUtils::ConnectGuarded(FActSelectAll, &QAction::triggered, this, [this] { SetAllChecks(Qt::Checked, false); });
    TUIUtils::ConnectGuarded(FActUnselectAll, &QAction::triggered, this, [this] { SetAllChecks(Qt::Unchecked, false); });
    TUIUtils::ConnectGuarded(FActReverseSelect, &QAction::triggered, this, [this] { SetAllChecks(Qt::Unchecked, true); });
    TUIUtils::ConnectGuarded(FClbHolidays, &QListWidget::itemChanged, this, [this] { UpdateControls(); });
    TUIUtils::ConnectGuarded(FCbRemind, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    TUIUtils::ConnectGuarded(FCbDays, &QComboBox::editTextChanged, this, [this] { UpdateControls(); });
    TUIUtils::ConnectGuarded(FActImport, &QAction::triggered, this, [this] { ImportHolidays(); });
    TUIUtils::ConnectGuarded(FActCancel, &QAction::triggered, this, [this] { CancelImport(); });

    Reload();
    FBtnImport->setFocus();
}

TImportHolidaysForm::~TImportHolidaysForm() = default;

void TImportHolidaysForm::EndLocalize()
{
    TqvBaseForm::EndLocalize();
    // A label before the days box shows only when the language has a word for it.
    FLblRemindBefore1->setVisible(!FLblRemindBefore1->text().trimmed().isEmpty());
}

bool TImportHolidaysForm::Execute(bool& ANeedsProcessReminding, QWidget* AOwner)
{
    std::unique_ptr<TImportHolidaysForm> form(TqvBaseForm::Create<TImportHolidaysForm>(TUIUtils::GetOwner(AOwner)));
    if (form->ShowModal() != mrOk)
        return false;
    ANeedsProcessReminding = form->FCbRemind->isChecked();
    return true;
}

int32_t TImportHolidaysForm::LangIDOfLocale(const QLocale& ALocale)
{
    if (ALocale.language() == QLocale::C)
        return 1033;
    for (const TLangIDRow& row : LangIDTable)
        if (row.Language == ALocale.language() &&
            (row.Territory == QLocale::AnyTerritory || row.Territory == ALocale.territory()))
            return row.LangID;
    return 0;
}

int32_t TImportHolidaysForm::UserDefaultLangID()
{
    if (LangIDProvider())
        return LangIDProvider()();
    return LangIDOfLocale(QLocale::system());
}

void TImportHolidaysForm::SetUserLangIDProvider(std::function<int32_t()> AProvider)
{
    LangIDProvider() = std::move(AProvider);
}

bool TImportHolidaysForm::TryRemindBeforeDays(const QString& AText, int32_t& ADays)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    const QString text = AText.trimmed();
    if (!digits.match(text).hasMatch())
        return false;
    const int value = text.toInt();
    if (value < THolidayFileImporter::MinRemindBeforeDays || value > THolidayFileImporter::MaxRemindBeforeDays)
        return false;
    ADays = value;
    return true;
}

void TImportHolidaysForm::FillGroups()
{
    const QSignalBlocker blocker(FCbGroups);
    FCbGroups->clear();
    int defaultIndex = -1;
    const bool allowAll = TLocal::AllowImportAllHolidays();
    if (allowAll) {
        FCbGroups->addItem(TXoRSStore::Sole()->AllPredefinedHolidays(), 0);
        defaultIndex = 0;
    }
    for (int i = 0; i < FPredefinedInfos.size(); ++i) {
        QString title = FPredefinedInfos[i]->GetTitle();
        if (title.isEmpty())
            title = QFileInfo(FPredefinedHolidayFiles[i]).fileName();
        FCbGroups->addItem(title, i + 1);
    }
    if (!allowAll) {
        const int32_t userLangID = UserDefaultLangID();
        const int offset = FCbGroups->count() - static_cast<int>(FPredefinedInfos.size());
        for (int i = 0; i < FPredefinedInfos.size(); ++i)
            if (FPredefinedInfos[i]->GetLangID() == userLangID)
                defaultIndex = offset + i;
        if (defaultIndex < 0)
            for (int i = 0; i < FPredefinedInfos.size(); ++i)
                if (FPredefinedInfos[i]->GetLangID() == 0) {
                    defaultIndex = offset + i;
                    break;
                }
    }
    if (defaultIndex < 0 && FCbGroups->count() > 0)
        defaultIndex = 0;
    FCbGroups->setCurrentIndex(defaultIndex);
}

IHolidayFileInfoPtr TImportHolidaysForm::FileInfo(const QString& APath)
{
    return THolidayFileParser::Parse(APath);
}

void TImportHolidaysForm::Reload()
{
    FHolidayFileInfos.clear();
    QString title;
    if (FRbPredefined->isChecked()) {
        const int value = FCbGroups->currentData().toInt();
        if (FCbGroups->currentIndex() >= 0) {
            if (value == 0)
                FHolidayFileInfos = FPredefinedInfos;
            else if (value - 1 < FPredefinedInfos.size())
                FHolidayFileInfos.append(FPredefinedInfos[value - 1]);
            title = FCbGroups->currentText();
        }
    } else if (!FEdtFile->text().isEmpty()) {
        FHolidayFileInfos.append(FileInfo(FEdtFile->text()));
        title = FHolidayFileInfos.first()->GetTitle();
        if (title.isEmpty())
            title = QFileInfo(FEdtFile->text()).fileName();
    }
    FLblTitle->setText(title.isEmpty() ? QString() : Format(QStringLiteral("%s:"), title));

    const QSignalBlocker blocker(FClbHolidays);
    FClbHolidays->clear();
    for (const IHolidayFileInfoPtr& file : FHolidayFileInfos)
        for (const THolidayInfo& info : file->GetHolidayInfos()) {
            auto* item = new QListWidgetItem(info.HolidayName, FClbHolidays);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    UpdateControls();
}

void TImportHolidaysForm::UpdateControls()
{
    if (FImporting)
        return;
    FCbGroups->setEnabled(FRbPredefined->isChecked());
    FEdtFile->setEnabled(FRbFile->isChecked());
    FActBrowse->setEnabled(FRbFile->isChecked());
    const bool hasLines = FClbHolidays->count() > 0;
    FActSelectAll->setEnabled(hasLines);
    FActUnselectAll->setEnabled(hasLines);
    FActReverseSelect->setEnabled(hasLines);
    bool anyChecked = false;
    for (int i = 0; i < FClbHolidays->count() && !anyChecked; ++i)
        anyChecked = FClbHolidays->item(i)->checkState() == Qt::Checked;
    int32_t days = 0;
    const bool daysValid = !FCbRemind->isChecked() || TryRemindBeforeDays(FCbDays->currentText(), days);
    FActImport->setEnabled(anyChecked && daysValid);
    FCbDays->setEnabled(FCbRemind->isChecked());
}

void TImportHolidaysForm::SetAllChecks(Qt::CheckState AState, bool AReverse)
{
    {
        const QSignalBlocker blocker(FClbHolidays);
        for (int i = 0; i < FClbHolidays->count(); ++i) {
            QListWidgetItem* item = FClbHolidays->item(i);
            if (AReverse)
                item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            else
                item->setCheckState(AState);
        }
    }
    UpdateControls();
}

void TImportHolidaysForm::BrowseHolidaysFile()
{
    std::unique_ptr<TqvOpenDialog> dialog(TXoDialogFactory::CreateOpenHolidayFileDialog(this));
    if (!dialog->Execute())
        return;
    const QString path = dialog->FileName();
    if (path.compare(FEdtFile->text(), Qt::CaseInsensitive) == 0)
        return;
    FEdtFile->setText(path);
    Reload();
}

void TImportHolidaysForm::ImportProgress(THolidayFileImporter*, int32_t AProcessedCount, bool& AAbort,
                                         int32_t ATotalCount)
{
    FPbProgress->setMaximum(ATotalCount <= 0 ? 1 : ATotalCount);
    FPbProgress->setValue(ATotalCount <= 0 ? 1 : AProcessedCount);
    QCoreApplication::processEvents();
    AAbort = FAbortImporting;
}

void TImportHolidaysForm::ImportHolidays()
{
    int32_t days = 0;
    if (FCbRemind->isChecked() && !TryRemindBeforeDays(FCbDays->currentText(), days))
        return;
    // The check marks go into the entries, line by line in list order.
    int line = 0;
    for (const IHolidayFileInfoPtr& file : FHolidayFileInfos)
        for (THolidayInfo& info : file->GetHolidayInfos()) {
            info.Checked = line < FClbHolidays->count() && FClbHolidays->item(line)->checkState() == Qt::Checked;
            ++line;
        }

    FImporting = true;
    FAbortImporting = false;
    FLblImporting->setVisible(true);
    FPbProgress->setVisible(true);
    FPbProgress->setValue(0);
    QList<QAction*> disabled;
    for (QAction* action : FActions)
        if (action != FActCancel && action->isEnabled()) {
            action->setEnabled(false);
            disabled.append(action);
        }
    int32_t count = 0;
    QList<THolidayImportFailure> failures;
    bool failed = false;
    TUIUtils::DoBusy(true);
    try {
        count = THolidayFileImporter::Execute(
            FHolidayFileInfos,
            [this](THolidayFileImporter* ASender, int32_t AProcessed, bool& AAbort, int32_t ATotal) {
                ImportProgress(ASender, AProcessed, AAbort, ATotal);
            },
            FCbCheckDup->isChecked(), days, FCbRemind->isChecked(), &failures);
    } catch (...) {
        failed = true;
        TUIUtils::DoBusy(false);
        TUIUtils::HandleException(std::current_exception());
    }
    if (!failed)
        TUIUtils::DoBusy(false);
    FImporting = false;
    const bool aborted = FAbortImporting;
    if (failed) {
        // The import was rolled back: the dialog stays for another try.
        FLblImporting->setVisible(false);
        FPbProgress->setVisible(false);
        for (QAction* action : disabled)
            action->setEnabled(true);
        UpdateControls();
        return;
    }
    if (aborted) {
        done(mrCancel);
        return;
    }
    if (failures.isEmpty()) {
        TMsgBoxUtils::ShowInfo(Format(TXoRSStore::Sole()->ImportSuccessPromptFmt(), count), this);
    } else {
        QStringList names;
        for (const THolidayImportFailure& failure : failures)
            names << QStringLiteral("%1: %2").arg(failure.HolidayName, failure.Message);
        TMsgBoxUtils::ShowWarning(
            Format(TXoRSStore::Sole()->ImportHolidaysFailedFmt(), count, names.join(QStringLiteral("\r\n"))), this);
    }
    done(mrOk);
}

void TImportHolidaysForm::QueryAbort()
{
    if (FAbortImporting)
        return;
    if (TMsgBoxUtils::ShowYesNo(TXoRSStore::Sole()->QueryAbortImport(), TMsgBoxResult::mbrYes, this))
        FAbortImporting = true;
}

void TImportHolidaysForm::CancelImport()
{
    if (FImporting) {
        QueryAbort();
        return;
    }
    done(mrCancel);
}

void TImportHolidaysForm::closeEvent(QCloseEvent* AEvent)
{
    if (FImporting) {
        AEvent->ignore();
        QueryAbort();
        return;
    }
    TqvBaseForm::closeEvent(AEvent);
}

void TImportHolidaysForm::reject()
{
    if (FImporting) {
        QueryAbort();
        return;
    }
    TqvBaseForm::reject();
}

#include "moc_ImportHolidaysFrm.cpp"
