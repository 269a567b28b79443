#pragma once

// The quick actions a record kind offers on its focused record: send an
// e-mail to a contact's addresses, visit a page stored in the record, copy a
// user name, account id, password or registration code to the clipboard.
// Each kind supplies its actions through a class registered under its record
// class's name; every other kind gets TNullInfoActions. TInfoActionsBuilder
// puts them into a menu after a separator (the main window's Actions menu and
// the record list's pop-up), and binds their shortcuts to the record list, so
// they never compete with the same keys of a rich-text editor elsewhere on
// the page.
//
// Addresses go to the desktop only through TAddressOpener (web and mail
// addresses, nothing else); with the file option HidePasswordInView on, a
// password never shows in a caption.

#include "InfoObject.h"

#include <QAction>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMenu;
class QWidget;
class TContact;
class TEmailAccount;
class TFavoriteURL;
class TPassword;
class TSoftRegCode;

// Opens a web address through TAddressOpener. Its caption is the one given,
// or the address when that is empty.
class TVisitWebpageAction : public QAction {
    Q_OBJECT
public:
    TVisitWebpageAction(const QString& ACaption, const QString& AWebpage, QObject* AOwner);
    QString Webpage() const { return FWebpage; }
    // True when the address was accepted and handed to the desktop; a refused
    // address is told to the user.
    bool Execute();

private:
    QString FWebpage;
};

// Starts the mail program for one bare address (no subject, no body).
class TSendEmailAction : public QAction {
    Q_OBJECT
public:
    TSendEmailAction(const QString& ACaption, const QString& AEmailAddress, const QString& AContactTitle,
                     QObject* AOwner);
    QString EmailAddress() const { return FEmailAddress; }
    QString ContactTitle() const { return FContactTitle; }
    bool Execute();

private:
    QString FEmailAddress;
    QString FContactTitle;
};

// Puts a text on the clipboard as plain text.
class TCopyToClipboardAction : public QAction {
    Q_OBJECT
public:
    TCopyToClipboardAction(const QString& ACaption, const QString& AStr, QObject* AOwner);
    QString Str() const { return FStr; }
    void Execute();

private:
    QString FStr;
};

// The actions of one record (not owned). GetActionCount must be asked before
// CreateAction for the same category: some kinds fix there which index means
// which action.
class TInfoActions {
public:
    explicit TInfoActions(TInfoObject* AInfoObject) : FInfoObject(AInfoObject) {}
    virtual ~TInfoActions() = default;
    TInfoActions(const TInfoActions&) = delete;
    TInfoActions& operator=(const TInfoActions&) = delete;

    TInfoObject* InfoObject() const { return FInfoObject; }
    virtual int GetActionCategoryCount() = 0;
    // Empty: the category's actions go straight into the parent menu.
    virtual QString GetActionCategoryName(int ACategoryIndex);
    virtual int GetActionCount(int ACategoryIndex) = 0;
    // A new action owned by AOwner, or nullptr.
    virtual QAction* CreateAction(int ACategoryIndex, int AActionIndex, QObject* AOwner) = 0;

    // The registered actions of the record's class, made for the record; a
    // TNullInfoActions when none is registered (or no record).
    static std::unique_ptr<TInfoActions> CreateInfoActions(TInfoObject* AInfoObject);

    using TCreator = std::function<std::unique_ptr<TInfoActions>(TInfoObject*)>;
    // Registers the maker for a record class name; an empty maker removes it.
    static void RegisterInfoActions(const QString& AInfoClassName, TCreator ACreator);
    static bool IsRegistered(const QString& AInfoClassName);
    // The five kinds' classes, in their order; and taking them back.
    static void RegisterStandardInfoActions();
    static void UnregisterStandardInfoActions();

    // The caption of a copy action: "Copy to Clipboard: %s" with the value,
    // or with a mask when the value is a password and HidePasswordInView is on.
    static QString CopyCaption(const QString& AValue, bool AIsPassword);

protected:
    TInfoObject* FInfoObject;
};

// No categories, no actions.
class TNullInfoActions : public TInfoActions {
public:
    using TInfoActions::TInfoActions;
    static TInfoClass GetInfoClass() { return nullptr; }
    int GetActionCategoryCount() override { return 0; }
    int GetActionCount(int) override { return 0; }
    QAction* CreateAction(int, int, QObject*) override { return nullptr; }
};

class TContactActions : public TInfoActions {
public:
    explicit TContactActions(TInfoObject* AInfoObject);
    static TInfoClass GetInfoClass();
    int GetActionCategoryCount() override { return 2; }
    int GetActionCount(int ACategoryIndex) override;
    QAction* CreateAction(int ACategoryIndex, int AActionIndex, QObject* AOwner) override;

private:
    TContact* FContact;
    QStringList FEmailAddresses;
    QStringList FWebpages;
};

class TEmailAccountActions : public TInfoActions {
public:
    explicit TEmailAccountActions(TInfoObject* AInfoObject);
    static TInfoClass GetInfoClass();
    int GetActionCategoryCount() override { return 2; }
    int GetActionCount(int ACategoryIndex) override;
    QAction* CreateAction(int ACategoryIndex, int AActionIndex, QObject* AOwner) override;

private:
    TEmailAccount* FEmailAccount;
};

class TPasswordActions : public TInfoActions {
public:
    explicit TPasswordActions(TInfoObject* AInfoObject);
    static TInfoClass GetInfoClass();
    int GetActionCategoryCount() override { return 1; }
    int GetActionCount(int ACategoryIndex) override;
    QAction* CreateAction(int ACategoryIndex, int AActionIndex, QObject* AOwner) override;

private:
    TPassword* FPassword;
    int FCopyUserNameActionIndex = 0;
    int FCopyAccountIDActionIndex = 0;
    int FCopyPasswordActionIndex = 0;
    int FVisitLocationActionIndex = 0;
};

class TSoftRegCodeActions : public TInfoActions {
public:
    explicit TSoftRegCodeActions(TInfoObject* AInfoObject);
    static TInfoClass GetInfoClass();
    int GetActionCategoryCount() override { return 1; }
    int GetActionCount(int ACategoryIndex) override;
    QAction* CreateAction(int ACategoryIndex, int AActionIndex, QObject* AOwner) override;

private:
    TSoftRegCode* FSoftRegCode;
    int FCopyRegUserNameActionIndex = 0;
    int FCopyRegCodeActionIndex = 0;
    int FVisitSoftwareURLActionIndex = 0;
};

class TFavoriteURLActions : public TInfoActions {
public:
    explicit TFavoriteURLActions(TInfoObject* AInfoObject);
    static TInfoClass GetInfoClass();
    int GetActionCategoryCount() override { return 1; }
    int GetActionCount(int ACategoryIndex) override;
    QAction* CreateAction(int ACategoryIndex, int AActionIndex, QObject* AOwner) override;

private:
    TFavoriteURL* FFavoriteURL;
    int FCopyUserNameActionIndex = 0;
    int FCopyPasswordActionIndex = 0;
    int FVisitURLActionIndex = 0;
};

// Puts a record's actions into a menu after a separator.
class TInfoActionsBuilder {
public:
    TInfoActionsBuilder() = delete;
    // Clears as ClearInfoActions, then, for a record whose data holder has a
    // row, adds its actions (a named category as a submenu). AShortcutWidget
    // (the record list) also gets each action, whose shortcut then works
    // while the focus is in that widget or its children.
    static void BuildInfoActions(TInfoObject* AInfoObject, QMenu* AParentItem, QAction* ASepItem,
                                 QWidget* AShortcutWidget = nullptr);
    // Frees every entry after ASepItem, from the last one back; the separator
    // and what stands before it stay.
    static void ClearInfoActions(QMenu* AParentItem, QAction* ASepItem);
    // The mark of the actions made here (a dynamic property).
    static const char* InfoActionProperty();
    // Installs the builder into the main window's menus (the record list of
    // the current page gets the shortcuts); Unregister takes it back.
    static void Register();
    static void Unregister();
};
