/*
 * Manages one modeless window with a tab for each record kind from FirstInfoTypeID to
 * LastInfoTypeID, and creates the list inside a tab only when that tab is first shown. GetForm
 * returns the existing window turned to the kind asked for, or makes one if a data file is open.
 * TheForm holds the shared pointer, which FreeForm and the destructor both clear. Each sheet
 * carries its kind as a property, and the lookups go by that property instead of the tab's index.
 */
#include "RecentlyVisitedRecordsFrm.h"

#include "InfoObject.h"
#include "InfoTypeIDs.h"
#include "InfoTypes.h"
#include "Options.h"
#include "OptionsForms.h"
#include "RecentlyVisitedRecordsFram.h"
#include "XoDBFileBase.h"
#include "qvErrorReport.h"
#include "qvMultiLang.h"
#include "qvUIUtils.h"

#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Returns a reference so that the callers can assign the pointer as well as read it.
TRecentlyVisitedRecordsForm*& TheForm()
{
    static TRecentlyVisitedRecordsForm* form = nullptr;
    return form;
}

const char* const InfoTypeIDProperty = "infoTypeID";

} // namespace

TRecentlyVisitedRecordsForm::TRecentlyVisitedRecordsForm(QWidget* AOwner, int32_t AInfoTypeID) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("RecentlyVisitedRecordsForm"));
    setWindowTitle(QStringLiteral("Recently Visited Records"));
    setModal(false);
    FpcMain = new QTabWidget(this);
    FpcMain->setObjectName(QStringLiteral("pcMain"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FpcMain);

    {
        // the tabs are filled as they are first shown, not while they are made
        const QSignalBlocker blocker(FpcMain);
        for (int32_t kind = FirstInfoTypeID; kind <= LastInfoTypeID; ++kind) {
            // Made without a parent; addTab hands the sheet to the tab widget, which then owns it.
            auto* sheet = new QWidget;
            sheet->setObjectName(QStringLiteral("tsInfoType%1").arg(kind));
            sheet->setProperty(InfoTypeIDProperty, kind);
            auto* sheetLayout = new QVBoxLayout(sheet);
            sheetLayout->setContentsMargins(0, 0, 0, 0);
            const TInfoClass infoClass = TInfoTypeMgr::GetInfoClass(kind);
            FpcMain->addTab(sheet, infoClass ? infoClass->InfoTypePluralName() : QString());
        }
        SelectInfoType(AInfoTypeID);
        // With the signals blocked, and the handler connected only further down, selecting a tab
        // fills nothing, so the first one is filled by hand.
        FillSheet(FpcMain->currentIndex());
    }
    // 484 x 362, widened to show the list's columns side by side in the
    // program's font; the bounds the user left it at win
    int width = 484;
    // FrameOf gives nullptr for a kind without a tab, and the width stays 484. A list that needs
    // 634 makes it 634. The stored bounds are loaded after the resize so that they can replace it.
    if (const TRecentlyVisitedRecordsFrame* frame = FrameOf(AInfoTypeID))
        width = std::max(width, frame->BestWidth());
    resize(width, 362);
    if (TOptions* options = TOptions::Sole(false))
        TOptionsForms::LoadFormBoundsByOptions(*options, this);
    TUIUtils::ConnectGuarded(FpcMain, &QTabWidget::currentChanged, this, [this](int AIndex) {
        try {
            FillSheet(AIndex);
        } catch (...) {
            TUIUtils::HandleException(std::current_exception());
        }
    });
}

TRecentlyVisitedRecordsForm::~TRecentlyVisitedRecordsForm()
{
    try {
        if (TOptions* options = TOptions::Sole(false))
            TOptionsForms::SaveFormBoundsToOptions(*options, this);
    } catch (...) {
        ReportHandledError(QStringLiteral("storing the bounds of the recently visited records"));
    }
    // FreeForm has already cleared the pointer before it deletes; this covers a window destroyed
    // in any other way.
    if (TheForm() == this)
        TheForm() = nullptr;
}

TRecentlyVisitedRecordsForm* TRecentlyVisitedRecordsForm::GetForm(int32_t AInfoTypeID)
{
    if (TRecentlyVisitedRecordsForm* form = TheForm()) {
        form->SelectInfoType(AInfoTypeID);
        return form;
    }
    // The data file is checked only when a window has to be made. Callers must expect nullptr when
    // none is open.
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    if (!dbFile || !dbFile->Active())
        return nullptr;
    TheForm() = TqvBaseForm::Create<TRecentlyVisitedRecordsForm>(nullptr, AInfoTypeID);
    return TheForm();
}

void TRecentlyVisitedRecordsForm::FreeForm()
{
    TRecentlyVisitedRecordsForm* form = TheForm();
    // Cleared before the deletion, so Instance does not return a window that is being destroyed.
    TheForm() = nullptr;
    delete form;
}

TRecentlyVisitedRecordsForm* TRecentlyVisitedRecordsForm::Instance()
{
    return TheForm();
}

void TRecentlyVisitedRecordsForm::SelectInfoType(int32_t AInfoTypeID)
{
    if (QWidget* current = FpcMain->currentWidget();
        current && current->property(InfoTypeIDProperty).toInt() == AInfoTypeID)
        return;
    for (int i = 0; i < FpcMain->count(); ++i) {
        if (FpcMain->widget(i)->property(InfoTypeIDProperty).toInt() == AInfoTypeID) {
            // Once the constructor has connected currentChanged, this also fills the tab through
            // FillSheet. A kind without a tab leaves the selection as it was.
            FpcMain->setCurrentIndex(i);
            return;
        }
    }
}

void TRecentlyVisitedRecordsForm::FillSheet(int AIndex)
{
    QWidget* sheet = FpcMain->widget(AIndex);
    // Leaves a tab that already has its list alone, so coming back to it does not query again. An
    // index of -1 has no sheet and ends here too.
    if (!sheet || sheet->findChild<TRecentlyVisitedRecordsFrame*>())
        return;
    auto* frame = TqvBaseFrame::Create<TRecentlyVisitedRecordsFrame>(sheet, sheet->property(InfoTypeIDProperty).toInt());
    sheet->layout()->addWidget(frame);
    frame->show();
}

// The result is nullptr both for a kind without a tab and for a tab that has not been shown yet.
TRecentlyVisitedRecordsFrame* TRecentlyVisitedRecordsForm::FrameOf(int32_t AInfoTypeID) const
{
    for (int i = 0; i < FpcMain->count(); ++i) {
        QWidget* sheet = FpcMain->widget(i);
        if (sheet->property(InfoTypeIDProperty).toInt() == AInfoTypeID)
            return sheet->findChild<TRecentlyVisitedRecordsFrame*>();
    }
    return nullptr;
}

void TRecentlyVisitedRecordsForm::EndLocalize()
{
    TqvBaseForm::EndLocalize();
    TqvMultiLang* lang = TqvMultiLang::Sole();
    if (lang->CurrIsSimplChineseLanguage())
        setWindowTitle(QStringLiteral("最近访问记录"));
    else if (lang->CurrIsTradChineseLanguage())
        setWindowTitle(QStringLiteral("最近訪問記錄"));
    else
        setWindowTitle(QStringLiteral("Recently Visited Records"));
}

#include "moc_RecentlyVisitedRecordsFrm.cpp"
