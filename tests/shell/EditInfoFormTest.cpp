#include "EditInfoForm.h"

#include "Exception.h"
#include "Note.h"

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

// Keeps every request it is handed.
class TRecordingOpener : public IEditInfoFormOpener {
public:
    void Open(const TEditInfoRequest& ARequest) override { Requests << ARequest; }
    QList<TEditInfoRequest> Requests;
};

} // namespace

TEST(EditInfoForms, OpenHandsTheRequestAsBuiltToTheInstalledOpener)
{
    auto opener = std::make_shared<TRecordingOpener>();
    const std::shared_ptr<IEditInfoFormOpener> before = TEditInfoForms::SetOpener(opener);
    int initialised = 0;
    TEditInfoForms::Open(TEditInfoRequest::ForEdit(TNote::InfoClass(), 7, 3, 45000.5));
    TEditInfoForms::Open(
        TEditInfoRequest::ForNew(TNote::InfoClass(), 3, [&initialised](TInfoObject*) { ++initialised; }));
    TEditInfoForms::Open(TEditInfoRequest::ForNew(TNote::InfoClass()));
    EXPECT_EQ(TEditInfoForms::SetOpener(before), opener);

    ASSERT_EQ(opener->Requests.size(), 3);
    const TEditInfoRequest& edit = opener->Requests.at(0);
    EXPECT_EQ(edit.InfoClass, TNote::InfoClass());
    EXPECT_FALSE(edit.New);
    EXPECT_EQ(edit.InfoID, 7);
    EXPECT_EQ(edit.FolderID, 3);
    EXPECT_EQ(edit.ExtData, QVariant(45000.5));
    EXPECT_FALSE(edit.InitNewInfoObjectProc);

    const TEditInfoRequest& fresh = opener->Requests.at(1);
    EXPECT_TRUE(fresh.New);
    EXPECT_EQ(fresh.InfoID, NullID);
    EXPECT_EQ(fresh.FolderID, 3);
    EXPECT_FALSE(fresh.ExtData.isValid());
    ASSERT_TRUE(fresh.InitNewInfoObjectProc);
    fresh.InitNewInfoObjectProc(nullptr);
    EXPECT_EQ(initialised, 1);

    const TEditInfoRequest& plain = opener->Requests.at(2);
    EXPECT_TRUE(plain.New);
    EXPECT_EQ(plain.FolderID, NullID);
    EXPECT_FALSE(plain.InitNewInfoObjectProc);
}

TEST(EditInfoForms, OpenRaisesWithoutARecordClassOrWithoutAnOpener)
{
    auto opener = std::make_shared<TRecordingOpener>();
    const std::shared_ptr<IEditInfoFormOpener> before = TEditInfoForms::SetOpener(opener);
    EXPECT_THROW(TEditInfoForms::Open(TEditInfoRequest::ForNew(nullptr)), EArgumentException);
    EXPECT_TRUE(opener->Requests.isEmpty());
    TEditInfoForms::SetOpener(nullptr);
    EXPECT_THROW(TEditInfoForms::Open(TEditInfoRequest::ForEdit(TNote::InfoClass(), 7)), EInvalidOperation);
    EXPECT_EQ(TEditInfoForms::SetOpener(before), nullptr);
    EXPECT_TRUE(opener->Requests.isEmpty());
}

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
