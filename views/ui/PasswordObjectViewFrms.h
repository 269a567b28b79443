#pragma once

// The record-list pages of the five password-type kinds (passwords, software
// registration codes, e-mail accounts, FTP accounts and favourite web
// addresses). They share the masking of secrets: while the data file's option
// HidePasswordInView is on, every secret column shows as many "*" as the
// value has characters; a change of the option (announced as okHidePassword)
// repaints open pages at once. The registration code is never masked.

#include "InfoViewBaseFrm.h"

#include <QMenu> // the base page keeps a guarded menu

// The open data file's HidePasswordInView; true (hide) while no file's
// options are loaded.
bool HidePasswordInViewOption();

class TPasswordObjectViewBaseForm : public TInfoViewBaseForm {
    Q_OBJECT
public:
    explicit TPasswordObjectViewBaseForm(QWidget* AOwner = nullptr);
    TPasswordObjectViewBaseForm(QWidget* AOwner, TqvGridViewKind AMainViewKind);

    // Runs once the page is complete (its shared columns added).
    virtual void AfterCreated() {}

    bool HidePassword() const { return FHidePassword; }
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds) override;

    // The column of the table view bound to the field; nullptr when none.
    TqvGridItem* ColumnOfField(const QString& AFieldName) const;

protected:
    // The icon, attachment-flag and priority columns every list starts with.
    void AddLeadingColumns();
    TqvGridItem* AddColumn(const QString& AFieldName, const QString& ACaption, int AWidth, bool AVisible = true);
    // A column whose text is masked while secrets are hidden.
    TqvGridItem* AddPasswordColumn(const QString& AFieldName, const QString& ACaption, int AWidth);
    // A yes/no column shown as a check box.
    TqvGridItem* AddCheckColumn(const QString& AFieldName, const QString& ACaption, int AWidth);
    // The categories and creator columns every list ends with.
    void AddTrailingColumns();

private:
    void RepaintList();

    bool FHidePassword = true;
};

class TPasswordViewForm : public TPasswordObjectViewBaseForm {
    Q_OBJECT
public:
    explicit TPasswordViewForm(QWidget* AOwner = nullptr);
    TInfoClass GetInfoClass() const override;
    static TInfoViewFormClass ClassType();
};

class TSoftRegCodeViewForm : public TPasswordObjectViewBaseForm {
    Q_OBJECT
public:
    explicit TSoftRegCodeViewForm(QWidget* AOwner = nullptr);
    TInfoClass GetInfoClass() const override;
    static TInfoViewFormClass ClassType();
};

// The e-mail accounts' table is banded: "General", "Incoming Server" and
// "Outgoing Server" above the column captions. The user moves the bands by
// dragging their captions; the band of the icon column stays first. The page's
// stored layout keeps the columns band by band, so the order comes back.
class TEmailAccountViewForm : public TPasswordObjectViewBaseForm {
    Q_OBJECT
public:
    explicit TEmailAccountViewForm(QWidget* AOwner = nullptr);
    TInfoClass GetInfoClass() const override;
    static TInfoViewFormClass ClassType();
    void AppLanguageChanged() override;
    void AfterCreated() override;

    TqvGridBand* GeneralBand() const { return FGeneralBand; }
    TqvGridBand* IncomingBand() const { return FIncomingBand; }
    TqvGridBand* OutgoingBand() const { return FOutgoingBand; }

private:
    // Every column goes into its server's band, the others into "General".
    void PlaceColumnsInBands();
    // After the user moved a band: the band holding the icon column goes back to position 0.
    void KeepIconBandFirst();
    void SetBandCaptions();

    TqvGridBand* FGeneralBand = nullptr;
    TqvGridBand* FIncomingBand = nullptr;
    TqvGridBand* FOutgoingBand = nullptr;

    // The texts of the authentication-type column, in the current language.
    void FillAuthenticationTypeList();
};

class TFTPAccountViewForm : public TPasswordObjectViewBaseForm {
    Q_OBJECT
public:
    explicit TFTPAccountViewForm(QWidget* AOwner = nullptr);
    TInfoClass GetInfoClass() const override;
    static TInfoViewFormClass ClassType();
};

class TFavoriteURLViewForm : public TPasswordObjectViewBaseForm {
    Q_OBJECT
public:
    explicit TFavoriteURLViewForm(QWidget* AOwner = nullptr);
    TInfoClass GetInfoClass() const override;
    static TInfoViewFormClass ClassType();
};

// Registers the five pages for their kinds (replacing the stand-ins) and
// takes them back.
void RegisterPasswordObjectViewForms();
void UnregisterPasswordObjectViewForms();
