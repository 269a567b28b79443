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
        if (MarksAgreement)
            FAgreed = FMayClose;
        return FMayClose;
    }
    void Close() override { FLog << FName + QStringLiteral(" closed"); }
    void Refresh() override { FLog << FName + QStringLiteral(" refreshed"); }
    bool Showing() const override { return FShowing; }
    void Release() override { FLog << FName + QStringLiteral(" freed"); }
    bool ToBeClosed() const override { return FAgreed; }
    // When set, an editor that was asked and may close counts as agreed.
    bool MarksAgreement = false;
    bool FAgreed = false;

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
    // Closing goes last made first.
    EXPECT_EQ(log, QStringList({"hidden closed", "refusing closed", "first closed", "first refreshed",
                                "refusing refreshed", "hidden refreshed"}));

    log.clear();
    TEditInfoFormRegistry::FreeAllFormsInPool();
    EXPECT_EQ(log, QStringList({"hidden freed"}));
    EXPECT_EQ(registry->Forms(), QList<IEditInfoForm*>({&first, &refusing}));
}

TEST(EditInfoFormRegistry, AfterARefusalTheEditorsThatAgreedAreFreedAndForgotten)
{
    QStringList log;
    TFakeEditor agrees(QStringLiteral("agrees"), log), refusing(QStringLiteral("refusing"), log, false),
        unasked(QStringLiteral("unasked"), log);
    for (TFakeEditor* editor : {&agrees, &refusing, &unasked})
        editor->MarksAgreement = true;
    TEditInfoFormRegistry* registry = TEditInfoFormRegistry::Sole();
    registry->Add(&agrees);
    registry->Add(&refusing);
    registry->Add(&unasked);
    EXPECT_FALSE(registry->CloseAllQuery());
    EXPECT_EQ(log, QStringList({"agrees asked", "refusing asked", "agrees freed"}));
    EXPECT_EQ(registry->Forms(), QList<IEditInfoForm*>({&refusing, &unasked}));
    registry->Remove(&refusing);
    registry->Remove(&unasked);
}
