// The attachment strip over a record's attachment column, its icons, the
// large-file prompt and the event and task attachment page.

#include "EventTaskAttachmentFram.h"
#include "InsertLargeAttachFilePromptFrm.h"
#include "KeyboardWalk.h"
#include "MemDataSet.h"
#include "TestSupport.h"
#include "qvAttachmentListUI.h"
#include "qvDBAttachmentsEdit.h"
#include "qvDialogAnswers.h"
#include "qvDialogs.h"
#include "qvUtils.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// The strips below get a data source but no field name, so the column must have the name they look
// for.
const QString Column = QStringLiteral("C_Attachments");

// Stands in for the application's settings. Automatic copying is off, so added files keep their
// own paths; tests vary just the cloud mode, the view style and the stored contents. The style
// setter writes to the field the getter reads, so a style chosen in one strip reaches the next
// one.
class TFakeAttachmentOptions : public IqvAttachmentOptions {
public:
    void GetAttachFilePath(QString& APath) override { APath.clear(); }
    bool GetAutoCopyAttachFiles() override { return false; }
    bool GetAutoCopyAttachFilesBaseOnSize() override { return false; }
    int32_t GetNotAutoCopyAttachFileWhenGreaterThanMB() override { return 0; }
    TViewStyle GetAttachmentViewStyle() override { return ViewStyle; }
    bool GetCloudMode() override { return CloudMode; }
    void SetAttachmentViewStyle(TViewStyle AValue) override { ViewStyle = AValue; }
    // Writes the bytes kept under the key. An unknown key gives an empty file, as QMap::value then
    // returns an empty array, and a target that cannot be opened is left alone.
    void SaveAttachmentToFile(int32_t AKey, const QString& AFile) override
    {
        QFile file(AFile);
        if (file.open(QIODevice::WriteOnly))
            file.write(Stored.value(AKey));
    }

    bool CloudMode = false;
    TViewStyle ViewStyle = TViewStyle::vsIcon;
    QMap<int32_t, QByteArray> Stored;
};

// The attachment text of entries (line, key).
QString ListText(const QList<QPair<QString, int32_t>>& AEntries)
{
    TqvAttachmentListEx list;
    QStringList keys;
    QString text;
    for (const auto& entry : AEntries) {
        text += entry.first + QStringLiteral("\r\n");
        keys << QString::number(entry.second);
    }
    // The keys stand in one last line, in the order of the entries. The pairs (a.txt, 11) and
    // (/d/b.txt, 0) give "a.txt", "/d/b.txt" and "?Keys=11,0", each ended by CR LF. In these tests
    // a positive key is a stored attachment, 0 a link to a file, and -1 an attachment not stored
    // yet.
    return text + QStringLiteral("?Keys=") + keys.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

// Turns an entry into "path|key", such as "/d/b.txt|0", so that one comparison covers order, path
// and kind together.
QStringList Lines(const TqvAttachmentListEx& AList)
{
    QStringList lines;
    for (int i = 0; i < AList.Count(); ++i)
        lines << AList.GetAttachments(i) + QLatin1Char('|') + QString::number(AList.GetKey(i));
    return lines;
}

// Gives a test an in-memory table with one row whose attachment column is null, and answers
// dialogs from its fields: Chosen for opening, SaveTo for saving, Prompt for the large-file form.
// What the strip asked is recorded beside them. The hooks it replaces are shared by the whole
// process, so TearDown puts the previous ones back.
class DBAttachmentsEditTest : public ::testing::Test {
protected:
    // Ok accepts whatever the prompt has preselected, StillAttach first switches it to attaching,
    // and Cancel leaves the form without accepting.
    enum class TPrompt { Ok, StillAttach, Cancel };

    void SetUp() override
    {
        // The three previous hooks are saved before RegisterAttachmentListUI runs, so that
        // TearDown restores the state from before this test. The provider captures the fixture and
        // must not outlive it.
        FPreviousOptions = SetAttachmentOptionsProvider([this] { return &FOptions; });
        FPreviousUI = TqvAttachmentUtils::AttachmentListUI();
        FPreviousPrompt = TqvAttachmentListDialogs::SetLargeFilePrompt(nullptr);
        RegisterAttachmentListUI();
        FAnswerer.OnCommonDialog = [this](TqvCommonDialog& ADialog, bool& AAccepted) {
            if (auto* save = qobject_cast<TqvSaveDialog*>(&ADialog)) {
                ProposedName = save->FileName();
                save->SetFileName(SaveTo);
                // An empty SaveTo plays the user who cancels the save dialog.
                AAccepted = !SaveTo.isEmpty();
                return true;
            }
            // Whatever is not a save dialog is taken for an open dialog. A test that brings up
            // another kind needs its own branch before this one.
            auto* open = qobject_cast<TqvOpenDialog*>(&ADialog);
            ++OpenDialogs;
            open->SetFiles(Chosen);
            AAccepted = !Chosen.isEmpty();
            return true;
        };
        FAnswerer.OnModalForm = [this](QDialog& AForm, TModalResult& AResult) {
            auto* prompt = qobject_cast<TInsertLargeAttachFilePromptForm*>(&AForm);
            if (!prompt)
                return false;
            // The text and the preselected choice are recorded before the answer below changes the
            // radio buttons.
            PromptTexts << prompt->lblInfo()->text();
            PromptLinkPreselected << prompt->rbFileLink()->isChecked();
            if (Prompt == TPrompt::StillAttach)
                prompt->rbAttach()->setChecked(true);
            AResult = Prompt == TPrompt::Cancel ? mrCancel : mrOk;
            return true;
        };
        FAnswerer.OnMessageBox = [this](const TqvMessageBoxRequest& ARequest, TModalResult& AResult) {
            Messages << ARequest.Text;
            // Answering No means that a question about running a program is declined, so the test
            // starts nothing.
            AResult = mrNo;
            return true;
        };
        FSet.FieldDefs().Add(Column, TFieldType::ftMemo);
        FSet.FieldDefs().Add(QStringLiteral("C_Subject"), TFieldType::ftString, 40);
        FSet.CreateDataSet();
        // A null string leaves the column null, which gives the first row no attachment text at
        // all.
        AppendRow(QString());
    }
    void TearDown() override
    {
        TqvAttachmentListDialogs::SetLargeFilePrompt(FPreviousPrompt);
        TqvAttachmentUtils::SetAttachmentListUI(FPreviousUI);
        SetAttachmentOptionsProvider(FPreviousOptions);
    }

    // A null AText skips the assignment, while an empty but non-null one would be written. The new
    // row is posted and becomes the current one, and strips on FSource follow to it.
    void AppendRow(const QString& AText)
    {
        FSet.Append();
        if (!AText.isNull())
            Field().SetAsString(AText);
        FSet.Post();
    }
    TField& Field() { return FSet.FieldByName(Column); }
    // Reads the current row, including an edit that is not posted yet, and turns a null column
    // into an empty string.
    QString Stored() { return Field().IsNull() ? QString() : Field().AsString(); }
    // Parses the column's text afresh, so tests check what was written to the record and not what
    // the strip holds in memory.
    std::unique_ptr<TqvAttachmentListEx> StoredList()
    {
        auto list = std::make_unique<TqvAttachmentListEx>();
        list->SetAsString(Stored());
        return list;
    }
    // The strip has no parent, so the caller owns it. Setting the data source is what loads the
    // current row's entries.
    std::unique_ptr<TqvDBAttachmentsEdit> Strip()
    {
        auto strip = std::make_unique<TqvDBAttachmentsEdit>();
        strip->SetDataSource(&FSource);
        return strip;
    }
    // The length is set with resize and no content is written, so files beyond 10 MB cost little.
    // Opening for writing truncates, which lets a loop reuse one name with different sizes.
    QString SizedFile(const QString& AName, qint64 ASize)
    {
        const QString path = FDir.FilePath(AName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(ASize));
        return path;
    }

    TTestDir FDir;
    TFakeAttachmentOptions FOptions;
    TqvFunctionDialogAnswerer FAnswerer;
    // Members are destroyed in reverse order, so the scope goes before the answerer it points to.
    // For the same reason FSource is declared after FSet.
    TqvScopedDialogAnswerer FScope{&FAnswerer};
    TMemDataSet FSet;
    TDataSource FSource{&FSet};
    QStringList Chosen;
    int OpenDialogs = 0;
    QString SaveTo;
    QString ProposedName;
    TPrompt Prompt = TPrompt::Ok;
    QStringList PromptTexts;
    QList<bool> PromptLinkPreselected;
    QStringList Messages;

private:
    TAttachmentOptionsProvider FPreviousOptions;
    IqvAttachmentListUI* FPreviousUI = nullptr;
    TqvAttachmentListDialogs::TLargeFilePrompt FPreviousPrompt;
};

TEST_F(DBAttachmentsEditTest, TheDialogStoresLinksOrRefusesFilesBySizeAndPlace)
{
    // These are 10 * 1024 * 1024 and 5 * 1024 * 1024 bytes. Both limits are inclusive: a file of
    // exactly this size is stored, and one more byte counts as over.
    constexpr qint64 TenMB = 10485760;
    constexpr qint64 FiveMB = 5242880;
    struct TCase {
        const char* Name;
        qint64 Size;
        bool Cloud;
        TPrompt Answer;
        std::optional<int32_t> Key; // none: nothing added
        bool Prompted;
        bool Warned;
    } cases[] = {
        {"10 MB is stored without asking", TenMB, false, TPrompt::Ok, -1, false, false},
        {"one byte more: the link is preselected and taken", TenMB + 1, false, TPrompt::Ok, 0, true, false},
        {"one byte more: the user still stores it", TenMB + 1, false, TPrompt::StillAttach, -1, true, false},
        {"one byte more: cancel skips the file", TenMB + 1, false, TPrompt::Cancel, std::nullopt, true, false},
        {"5 MB on the hosted server is stored", FiveMB, true, TPrompt::Ok, -1, false, false},
        {"one byte more on the hosted server is refused", FiveMB + 1, true, TPrompt::Ok, std::nullopt, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The row starts out posted with one entry, so a data set found in the edit state later
        // shows that Add wrote to it, and one in the browse state that it did not.
        FSet.Edit();
        Field().SetAsString(ListText({{QStringLiteral("/kept/first.txt"), 0}}));
        FSet.Post();
        PromptTexts.clear();
        PromptLinkPreselected.clear();
        Messages.clear();
        FOptions.CloudMode = c.Cloud;
        Prompt = c.Answer;
        const QString file = SizedFile(QStringLiteral("big.iso"), c.Size);
        Chosen = {file};
        auto strip = Strip();
        // With the first entry selected beforehand, an added file must move the selection to 1,
        // while a skipped or refused one must leave it at 0.
        strip->SetSelectedIndexes({0});

        strip->Add();
        const auto list = StoredList();
        if (c.Key) {
            ASSERT_EQ(list->Count(), 2);
            EXPECT_EQ(list->GetAttachments(1), file);
            EXPECT_EQ(list->GetKey(1), *c.Key);
            EXPECT_EQ(FSet.State(), TDataSetState::dsEdit) << "written into the row, saved with the record";
            EXPECT_EQ(strip->SelectedIndexes(), QList<int>{1}) << "the added file is selected";
            EXPECT_EQ(strip->Caption(1), QStringLiteral("big.iso"));
        } else {
            EXPECT_EQ(list->Count(), 1);
            EXPECT_EQ(FSet.State(), TDataSetState::dsBrowse) << "nothing written";
            EXPECT_EQ(strip->SelectedIndexes(), QList<int>{0});
        }
        // In cloud mode an oversized file is refused with a message and the link prompt does not
        // appear, so no case expects both.
        EXPECT_EQ(PromptTexts.size(), c.Prompted ? 1 : 0);
        if (c.Prompted) {
            EXPECT_TRUE(PromptLinkPreselected.value(0));
            EXPECT_TRUE(
                PromptTexts.value(0).startsWith(QStringLiteral("The size of the file 'big.iso' is over 10 MB.")))
                << PromptTexts.value(0).toStdString();
        }
        ASSERT_EQ(Messages.size(), c.Warned ? 1 : 0);
        if (c.Warned) {
            EXPECT_EQ(Messages[0], QStringLiteral("The size of the file 'big.iso' is over 5 MB. Cannot save such a "
                                                  "large attachment to the cloud server."));
        }
        // The added entry is not posted yet; cancelling returns the row to its single entry and to
        // the browse state.
        if (FSet.State() == TDataSetState::dsEdit)
            FSet.Cancel();
    }
    // a dialog left without a file changes nothing
    Chosen.clear();
    auto strip = Strip();
    strip->Add();
    strip->AddLink();
    // Each of the six cases opened one dialog, and the Add and AddLink just above opened one more
    // each, which makes 8.
    EXPECT_EQ(OpenDialogs, static_cast<int>(std::size(cases)) + 2);
    EXPECT_EQ(FSet.State(), TDataSetState::dsBrowse);
}

TEST_F(DBAttachmentsEditTest, OneFileIsListedOnceAsEachKindAndTheAddedEntryIsSelected)
{
    const QString file = FDir.WriteFile(QStringLiteral("notes.txt"), "n");
    const QString other = FDir.WriteFile(QStringLiteral("other.txt"), "o");
    auto strip = Strip();
    strip->Add(file);
    strip->Add(other);
    EXPECT_EQ(strip->SelectedIndexes(), QList<int>{1});
    strip->Add(file); // the same path again
    EXPECT_EQ(strip->Count(), 2) << "one entry per path of a new attachment";
    EXPECT_EQ(strip->SelectedIndexes(), QList<int>{0}) << "the existing entry counts as the added one";
    strip->AddLink(file);
    strip->AddLink(file);
    // Path and kind together identify an entry. Five calls leave three: the file and the other one
    // as attachments with key -1, and the file once more as a link with key 0.
    EXPECT_EQ(Lines(*StoredList()), QStringList({file + "|-1", other + "|-1", file + "|0"}));
    EXPECT_EQ(strip->SelectedIndexes(), QList<int>{2});

    // a name the list cannot hold is refused with a clear error; the column
    // and the selection stay as they were
    const QString before = Stored();
    // The column holds one entry per line, so a line feed in a name could read back as two
    // entries, "two" and "lines.txt", with a single key between them.
    EXPECT_THROW(strip->AddLink(FDir.FilePath(QStringLiteral("two\nlines.txt"))), EqvAttachmentError);
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(strip->SelectedIndexes(), QList<int>{2});
}

TEST_F(DBAttachmentsEditTest, DeletingRemovesExactlyTheSelectedEntriesAndTheSelectionFollows)
{
    FSet.Edit();
    Field().SetAsString(ListText({{QStringLiteral("a.txt"), 11},
                                  {QStringLiteral("/d/b.txt"), 0},
                                  {QStringLiteral("c.txt"), 12},
                                  {QStringLiteral("/d/d.txt"), -1},
                                  {QStringLiteral("e.txt"), 13}}));
    FSet.Post();
    auto strip = Strip();
    int visibilityChanges = 0;
    QObject::connect(strip.get(), &TqvDBAttachmentsEdit::VisibleChanged, [&] { ++visibilityChanges; });
    ASSERT_EQ(strip->Count(), 5);
    EXPECT_EQ(strip->SelectedIndexes(), QList<int>{}) << "nothing selected on loading";

    strip->SetSelectedIndexes({0, 2, 4});
    strip->Delete();
    const auto list = StoredList();
    EXPECT_EQ(Lines(*list), QStringList({"/d/b.txt|0", "/d/d.txt|-1"}));
    // The keys are read from a list parsed out of the column, so the text itself carries them
    // until the record is saved. Their order, 13 before 11, fits removal from the highest index
    // down, which keeps the smaller indexes valid on the way.
    EXPECT_EQ(list->DeletedAttachmentKeys(), std::vector<int32_t>({13, 12, 11}))
        << "the stored rows go when the record is saved";
    EXPECT_EQ(strip->SelectedIndexes(), QList<int>{0}) << "the old position";
    EXPECT_EQ(strip->Caption(0), QStringLiteral("b.txt"));

    // moving keeps the moved entry selected
    strip->MoveDown();
    EXPECT_EQ(Lines(*StoredList()), QStringList({"/d/d.txt|-1", "/d/b.txt|0"}));
    EXPECT_EQ(strip->SelectedIndexes(), QList<int>{1});
    EXPECT_FALSE(strip->CanMoveDown());
    strip->MoveUp();
    EXPECT_EQ(strip->SelectedIndexes(), QList<int>{0});
    // Puts b.txt back at index 1, the end of the list, so that the next deletion removes a
    // selected last entry.
    strip->MoveDown();

    // deleting the selected last entry selects the new last one
    strip->Delete();
    EXPECT_EQ(Lines(*StoredList()), QStringList({"/d/d.txt|-1"}));
    EXPECT_EQ(strip->SelectedIndexes(), QList<int>{0});
    EXPECT_FALSE(strip->isHidden());
    EXPECT_EQ(visibilityChanges, 0);

    // the last entry gone, the strip hides and says so
    strip->Delete();
    EXPECT_EQ(strip->Count(), 0);
    EXPECT_TRUE(strip->isHidden());
    EXPECT_EQ(visibilityChanges, 1);
    // Deleting the link (key 0) and the new attachment (key -1) added nothing here, as neither has
    // a stored row to remove.
    EXPECT_EQ(StoredList()->DeletedAttachmentKeys(), std::vector<int32_t>({13, 12, 11}));

    // another row: its own list, without the deleted keys of this one
    FSet.Post();
    AppendRow(ListText({{QStringLiteral("f.txt"), 21}}));
    EXPECT_EQ(strip->Count(), 1);
    EXPECT_FALSE(strip->isHidden());
    // The first change was hiding at the last deletion; the second is showing again because the
    // new row has an entry.
    EXPECT_EQ(visibilityChanges, 2);
    EXPECT_TRUE(strip->AttachmentList().DeletedAttachmentKeys().empty());

    // without AutoHide the strip stays, and a strip hidden by the rule shows
    QWidget host;
    auto* empty = new TqvDBAttachmentsEdit(&host);
    // The test asks isHidden and not isVisible because the host is not shown, and a child of an
    // unshown parent does not count as visible even when it is not hidden.
    EXPECT_TRUE(empty->isHidden());
    empty->SetAutoHide(false);
    EXPECT_FALSE(empty->isHidden());
    strip->SetAutoHide(false);
    strip->SetSelectedIndexes({0});
    // AutoHide was turned off first, so removing the only entry neither hides the strip nor raises
    // the signal.
    strip->Delete();
    EXPECT_FALSE(strip->isHidden());
    EXPECT_EQ(visibilityChanges, 2);
}

TEST_F(DBAttachmentsEditTest, ExtensionsShareAnIconWhateverTheirCaseAndLinksGetTheirOwn)
{
    FSet.Edit();
    Field().SetAsString(ListText({{QStringLiteral("/d/report.PDF"), -1},
                                  {QStringLiteral("/d/other.pdf"), -1},
                                  {QStringLiteral("/d/linked.pdf"), 0},
                                  {QStringLiteral("/d/readme.txt"), 0},
                                  {QStringLiteral("/d/no extension"), -1}}));
    FSet.Post();
    auto strip = Strip();
    ASSERT_EQ(strip->Count(), 5);
    EXPECT_EQ(strip->ImageIndex(0), strip->ImageIndex(1)) << "letter case ignored";
    EXPECT_NE(strip->ImageIndex(2), strip->ImageIndex(0)) << "a link has the overlay";
    for (int i = 0; i < strip->Count(); ++i)
        EXPECT_GE(strip->ImageIndex(i), 0) << i;
    // A picture belongs to a pair of extension and kind. The five entries make four pairs: pdf
    // attached (twice), pdf linked, txt linked, and no extension attached. One index serves both
    // lists, so they have to grow together.
    EXPECT_EQ(strip->LargeImages()->Count(), 4);
    EXPECT_EQ(strip->SmallImages()->Count(), 4) << "both lists meet every pair";
    EXPECT_EQ(strip->LargeImages()->Image(0).size(), QSize(32, 32));
    EXPECT_EQ(strip->SmallImages()->Image(0).size(), QSize(16, 16));
    // Different indexes alone would not prove that the link looks different, so the pixels are
    // compared as well.
    EXPECT_NE(strip->LargeImages()->Image(strip->ImageIndex(0)).toImage(),
              strip->LargeImages()->Image(strip->ImageIndex(2)).toImage());

    // a type without any icon: the entry has no picture
    auto previous = TAttachmentImageList::SetIconSource([](const QString& AExtension) {
        // The comparison is with lower-case "odd" and no dot, yet x.ODD below must match it too,
        // so the list has to fold the case before it asks the source.
        return AExtension == QLatin1String("odd") ? QIcon() : TAttachmentImageList::DesktopIconOfExtension(AExtension);
    });
    TAttachmentImageList list(TAttachmentImageKind::aikSmall);
    EXPECT_EQ(list.GetImageIndex(QStringLiteral("/d/x.odd"), false), -1);
    EXPECT_EQ(list.GetImageIndex(QStringLiteral("/d/x.ODD"), true), -1);
    // The two failed lookups took no place in the list: the first type with an icon gets index 0,
    // and the count is 1.
    EXPECT_EQ(list.GetImageIndex(QStringLiteral("/d/x.txt"), false), 0);
    EXPECT_EQ(list.Count(), 1);
    // The icon source is static and shared by later lists, so the previous one has to be put back.
    TAttachmentImageList::SetIconSource(previous);
}

TEST_F(DBAttachmentsEditTest, CommandsFollowTheRulesOfReadOnlySelectionAndRecord)
{
    FSet.Edit();
    Field().SetAsString(
        ListText({{QStringLiteral("/d/a.txt"), 0}, {QStringLiteral("/d/b.txt"), 0}, {QStringLiteral("/d/c.txt"), 0}}));
    FSet.Post();
    struct TCase {
        const char* Name;
        bool ReadOnly;
        bool SetReadOnly;
        QList<int> Selected;
        // add, delete, open, save as, up, down
        bool Add, Delete, Open, SaveAs, Up, Down;
    } cases[] = {
        {"nothing selected", false, false, {}, true, false, false, false, false, false},
        {"the first", false, false, {0}, true, true, true, true, false, true},
        {"the last", false, false, {2}, true, true, true, true, true, false},
        {"two", false, false, {0, 1}, true, true, true, false, false, true},
        {"read-only strip", true, false, {1}, false, false, true, true, false, false},
        {"read-only data set", false, true, {1}, false, false, true, true, false, false},
    };
    // The selection decides more than whether a command is on. With entries 0 and 1 selected,
    // opening, deleting and moving down are allowed, but moving up is not, since entry 0 is
    // already first. Save As needs exactly one entry. Read-only turns off what changes the list
    // and leaves Open and Save As on.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FSet.SetReadOnly(c.SetReadOnly);
        auto strip = Strip();
        strip->SetReadOnly(c.ReadOnly);
        strip->SetSelectedIndexes(c.Selected);
        EXPECT_EQ(strip->CanAdd(), c.Add);
        EXPECT_EQ(strip->CanDelete(), c.Delete);
        EXPECT_EQ(strip->CanOpen(), c.Open);
        EXPECT_EQ(strip->CanSaveAs(), c.SaveAs);
        EXPECT_EQ(strip->CanMoveUp(), c.Up);
        EXPECT_EQ(strip->CanMoveDown(), c.Down);
        // The menu's items take their state from the strip in this call, so it has to come after
        // the selection and read-only changes and before the items are read.
        strip->UpdatePopupMenu();
        const auto enabled = [&](const char* AName) {
            // Items are found by object name. findChild returns null for an unknown one, so
            // renaming an item in the menu breaks this lookup.
            return strip->PopupMenu()->findChild<QAction*>(QLatin1String(AName))->isEnabled();
        };
        EXPECT_EQ(enabled("itmAdd"), c.Add);
        EXPECT_EQ(enabled("itmAddLink"), c.Add);
        EXPECT_EQ(enabled("itmOpen"), c.Open);
        EXPECT_EQ(enabled("itmSaveAs"), c.SaveAs);
        EXPECT_EQ(enabled("itmDelete"), c.Delete);
        // a disabled command writes nothing
        const QString before = Stored();
        // These calls bypass the menu, so the commands must check the rules themselves and not
        // rely on a greyed-out item.
        strip->Delete();
        strip->AddLink(QStringLiteral("/d/new.txt"));
        if (!c.Add) {
            EXPECT_EQ(Stored(), before);
        }
        // Later cases count on exactly three entries, with index 2 as the last. Cancelling takes
        // back the deletion and the added link.
        if (FSet.State() == TDataSetState::dsEdit)
            FSet.Cancel();
    }
    FSet.SetReadOnly(false);

    // an empty set has no record to change
    TMemDataSet empty;
    // The table is created without a row, so there is a column but no current record to write to.
    empty.FieldDefs().Add(Column, TFieldType::ftMemo);
    empty.CreateDataSet();
    TDataSource source(&empty);
    TqvDBAttachmentsEdit strip;
    strip.SetDataSource(&source);
    EXPECT_FALSE(strip.CanAdd());
}

TEST_F(DBAttachmentsEditTest, TheChosenIconSizeIsKeptForTheDataFileAndTheMenuShowsItInIconViews)
{
    auto strip = Strip();
    EXPECT_EQ(strip->ViewStyle(), TViewStyle::vsIcon);
    strip->UpdatePopupMenu();
    // Both pointers are used again after further UpdatePopupMenu calls, so the menu must keep its
    // items and update them in place, not build new ones.
    auto* small = strip->PopupMenu()->findChild<QAction*>(QStringLiteral("itmSmallIcon"));
    auto* large = strip->PopupMenu()->findChild<QAction*>(QStringLiteral("itmLargeIcon"));
    EXPECT_TRUE(large->isChecked());
    small->trigger();
    EXPECT_EQ(strip->ViewStyle(), TViewStyle::vsSmallIcon);
    // Choosing from the menu changes this strip and also the setting, from which the strip created
    // on the next line takes its style.
    EXPECT_EQ(FOptions.ViewStyle, TViewStyle::vsSmallIcon);
    EXPECT_EQ(Strip()->ViewStyle(), TViewStyle::vsSmallIcon) << "the next record shows small icons";

    struct TCase {
        TViewStyle Style;
        bool IconItems;
    } cases[] = {{TViewStyle::vsIcon, true},
                 {TViewStyle::vsSmallIcon, true},
                 {TViewStyle::vsList, false},
                 {TViewStyle::vsReport, false}};
    for (const TCase& c : cases) {
        // Setting the style from code affects this strip alone: the loop ends in the report view
        // while the setting still says small icons.
        strip->SetViewStyle(c.Style);
        strip->UpdatePopupMenu();
        EXPECT_EQ(large->isVisible(), c.IconItems) << static_cast<int>(c.Style);
        EXPECT_EQ(small->isVisible(), c.IconItems) << static_cast<int>(c.Style);
    }
    EXPECT_EQ(FOptions.ViewStyle, TViewStyle::vsSmallIcon) << "only the menu stores the style";
    // the captions come from the library's texts
    EXPECT_EQ(large->text(), QStringLiteral("Large Icon"));
    EXPECT_EQ(strip->PopupMenu()->findChild<QAction*>(QStringLiteral("itmAdd"))->text(),
              QStringLiteral("Add &Attachment..."));
}

TEST_F(DBAttachmentsEditTest, SavingAsWritesTheFileOrFailsWithoutTouchingTheTarget)
{
    const QString source = FDir.WriteFile(QStringLiteral("draft.txt"), "draft text");
    // The two entries take different routes. Key -1 has its file on disk and is copied from there;
    // key 31 has its bytes in the storage and is written through SaveAttachmentToFile.
    FOptions.Stored[31] = "stored bytes";
    FSet.Edit();
    Field().SetAsString(ListText({{source, -1}, {QStringLiteral("kept.bin"), 31}}));
    FSet.Post();
    auto strip = Strip();

    struct TCase {
        int Entry;
        QString Target;
        QByteArray Expected; // empty: the save fails
    } cases[] = {
        {0, FDir.FilePath(QStringLiteral("copy.txt")), "draft text"},
        {1, FDir.FilePath(QStringLiteral("kept copy.bin")), "stored bytes"},
        {0, FDir.FilePath(QStringLiteral("missing/folder/copy.txt")), {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Target.toStdString());
        strip->SetSelectedIndexes({c.Entry});
        SaveTo = c.Target;
        if (c.Expected.isEmpty()) {
            // The target's folder does not exist, so the copy cannot be created. The failure must
            // reach the caller as an exception and leave no partial file.
            EXPECT_THROW(strip->SaveAs(), EInOutError);
            EXPECT_FALSE(QFile::exists(c.Target));
        } else {
            strip->SaveAs();
            EXPECT_EQ(ReadWholeFile(c.Target), c.Expected);
        }
    }
    EXPECT_EQ(ReadWholeFile(source), QByteArray("draft text"));
    // Saving a copy reads the record and must not put it into the edit state.
    EXPECT_EQ(FSet.State(), TDataSetState::dsBrowse);
}

TEST_F(DBAttachmentsEditTest, OpeningAProgramAsksFirstAndADoubleClickOnNothingAdds)
{
    FSet.Edit();
    Field().SetAsString(ListText({{QStringLiteral("/usr/local/bin/tool.sh"), 0}}));
    FSet.Post();
    auto strip = Strip();
    strip->SetViewStyle(TViewStyle::vsReport);
    // A single row in a report view of this size leaves the lower right corner empty, which is
    // where the double click lands. The strip is shown so that the viewport gets its real size.
    strip->resize(300, 200);
    strip->show();
    strip->SetSelectedIndexes({0});
    strip->Open();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("'tool.sh' is a program"))) << Messages[0].toStdString();

    // a double click on an empty place with nothing selected runs Add
    strip->SetSelectedIndexes({});
    // An item view receives mouse events through its viewport, so the click is sent there and in
    // its coordinates.
    QWidget* viewport = strip->ActiveView()->viewport();
    const QPoint empty(viewport->width() - 5, viewport->height() - 5);
    QMouseEvent click(QEvent::MouseButtonDblClick, empty, viewport->mapToGlobal(empty), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &click);
    // Chosen is empty, so the dialog is counted and then cancelled, and nothing is added.
    EXPECT_EQ(OpenDialogs, 1);
}

TEST(InsertLargeAttachFilePromptForm, ThePromptPreselectsAsToldAndCancelKeepsTheChoice)
{
    TqvFunctionDialogAnswerer answerer;
    TqvScopedDialogAnswerer scope(&answerer);
    // In and Out are the attach flag before and after Execute. An accepted prompt returns the
    // user's choice through it: false with attach picked becomes true. A cancelled one returns
    // false and leaves the flag alone, even if attach had been picked before cancelling.
    struct TCase {
        bool In;
        bool PickAttach; // the user's change, when any
        TModalResult Press;
        bool Result;
        bool Out;
    } cases[] = {
        {false, false, mrOk, true, false},    {true, false, mrOk, true, true},       {false, true, mrOk, true, true},
        {true, false, mrCancel, false, true}, {false, true, mrCancel, false, false},
    };
    for (const TCase& c : cases) {
        bool linkChecked = false;
        QString info;
        QString title;
        answerer.OnModalForm = [&](QDialog& AForm, TModalResult& AResult) {
            // The cast is to a reference, so a form of another type throws here at once and gives
            // no null pointer to check.
            auto& form = dynamic_cast<TInsertLargeAttachFilePromptForm&>(AForm);
            linkChecked = form.rbFileLink()->isChecked();
            info = form.lblInfo()->text();
            title = form.windowTitle();
            if (c.PickAttach)
                form.rbAttach()->setChecked(true);
            AResult = c.Press;
            return true;
        };
        bool insertAsAttach = c.In;
        EXPECT_EQ(TInsertLargeAttachFilePromptForm::Execute(QStringLiteral("/media/films/holiday.mkv"), 10, nullptr,
                                                            insertAsAttach),
                  c.Result);
        EXPECT_EQ(insertAsAttach, c.Out);
        // The link is preselected exactly when the caller passes false for attaching.
        EXPECT_EQ(linkChecked, !c.In);
        EXPECT_EQ(title, TqvUtils::GetProductNameFromAppTitle());
        // The text shows the name without its folders, and its 10 is the limit passed to Execute,
        // not a measured size; the file need not exist.
        EXPECT_EQ(info, QStringLiteral("The size of the file 'holiday.mkv' is over 10 MB. The application will need a "
                                       "very long time to add a very big attachment file to the database file. You "
                                       "are suggested to add the file as a 'file link'."));
    }
}

TEST(InsertLargeAttachFilePromptForm, NoLetterIsTakenTwice)
{
    std::unique_ptr<TInsertLargeAttachFilePromptForm> form(TqvBaseForm::Create<TInsertLargeAttachFilePromptForm>(
        nullptr, QStringLiteral("/media/films/holiday.mkv"), 10, false));
    ShowActive(form.get());
    // The form is created directly, without Execute, and shown first so that it can be examined as
    // a live window. An empty list means no fault was found.
    EXPECT_EQ(KeyboardWalk::WindowFaults(form.get()), QStringList());
    form->hide();
}

TEST_F(DBAttachmentsEditTest, TheAttachmentPageDisablesChangesWhenReadOnlyButStillOpens)
{
    FSet.Edit();
    Field().SetAsString(ListText({{QStringLiteral("/d/a.txt"), 0}, {QStringLiteral("/d/b.txt"), 0}}));
    FSet.Post();
    struct TCase {
        bool ReadOnly;
        bool Changes;
    } cases[] = {{false, true}, {true, false}};
    for (const TCase& c : cases) {
        std::unique_ptr<TEventTaskAttachmentFrame> frame(TqvBaseFrame::Create<TEventTaskAttachmentFrame>());
        frame->Initialize(&FSource);
        frame->SetReadOnly(c.ReadOnly);
        EXPECT_EQ(frame->ReadOnly(), c.ReadOnly);
        EXPECT_EQ(frame->aeAttachment()->ViewStyle(), TViewStyle::vsReport);
        EXPECT_FALSE(frame->aeAttachment()->AutoHide());
        // A toolbar counts a separator as an action, so 6 + 2 gives 8.
        EXPECT_EQ(frame->tbAttachment()->actions().size(), 8) << "six commands and two separators";
        EXPECT_EQ(frame->actAdd()->isEnabled(), c.Changes);
        EXPECT_FALSE(frame->actOpen()->isEnabled()) << "nothing selected yet";
        // Entry 1 is the last of two, so it can move up but not down. The actions must follow the
        // selection by themselves, as the test calls nothing to refresh them.
        frame->aeAttachment()->SetSelectedIndexes({1});
        EXPECT_EQ(frame->actAddLink()->isEnabled(), c.Changes);
        EXPECT_EQ(frame->actDelete()->isEnabled(), c.Changes);
        EXPECT_EQ(frame->actMoveUp()->isEnabled(), c.Changes);
        EXPECT_FALSE(frame->actMoveDown()->isEnabled());
        EXPECT_TRUE(frame->actOpen()->isEnabled());
        if (c.Changes) {
            frame->actMoveUp()->trigger();
            EXPECT_EQ(Lines(*StoredList()), QStringList({"/d/b.txt|0", "/d/a.txt|0"}));
            EXPECT_FALSE(frame->actMoveUp()->isEnabled()) << "the moved entry is first now";
            // The move is not posted yet. Cancelling restores the order a, b and the browse state
            // before the read-only pass.
            FSet.Cancel();
        }
    }
}

} // namespace
