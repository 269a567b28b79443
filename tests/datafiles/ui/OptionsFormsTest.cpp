#include "FormBounds.h"
#include "Options.h"
#include "OptionsForms.h"

#include "TestSupport.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class TEditorForm : public QWidget {
    Q_OBJECT
};

class TMainForm : public QWidget {
    Q_OBJECT
};

class TOptionsFormsTest : public ::testing::Test {
protected:
    TOptions& Options() { return FOptions; }
    QString Stored(const QString& AKey) const
    {
        return FOptions.IniFile().ReadString(QStringLiteral("FormBounds"), AKey, QString());
    }
    void Store(const QString& AKey, const QString& AValue)
    {
        FOptions.IniFile().WriteString(QStringLiteral("FormBounds"), AKey, AValue);
    }
    QRect Desktop() const { return QGuiApplication::primaryScreen()->virtualGeometry(); }
    QRect WorkArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    TTestDir FDir;
    TOptions FOptions{FDir.FilePath(QStringLiteral("options.ini")), false};
};

TEST_F(TOptionsFormsTest, BoundsRoundTripUnderTheClassName)
{
    TEditorForm form;
    form.setGeometry(60, 70, 400, 300);
    TOptionsForms::SaveFormBoundsToOptions(Options(), &form);
    const int ppi = form.logicalDpiY();
    EXPECT_EQ(Stored(QStringLiteral("TEditorForm")), QStringLiteral("0,60,70,400,300,%1").arg(ppi));
    TEditorForm other;
    other.setGeometry(0, 0, 50, 50);
    TOptionsForms::LoadFormBoundsByOptions(Options(), &other);
    EXPECT_EQ(other.geometry(), QRect(60, 70, 400, 300));
    EXPECT_FALSE(other.windowState() & Qt::WindowMaximized);
}

TEST_F(TOptionsFormsTest, BoundsStoredAtAnotherDensityAreScaled)
{
    TEditorForm form;
    const int ppi = form.logicalDpiY();
    Store(QStringLiteral("TEditorForm"),
          QStringLiteral("0,%1,%2,%3,%4,%5").arg(ppi).arg(ppi).arg(4 * ppi).arg(3 * ppi).arg(2 * ppi));
    TOptionsForms::LoadFormBoundsByOptions(Options(), &form);
    EXPECT_EQ(form.geometry(), QRect(ppi / 2, ppi / 2, 2 * ppi, 3 * ppi / 2));
}

TEST_F(TOptionsFormsTest, GarbageRestoresNothingAndTheMainFormOpensMaximized)
{
    Store(QStringLiteral("TEditorForm"), QStringLiteral("this is no list"));
    TEditorForm form;
    form.setGeometry(10, 20, 200, 100);
    TOptionsForms::LoadFormBoundsByOptions(Options(), &form);
    EXPECT_EQ(form.geometry(), QRect(10, 20, 200, 100));
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);

    Store(QStringLiteral("TMainForm"), QStringLiteral("0,1,2,x,y"));
    TMainForm main;
    TOptionsForms::LoadFormBoundsByOptions(Options(), &main, true);
    EXPECT_TRUE(main.windowState() & Qt::WindowMaximized);
    const QRect work = WorkArea();
    const QRect expected(work.left() + work.width() / 10, work.top() + work.height() / 10, work.width() * 8 / 10,
                         work.height() * 8 / 10);
    EXPECT_EQ(main.normalGeometry().isValid() ? main.normalGeometry() : main.geometry(), expected);
}

TEST_F(TOptionsFormsTest, AWindowStoredOffTheScreenComesBackWithinReach)
{
    const QRect desktop = Desktop();
    Store(QStringLiteral("TEditorForm"), QStringLiteral("0,50000,50000,400,300,%1").arg(TEditorForm().logicalDpiY()));
    TEditorForm form;
    TOptionsForms::LoadFormBoundsByOptions(Options(), &form);
    EXPECT_EQ(form.geometry().left(), desktop.left() + desktop.width() - 100);
    EXPECT_EQ(form.geometry().top(), desktop.top() + desktop.height() - 75);
    EXPECT_EQ(form.geometry().size(), QSize(400, 300));
}

TEST_F(TOptionsFormsTest, AFixedSizeFormKeepsItsSize)
{
    TEditorForm form;
    form.setFixedSize(220, 120);
    Store(QStringLiteral("TEditorForm"), QStringLiteral("0,30,40,600,500,%1").arg(form.logicalDpiY()));
    TOptionsForms::LoadFormBoundsByOptions(Options(), &form);
    EXPECT_EQ(form.geometry(), QRect(30, 40, 220, 120));
}

TEST_F(TOptionsFormsTest, AMaximizedFormStoresWhereItReturnsTo)
{
    TMainForm form;
    form.setGeometry(40, 50, 300, 200);
    form.show();
    form.setWindowState(Qt::WindowMaximized);
    TOptionsForms::SaveFormBoundsToOptions(Options(), &form);
    const TFormBounds stored = TFormBounds::Parse(Stored(QStringLiteral("TMainForm")));
    EXPECT_EQ(stored.WindowState, 2);
    EXPECT_EQ(stored.Rect(), QRect(40, 50, 300, 200));
    TMainForm restored;
    TOptionsForms::LoadFormBoundsByOptions(Options(), &restored, true);
    EXPECT_TRUE(restored.windowState() & Qt::WindowMaximized);
}

} // namespace

#include "OptionsFormsTest.moc"
