#pragma once

// The new-version prompt: a modeless window that shows a newer release's
// version, date and notes, the download and information addresses as links,
// and the "Check for updates at startup" option. At most one prompt exists;
// Execute shows it again with the new record instead of making a second one.
// Closing the prompt frees it.
//
// Every text from the record is shown as plain text. The links open only http
// and https addresses, through the desktop's browser (TOnlineAddress).

#include "qvBaseFrm.h"
#include "qvSoftUpdates.h"

#include <QLabel>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// A clickable text link: blue, red while the mouse is over it.
class TqvPromptLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TqvPromptLinkLabel(const QString& ACaption, QWidget* AParent = nullptr);
    bool Hot() const { return FHot; }
signals:
    void Clicked();

protected:
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    void ApplyColor();
    bool FHot = false;
};

class THasNewSoftVersionPromptForm : public TqvAppWindowBaseForm {
    Q_OBJECT
public:
    explicit THasNewSoftVersionPromptForm(QWidget* AOwner = nullptr);
    ~THasNewSoftVersionPromptForm() override;

    // Shows the one prompt with the record: an existing prompt is shown
    // (restored when minimised), raised and given the record; otherwise a prompt
    // is made (owner AOwner, else the main window) and shown modeless.
    static THasNewSoftVersionPromptForm* Execute(const TLatestSoftVerInfoPtr& AInfo, QWidget* AOwner = nullptr);
    // The open prompt; nullptr when none.
    static THasNewSoftVersionPromptForm* Instance();

    const TLatestSoftVerInfoPtr& LatestSoftVerInfo() const { return FInfo; }
    // Refills every field when the record differs from the shown one.
    void SetLatestSoftVerInfo(const TLatestSoftVerInfoPtr& AInfo);

    // The controls, for tests and the end-to-end run.
    QLabel* lblTitle() const { return FlblTitle; }
    QLabel* lblLatestVer() const { return FlblLatestVer; }
    QLabel* lblReleaseDateTitle() const { return FlblReleaseDateTitle; }
    QLabel* lblReleaseDate() const { return FlblReleaseDate; }
    QLabel* lblCurrVer() const { return FlblCurrVer; }
    QPlainTextEdit* mmoReleaseNotes() const { return FmmoReleaseNotes; }
    TqvPromptLinkLabel* lblDownload() const { return FlblDownload; }
    QLineEdit* edtFileURL() const { return FedtFileURL; }
    TqvPromptLinkLabel* lblMoreInfo() const { return FlblMoreInfo; }
    QLineEdit* edtNewsURL() const { return FedtNewsURL; }
    QCheckBox* chkCheckAtStartup() const { return FchkCheckAtStartup; }
    QPushButton* btnClose() const { return FbtnClose; }

protected:
    bool event(QEvent* AEvent) override;
    void FontChanged() override;

private:
    void Fill();
    void ApplySkinColors();

    TLatestSoftVerInfoPtr FInfo;
    QLabel* FlblTitle = nullptr;
    QLabel* FlblLatestVerTitle = nullptr;
    QLabel* FlblLatestVer = nullptr;
    QLabel* FlblReleaseDateTitle = nullptr;
    QLabel* FlblReleaseDate = nullptr;
    QLabel* FlblCurrVerTitle = nullptr;
    QLabel* FlblCurrVer = nullptr;
    QLabel* FlblReleaseNotes = nullptr;
    QPlainTextEdit* FmmoReleaseNotes = nullptr;
    TqvPromptLinkLabel* FlblDownload = nullptr;
    QLineEdit* FedtFileURL = nullptr;
    TqvPromptLinkLabel* FlblMoreInfo = nullptr;
    QLineEdit* FedtNewsURL = nullptr;
    QLabel* FlblTip = nullptr;
    QCheckBox* FchkCheckAtStartup = nullptr;
    QPushButton* FbtnClose = nullptr;

    static QPointer<THasNewSoftVersionPromptForm> FInstance;
};
