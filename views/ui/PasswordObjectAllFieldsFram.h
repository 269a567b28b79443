#pragma once

// The all-fields panes of the five password-type kinds: one row per field of
// the kind, plus importance and the creation and modification times. Secret
// rows show as many "*" as the value has characters while the data file's
// option HidePasswordInView is on, and follow a change of it at once; the
// registration code is never masked. The e-mail account's pane groups its
// rows under "General", "Incoming Server" and "Outgoing Server".

#include "InfoAllFieldsFram.h"

class TPasswordObjectAllFieldsFrame : public TInfoAllFieldsFrame {
    Q_OBJECT
public:
    explicit TPasswordObjectAllFieldsFrame(QWidget* AOwner = nullptr);

    bool HidePassword() const { return FHidePassword; }
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds) override;

protected:
    // A row whose text is masked while secrets are hidden.
    int AddPasswordRow(const QString& AFieldName, const QString& ACaption);
    // Importance and the two times every pane ends with.
    void AddTrailingRows();

private:
    bool FHidePassword = true;
};

class TPasswordAllFieldsFrame : public TPasswordObjectAllFieldsFrame {
    Q_OBJECT
public:
    explicit TPasswordAllFieldsFrame(QWidget* AOwner = nullptr);
    static TDomainClass ClassGetInfoClass();
    TDomainClass GetInfoClass() const override { return ClassGetInfoClass(); }
};

class TSoftRegCodeAllFieldsFrame : public TPasswordObjectAllFieldsFrame {
    Q_OBJECT
public:
    explicit TSoftRegCodeAllFieldsFrame(QWidget* AOwner = nullptr);
    static TDomainClass ClassGetInfoClass();
    TDomainClass GetInfoClass() const override { return ClassGetInfoClass(); }
};

class TEmailAccountAllFieldsFrame : public TPasswordObjectAllFieldsFrame {
    Q_OBJECT
public:
    explicit TEmailAccountAllFieldsFrame(QWidget* AOwner = nullptr);
    static TDomainClass ClassGetInfoClass();
    TDomainClass GetInfoClass() const override { return ClassGetInfoClass(); }
    void RefreshLocalizedItems() override;

private:
    void FillAuthenticationTypeRow();
};

class TFTPAccountAllFieldsFrame : public TPasswordObjectAllFieldsFrame {
    Q_OBJECT
public:
    explicit TFTPAccountAllFieldsFrame(QWidget* AOwner = nullptr);
    static TDomainClass ClassGetInfoClass();
    TDomainClass GetInfoClass() const override { return ClassGetInfoClass(); }
};

class TFavoriteURLAllFieldsFrame : public TPasswordObjectAllFieldsFrame {
    Q_OBJECT
public:
    explicit TFavoriteURLAllFieldsFrame(QWidget* AOwner = nullptr);
    static TDomainClass ClassGetInfoClass();
    TDomainClass GetInfoClass() const override { return ClassGetInfoClass(); }
};

// Registers the five panes as the kinds' details frames (replacing the
// stand-ins) and takes them back.
void RegisterPasswordObjectAllFieldsFrames();
void UnregisterPasswordObjectAllFieldsFrames();
