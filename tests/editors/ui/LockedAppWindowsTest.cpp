// Real record editors while the application is locked, on the fixture data
// file: the lock hides an editor holding a change that is not saved yet, and
// one that opens meanwhile; unlocking shows both again, the change still in
// the editor and nothing saved or asked on the way. (The ways back and their
// login are tried with the main window in MainFrmTrayTest.)

#include "EditNoteFrm.h"
#include "EditorsFileTest.h"
#include "LockedAppWindows.h"
#include "Note.h"
#include "NoteDBControls.h"
#include "TestSupport.h"
#include "UserInput.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

class LockedAppWindowsTest : public TEditorsFileTest {};

} // namespace

TEST_F(LockedAppWindowsTest, AnEditorWithAChangeIsHiddenWhileLockedAndComesBackWithIt)
{
    const int32_t first = NewNote(QStringLiteral("Plan"));
    const int32_t second = NewNote(QStringLiteral("Budget"));
    auto main = std::make_unique<QWidget>();
    auto* content = new QWidget(main.get());
    main->show();
    auto* editor =
        dynamic_cast<TEditNoteForm*>(TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TNote::InfoClass(), first)));
    ASSERT_NE(editor, nullptr);
    EnterText(editor->edtTitle(), QStringLiteral("Plan B"));
    ProcessEventsAndDeletes();
    ASSERT_TRUE(editor->isVisible());

    TLockedAppWindows windows(main.get(), content);
    windows.Lock();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(content->isHidden());
    EXPECT_TRUE(main->isVisible());
    // a reminder's record opened meanwhile does not stay on screen either
    auto* later =
        dynamic_cast<TEditNoteForm*>(TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TNote::InfoClass(), second)));
    ASSERT_NE(later, nullptr);
    ProcessEventsAndDeletes();
    EXPECT_FALSE(later->isVisible());

    windows.Unlock();
    ProcessEventsAndDeletes();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(later->isVisible());
    EXPECT_FALSE(content->isHidden());
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(editor->edtTitle()->text(), QStringLiteral("Plan B"));
    EXPECT_EQ(TNote::Create(first, false)->Title(), QStringLiteral("Plan"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}
