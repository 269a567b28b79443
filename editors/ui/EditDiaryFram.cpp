/*
 * Builds the pane for one diary entry and keeps it in step with that entry. SetDiary brings an
 * entry in: it moves the callbacks from the old entry to the new one and points FdsDiary at the
 * new data set, which the bound editors follow. A scrolled row, a new date, calendar options, font
 * and language all lead to RefreshDayInfo, which works out the two day labels and has
 * PlaceDayLabels position them. The entry is only borrowed, so FDiary is cleared when the entry is
 * freed first, and the destructor takes back the registrations when the pane goes first.
 */
#include "EditDiaryFram.h"

#include "Diary.h"
#include "DiaryUtils.h"
#include "EditInfoAssociatedInfosFram.h"
#include "NoteDBControls.h"
#include "Options.h"
#include "OptionsForms.h"
#include "RichTextEdits.h"
#include "XoCalendarUtils.h"
#include "qvDBRichViewEdit.h"
#include "qvDxBarUtils.h"
#include "qvFont.h"
#include "qvMsgDlgRules.h"
#include "qvUIUtils.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// HookDiary registers and unregisters with this one name, so the two calls stay a pair.
const QString DateField = QStringLiteral("C_Date");

// Sizes at 96 pixels per inch.
constexpr int DayInfoHeight = 26;
constexpr int DayLabelsLeft = 4;
constexpr int DayLabelsGap = 8;
constexpr int IconKindWidth = 120;
constexpr int StripHeight = 30;
constexpr int InfoMargin = 4;
constexpr int PaneSpacing = 2;

// Gives nullptr both for no object and for an object without a data holder, so the result can go
// straight to SetDataSet or into a single test.
TDataSet* DataSetOf(TDomainObject* AObject)
{
    return AObject && AObject->DataHolder() ? AObject->DataHolder()->DataSet() : nullptr;
}

} // namespace

// The widgets must exist before the calls at the end: ApplyScaledSizes and FillIconLists use the
// picture boxes, ApplyDefaultDiaryFont the editor, and RefreshDayInfo the labels. No entry is set
// yet, so the day line starts empty.
TEditDiaryFrame::TEditDiaryFrame(QWidget* AOwner) : TInfoCommentFrame(AOwner)
{
    setObjectName(QStringLiteral("EditDiaryFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(PaneSpacing);

    // This panel gets no layout: PlaceDayLabels moves its two labels by hand, and its height comes
    // from the minimum set in ApplyScaledSizes.
    FpnlDayInfo = new QWidget(this);
    FpnlDayInfo->setObjectName(QStringLiteral("pnlDayInfo"));
    FlblWeekYearMonthDayInfo = new QLabel(FpnlDayInfo);
    FlblWeekYearMonthDayInfo->setObjectName(QStringLiteral("lblWeekYearMonthDayInfo"));
    FlblWeekNumDayNumInfo = new QLabel(FpnlDayInfo);
    FlblWeekNumDayNumInfo->setObjectName(QStringLiteral("lblWeekNumDayNumInfo"));
    layout->addWidget(FpnlDayInfo);

    FpnlDiaryInfo = new QWidget(this);
    FpnlDiaryInfo->setObjectName(QStringLiteral("pnlDiaryInfo"));
    auto* info = new QVBoxLayout(FpnlDiaryInfo);
    FpnlDiaryGeneralInfo = new QWidget(FpnlDiaryInfo);
    FpnlDiaryGeneralInfo->setObjectName(QStringLiteral("pnlDiaryGeneralInfo"));
    auto* general = new QHBoxLayout(FpnlDiaryGeneralInfo);
    general->setContentsMargins(0, 0, 0, 0);
    FlblTitle = new QLabel(tr("T&itle:"), FpnlDiaryGeneralInfo);
    FlblTitle->setObjectName(QStringLiteral("lblTitle"));
    FedtTitle = new TNoteDBLineEdit(QStringLiteral("C_Title"), FpnlDiaryGeneralInfo);
    FedtTitle->setObjectName(QStringLiteral("edtTitle"));
    FlblTitle->setBuddy(FedtTitle);
    FcbIconKind = new TNoteDBImageComboBox(QStringLiteral("C_IconKind"), FpnlDiaryGeneralInfo);
    FcbIconKind->setObjectName(QStringLiteral("cbIconKind"));
    FcbIconKind2 = new TNoteDBImageComboBox(QStringLiteral("C_IconKind2"), FpnlDiaryGeneralInfo);
    FcbIconKind2->setObjectName(QStringLiteral("cbIconKind2"));
    general->addWidget(FlblTitle);
    general->addWidget(FedtTitle, 1);
    general->addWidget(FcbIconKind);
    general->addWidget(FcbIconKind2);
    info->addWidget(FpnlDiaryGeneralInfo);
    FedtContent = CreateFullRichTextEdit(FpnlDiaryInfo, QStringLiteral("edtContent"), QStringLiteral("C_Content"));
    info->addWidget(FedtContent, 1);
    FfraContactsCategories = TqvBaseFrame::Create<TEditInfoAssociatedInfosFrame>(FpnlDiaryInfo);
    FfraContactsCategories->setObjectName(QStringLiteral("fraContactsCategories"));
    info->addWidget(FfraContactsCategories);
    layout->addWidget(FpnlDiaryInfo, 1);

    ApplyScaledSizes();

    FedtTitle->SetDataSource(&FdsDiary);
    FcbIconKind->SetDataSource(&FdsDiary);
    FcbIconKind2->SetDataSource(&FdsDiary);
    FedtContent->SetDataSource(&FdsDiary);

    if (TOptionsNotificationMgr* options = TOptionsNotificationMgr::Sole())
        options->AttachObserver(this);
    if (TqvMultiLang* lang = TqvMultiLang::Sole())
        lang->RegisterAppLanguageChangedListener(this);
    FillIconLists();
    ApplyDefaultDiaryFont();
    RefreshDayInfo();
}

TEditDiaryFrame::~TEditDiaryFrame()
{
    if (TOptionsNotificationMgr* options = TOptionsNotificationMgr::Sole(false))
        options->DetachObserver(this);
    if (TqvMultiLang* lang = TqvMultiLang::Sole(false))
        lang->UnRegisterAppLanguageChangedListener(this);
    // Must run while FDiary is still set, because HookDiary does nothing without an entry; the
    // entry would otherwise keep callbacks into a destroyed pane.
    HookDiary(false);
    FDiary = nullptr;
    // the rich-text editor goes first: it must not write into a row going away
    delete FedtContent;
    FedtContent = nullptr;
    FdsDiary.SetDataSet(nullptr);
}

// Fills the first box with the weather pictures and the second with the mood pictures. It runs
// again after a language change, so it must be able to replace lists that are already there.
void TEditDiaryFrame::FillIconLists()
{
    for (auto [combo, kind] : {std::pair{FcbIconKind, TWeatherOrEmotionKind::woekWeather},
                               std::pair{FcbIconKind2, TWeatherOrEmotionKind::woekEmotion}}) {
        TXoImageComboItems items;
        TDiaryUtils::FillDiaryIconKindList(items, kind);
        items.DropDownRows = TUIUtils::GetBestDropDownRows(static_cast<int>(items.Items.size()));
        combo->SetItems(items);
    }
}

void TEditDiaryFrame::ApplyDefaultDiaryFont()
{
    TOptions* options = TOptions::Sole(false);
    if (!options || !FedtContent)
        return;
    TqvFont font;
    TOptionsForms::GetDefaultDiaryFont(*options, font);
    FedtContent->SetDefaultFont(font);
}

// ----- The entry

void TEditDiaryFrame::HookDiary(bool AHook)
{
    if (!FDiary)
        return;
    // Both branches use the same three callbacks. One added to the first branch needs its partner
    // in the second, or it outlives the pane.
    const TMethod scrolled(this, &TEditDiaryFrame::DiaryScrolled);
    const TMethod freed(this, &TEditDiaryFrame::DiaryFreed);
    const TMethod dateChanged(this, &TEditDiaryFrame::DiaryDateChanged);
    if (AHook) {
        FDiary->RegisterDataSetAfterScroll(scrolled);
        FDiary->FreeNotification(freed);
        FDiary->RegisterFieldOnChange(DateField, dateChanged);
    } else {
        FDiary->UnRegisterDataSetAfterScroll(scrolled);
        FDiary->RemoveFreeNotification(freed);
        FDiary->UnRegisterFieldOnChange(DateField, dateChanged);
    }
}

void TEditDiaryFrame::SetDiary(TDiary* Value)
{
    if (Value == FDiary)
        return;
    // The old entry is unhooked before FDiary changes, since HookDiary works on whatever FDiary
    // holds at the time.
    HookDiary(false);
    FDiary = Value;
    HookDiary(true);
    FdsDiary.SetDataSet(DataSetOf(FDiary));
    // Only a new entry gets the default font and paragraph attributes here, once its data set is
    // attached.
    if (FDiary && FDiary->IsNew()) {
        ApplyDefaultDiaryFont();
        FedtContent->SetDefaultParaAttributes();
    }
    FfraContactsCategories->SetInfoObject(FDiary);
    FfraContactsCategories->SetDataSource(FDiary ? &FdsDiary : nullptr);
    RefreshDayInfo();
}

void TEditDiaryFrame::DiaryScrolled(TDomainObject*)
{
    RefreshDayInfo();
}

void TEditDiaryFrame::DiaryFreed(TDomainObject*)
{
    // Clears the pointer directly instead of calling SetDiary(nullptr), which would unregister
    // callbacks on an entry that is already being freed.
    FDiary = nullptr;
    FdsDiary.SetDataSet(nullptr);
    FfraContactsCategories->SetInfoObject(nullptr);
    RefreshDayInfo();
}

void TEditDiaryFrame::DiaryDateChanged()
{
    RefreshDayInfo();
}

// ----- The day line

void TEditDiaryFrame::RefreshDayInfo()
{
    TDataSet* dataSet = DataSetOf(FDiary);
    // a new entry's row is being inserted: it counts as a row
    const bool hasRow = FDiary && dataSet && dataSet->Active() &&
                        (dataSet->State() == TDataSetState::dsInsert || !dataSet->IsEmpty());
    // Without a usable row the date stays NullDateTime, and the labels are cleared just as for an
    // entry that has no date.
    const TDateTime date = hasRow ? FDiary->Date() : NullDateTime;
    if (hasRow && date != NullDateTime) {
        FlblWeekYearMonthDayInfo->setText(TXoCalendarUtils::GetWeekYearMonthDayInfo(date));
        FlblWeekNumDayNumInfo->setText(TXoCalendarUtils::GetWeekNumDayNumInfo(date));
    } else {
        FlblWeekYearMonthDayInfo->clear();
        FlblWeekNumDayNumInfo->clear();
    }
    PlaceDayLabels();
}

// The first label is centred in the panel and the second follows it on the same top line. At 96
// pixels per inch a first label 100 wide spans 4 to 103, so the second starts at 103 + 1 + 8 =
// 112. A label taller than the panel starts at 0 rather than above its edge.
void TEditDiaryFrame::PlaceDayLabels()
{
    for (QLabel* label : {FlblWeekYearMonthDayInfo, FlblWeekNumDayNumInfo})
        label->adjustSize();
    const int top = (FpnlDayInfo->height() - FlblWeekYearMonthDayInfo->height()) / 2;
    FlblWeekYearMonthDayInfo->move(Scaled(DayLabelsLeft), qMax(0, top));
    FlblWeekNumDayNumInfo->move(FlblWeekYearMonthDayInfo->geometry().right() + 1 + Scaled(DayLabelsGap), qMax(0, top));
}

// ----- Pixels per inch

int TEditDiaryFrame::Scaled(int APixels96) const
{
    // At 144 pixels per inch the day line's 26 becomes 26 * 144 / 96 = 39.
    return TqvMsgDlgLayout::MulDiv(APixels96, PixelsPerInch(), 96);
}

// Starts from the 96-pixel constants each time, not from the current sizes, so repeated scale
// changes do not add up rounding errors.
void TEditDiaryFrame::ApplyScaledSizes()
{
    layout()->setSpacing(Scaled(PaneSpacing));
    FpnlDayInfo->setMinimumHeight(Scaled(DayInfoHeight));
    const int margin = Scaled(InfoMargin);
    FpnlDiaryInfo->layout()->setContentsMargins(margin, 0, margin, margin);
    FcbIconKind->setMinimumWidth(Scaled(IconKindWidth));
    FcbIconKind2->setMinimumWidth(Scaled(IconKindWidth));
    FfraContactsCategories->setMinimumHeight(Scaled(StripHeight));
}

void TEditDiaryFrame::ScaleChanged(int AOldPPI, int ANewPPI)
{
    TInfoCommentFrame::ScaleChanged(AOldPPI, ANewPPI);
    ApplyScaledSizes();
    PlaceDayLabels();
}

void TEditDiaryFrame::resizeEvent(QResizeEvent* AEvent)
{
    TInfoCommentFrame::resizeEvent(AEvent);
    // The labels are outside any layout, so their vertical centring has to be redone by hand.
    PlaceDayLabels();
}

void TEditDiaryFrame::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    if (AModifiedOptionsKinds.Contains(TOptionsKind::okCalendar))
        RefreshDayInfo();
}

void TEditDiaryFrame::FontChanged()
{
    // both labels take the frame's font in the day panel's text colour
    const QColor color = FpnlDayInfo->palette().color(QPalette::WindowText);
    for (QLabel* label : {FlblWeekYearMonthDayInfo, FlblWeekNumDayNumInfo}) {
        label->setFont(font());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    // The new font changes the width of the first label, so the second one has to move as well.
    RefreshDayInfo();
}

void TEditDiaryFrame::AppLanguageChanged()
{
    FillIconLists();
    RefreshDayInfo();
}

// ----- The comment pane's operations

void TEditDiaryFrame::SetInfoObject(TInfoObject* AInfoObject)
{
    TInfoCommentFrame::SetInfoObject(AInfoObject);
    // An object that is no diary entry becomes nullptr in the cast, which empties the pane.
    SetDiary(dynamic_cast<TDiary*>(AInfoObject));
    CloseRichViewDialogs();
}

void TEditDiaryFrame::SetReadOnly(bool AReadOnly)
{
    TInfoCommentFrame::SetReadOnly(AReadOnly);
    FReadOnly = AReadOnly;
    FcbIconKind->SetReadOnly(AReadOnly);
    FcbIconKind2->SetReadOnly(AReadOnly);
    FedtTitle->setReadOnly(AReadOnly);
    FedtContent->SetReadOnly(AReadOnly);
}

void TEditDiaryFrame::CloseRichViewDialogs()
{
    if (FedtContent)
        FedtContent->CloseDialogs();
}

void TEditDiaryFrame::StripHotKey()
{
    FlblTitle->setText(TqvDxBarUtils::StripHotKeyText(FlblTitle->text()));
    FfraContactsCategories->actContacts()->setText(
        TqvDxBarUtils::StripHotKeyText(FfraContactsCategories->actContacts()->text()));
    // The button copies the action's text, so the action has to be stripped first.
    FfraContactsCategories->btnContacts()->setText(FfraContactsCategories->actContacts()->text());
    FfraContactsCategories->btnFolders()->setText(
        TqvDxBarUtils::StripHotKeyText(FfraContactsCategories->btnFolders()->text()));
}

#include "moc_EditDiaryFram.cpp"
