// The details pane under the record lists, with each kind's own fields, on
// the fixture data file.

#include "RecordListPageTest.h"

#include "DataSet.h"
#include "Folder.h"
#include "InfoAllFieldsFram.h"
#include "InfoFieldRows.h"
#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "InfoViewDataSet.h"
#include "StandInInfoViewFrm.h"
#include "ViewsUIRegistration.h"
#include "WorkPageFormIntf.h"

#include <QApplication>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

class RecordListDetailsPaneTest : public TRecordListPageTest {
protected:
    // The captions of the pane's rows that show.
    static QStringList ShownRows(TInfoAllFieldsFrame& APane)
    {
        QStringList shown;
        for (int i = 0; i < APane.Rows().Count(); ++i) {
            const QModelIndex index = APane.RowModel()->IndexOfRow(i, 0);
            if (!APane.grdAllFields()->isRowHidden(index.row(), index.parent()))
                shown << APane.Rows().Row(i).Caption;
        }
        return shown;
    }
};

} // namespace

// An empty list has empty details: the recycle bin's list of a kind with no
// deleted record, or an empty group, shows no row of the pane, whichever
// fields the pane shows (an importance counts as filled unless it is normal,
// and a list without records has no importance at all).
TEST_F(RecordListDetailsPaneTest, AnEmptyListHasEmptyDetails)
{
    struct TCase {
        const char* Name;
        int32_t Kind;
        int FieldRange;
        bool RecycleBin;
    } cases[] = {
        {"contacts, all fields, recycle bin", 1, ShowAllFields, true},
        {"contacts, filled fields, recycle bin", 1, ShowFilledFields, true},
        {"contacts, empty fields, recycle bin", 1, ShowEmptyFields, true},
        {"contacts, filled fields, empty group", 1, ShowFilledFields, false},
        {"tasks, filled fields, recycle bin", 3, ShowFilledFields, true},
        {"notes, filled fields, recycle bin", 5, ShowFilledFields, true},
        {"passwords, filled fields, recycle bin", 7, ShowFilledFields, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TInfoViewBaseForm& page = Page(c.Kind);
        auto* pane = dynamic_cast<TInfoAllFieldsFrame*>(page.InfoDetailsFrame());
        ASSERT_TRUE(pane);
        if (page.InfoViewDataSet()->DataSet()->RecordCount() > 0) {
            EXPECT_FALSE(ShownRows(*pane).isEmpty()) << "a record of the group shows";
        }
        if (c.RecycleBin) {
            page.ShowDeletedInfos();
        } else {
            TDomainObjectPtr<TFolder> group = TFolder::Create(NullID, false);
            group->EnsureEditMode();
            group->SetName(QStringLiteral("Nobody yet"));
            group->SetInfoTypeID(c.Kind);
            group->Save();
            page.ShowInfos(group->Key());
        }
        page.SetShowDetailsFieldRange(c.FieldRange);
        QApplication::processEvents();
        ASSERT_EQ(page.InfoViewDataSet()->DataSet()->RecordCount(), 0);
        EXPECT_EQ(ShownRows(*pane), QStringList());
    }
}
