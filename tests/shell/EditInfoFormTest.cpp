#include "EditInfoForm.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// An editor window that records what the registry asks of it.
class TFakeEditor : public IEditInfoForm {
public:
    TFakeEditor(QString AName, QStringList& ALog, bool AMayClose = true, bool AShowing = true)
        : FName(std::move(AName)), FLog(ALog), FMayClose(AMayClose), FShowing(AShowing)
    {
    }
    bool CloseQuery() override
    {
        FLog << FName + QStringLiteral(" asked");
        return FMayClose;
    }
    void Close() override { FLog << FName + QStringLiteral(" closed"); }
    void Refresh() override { FLog << FName + QStringLiteral(" refreshed"); }
    bool Showing() const override { return FShowing; }
    void Release() override { FLog << FName + QStringLiteral(" freed"); }

private:
    QString FName;
    QStringList& FLog;
    bool FMayClose;
    bool FShowing;
};

} // namespace

TEST(EditInfoFormRegistry, AsksInOrderUntilOneRefusesAndFreesOnlyHiddenEditors)
{
    QStringList log;
    TFakeEditor first(QStringLiteral("first"), log), refusing(QStringLiteral("refusing"), log, false),
        hidden(QStringLiteral("hidden"), log, true, false);
    TEditInfoFormRegistry* registry = TEditInfoFormRegistry::Sole();
    EXPECT_TRUE(registry->CloseAllQuery());
    registry->Add(&first);
    registry->Add(&refusing);
    registry->Add(&hidden);
    registry->Add(&first);
    EXPECT_FALSE(registry->CloseAllQuery());
    EXPECT_EQ(log, QStringList({"first asked", "refusing asked"}));

    log.clear();
    registry->CloseAll();
    registry->Refresh();
    EXPECT_EQ(log, QStringList({"first closed", "refusing closed", "hidden closed", "first refreshed",
                                "refusing refreshed", "hidden refreshed"}));

    log.clear();
    TEditInfoFormRegistry::FreeAllFormsInPool();
    EXPECT_EQ(log, QStringList({"hidden freed"}));
    EXPECT_EQ(registry->Forms(), QList<IEditInfoForm*>({&first, &refusing}));
}
