#pragma once

// The two questions about a recurring event: open one occurrence or the
// series ("Open Recurring Item"), and delete one occurrence or the series
// ("Confirm Delete"). Each shows the event's name above the prompt and two
// radio buttons; a double click on either button answers OK with it.

#include "QueryDeleteEventKind.h"
#include "qvBaseFrm.h"

class QLabel;
class QPushButton;
class QRadioButton;

enum class TEditEventKind { eekEvent, eekEventItem };

// The common layout of both questions.
class TQueryEventKindFormBase : public TqvBaseForm {
    Q_OBJECT
public:
    QLabel* lblEventName() const { return FlblEventName; }
    QLabel* lblPrompt() const { return FlblPrompt; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

protected:
    // AItemName and ASeriesName name the occurrence's and the series' buttons;
    // the series' button is checked.
    TQueryEventKindFormBase(QWidget* AOwner, const QString& ACaption, const QString& AEventName, const QString& APrompt,
                            const char* AItemName, const QString& AItemCaption, const char* ASeriesName,
                            const QString& ASeriesCaption);
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    QRadioButton* FrbItem;
    QRadioButton* FrbSeries;

private:
    QLabel* FlblEventName;
    QLabel* FlblPrompt;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};

class TQueryEditEventKindForm : public TQueryEventKindFormBase {
    Q_OBJECT
public:
    TQueryEditEventKindForm(QWidget* AOwner, const QString& AEventName);

    // Asks; on OK AEditKind is the answer. False on Cancel (AEditKind unchanged).
    static bool Execute(const QString& AEventName, TEditEventKind& AEditKind, QWidget* AOwner = nullptr);

    QRadioButton* rbEditEventItem() const { return FrbItem; }
    QRadioButton* rbEditEvent() const { return FrbSeries; }
};

// The dialog behind the shell's question TQueryDeleteEventKindForm (which
// the reminder window and the event list ask): InstallAsker installs it.
class TQueryDeleteEventKindDialog : public TQueryEventKindFormBase {
    Q_OBJECT
public:
    TQueryDeleteEventKindDialog(QWidget* AOwner, const QString& AEventName);

    // Asks; on OK ADeleteKind is the answer (dekEventItem or dekEvent). False
    // on Cancel (ADeleteKind unchanged).
    static bool Execute(const QString& AEventName, TDeleteEventKind& ADeleteKind, QWidget* AOwner = nullptr);
    // Makes this dialog the shell's question (Cancel answers dekCancel).
    static void InstallAsker();

    QRadioButton* rbDeleteEventItem() const { return FrbItem; }
    QRadioButton* rbDeleteEvent() const { return FrbSeries; }
};
