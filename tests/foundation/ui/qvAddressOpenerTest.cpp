/*
 * Checks which texts TAddressOpener turns into a URL and which it refuses before an opener is
 * called. The fixture puts in an opener that stores each URL in FOpened and reports success. The
 * tests therefore look at two things, the returned flag and the stored URLs: a refused text must
 * give false and leave nothing behind.
 */
#include "qvAddressOpener.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class AddressOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FPrevious = TAddressOpener::SetOpener([this](const QUrl& AUrl) {
            FOpened.push_back(AUrl);
            return true;
        });
    }
    // SetOpener answers the opener it replaces, so the one from before the test can be put back
    // here.
    void TearDown() override { TAddressOpener::SetOpener(FPrevious); }

    TAddressOpener::TOpener FPrevious;
    std::vector<QUrl> FOpened;
};

TEST_F(AddressOpenerTest, WebAddressesAcceptOnlyWebSchemes)
{
    struct TCase {
        const char* Text;
        const char* Expected; // empty: refused
    };
    const TCase cases[] = {
        {"www.example.com", "http://www.example.com"},
        {"  example.com/a?b=1 ", "http://example.com/a?b=1"},
        {"https://example.com/x", "https://example.com/x"},
        {"HTTP://example.com", "http://example.com"},
        {"ftp://files.example.com/pub", "ftp://files.example.com/pub"},
        {"", ""},
        {"   ", ""},
        {"file:/etc/passwd", ""},
        {"file:///etc/passwd", ""},
        {"/usr/bin/xterm", ""},
        {"./run.sh", ""},
        {"~/secret", ""},
        {"\\\\host\\share", ""},
        {"javascript:alert(1)", ""},
        {"mailto:a@b.c", ""},
        {"smb://host/share", ""},
        {"example.com\nfile:/etc", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        FOpened.clear();
        const bool opened = TAddressOpener::OpenWebAddress(QString::fromUtf8(c.Text));
        if (QByteArray(c.Expected).isEmpty()) {
            EXPECT_FALSE(opened);
            EXPECT_TRUE(FOpened.empty());
        } else {
            EXPECT_TRUE(opened);
            // An ASSERT, because the next line reads the first element.
            ASSERT_EQ(FOpened.size(), 1u);
            EXPECT_EQ(FOpened[0].toString(), QString::fromUtf8(c.Expected));
        }
    }
}

TEST_F(AddressOpenerTest, MailGoesOnlyToABareAddress)
{
    struct TCase {
        const char* Text;
        bool Accepted;
    };
    // A "?", "&" or line break could carry further mail fields such as a copy address, so the
    // whole text is refused, not cut down.
    const TCase cases[] = {
        {"ann@example.com", true},
        {" mailto:ann@example.com ", true},
        {"ann@example.com?subject=x", false},
        {"ann@example.com&cc=b@c.d", false},
        {"ann@example.com\nBcc: b@c.d", false},
        {"ann smith@example.com", false},
        {"annexample.com", false},
        {"a@b@c", false},
        {"", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        FOpened.clear();
        EXPECT_EQ(TAddressOpener::OpenMailAddress(QString::fromUtf8(c.Text)), c.Accepted);
        ASSERT_EQ(FOpened.size(), c.Accepted ? 1u : 0u);
        if (c.Accepted) {
            EXPECT_EQ(FOpened[0].scheme(), QStringLiteral("mailto"));
            EXPECT_EQ(FOpened[0].path(), QStringLiteral("ann@example.com"));
            EXPECT_FALSE(FOpened[0].hasQuery());
        }
    }
}

TEST_F(AddressOpenerTest, AnyAddressPicksMailOrWeb)
{
    EXPECT_TRUE(TAddressOpener::OpenAddress(QStringLiteral("mailto:ann@example.com")));
    EXPECT_TRUE(TAddressOpener::OpenAddress(QStringLiteral("example.com")));
    EXPECT_FALSE(TAddressOpener::OpenAddress(QStringLiteral("mailto:ann@example.com?body=x")));
    EXPECT_FALSE(TAddressOpener::OpenAddress(QStringLiteral("file:/etc/passwd")));
    // The two refused calls store nothing, so the accepted ones stand at 0 and 1.
    ASSERT_EQ(FOpened.size(), 2u);
    EXPECT_EQ(FOpened[0].toString(), QStringLiteral("mailto:ann@example.com"));
    EXPECT_EQ(FOpened[1].toString(), QStringLiteral("http://example.com"));
}

TEST_F(AddressOpenerTest, ADesktopFailureIsReported)
{
    // The answer, the fixture's recorder, can be dropped: TearDown restores the opener from before
    // SetUp.
    TAddressOpener::SetOpener([](const QUrl&) { return false; });
    EXPECT_FALSE(TAddressOpener::OpenWebAddress(QStringLiteral("example.com")));
}

} // namespace
