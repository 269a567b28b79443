// The ads area of the main window's status bar: panel 0 the status text,
// panel 1 the downloaded ads (AdCtrl1), panel 2 the product link (AdCtrl2).

#include "MainFrm.h"

#include "Format.h"
#include "Local.h"
#include "XoMultiLang.h"
#include "qvAdCenter.h"
#include "qvAdControl.h"
#include "qvOfficeTheme.h"
#include "qvStrUtils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>

namespace {

constexpr int StatusTextWidth = 250;
constexpr int ProductLinkSeconds = 300;
// The hover colour of the ad links: red (a TColor).
constexpr TColor AdHoverColor = 255;

QWidget* MakeAdPanel(QStatusBar* AStatusBar, const QString& AName, TqvAdControl* AControl)
{
    auto* panel = new QWidget(AStatusBar);
    panel->setObjectName(AName);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    AControl->setParent(panel);
    // the link as wide as its text, at the panel's left
    layout->addWidget(AControl);
    layout->addStretch(1);
    return panel;
}

} // namespace

void TMainForm::BuildAdPanels()
{
    FAdCtrl1 = new TqvAdControl(FsbMain);
    FAdCtrl1->setObjectName(QStringLiteral("AdCtrl1"));
    QStringList texts;
    QStringList urls;
    QVector<int32_t> seconds;
    TqvAdCenter::Sole()->GetInlineAds(texts, urls, seconds);
    FAdCtrl1->SetAds(texts, urls, seconds);
    // 2. Panel 0 (the status text, added first) is 250 pixels wide.
    FStatusText->setMinimumWidth(StatusTextWidth);
    FAdPanel1 = MakeAdPanel(FsbMain, QStringLiteral("sbMainPanel1"), FAdCtrl1);
    FsbMain->addWidget(FAdPanel1, 1);
    FAdCtrl2 = new TqvAdControl(FsbMain);
    FAdCtrl2->setObjectName(QStringLiteral("AdCtrl2"));
    FAdPanel2 = MakeAdPanel(FsbMain, QStringLiteral("sbMainPanel2"), FAdCtrl2);
    FsbMain->addWidget(FAdPanel2, 0);
    UpdateAdPanels();
    UpdateProductLink();
    SkinChangedAds();
}

void TMainForm::UpdateAdPanels()
{
    const bool hasAd = FAdCtrl1->HasAdToShow();
    // panel 0 fixed while an ad shows, else it takes the free width
    FStatusTextFixed = hasAd;
    if (hasAd)
        FStatusText->setFixedWidth(StatusTextWidth);
    else {
        FStatusText->setMinimumWidth(StatusTextWidth);
        FStatusText->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    FsbMain->removeWidget(FStatusText);
    FsbMain->insertWidget(0, FStatusText, hasAd ? 0 : 1);
    FStatusText->show();
    FAdPanel1->setVisible(hasAd);
}

void TMainForm::UpdateProductLink()
{
    if (!FAdCtrl2)
        return;
    const QString text = TStrUtils::StripHotkey(
        Format(TXoRSStore::Sole()->VisitSoftwareWebsiteFmt(), TXoRSStore::Sole()->CorvellanPIMProductName()));
    FAdCtrl2->SetAds({text}, {TLocal::Sole()->CorvellanPIMWebsiteURL()}, {ProductLinkSeconds});
    FAdPanel2->setFixedWidth(FAdCtrl2->GetBestSize(QApplication::font("QMenu")));
}

void TMainForm::SkinChangedAds()
{
    const TColor text = TqvLookAndFeel::Painter().FooterTextColor;
    for (TqvAdControl* control : FsbMain->findChildren<TqvAdControl*>()) {
        control->SetNormalColor(text);
        control->SetHoverColor(AdHoverColor);
    }
}

void TMainForm::AddAds(const QStringList& AdTexts, const QStringList& AdURLs,
                       const QVector<int32_t>& AdDisplaySecondsArray)
{
    if (!FAdCtrl1 || FFinalized)
        return;
    FAdCtrl1->AddAds(AdTexts, AdURLs, AdDisplaySecondsArray);
    UpdateAdPanels();
}
