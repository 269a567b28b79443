#include "ExportableFieldInfoProvider.h"

#include "InfoObject.h"
#include "InfoTypes.h"
#include "StandInInfoViewFrm.h"
#include "XoMultiLang.h"
#include "RecordsRegistration.h"
#include "qvCxGrid.h"
#include "qvGridViewSetting.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {

constexpr int32_t ContactKind = 1;

// The base rule: the saved columns in their order that the page's table view
// holds, binds and lets edit, with caption, column name and width; then the
// comment and the group without grid columns.
TEST(ExportableFieldInfoProvider, BaseRuleFollowsTheSavedColumns)
{
    RegisterRecordUnits();
    const TInfoClass contacts = TInfoTypeMgr::GetInfoClass(ContactKind);
    ASSERT_NE(contacts, nullptr);
    TStandInInfoViewForm page(contacts);
    TqvGridView* view = page.grdListMainView();
    ASSERT_NE(view, nullptr);
    auto addItem = [view](const char* AName, const char* AField, const char* ACaption, int AWidth, bool AEditing) {
        TqvGridItem* item = view->CreateItem(QLatin1String(AName), QLatin1String(AField));
        item->SetCaption(QLatin1String(ACaption));
        item->SetWidth(AWidth);
        item->SetEditing(AEditing);
    };
    // The view holds xName before xMail while the setting below lists xMail first, so the expected
    // order can only come from the setting.
    addItem("xName", "C_Name", "Name", 120, true);
    addItem("xMail", "C_Email", "E-mail", 90, true);
    addItem("xAge", "C_Age", "Age", 40, false);
    addItem("xUnbound", "", "Picture", 30, true);

    TGridViewSetting setting;
    // Three of the saved columns must drop out, each for its own reason: xGone has no item in the
    // view, xAge does not allow editing and xUnbound has no field. What is left is xMail, then
    // xName.
    setting.AddColumn(QStringLiteral("xMail"), 90, true, false);
    setting.AddColumn(QStringLiteral("xGone"), 50, true, false);
    setting.AddColumn(QStringLiteral("xAge"), 40, true, false);
    setting.AddColumn(QStringLiteral("xUnbound"), 30, true, false);
    setting.AddColumn(QStringLiteral("xName"), 120, false, false);

    TExportableFieldInfoDynArray infos;
    TExportableFieldInfoProvider::GetBaseExportableFieldInfos(page, &setting, infos);
    QStringList got;
    // Flattening each info to field/caption/column/width lets one comparison cover content and
    // order; a field without a grid column shows as an empty name and width 0.
    for (const TExportableFieldInfo& info : infos)
        got.append(QStringLiteral("%1/%2/%3/%4").arg(info.FieldName, info.DisplayName, info.ColumnName).arg(info.Width));
    QStringList expected{QStringLiteral("C_Email/E-mail/xMail/90"), QStringLiteral("C_Name/Name/xName/120")};
    if (contacts->GetCommentFieldName().compare(QLatin1String("C_Comment"), Qt::CaseInsensitive) == 0)
        expected.append(QStringLiteral("C_Comment/Comment//0"));
    expected.append(QStringLiteral("C_FolderID/%1//0").arg(TXoRSStore::Sole()->Folder()));
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(infos.last().DisplayName.contains(QLatin1Char('&')));
}

TEST(ExportableFieldInfoProvider, KindWithoutPageHasNoFields)
{
    // The list starts with one entry, so an empty result proves that the call clears what it was
    // given.
    TExportableFieldInfoDynArray infos{TExportableFieldInfo{QStringLiteral("x"), QStringLiteral("x"), QString(), 1}};
    TExportableFieldInfoProvider(424242).GetExportableFieldInfos(nullptr, infos);
    EXPECT_TRUE(infos.isEmpty());
}

} // namespace
