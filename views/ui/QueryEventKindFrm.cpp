/*
 * Builds and runs the two modal questions about a recurring event. The base class lays out the
 * name, the prompt, the two radio buttons and OK/Cancel; the derived classes supply only texts and
 * object names. The static Execute of each creates its form, shows it, and reads the occurrence
 * button after an OK, so the answer lives in the radio buttons until the form is destroyed. The
 * delete question can also be installed as a callback, which folds Cancel into the returned kind.
 */
#include "QueryEventKindFrm.h"

#include "qvUIUtils.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

TQueryEventKindFormBase::TQueryEventKindFormBase(QWidget* AOwner, const QString& ACaption, const QString& AEventName,
                                                 const QString& APrompt, const char* AItemName,
                                                 const QString& AItemCaption, const char* ASeriesName,
                                                 const QString& ASeriesCaption)
    : TqvBaseForm(AOwner)
{
    setWindowTitle(ACaption);
    FlblEventName = new QLabel(this);
    FlblEventName->setObjectName(QStringLiteral("lblEventName"));
    // Event names are user text; plain format shows markup such as "<b>" literally instead of
    // interpreting it.
    FlblEventName->setTextFormat(Qt::PlainText);
    FlblEventName->setFont(QApplication::font("QMenu"));
    FlblEventName->setText(AEventName);
    FlblPrompt = new QLabel(APrompt, this);
    FlblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    FlblPrompt->setWordWrap(true);
    FrbItem = new QRadioButton(AItemCaption, this);
    FrbItem->setObjectName(QString::fromLatin1(AItemName));
    FrbSeries = new QRadioButton(ASeriesCaption, this);
    FrbSeries->setObjectName(QString::fromLatin1(ASeriesName));
    // Radio buttons with the same parent exclude each other, so one is checked at any time and
    // Execute needs to test only the occurrence's button.
    FrbSeries->setChecked(true);
    FbtnOK = new QPushButton(QStringLiteral("OK"), this);
    FbtnOK->setObjectName(QStringLiteral("btnOK"));
    FbtnOK->setDefault(true);
    FbtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FbtnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Without this, Cancel would become the default button on receiving focus; this way OK remains
    // the default.
    FbtnCancel->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FlblEventName);
    layout->addWidget(FlblPrompt);
    layout->addSpacing(6);
    layout->addWidget(FrbItem);
    layout->addWidget(FrbSeries);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FbtnOK);
    buttons->addWidget(FbtnCancel);
    layout->addLayout(buttons);
    setFixedWidth(360);

    // QRadioButton has no double-click signal, so eventFilter watches both buttons for it.
    FrbItem->installEventFilter(this);
    FrbSeries->installEventFilter(this);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

bool TQueryEventKindFormBase::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonDblClick && (AWatched == FrbItem || AWatched == FrbSeries)) {
        // Checked before done(), because Execute reads the buttons as soon as the modal loop ends.
        // The event is then consumed, so the button does not process it as well.
        static_cast<QRadioButton*>(AWatched)->setChecked(true);
        done(mrOk);
        return true;
    }
    return TqvBaseForm::eventFilter(AWatched, AEvent);
}

TQueryEditEventKindForm::TQueryEditEventKindForm(QWidget* AOwner, const QString& AEventName)
    : TQueryEventKindFormBase(AOwner, QStringLiteral("Open Recurring Item"), AEventName,
                              QStringLiteral("is a recurring event. Do you want to open only this occurrence or the "
                                             "series?"),
                              "rbEditEventItem", QStringLiteral("Open this &occurrence"), "rbEditEvent",
                              QStringLiteral("Open the &series"))
{
    setObjectName(QStringLiteral("QueryEditEventKindForm"));
}

bool TQueryEditEventKindForm::Execute(const QString& AEventName, TEditEventKind& AEditKind, QWidget* AOwner)
{
    // The smart pointer destroys the form on every way out, even when it has a Qt owner; it must
    // outlive the reading of the radio button below.
    std::unique_ptr<TQueryEditEventKindForm> form(
        TqvBaseForm::Create<TQueryEditEventKindForm>(TUIUtils::GetOwner(AOwner), AEventName));
    // Whatever closes the form other than OK or a double click on a choice counts as a refusal,
    // and the caller's variable is not written.
    if (form->ShowModal() != mrOk)
        return false;
    AEditKind = form->rbEditEventItem()->isChecked() ? TEditEventKind::eekEventItem : TEditEventKind::eekEvent;
    return true;
}

TQueryDeleteEventKindDialog::TQueryDeleteEventKindDialog(QWidget* AOwner, const QString& AEventName)
    : TQueryEventKindFormBase(AOwner, QStringLiteral("Confirm Delete"), AEventName,
                              QStringLiteral("is a recurring event. Do you want to delete all occurrences of the "
                                             "recurring event, or just this one?"),
                              "rbDeleteEventItem", QStringLiteral("Delete this &occurrence"), "rbDeleteEvent",
                              QStringLiteral("Delete the &series"))
{
    setObjectName(QStringLiteral("QueryDeleteEventKindForm"));
}

bool TQueryDeleteEventKindDialog::Execute(const QString& AEventName, TDeleteEventKind& ADeleteKind, QWidget* AOwner)
{
    std::unique_ptr<TQueryDeleteEventKindDialog> form(
        TqvBaseForm::Create<TQueryDeleteEventKindDialog>(TUIUtils::GetOwner(AOwner), AEventName));
    if (form->ShowModal() != mrOk)
        return false;
    // Only the occurrence's button is asked; if it is not checked, the series is meant.
    ADeleteKind = form->rbDeleteEventItem()->isChecked() ? TDeleteEventKind::dekEventItem : TDeleteEventKind::dekEvent;
    return true;
}

void TQueryDeleteEventKindDialog::InstallAsker()
{
    TQueryDeleteEventKindForm::SetAsker([](const QString& AEventName) {
        // The initial value is only a placeholder: it is returned only after Execute has
        // overwritten it, and a refusal returns dekCancel instead.
        TDeleteEventKind kind = TDeleteEventKind::dekEvent;
        return Execute(AEventName, kind) ? kind : TDeleteEventKind::dekCancel;
    });
}

#include "moc_QueryEventKindFrm.cpp"
