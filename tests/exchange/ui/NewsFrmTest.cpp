#include "NewsFrm.h"

#include "IniFiles.h"
#include "TestSupport.h"
#include "qvShellUtils.h"

#include <QApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

void Click(QWidget* AWidget)
{
    const QPointF centre = QRectF(AWidget->rect()).center();
    const QPointF global = AWidget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &release);
}

template <class F> bool WaitFor(F APredicate, int AMilliseconds = 5000)
{
    QDeadlineTimer deadline(AMilliseconds);
    while (!APredicate()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class NewsFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        TShellUtils::SetLauncher([this](const QString&, const QStringList& AArguments, const QString&, int) {
            FOpened << AArguments;
            return true;
        });
    }
    void TearDown() override
    {
        delete TNewsForm::Instance();
        TShellUtils::SetLauncher(nullptr);
    }
    TqvNewsEntryPtr Entry(int AID, const QString& AURL)
    {
        auto entry = std::make_shared<TqvNewsEntry>();
        entry->SetID(AID);
        entry->SetTitle(QStringLiteral("<b>Title %1</b>").arg(AID));
        entry->SetContent(QStringLiteral("<img src=x> content"));
        entry->SetURLTitle(QStringLiteral("<i>Read more</i>"));
        entry->SetURL(AURL);
        return entry;
    }
    QStringList FOpened;
};

} // namespace

TEST_F(NewsFormTest, OneWindowShowsTheEntryLiterallyAndForgetsIt)
{
    TTestDir dir;
    TqvInlineNewsManager store(dir.Path());
    TqvNewsEntryPtr first = Entry(1, QStringLiteral("https://example.com/1"));
    TqvNewsEntryMapper::Save(*first, store.EntryFile(1));
    TIniFile(store.NewsIniFile()).WriteInteger(QStringLiteral("1"), QStringLiteral("StartDate"), 1);

    TNewsForm* form = TNewsForm::Execute(first, nullptr, &store);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("<b>Title 1</b>"));
    EXPECT_EQ(form->mmoContent()->toPlainText(), QStringLiteral("<img src=x> content"));
    EXPECT_EQ(form->lblLink()->textFormat(), Qt::PlainText);
    EXPECT_EQ(form->lblLink()->text(), QStringLiteral("<i>Read more</i>"));
    EXPECT_FALSE(form->isModal());
    // shown once: forgotten at once
    EXPECT_FALSE(QFileInfo::exists(store.EntryFile(1)));
    EXPECT_TRUE(TIniFile(store.NewsIniFile()).ReadSections().isEmpty());

    // a second entry goes to the same window
    EXPECT_EQ(TNewsForm::Execute(Entry(2, QStringLiteral("https://example.com/2"))), form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("<b>Title 2</b>"));
}

TEST_F(NewsFormTest, TheLinkOpensOnlyWebAddressesAndCloses)
{
    const struct {
        const char* Url;
        bool Opened;
    } cases[] = {
        {"https://example.com/offer", true},
        {"file:///bin/sh", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Url);
        FOpened.clear();
        QPointer<TNewsForm> form = TNewsForm::Execute(Entry(3, QString::fromLatin1(c.Url)));
        Click(form->lblLink());
        EXPECT_EQ(FOpened.size(), c.Opened ? 1 : 0);
        EXPECT_TRUE(WaitFor([&] { return form.isNull(); }));
    }
}
