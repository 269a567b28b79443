// The attachment column of the record lists as the user sees it: a record
// with attachments shows a picture the program draws, never a character that
// no installed font has (a paperclip emoji showed as an empty box), in the
// table of every kind that has the column, in the task tree and in the task
// lists of the editors; a record without attachments shows nothing.

#include "InfoTypes.h"
#include "InfoViewBaseFrm.h"
#include "PasswordKinds.h"
#include "Task.h"
#include "TaskViewFrm.h"
#include "ViewsPageFileTest.h"
#include "Contact.h"
#include "DataSet.h"
#include "Event.h"
#include "qvCxGrid.h"
#include "qvDBTreeList.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Some installed font has a glyph for each character of the text.
bool InstalledFontsDraw(const QString& AText)
{
    static const QStringList families = QFontDatabase::families();
    for (const char32_t character : AText.toUcs4()) {
        bool drawn = false;
        for (const QString& family : families)
            if (QFontMetrics(QFont(family)).inFontUcs4(character)) {
                drawn = true;
                break;
            }
        if (!drawn)
            return false;
    }
    return true;
}

// The icon has a visible picture at the size of a list's row.
bool ShowsPicture(const QVariant& AIcon)
{
    const QIcon icon = AIcon.value<QIcon>();
    if (icon.isNull())
        return false;
    const QImage picture = icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) > 128)
                return true;
    return false;
}

class AttachmentFlagColumnTest : public TViewsPageFileTest {
protected:
    void TearDown() override
    {
        FPage.reset();
        TViewsPageFileTest::TearDown();
    }
    // The kind's page listing all its records, the first of them marked as
    // having attachments; answers that record's key.
    int32_t PageWithAttachment(TInfoClass AClass)
    {
        const QString table = AClass->DomainClass()->GetPhysicalTableName();
        const int32_t key = Scalar(QStringLiteral("SELECT MIN(C_ID) FROM %1").arg(table)).toInt();
        Exec({QStringLiteral("UPDATE %1 SET C_AttachmentFlag = 1 WHERE C_ID = %2").arg(table).arg(key)});
        FPage.reset();
        FPage.reset(static_cast<TInfoViewBaseForm*>(CreateInfoWorkPage(AClass->InfoTypeID(), NullID)));
        FPage->resize(1000, 600);
        FPage->show();
        FPage->ShowAllInfos();
        QApplication::processEvents();
        return key;
    }
    std::unique_ptr<TInfoViewBaseForm> FPage;
};

} // namespace

TEST_F(AttachmentFlagColumnTest, ARecordWithAttachmentsShowsAPictureAndNoCharacterTheFontsLack)
{
    for (TInfoClass infoClass :
         {TTask::InfoClass(), TContact::InfoClass(), TEvent::InfoClass(), TPassword::InfoClass()}) {
        SCOPED_TRACE(infoClass->ClassName().toStdString());
        const int32_t key = PageWithAttachment(infoClass);
        if (FPage->GetViewType() != TGridViewType::gvtTable)
            FPage->SetViewType(TGridViewType::gvtTable);
        TqvGridView* view = FPage->grdListMainView();
        TqvGridItem* column = view->GetItemByFieldName(QStringLiteral("C_AttachmentFlag"));
        ASSERT_TRUE(column) << "the kind has the column";
        TqvGridDataModel* model = view->DataController();
        TDataSet* rows = FPage->InfoViewDataSet()->DataSet();
        const int keyField = rows->FieldByName(QStringLiteral("C_ID")).Index();
        int withAttachment = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex cell = model->index(row, model->ColumnOfItem(column));
            const bool attached = rows->RecordValue(row, keyField).toInt() == key;
            withAttachment += attached ? 1 : 0;
            const QString text = cell.data(Qt::DisplayRole).toString();
            EXPECT_TRUE(InstalledFontsDraw(text)) << "a character no font draws: " << text.toStdString();
            EXPECT_EQ(ShowsPicture(cell.data(Qt::DecorationRole)), attached) << row;
        }
        EXPECT_EQ(withAttachment, 1);
    }
}

TEST_F(AttachmentFlagColumnTest, TheTaskTreeAndTheEditorsTaskListsShowThePictureToo)
{
    const int32_t key = PageWithAttachment(TTask::InfoClass());
    auto& page = dynamic_cast<TTaskViewForm&>(*FPage);
    page.SetViewType(TGridViewType::gvtTree);
    QApplication::processEvents();
    TqvDBTreeList* tree = page.GetTreeList();
    const int column = tree->ColumnOfField(QStringLiteral("C_AttachmentFlag"));
    ASSERT_GE(column, 0);
    bool found = false;
    for (const QModelIndex& node : page.TreeNodes()) {
        const int32_t nodeKey =
            node.siblingAtColumn(tree->model()->columnCount(node.parent()) - 1).data(Qt::UserRole).toInt();
        const QModelIndex cell = node.siblingAtColumn(column);
        EXPECT_TRUE(InstalledFontsDraw(cell.data(Qt::DisplayRole).toString()));
        EXPECT_EQ(ShowsPicture(cell.data(Qt::DecorationRole)), nodeKey == key);
        found = found || nodeKey == key;
    }
    EXPECT_TRUE(found);

    // the subtask and contact-action lists take the task page's columns
    TqvGrid grid(nullptr);
    TqvGridView* view = grid.CreateView(TqvGridViewKind::gvkTable, QStringLiteral("grdListView"));
    TTaskViewForm::ClassType()->CopyTableViewFieldsTo(view);
    TTaskViewForm::ApplyColumnTexts(view);
    TqvGridItem* attachment = view->GetItemByFieldName(QStringLiteral("C_AttachmentFlag"));
    ASSERT_TRUE(attachment);
    EXPECT_TRUE(InstalledFontsDraw(attachment->DisplayText(1, TFieldType::ftBoolean)));
    ASSERT_TRUE(attachment->OnGetDisplayIcon);
    EXPECT_TRUE(ShowsPicture(attachment->OnGetDisplayIcon(1)));
    EXPECT_FALSE(ShowsPicture(attachment->OnGetDisplayIcon(0)));
}
