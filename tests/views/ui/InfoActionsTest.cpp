// The record kinds' quick actions: which entries a record gets, in which
// order and with which shortcuts, how they reach the menus and the record
// list, and that only web and mail addresses ever reach the desktop.

#include "ViewsPageFileTest.h"

#include "Contact.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "InfoActions.h"
#include "Note.h"
#include "NavigatorModuleLogin.h"
#include "PasswordKinds.h"
#include "StateKeepers.h"
#include "qvAddressOpener.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Holds what the tests compare of a menu entry. The defaulted equality lets two whole lists go
// into one EXPECT_EQ, so a wrong order or an extra entry fails as well as a wrong text.
struct TEntry {
    QString Caption;
    QString Shortcut;
    bool operator==(const TEntry&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of TEntry. A failed comparison then prints "Copy to Clipboard: Robin" [Ctrl+U] instead of the
// raw bytes of the struct.
void PrintTo(const TEntry& AEntry, std::ostream* AOut)
{
    *AOut << '"' << AEntry.Caption.toStdString() << "\" [" << AEntry.Shortcut.toStdString() << ']';
}

class InfoActionsTest : public TViewsPageFileTest {
protected:
    void SetUp() override
    {
        TViewsPageFileTest::SetUp();
        // The replacement notes the address and reports success, so no browser or mail program
        // starts during a test. The lambda captures this, which is why TearDown has to put the
        // previous opener back before the fixture is destroyed.
        FPreviousOpener = TAddressOpener::SetOpener([this](const QUrl& AUrl) {
            Opened << AUrl.toString();
            return true;
        });
        // Tests switch this option on an object they share, so the value found here is written
        // back in TearDown, while the base fixture is still set up.
        FPreviousHide = General()->HidePasswordInView();
    }
    void TearDown() override
    {
        General()->SetHidePasswordInView(FPreviousHide);
        TAddressOpener::SetOpener(FPreviousOpener);
        TViewsPageFileTest::TearDown();
    }
    static TGeneralFileOptions* General() { return TFileOptions::Sole()->GeneralFileOptionsObj(); }

    // The entries after the separator of a menu built for the record.
    QList<TEntry> Build(TInfoObject* AInfoObject)
    {
        // The menu lives only for this call and takes the actions it owns with it. Captions and
        // shortcuts are therefore copied out as strings instead of returning action pointers.
        QMenu menu;
        menu.addAction(QStringLiteral("before"));
        QAction* separator = menu.addSeparator();
        TInfoActionsBuilder::BuildInfoActions(AInfoObject, &menu, separator);
        QList<TEntry> entries;
        const QList<QAction*> items = menu.actions();
        // With the items "before", separator, A, B the separator has index 1 and the loop starts
        // at 2, so the result is A, B. An entry put above the separator by mistake would be
        // missing from the list and fail the comparison.
        for (qsizetype i = items.indexOf(separator) + 1; i < items.size(); ++i)
            entries << TEntry{items[i]->text(), items[i]->shortcut().toString()};
        return entries;
    }
    QStringList Opened;

private:
    TAddressOpener::TOpener FPreviousOpener;
    bool FPreviousHide = true;
};

// Makes a record in memory with NullID as its key and does not save it. Edit mode comes before the
// fill function because that function sets fields. The caller has to keep the returned pointer,
// since the builder is handed the raw one.
template <class T> TDomainObjectPtr<T> NewRecord(const std::function<void(T&)>& AFill)
{
    TDomainObjectPtr<T> record = T::Create(NullID, false);
    record->EnsureEditMode();
    AFill(*record);
    return record;
}

} // namespace

TEST_F(InfoActionsTest, EachKindOffersItsEntriesInOrderWithTheirShortcuts)
{
    // Hiding is on for the whole table: the password is expected as asterisks, while the
    // registration code is expected in full under the same setting.
    General()->SetHidePasswordInView(true);
    auto contact = NewRecord<TContact>([](TContact& C) {
        C.SetEmail3(QStringLiteral("third@example.org"));
        C.SetBusinessWebPage(QStringLiteral("www.example.org/team"));
    });
    // The title is filled in too, yet no expected entry shows it. With no user name set, the
    // account id takes the first place under Ctrl+I, not Ctrl+U.
    auto password = NewRecord<TPassword>([](TPassword& P) {
        P.SetTitle(QStringLiteral("Bank"));
        P.SetAccountID(QStringLiteral("ACC-42"));
        P.SetPassword(QStringLiteral("s3cret"));
        P.SetLocation(QStringLiteral("https://bank.example"));
    });
    auto favorite = NewRecord<TFavoriteURL>([](TFavoriteURL& F) {
        F.SetTitle(QStringLiteral("News"));
        F.SetURL(QStringLiteral("news.example"));
    });
    auto regCode = NewRecord<TSoftRegCode>([](TSoftRegCode& R) {
        R.SetSoftwareName(QStringLiteral("Editor"));
        R.SetRegUserName(QStringLiteral("Robin"));
        R.SetRegCode(QStringLiteral("AB-12-CD"));
    });
    auto account = NewRecord<TEmailAccount>([](TEmailAccount& A) {
        A.SetEmailAddress(QStringLiteral("me@mail.example"));
        A.SetWebmailURL(QStringLiteral("https://mail.example"));
    });
    // Host, user name and password are all set, so the empty list expected for this kind comes
    // from the kind having no registered actions and not from empty fields.
    auto ftp = NewRecord<TFTPAccount>([](TFTPAccount& F) {
        F.SetHost(QStringLiteral("ftp.example"));
        F.SetUserName(QStringLiteral("anon"));
        F.SetPassword(QStringLiteral("pw"));
    });
    auto note = NewRecord<TNote>([](TNote&) {});

    struct Case {
        const char* Name;
        TInfoObject* Record;
        QList<TEntry> Expected;
    };
    const QList<Case> cases = {
        {"contact with its third address and a business page",
         contact.get(),
         {{QStringLiteral("Send E-mail to: third@example.org"), QString()},
          {QStringLiteral("Visit Web Page: www.example.org/team"), QString()}}},
        {"password without user name: the account id comes first",
         password.get(),
         {{QStringLiteral("Copy to Clipboard: ACC-42"), QStringLiteral("Ctrl+I")},
          {QStringLiteral("Copy to Clipboard: ********"), QStringLiteral("Ctrl+W")},
          {QStringLiteral("https://bank.example"), QStringLiteral("Ctrl+B")}}},
        {"favourite address with only its address", favorite.get(), {{QStringLiteral("news.example"), QStringLiteral("Ctrl+B")}}},
        {"registration code: the code itself is never masked",
         regCode.get(),
         {{QStringLiteral("Copy to Clipboard: Robin"), QStringLiteral("Ctrl+U")},
          {QStringLiteral("Copy to Clipboard: AB-12-CD"), QStringLiteral("Ctrl+R")}}},
        {"e-mail account",
         account.get(),
         {{QStringLiteral("Send E-mail to: me@mail.example"), QString()},
          {QStringLiteral("Visit Web Page: https://mail.example"), QString()}}},
        {"FTP account", ftp.get(), {}},
        {"note", note.get(), {}},
        {"no record", nullptr, {}},
    };
    // EXPECT_EQ lets the remaining rows run after a failure. The last row passes a null record,
    // which has to give an empty list.
    for (const Case& c : cases)
        EXPECT_EQ(Build(c.Record), c.Expected) << c.Name;
}

TEST_F(InfoActionsTest, PasswordsShowInCaptionsOnlyWhileTheViewShowsThem)
{
    // No address is set, so exactly two entries are due, the user name and the password. The
    // ampersand in the password is there to test the escaping of captions.
    auto favorite = NewRecord<TFavoriteURL>([](TFavoriteURL& F) {
        F.SetUserName(QStringLiteral("robin"));
        F.SetPassword(QStringLiteral("p&ss"));
    });
    // A new menu is built after each change of the option. Hidden, the four characters of p&ss
    // show as eight asterisks, so the caption does not give the length away. Shown, they become
    // p&&ss, because Qt reads a single ampersand in a menu text as the mark of a mnemonic.
    for (const bool hide : {true, false}) {
        General()->SetHidePasswordInView(hide);
        const QList<TEntry> entries = Build(favorite.get());
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries[0].Caption, QStringLiteral("Copy to Clipboard: robin"));
        EXPECT_EQ(entries[1].Caption, hide ? QStringLiteral("Copy to Clipboard: ********")
                                           : QStringLiteral("Copy to Clipboard: p&&ss"))
            << "hidden: " << hide;
        EXPECT_EQ(entries[1].Shortcut, QStringLiteral("Ctrl+W"));
    }
}

TEST_F(InfoActionsTest, ARebuildDropsThePreviousEntriesFromTheMenuAndTheList)
{
    auto first = NewRecord<TPassword>([](TPassword& P) { P.SetUserName(QStringLiteral("first")); });
    auto second = NewRecord<TContact>([](TContact& C) { C.SetEmail(QStringLiteral("second@example.org")); });
    QWidget list;
    QMenu menu;
    menu.addAction(QStringLiteral("kept"));
    QAction* separator = menu.addSeparator();

    // The list widget is passed along with the menu, so the same action is added to both and its
    // shortcut also works while the menu is closed.
    TInfoActionsBuilder::BuildInfoActions(first.get(), &menu, separator, &list);
    ASSERT_EQ(menu.actions().size(), 3);
    // QPointer becomes null when the action is destroyed. A plain pointer would dangle after the
    // rebuild and could not tell an action that was deleted from one that was merely taken out of
    // the menu.
    QPointer<QAction> copy = menu.actions().last();
    // This context limits the shortcut to the list and its children having the focus; Qt's default
    // would let it act in the whole window.
    EXPECT_EQ(copy->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    EXPECT_TRUE(list.actions().contains(copy.data()));

    // The entry count is three again, "kept", the separator and the new entry, so the former one
    // must have left the menu. The list held one action before and holds one now.
    TInfoActionsBuilder::BuildInfoActions(second.get(), &menu, separator, &list);
    EXPECT_TRUE(copy.isNull()) << "the old action is freed";
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("kept"));
    EXPECT_EQ(menu.actions()[2]->text(), QStringLiteral("Send E-mail to: second@example.org"));
    EXPECT_EQ(list.actions().size(), 1);

    // A null record clears without adding: "kept" and the separator remain, and the list is left
    // with no actions.
    TInfoActionsBuilder::BuildInfoActions(nullptr, &menu, separator, &list);
    EXPECT_EQ(menu.actions().size(), 2);
    EXPECT_TRUE(list.actions().isEmpty());
}

TEST_F(InfoActionsTest, OnlyWebAndMailAddressesReachTheDesktop)
{
    struct Case {
        const char* Address;
        const char* Opened; // nullptr: refused
    };
    const Case visits[] = {
        {"www.example.org", "http://www.example.org"},
        {"https://bank.example/login", "https://bank.example/login"},
        {"ftp://files.example", "ftp://files.example"},
        {"file:/etc/passwd", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"javascript:alert(1)", nullptr},
    };
    for (const Case& c : visits) {
        // Both lists gather over the whole test, so they are emptied for each row; otherwise a
        // message from one refused address would be counted again for the next.
        Opened.clear();
        Messages.clear();
        TVisitWebpageAction action(QString(), QString::fromUtf8(c.Address), nullptr);
        action.trigger();
        if (c.Opened) {
            EXPECT_EQ(Opened, QStringList{QString::fromUtf8(c.Opened)}) << c.Address;
            EXPECT_TRUE(Messages.isEmpty()) << c.Address;
        } else {
            EXPECT_TRUE(Opened.isEmpty()) << c.Address;
            // A refusal has to be told to the user once, and the text has to name the address.
            // ASSERT guards the access to the first message below.
            ASSERT_EQ(Messages.size(), 1) << c.Address;
            EXPECT_TRUE(Messages[0].contains(QString::fromUtf8(c.Address))) << Messages[0].toStdString();
        }
    }
    // In a mailto address a question mark starts further header fields, and a line break could add
    // a header such as Bcc. Both rows are therefore refused as a whole instead of being shortened
    // to the part in front.
    const Case mails[] = {
        {"robin@example.org", "mailto:robin@example.org"},
        {"robin@example.org?subject=x&body=y", nullptr},
        {"robin@example.org\nBcc: all@example.org", nullptr},
    };
    for (const Case& c : mails) {
        Opened.clear();
        Messages.clear();
        // The name handed over here does not appear in the expected address, which is mailto:
        // followed by the plain address.
        TSendEmailAction action(QString(), QString::fromUtf8(c.Address), QStringLiteral("Robin"), nullptr);
        action.trigger();
        EXPECT_EQ(Opened, c.Opened ? QStringList{QString::fromUtf8(c.Opened)} : QStringList{}) << c.Address;
        EXPECT_EQ(Messages.size(), c.Opened ? 0 : 1) << c.Address;
    }
}

TEST_F(InfoActionsTest, CopyPutsThePlainValueOnTheClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard belongs to the whole desktop session, so the text found there is kept and put
    // back at the end.
    const QString previous = clipboard->text();
    // With hiding on, the caption consists of asterisks, so a copy taken from the caption would
    // fail. The value must also keep its single ampersand, not the doubled one used for captions.
    General()->SetHidePasswordInView(true);
    auto password = NewRecord<TPassword>([](TPassword& P) { P.SetPassword(QStringLiteral("s3cret & more")); });
    QMenu menu;
    QAction* separator = menu.addSeparator();
    TInfoActionsBuilder::BuildInfoActions(password.get(), &menu, separator);
    ASSERT_EQ(menu.actions().size(), 2);
    menu.actions()[1]->trigger();
    EXPECT_EQ(clipboard->text(), QStringLiteral("s3cret & more"));
    clipboard->setText(previous);
}

TEST_F(InfoActionsTest, UnregisteredKindsGetTheNullActions)
{
    auto note = NewRecord<TNote>([](TNote&) {});
    // A kind without registered actions gets an object that offers nothing, not a null pointer, so
    // the category count can be asked without a check.
    std::unique_ptr<TInfoActions> actions = TInfoActions::CreateInfoActions(note.get());
    EXPECT_NE(dynamic_cast<TNullInfoActions*>(actions.get()), nullptr);
    EXPECT_EQ(actions->GetActionCategoryCount(), 0);
    // These five are the kinds that gave entries in the table test above; the FTP account gave
    // none and is expected not to be registered.
    for (TInfoClass infoClass : {TContact::InfoClass(), TPassword::InfoClass(), TSoftRegCode::InfoClass(),
                                 TEmailAccount::InfoClass(), TFavoriteURL::InfoClass()})
        EXPECT_TRUE(TInfoActions::IsRegistered(infoClass->ClassName())) << infoClass->ClassName().toStdString();
    EXPECT_FALSE(TInfoActions::IsRegistered(TFTPAccount::InfoClass()->ClassName()));
}

// What a test registers (the record kinds' actions, the module log-in hooks)
// is put back by the test programs' state restore, as every registry is.
TEST(InfoActionsStateTest, RegistrationsAndHooksArePutBackByTheStateRestore)
{
    const QString kind = QStringLiteral("TNoSuchKindForTheRestore");
    // SetLogin returns the hook it replaces, and that is how the hook is read here: an empty one
    // goes in, the old one comes out and is put straight back. What is kept for the later
    // comparison is whether a hook was set at all.
    TNavigatorModuleLogin::TLogin before = TNavigatorModuleLogin::SetLogin({});
    const bool askedBefore = static_cast<bool>(before);
    TNavigatorModuleLogin::SetLogin(before);
    EXPECT_FALSE(TInfoActions::IsRegistered(kind));

    // Restore goes back to the state found by Save, so Save has to come before the registration
    // and the two hooks.
    TStateKeepers::Save();
    TInfoActions::RegisterInfoActions(kind, [](TInfoObject* AInfoObject) {
        return std::unique_ptr<TInfoActions>(std::make_unique<TNullInfoActions>(AInfoObject));
    });
    TNavigatorModuleLogin::SetLogin([](TXoModuleKind, QWidget*) { return false; });
    TNavigatorModuleLogin::SetNeedsLogIn([](TXoModuleKind) { return true; });
    // Proves that the registration took effect. Without this, the check after Restore would also
    // pass if nothing had ever been registered.
    ASSERT_TRUE(TInfoActions::IsRegistered(kind));
    TStateKeepers::Restore();

    EXPECT_FALSE(TInfoActions::IsRegistered(kind));
    // Read by swapping again, then put back, so the check itself leaves no change behind.
    TNavigatorModuleLogin::TLogin login = TNavigatorModuleLogin::SetLogin({});
    EXPECT_EQ(static_cast<bool>(login), askedBefore);
    TNavigatorModuleLogin::SetLogin(login);
    TNavigatorModuleLogin::TNeedsLogIn needs = TNavigatorModuleLogin::SetNeedsLogIn({});
    // The hook may be empty, so it is tested before it is called. The test's own hook answers true
    // for every kind, so it would be noticed here if it had survived.
    EXPECT_FALSE(needs && needs(TXoModuleKind::mkDiary)) << "the test's hook is gone";
    TNavigatorModuleLogin::SetNeedsLogIn(needs);
}
