/*
 * Puts the column chooser into a modal dialog with OK and Cancel. The layout is refreshed from the
 * grid before the chooser is created, because the chooser reads it while it is being built. The
 * user's choice then stays in the chooser until OK checks it, saves it into the layout and applies
 * the layout to the grid, in that order.
 */
#include "CustomizeGridColumnsFrm.h"

#include "CustomizeGridColumnsFram.h"
#include "Exception.h"
#include "qvGridViewCustomizer.h"
#include "qvUIUtils.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TCustomizeGridColumnsForm::TCustomizeGridColumnsForm(QWidget* AOwner, TGridViewSetting* AGridViewSetting,
                                                     TGridViewCustomizer* AGridViewCustomizer)
    : TqvBaseForm(AOwner), FGridViewSetting(AGridViewSetting), FGridViewCustomizer(AGridViewCustomizer)
{
    setObjectName(QStringLiteral("CustomizeGridColumnsForm"));
    setWindowTitle(QStringLiteral("Show Fields"));
    // Has to run before the frame is created. It changes the setting at once, so Cancel drops the
    // user's choice but not what was loaded here.
    if (FGridViewCustomizer && FGridViewSetting)
        FGridViewCustomizer->LoadFromGrid(FGridViewSetting);
    // Without a setting the chooser is empty and uses the table type. OK is then refused, since no
    // column is ticked.
    FFrame = TqvBaseFrame::Create<TCustomizeGridColumnsFrame>(this, FGridViewSetting, FGridViewCustomizer,
                                                              FGridViewSetting ? FGridViewSetting->GridViewType()
                                                                               : TGridViewType::gvtTable);
    FbtnOK = new QPushButton(QStringLiteral("OK"), this);
    FbtnOK->setObjectName(QStringLiteral("btnOK"));
    FbtnOK->setDefault(true);
    FbtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FbtnCancel->setObjectName(QStringLiteral("btnCancel"));
    FbtnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FbtnOK);
    buttons->addWidget(FbtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(FFrame, 1);
    layout->addLayout(buttons);
    resize(320, 400);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, &TCustomizeGridColumnsForm::OKClicked);
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TCustomizeGridColumnsForm::~TCustomizeGridColumnsForm() = default;

bool TCustomizeGridColumnsForm::Execute(TGridViewSetting* AGridViewSetting, TGridViewCustomizer* AGridViewCustomizer,
                                        QWidget* AOwner)
{
    // The pointer deletes the dialog on return, also when an exception passes through; otherwise
    // it would live on as long as its owner.
    std::unique_ptr<TCustomizeGridColumnsForm> form(TqvBaseForm::Create<TCustomizeGridColumnsForm>(
        TUIUtils::GetOwner(AOwner), AGridViewSetting, AGridViewCustomizer));
    return form->ShowModal() == mrOk;
}

void TCustomizeGridColumnsForm::OKClicked()
{
    try {
        // Aborts before anything is saved, so a refused choice leaves the setting as it was. The
        // dialog closes only after saving and applying have both succeeded.
        FFrame->CheckData();
        FFrame->SaveData();
        if (FGridViewCustomizer && FGridViewSetting)
            FGridViewCustomizer->ApplyToGrid(FGridViewSetting);
        done(mrOk);
    } catch (const EAbort&) {
        // the check said why; the dialog stays open
    } catch (...) {
        TUIUtils::HandleException(std::current_exception());
    }
}

#include "moc_CustomizeGridColumnsFrm.cpp"
