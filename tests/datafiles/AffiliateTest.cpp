// The branding files beside the program: "Links.ini" (a reseller's names and
// addresses) and "Agent.ini" (a local agent's contact block), read anew for
// every value.

#include "Affiliate.h"
#include "AppInfo.h"
#include "OptionsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Adds nothing to the base fixture. The suite gets its own name in the test report, while
// ProgramPath and WriteProgramFile come from TInstallationTest.
class AffiliateTest : public TInstallationTest {};

} // namespace

TEST_F(AffiliateTest, WithoutLinksIniEveryValueIsEmptyAndTheCopyIsNoResellers)
{
    EXPECT_EQ(TAffiliate::LinksFile(), ProgramPath() + QStringLiteral("Links.ini"));
    // A missing file is an ordinary case, so the getters must answer an empty text and not fail.
    // Comparing with QString() accepts a null and an empty string alike, since Qt treats the two
    // as equal.
    for (const QString& value :
         {TAffiliate::ResellerName(), TAffiliate::ProductName(), TAffiliate::CompanyWebsiteURL(),
          TAffiliate::ProductWebsiteURL(), TAffiliate::SupportEmail(), TAffiliate::NewsInfoURL(),
          TAffiliate::AdInfoURL(), TAffiliate::OnlineHelpURL()})
        EXPECT_EQ(value, QString());
    EXPECT_FALSE(TAffiliate::IsReseller());
}

TEST_F(AffiliateTest, EveryKeyOfLinksIniIsReadAnewAndAResellerNameMakesAResellersCopy)
{
    // Each key gets a different value, so a getter that reads a neighbour's key fails here. The
    // keys also stand in another order than the checks, which shows that position in the file
    // plays no part.
    WriteProgramFile(QStringLiteral("Links.ini"),
                     "[General]\r\nResellerName=Acme Ltd\r\nCompanyWebsiteURL=https://acme.example/\r\n"
                     "SupportEmail=help@acme.example\r\nProductName=Acme Organizer\r\n"
                     "ProductWebsiteURL=https://acme.example/organizer\r\nNewsInfoURL=https://acme.example/news\r\n"
                     "OnlineHelpURL=https://acme.example/help\r\nAdInfoURL=https://acme.example/ads\r\n");
    EXPECT_EQ(TAffiliate::ResellerName(), QStringLiteral("Acme Ltd"));
    EXPECT_EQ(TAffiliate::CompanyWebsiteURL(), QStringLiteral("https://acme.example/"));
    EXPECT_EQ(TAffiliate::SupportEmail(), QStringLiteral("help@acme.example"));
    EXPECT_EQ(TAffiliate::ProductName(), QStringLiteral("Acme Organizer"));
    EXPECT_EQ(TAffiliate::ProductWebsiteURL(), QStringLiteral("https://acme.example/organizer"));
    EXPECT_EQ(TAffiliate::NewsInfoURL(), QStringLiteral("https://acme.example/news"));
    EXPECT_EQ(TAffiliate::OnlineHelpURL(), QStringLiteral("https://acme.example/help"));
    EXPECT_EQ(TAffiliate::AdInfoURL(), QStringLiteral("https://acme.example/ads"));
    EXPECT_TRUE(TAffiliate::IsReseller());
    // nothing is kept: a changed file is read at the next call
    WriteProgramFile(QStringLiteral("Links.ini"), "[General]\r\nResellerName=\r\nProductName=Other\r\n");
    // The key is still there but its value is empty, and a product name is set. Neither is enough:
    // a reseller's copy needs a ResellerName with text in it.
    EXPECT_FALSE(TAffiliate::IsReseller());
    EXPECT_EQ(TAffiliate::ProductName(), QStringLiteral("Other"));
    // The second file has no SupportEmail line, so the address from the first file must be gone
    // and not linger as a fallback.
    EXPECT_EQ(TAffiliate::SupportEmail(), QString());
}

TEST_F(AffiliateTest, AgentIniGivesItsFiveValuesAndEmptyTextsWhenMissing)
{
    EXPECT_EQ(TAgentInfo::AgentFile(), ProgramPath() + QStringLiteral("Agent.ini"));
    EXPECT_EQ(TAgentInfo::CompanyName(), QString());
    EXPECT_EQ(TAgentInfo::Phone(), QString());
    // Phone stands in two sections. The check below expects the number from [General], so a reader
    // that ignored sections, or let the last line win, would answer "not this".
    WriteProgramFile(QStringLiteral("Agent.ini"),
                     "[General]\r\nCompanyName=Local Agent Co.\r\nWebsite=https://agent.example\r\n"
                     "Email=sales@agent.example\r\nPhoneTitle=Hotline:\r\nPhone=+1 555 0100\r\n"
                     "[Other]\r\nPhone=not this\r\n");
    EXPECT_EQ(TAgentInfo::CompanyName(), QStringLiteral("Local Agent Co."));
    EXPECT_EQ(TAgentInfo::Website(), QStringLiteral("https://agent.example"));
    EXPECT_EQ(TAgentInfo::Email(), QStringLiteral("sales@agent.example"));
    EXPECT_EQ(TAgentInfo::PhoneTitle(), QStringLiteral("Hotline:"));
    EXPECT_EQ(TAgentInfo::Phone(), QStringLiteral("+1 555 0100"));
    WriteProgramFile(QStringLiteral("Agent.ini"), "[General]\r\nCompanyName=Changed\r\n");
    EXPECT_EQ(TAgentInfo::CompanyName(), QStringLiteral("Changed"));
    // The rewritten file holds the company name alone. An empty phone shows that values from the
    // earlier file are not mixed with those of the new one.
    EXPECT_EQ(TAgentInfo::Phone(), QString());
}
