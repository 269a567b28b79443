// Records cut or copied and pasted again keep what hangs on them: a series
// its changed and deleted occurrences, a contact its reminding birthday.

#include "Contact.h"
#include "DomainClipboard.h"
#include "Event.h"
#include "EventItem.h"
#include "PasteInfoObjectMgr.h"
#include "SharedFileFixture.h"
#include "qvDateUtils.h"

#include <gtest/gtest.h>

namespace {

class SharedFileClipboardTest : public TSharedFileFixture {
protected:
    static TDomainClipboard& Clipboard() { return *TDomainClipboard::Sole(); }
    // Pastes the way the program does, with the paste manager's BeforePaste run on the object. The
    // result tells whether the paste took place.
    static bool Paste(TDomainClass AClass)
    {
        return Clipboard().Paste(
            AClass, [](TDomainObject* AObject) { TPasteInfoObjectMgr::Sole()->BeforePaste(AObject); }, nullptr);
    }
    // The key the last paste of the kind gave.
    int32_t NewestKey(const QString& ATable) { return AdminScalar("SELECT MAX(C_ID) FROM " + ATable).toInt(); }
    // Expects an object that was deleted once already and so lies in the recycle bin. It is loaded
    // again by its key, and the second Delete removes its row. DomainClassType lets this work for
    // any kind of record.
    static void RemoveForGood(TDomainObject& AObject)
    {
        TDomainObjectPtr<> reloaded = AObject.DomainClassType()->Create(AObject.Key(), false);
        reloaded->Delete();
    }
};

TEST_F(SharedFileClipboardTest, APastedSeriesCarriesItsChangedAndDeletedOccurrences)
{
    const TSeries& series = Series();
    const struct {
        const char* Name;
        std::function<void(TEvent&)> Take;
    } cases[] = {
        {"cut", [](TEvent& E) { ASSERT_TRUE(Clipboard().Cut(&E, nullptr)); }},
        {"copied", [](TEvent& E) { Clipboard().Copy(&E); }},
        {"copied, then the original removed for good",
         [](TEvent& E) {
             // The copy is taken while the series still exists. After that its rows are removed,
             // so the paste can only succeed if the clipboard itself holds the occurrences.
             Clipboard().Copy(&E);
             E.Delete();
             RemoveForGood(E);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoginAs(AliceID);
        {
            // The event goes out of scope before the paste, so the clipboard cannot lean on the
            // caller's object.
            TDomainObjectPtr<TEvent> event = TEvent::Create(series.Key, false);
            c.Take(*event);
        }
        ASSERT_TRUE(Paste(TEvent::ClassType()));
        const int32_t key = NewestKey(QStringLiteral("T_Event"));
        // NewestKey takes the highest C_ID. If the paste had added no row, this could be the
        // original's key and the checks below would pass on the wrong event.
        ASSERT_NE(key, series.Key);

        EXPECT_EQ(AdminScalar(QStringLiteral("SELECT C_HasSpecialItem FROM T_Event WHERE C_ID = %1").arg(key)),
                  QVariant(1));
        // Two rows for three special occurrences: the moved and the silent one have a row each,
        // the deleted one has none and is checked through ItemDeleted.
        EXPECT_EQ(AdminCount(QStringLiteral("T_EventItem WHERE C_EventID = %1").arg(key)), 2);
        TDomainObjectPtr<TEvent> pasted = TEvent::Create(key, false);
        ASSERT_TRUE(pasted->ContainsSpecialItem(series.Moved));
        EXPECT_EQ(pasted->GetSpecialItem(series.Moved)->Content(), series.MovedSubject);
        // An occurrence is looked up by its original start, not by its new one: 14 January at 9:00
        // is the key, 11:00 the time it was moved to.
        EXPECT_TRUE(
            TDateUtils::SameDateTime(pasted->GetSpecialItem(series.Moved)->StartTime(), series.Moved + 2 / 24.0));
        ASSERT_TRUE(pasted->ContainsSpecialItem(series.Silent));
        EXPECT_EQ(pasted->GetSpecialItem(series.Silent)->RemindType(), TRemindType::rtNoRemind);
        EXPECT_TRUE(pasted->ItemDeleted(series.Deleted));
        EXPECT_FALSE(pasted->ItemDeleted(series.Moved));
        // The original's occurrences are its own still (or gone with it).
        const int originals = AdminCount(QStringLiteral("T_EventItem WHERE C_EventID = %1").arg(series.Key));
        // Asks the file whether the original's row still exists and expects 2 occurrences or 0
        // accordingly, so one check fits all three cases. It fails if the paste took the rows over
        // instead of copying them.
        EXPECT_EQ(originals, AdminCount(QStringLiteral("T_Event WHERE C_ID = %1").arg(series.Key)) ? 2 : 0);
        pasted.reset();
        RestoreFile();
    }
}

TEST_F(SharedFileClipboardTest, APastedContactThatRemindsOfItsBirthdayGetsItsOwnEvent)
{
    const int32_t key = RecordKey(1, AliceID, false);
    const struct {
        const char* Name;
        bool Cut;
    } cases[] = {{"copied", false}, {"cut", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoginAs(AliceID);
        {
            TDomainObjectPtr<TContact> contact = TContact::Create(key, false);
            contact->SetBirthday(EncodeDate(1980, 3, 3));
            contact->SetRemindBirthday(true);
            // Saved before it goes to the clipboard, so the original already has its birthday
            // event and a paste that merely shared that event would show.
            contact->Save();
            if (c.Cut)
                ASSERT_TRUE(Clipboard().Cut(contact.get(), nullptr));
            else
                Clipboard().Copy(contact.get());
        }
        ASSERT_TRUE(Paste(TContact::ClassType()));
        const int32_t pasted = NewestKey(QStringLiteral("T_Contact"));
        ASSERT_NE(pasted, key);
        // The %1 stays open here and is filled in later, with the pasted key and with the
        // original's.
        const QString linked = QStringLiteral("T_ContactEvent WHERE C_ContactID = %1 AND C_AnniversaryType = 1");
        EXPECT_EQ(AdminCount(linked.arg(pasted)), 1);
        // A link alone is not enough: the event it points to must exist and not be in the recycle
        // bin.
        EXPECT_EQ(AdminCount(QStringLiteral("T_Event WHERE C_DeletedFlag = 0 AND C_ID IN (SELECT C_EventID FROM ") +
                             linked.arg(pasted) + QLatin1Char(')')),
                  1);
        // The original keeps its own event, or lost it to the recycle bin.
        EXPECT_EQ(AdminCount(QStringLiteral("T_Event WHERE C_DeletedFlag = 0 AND C_ID IN (SELECT C_EventID FROM ") +
                             linked.arg(key) + QLatin1Char(')')),
                  c.Cut ? 0 : 1);
        RestoreFile();
    }
}

} // namespace
