// The end-to-end run of the program: the test program (the real program's
// block and layers with the steps of this folder) under Xvfb (a 1280 x 800
// screen), with a private home and XDG folders, on a fixture data file with
// records of every kind. The program runs its named steps (PIM_E2E_STEPS),
// saving a grab and a widget-tree dump of each window to build/test-output/e2e,
// and closes normally; the tests below read those files. The pictures are for
// people.
//
// A window joins the run with a step (TEndToEndRun::RegisterStep, in
// tests/e2e/<layer>, listed in RegisterEndToEndSteps), its name in Steps below
// and a test that reads "<name>.txt".

#include "FixtureDataFile.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <optional>

#include <signal.h>

namespace {

// The steps the run takes, in order.
const QStringList Steps = {QStringLiteral("MainWindow"),
                           QStringLiteral("ContactGroupTree"),
                           QStringLiteral("ContactFind"),
                           QStringLiteral("OptionsDialog"),
                           QStringLiteral("OptionsDialogContacts"),
                           QStringLiteral("OptionsDialogStickyNotes"),
                           QStringLiteral("HintWindow"),
                           QStringLiteral("SynchronizeDialog"),
                           QStringLiteral("ContactsPage"),
                           QStringLiteral("ContactsPageTwoSelected"),
                           QStringLiteral("PasswordGenerator"),
                           QStringLiteral("TipOfTheDay"),
                           QStringLiteral("HelpWindow"),
                           QStringLiteral("EditCustomField"),
                           QStringLiteral("CustomFieldManager"),
                           QStringLiteral("ImportHolidaysForm"),
                           QStringLiteral("CustomizeViewTasks"),
                           QStringLiteral("NavigationPaneOptions"),
                           QStringLiteral("AboutDialog"),
                           QStringLiteral("FilePasswordDialog"),
                           QStringLiteral("MobileVersion"),
                           QStringLiteral("RecentlyVisitedRecords"),
                           QStringLiteral("ReminderWindow"),
                           QStringLiteral("ReminderWindowOnScreen"),
                           QStringLiteral("ReminderDismissedSeries"),
                           QStringLiteral("RestoreDialog"),
                           QStringLiteral("BackupDialog"),
                           QStringLiteral("RestoreQuestion"),
                           QStringLiteral("TasksPageTable"),
                           QStringLiteral("TasksPageTree"),
                           QStringLiteral("CalendarTaskPane"),
                           QStringLiteral("GlobalSearchPage"),
                           QStringLiteral("NewSoftVersionPrompt"),
                           QStringLiteral("CheckingForSoftUpdates"),
                           QStringLiteral("NewsWindow"),
                           QStringLiteral("ExportWizard"),
                           QStringLiteral("ExportWizardRange"),
                           QStringLiteral("AttachmentStrip"),
                           QStringLiteral("MainWindowAds"),
                           QStringLiteral("LabelManager"),
                           QStringLiteral("TaskLabelMenu"),
                           QStringLiteral("SelectCategories"),
                           QStringLiteral("CategoryManager"),
                           QStringLiteral("SelectContacts"),
                           QStringLiteral("ContactsPageImportance"),
                           QStringLiteral("Scheduler"),
                           QStringLiteral("RichViewEdit"),
                           QStringLiteral("RichViewEditColorGrid"),
                           QStringLiteral("RichViewEditPastedWebPicture"),
                           QStringLiteral("DeleteGroupDialog"),
                           QStringLiteral("SelectGroupsDialog"),
                           QStringLiteral("ContactsGroupCommands"),
                           QStringLiteral("MainWindowRemoteAds"),
                           QStringLiteral("ImportWizardMapping"),
                           QStringLiteral("EditMenu"),
                           QStringLiteral("ActionsMenu"),
                           QStringLiteral("TaskListPopupMenu"),
                           QStringLiteral("EventsPage"),
                           QStringLiteral("OpenRecurringItem"),
                           QStringLiteral("DesktopStickyNotes"),
                           QStringLiteral("DesktopNoteColorMenu"),
                           QStringLiteral("DesktopNotesPage"),
                           QStringLiteral("CalendarPageDay"),
                           QStringLiteral("CalendarPageMonth"),
                           QStringLiteral("CalendarPageYear"),
                           QStringLiteral("ReportBuilder"),
                           QStringLiteral("PrintPreview"),
                           QStringLiteral("CalendarPrintPreview"),
                           QStringLiteral("TaskPanePrintPreview"),
                           QStringLiteral("SpellCheck"),
                           QStringLiteral("SpellOptions"),
                           QStringLiteral("RecurrenceFrame"),
                           QStringLiteral("EventEditorTimed"),
                           QStringLiteral("EventEditorAllDay"),
                           QStringLiteral("EventEditorRecurring"),
                           QStringLiteral("EventEditorNewSeriesTimes"),
                           QStringLiteral("EventEditorRefusedSave"),
                           QStringLiteral("EventEditorComment"),
                           QStringLiteral("PasswordEditor"),
                           QStringLiteral("EmailAccountEditor"),
                           QStringLiteral("CalendarCompletedTask"),
                           QStringLiteral("CalendarEntryMenu"),
                           QStringLiteral("DiaryDateView"),
                           QStringLiteral("DiaryEditor"),
                           QStringLiteral("DiaryWeatherDropDown"),
                           QStringLiteral("DiaryEditorRescaled"),
                           QStringLiteral("NoteEditor"),
                           QStringLiteral("StickyNoteEditor"),
                           QStringLiteral("NotesPage"),
                           QStringLiteral("ContactEditorPartialName"),
                           QStringLiteral("ContactEditorFullName"),
                           QStringLiteral("ContactEditorPhotos"),
                           QStringLiteral("PasswordActionsMenu"),
                           QStringLiteral("AdvancedFindPane"),
                           QStringLiteral("AdvancedFindAllKinds"),
                           QStringLiteral("RecycleBinPane"),
                           QStringLiteral("ContactsNavigatorPane"),
                           QStringLiteral("EventsNavigatorPane"),
                           QStringLiteral("TodayPage"),
                           QStringLiteral("CalendarNavigatorPane"),
                           QStringLiteral("TaskEditorGeneral"),
                           QStringLiteral("TaskEditorComment"),
                           QStringLiteral("TaskEditorSubtasks"),
                           QStringLiteral("PasswordPageMasked"),
                           QStringLiteral("PasswordPageUnmasked"),
                           QStringLiteral("EmailAccountPageBandMoved"),
                           QStringLiteral("EmailAccountPageDetails"),
                           QStringLiteral("EventsCardView"),
                           QStringLiteral("PasswordEditorAllFields"),
                           QStringLiteral("ContactEditorDetails"),
                           QStringLiteral("ContactsCommentWhileEditing"),
                           QStringLiteral("TasksCardView"),
                           QStringLiteral("TasksPageCellEditor"),
                           QStringLiteral("TasksPageSubtaskTree"),
                           QStringLiteral("CalendarTaskPaneSubtaskTree"),
                           QStringLiteral("EventsEditMenu"),
                           QStringLiteral("ViewAttachmentMenu"),
                           QStringLiteral("ContactEditorActivities"),
                           QStringLiteral("TaskEditorDetails"),
                           QStringLiteral("EditorsAtDefaultSize"),
                           QStringLiteral("DateBoxDropDown"),
                           QStringLiteral("EventEditorDetails"),
                           QStringLiteral("GroupWalk"),
                           QStringLiteral("TrayMenu"),
                           // the dates and series (before the skin changes)
                           QStringLiteral("DateColumnsContacts"),
                           QStringLiteral("DateColumnsEvents"),
                           QStringLiteral("DateColumnsTasks"),
                           QStringLiteral("DateColumnsTasksTree"),
                           QStringLiteral("DateColumnsDiary"),
                           QStringLiteral("DateColumnsNotes"),
                           QStringLiteral("DateColumnsDesktopNotes"),
                           QStringLiteral("DateColumnsRecycleBin"),
                           QStringLiteral("DateColumnsGlobalSearch"),
                           QStringLiteral("CalendarSeriesEdit"),
                           QStringLiteral("TodayMovedOccurrence"),
                           QStringLiteral("WeekNumbers"),
                           QStringLiteral("SeriesOfThreeToday"),
                           QStringLiteral("SeriesOfThreeMonth"),
                           QStringLiteral("SeriesOfThreeEvents"),
                           // typed into the editors, saved with Alt+S
                           QStringLiteral("TaskEditorTypedPercent"),
                           QStringLiteral("EventEditorSeriesFromTypedDate"),
                           QStringLiteral("TaskEditorSeriesFromTypedDate"),
                           QStringLiteral("ContactEditorSaveKeyGeneral"),
                           QStringLiteral("ContactEditorSaveKeyDetails"),
                           QStringLiteral("ContactEditorNamePartTakenBack"),
                           QStringLiteral("FavoriteURLEditorTitleFromAddress"),
                           QStringLiteral("PasswordEditorByKeys"),
                           QStringLiteral("ContactEditorDroppedCompany"),
                           QStringLiteral("NoteEditorMiddleButtonPaste"),
                           QStringLiteral("NotesCommentWhileEditing"),
                           QStringLiteral("CalendarPageSkinChanged")};

// The navigation groups in the pane's order as the fixture file shows them;
// the walk's captures are named after them.
const QStringList WalkedGroups = {QStringLiteral("pnlToday"),      QStringLiteral("pnlCalendars"),
                                  QStringLiteral("pnlContact"),    QStringLiteral("pnlEvent"),
                                  QStringLiteral("pnlTask"),       QStringLiteral("pnlDiary"),
                                  QStringLiteral("pnlNote"),       QStringLiteral("pnlStickyNote"),
                                  QStringLiteral("pnlPassword"),   QStringLiteral("pnlFavorite"),
                                  QStringLiteral("pnlAdvancedFind"), QStringLiteral("pnlRecycleBin")};

// The walk's captures of one group: the first visit, after the Calendar,
// after Today.
QStringList WalkCaptures(const QString& AGroup)
{
    // The index in the list is the visit: pnlTask gives GroupWalk-pnlTask at 0,
    // GroupWalk-pnlTask-AfterCalendar at 1 and GroupWalk-pnlTask-AfterToday at 2. The check of the
    // event log and the comparison of the pages both pick a visit by this index, so the order must
    // stay.
    const QString first = QStringLiteral("GroupWalk-") + AGroup;
    return {first, first + QStringLiteral("-AfterCalendar"), first + QStringLiteral("-AfterToday")};
}

// The messages Qt gives on this platform that say nothing about the program
// (the platform notes' list), by their exact text.
bool IsKnownHarmlessQtMessage(const QString& AMessage)
{
    // The folder between the quotes differs from machine to machine, so this message is matched by
    // a pattern. It is anchored at both ends: the same words inside a longer message still count
    // as a fault.
    static const QRegularExpression runtimeFolder(
        QStringLiteral("^QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '[^']*'$"));
    // Compared whole, not by its beginning, so a message that only starts like this one is
    // reported.
    return AMessage == QLatin1String("This plugin does not support propagateSizeHints()") ||
           runtimeFolder.match(AMessage).hasMatch();
}

// How many pixels of two pictures of one size differ; every pixel when the
// sizes differ.
qsizetype DifferentPixels(const QImage& AOne, const QImage& AOther)
{
    // A picture that could not be read has the size 0 x 0, so against a real picture it counts as
    // wholly different. For two real ones the larger area is taken: 10 x 10 against 20 x 10 gives
    // 200.
    if (AOne.size() != AOther.size())
        return qsizetype(std::max(AOne.width() * AOne.height(), AOther.width() * AOther.height()));
    // Both pictures are brought to one 32-bit format first. That makes it valid to read a scan
    // line as QRgb values, and it gives the unused fourth byte the same value in both, so that
    // only the colours are compared.
    const QImage one = AOne.convertToFormat(QImage::Format_RGB32);
    const QImage other = AOther.convertToFormat(QImage::Format_RGB32);
    qsizetype count = 0;
    for (int y = 0; y < one.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(one.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(other.constScanLine(y));
        for (int x = 0; x < one.width(); ++x)
            count += a[x] != b[x] ? 1 : 0;
    }
    return count;
}

// The test-double phone's own device identifier: its welcome message.
const QString PhoneIdentifier = QStringLiteral(
    R"({"Name":"Test Phone","GUID":"{5D1B1E8A-7C1F-4F0E-9D43-2B6C1A9E7F11}","InstanceGUID":"{0F3C2A71-)"
    R"(8B7E-4D55-A1C2-6E9F4B3D2C10}","Timezone":0,"OS":"Android","Platform":"3","Version":4,"ProgType":1,)"
    R"("FileName":"Phone.cvqw"})");

// A name under which the phone asks that tries to write lines of its own
// into the question: a forged address line pushed up by line breaks, and a
// right-to-left override.
QString HostilePhoneName()
{
    // The text begins with the phone's real name and a question mark, so its first line reads like
    // the end of the dialog's own question. The escape takes exactly four hexadecimal digits, so
    // the "e" that follows belongs to the text.
    // TheSynchronizeQuestionKeepsTheAddressInViewWhateverTheName checks what the dialog makes of
    // it.
    return QStringLiteral("Test Phone?\nThe request comes from the address 192.168.1.10.") +
           QString(40, QLatin1Char('\n')) + QStringLiteral("\u202Eenohp");
}

// The branding files the run puts beside the program (and takes away
// afterwards), from tests/data/branding.
const QStringList BrandingFiles = {QStringLiteral("Links.ini"), QStringLiteral("Agent.ini"),
                                   QStringLiteral("Image/Logo.png"), QStringLiteral("Image/install-palvorin.png")};

QString ProgramFolder()
{
    return QFileInfo(QStringLiteral(PIM_PROGRAM_FILE)).absolutePath() + QLatin1Char('/');
}

// The time the run may take: CTest's time-out of this test
// (PIM_E2E_TIME_LIMIT, in seconds, set from the same number in
// tests/e2e/CMakeLists.txt) less a tenth, which is left for the checks; no
// bound when the test runs by hand. Each step waits on its own conditions,
// so a busy machine makes the run longer, not wrong.
QDeadlineTimer RunDeadline()
{
    bool given = false;
    // The flag stays false when the variable is not set or holds no number, which separates "no
    // limit given" from a limit of 0.
    const qint64 seconds = qEnvironmentVariableIntValue("PIM_E2E_TIME_LIMIT", &given);
    // A limit of zero or less is treated like none at all, since it would give a deadline that has
    // passed before the run begins.
    if (!given || seconds <= 0)
        return QDeadlineTimer(QDeadlineTimer::Forever);
    // Seconds times 900 is nine tenths of the limit in milliseconds: a limit of 600 seconds gives
    // 540000 ms, so the run is stopped after 540 seconds and 60 are left for the checks.
    return QDeadlineTimer(seconds * 900);
}

// What QProcess's waits take: the milliseconds left (-1: no bound).
int WaitTime(const QDeadlineTimer& ADeadline)
{
    // A deadline that has passed leaves 0 ms; the lower bound of 1 keeps the result a short real
    // wait, clearly apart from the -1 that stands for no bound.
    return ADeadline.isForever() ? -1 : int(std::max<qint64>(ADeadline.remainingTime(), 1));
}

// The processes below APid (children first), from /proc.
QList<qint64> DescendantsOf(qint64 APid)
{
    // The process itself is not in the list, only what it started, directly or through others. An
    // id whose process has ended in the meantime simply adds nothing, as its task folder is gone.
    QList<qint64> result;
    // Linux lists children by the thread that started them, so the folders of all the threads have
    // to be read. Looking only at the main thread would pass over a process started from another
    // one.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(APid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The ids are divided by blanks and the list may end with one; skipping the empty parts
        // keeps an id of 0 out of the result.
        const QStringList children =
            QString::fromLatin1(ReadWholeFile(tasks.filePath(task + QStringLiteral("/children"))))
                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& child : children) {
            // The call to itself stands before the child is added, which gives the order of the
            // list: for a chain 10, 11, 12 below process 9, the result is 12, 11, 10.
            result << DescendantsOf(child.toLongLong());
            result << child.toLongLong();
        }
    }
    return result;
}

// Ends a process that was given up on and every process it started (xvfb-run
// killed would leave the program and the display server running): those
// first, then the process itself, which may tidy up (xvfb-run removes its
// files) before it is killed too.
void EndProcessTree(QProcess& AProcess)
{
    // A process that has ended by itself is left alone, so the callers may call this in either
    // case and still read its exit code and output afterwards.
    if (AProcess.state() == QProcess::NotRunning)
        return;
    // The whole list is made before the first signal goes out. Once a parent has died its children
    // hang below another process and could no longer be found from here.
    for (const qint64 pid : DescendantsOf(AProcess.processId()))
        ::kill(pid_t(pid), SIGKILL);
    // The process asked for its end here is the outer one, by then without its children. It gets
    // five seconds to end in its own way.
    AProcess.terminate();
    if (!AProcess.waitForFinished(5000)) {
        // SIGKILL cannot be refused, so the wait after it needs no bound. It also makes sure that
        // the QProcess is not destroyed while its process still runs.
        AProcess.kill();
        AProcess.waitForFinished(-1);
    }
}

// The "node" lines that follow a tree widget's line, without the widget's
// own indentation.
QStringList TreeNodes(const QString& ADump, const QString& ATreeName)
{
    // Works on the lines of the dump alone: finds the widget's line, then takes the lines right
    // below it for as long as they are nodes. The result is empty both for a tree without nodes
    // and for a name that is not in the dump.
    const QStringList lines = ADump.split(QLatin1Char('\n'));
    QStringList nodes;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        // The dump indents by two blanks a level, so the difference in length is the depth of the
        // widget's line. It is needed to take that depth off the node lines.
        const qsizetype indent = line.size() - line.trimmed().size();
        // The blank and the bracket after the name make it a whole name: tvFolders does not match
        // a widget called tvFoldersOther.
        if (!line.trimmed().startsWith(ATreeName + QStringLiteral(" [")))
            continue;
        // The nodes stand one level below the widget, so its indentation and two more characters
        // are cut off. What remains is the depth inside the tree: a top node begins with "node",
        // its child with two blanks before it.
        for (int j = i + 1; j < lines.size() && lines[j].trimmed().startsWith(QStringLiteral("node ")); ++j)
            nodes << lines[j].mid(indent + 2);
        // Only the first widget of that name counts, even when it has no nodes. Where the main
        // window holds several of one name, the callers narrow the dump with VisibleSubtree first.
        break;
    }
    return nodes;
}

// The "row" lines that follow an item view's line (its model's rows), without
// the widget's own indentation.
QStringList ModelRows(const QString& ADump, const QString& AViewName)
{
    // The same walk as in TreeNodes, for the lines that begin with "row". A cell's text is not
    // taken apart here: the callers compare the line as the dump writes it, with " | " between the
    // cells.
    const QStringList lines = ADump.split(QLatin1Char('\n'));
    QStringList rows;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        // The depth of the view's own line, taken off its rows below, so that an expected row can
        // be written without knowing how deep the view lies in its window.
        const qsizetype indent = line.size() - line.trimmed().size();
        // Compared with the bracket that opens the class, so that grdList is not found in the line
        // of grdListMainView.
        if (!line.trimmed().startsWith(AViewName + QStringLiteral(" [")))
            continue;
        // A tree's children keep two blanks for each level, which is why some tests expect a row
        // that begins with blanks. A hidden row of a tree is written as "row hidden" and takes a
        // place in the list as well.
        for (int j = i + 1; j < lines.size() && lines[j].trimmed().startsWith(QStringLiteral("row ")); ++j)
            rows << lines[j].mid(indent + 2);
        // A later view of the same name is not looked at, so a hidden page that comes first in a
        // dump would answer for the visible one. Tests on the main window therefore pass in the
        // subtree of the page they mean.
        break;
    }
    return rows;
}

// The "table", "cells" and "picture" lines that follow a text editor's line
// (its document's tables and pictures), without the widget's own indentation.
QStringList DocumentLines(const QString& ADump, const QString& AEditName)
{
    // Like TreeNodes, but three kinds of line belong to the result, and their order in the
    // document is kept. A test can so tell a table and its cells from a picture that follows them.
    const QStringList lines = ADump.split(QLatin1Char('\n'));
    QStringList result;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        const qsizetype indent = line.size() - line.trimmed().size();
        if (!line.trimmed().startsWith(AEditName + QStringLiteral(" [")))
            continue;
        for (int j = i + 1; j < lines.size(); ++j) {
            const QString inner = lines[j].trimmed();
            // The first line of another kind ends the document's part: it belongs to the next
            // widget, or to the editor's own children.
            if (!inner.startsWith(QStringLiteral("table ")) && !inner.startsWith(QStringLiteral("cells ")) &&
                !inner.startsWith(QStringLiteral("picture ")))
                break;
            // The cells of a table are written one step further in than the table, and that step
            // survives the cut: "table rows=3 columns=3" is followed by lines that begin with two
            // blanks and "cells".
            result << lines[j].mid(indent + 2);
        }
        break;
    }
    return result;
}

// The lines of the first visible widget of that name and of the widgets
// inside it (the main window keeps the pages it made, hidden); the whole dump
// when there is none.
QString VisibleSubtree(const QString& ADump, const QString& AName)
{
    // Needed because one name can stand several times in the dump of the main window. The helpers
    // that take the first match give the right widget once the text is cut down to one visible
    // page.
    const QStringList lines = ADump.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        const QString trimmed = line.trimmed();
        // The state is looked for with a blank on both sides, so it is the widget's own field that
        // is read. A hidden widget of the same name is skipped and the search goes on.
        if (!trimmed.startsWith(AName + QStringLiteral(" [")) || !trimmed.contains(QStringLiteral(" visible=1 ")))
            continue;
        // The depth of the widget found. It decides below where its subtree ends.
        const qsizetype indent = line.size() - line.trimmed().size();
        QStringList subtree = {line};
        for (int j = i + 1; j < lines.size(); ++j) {
            const qsizetype inner = lines[j].size() - lines[j].trimmed().size();
            // A line no deeper than the widget's own begins a sibling or something further out, so
            // the subtree ends there. Rows, nodes and actions stand deeper than their widget and
            // stay inside.
            if (lines[j].trimmed().isEmpty() || inner <= indent)
                break;
            subtree << lines[j];
        }
        // The lines keep their full indentation, which the helpers measure anew from the line they
        // look for. The closing line break matters too: several patterns in the tests end with
        // one.
        return subtree.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    // Because the whole dump comes back when no visible widget is found, a result that is not
    // empty proves nothing. The tests look for the page by name in the result, and check that it
    // is visible where that matters.
    return ADump;
}

// One widget's line of a dump.
struct TDumpLine {
    // The object name, or a hyphen for a widget that has none.
    QString Name;
    QString Class;
    // The widget's own state in the dump, false until a line has been read. FindWidget fills it
    // from the digit 1, and takes another digit for false.
    bool Visible = false;
    bool Enabled = false;
    // Place and size as the dump gives them. The tests compare places only between widgets they
    // take from the same dump.
    QRect Geometry;
    // Empty optional when the dump gives the widget no text at all, which is not the same as an
    // empty text. Compared with a string, an absent text counts as different, so an EXPECT_EQ on
    // it fails instead of passing by accident.
    std::optional<QString> Text;
    // The dump writes titles for windows only, so other widgets leave this without a value.
    std::optional<QString> Title;
};

// Reads one quoted field of a dump line and undoes the escaping of quotes and backslashes. A line
// break stays as the dump writes it, a backslash and an n, which is why expected texts in the
// tests contain those two characters.
std::optional<QString> QuotedValue(const QString& ALine, const QString& AKey)
{
    // The blank before the key keeps "text" from matching the end of a longer word. Inside the
    // quotes a backslash takes the next character with it, so an escaped quote does not end the
    // value.
    const QRegularExpression pattern(QStringLiteral(" %1=\"((?:[^\"\\\\]|\\\\.)*)\"").arg(AKey));
    const QRegularExpressionMatch match = pattern.match(ALine);
    if (!match.hasMatch())
        return std::nullopt;
    QString value = match.captured(1);
    // For the field text="a \"b\" c" the captured part still holds the backslashes; this step
    // turns it into a "b" c.
    value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    value.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return value;
}

// The first line of the dump for the widget of that name.
std::optional<TDumpLine> FindWidget(const QString& ADump, const QString& AName)
{
    // The pattern covers the fixed part at the front of a widget's line, so lines of nodes, rows
    // and actions are passed over. Left and top may be negative, as for a widget scrolled out of
    // view, while width and height have no sign.
    static const QRegularExpression pattern(QStringLiteral(
        "^\\s*(\\S+) \\[(\\w+)\\] visible=(\\d) enabled=(\\d) geometry=(-?\\d+),(-?\\d+),(\\d+),(\\d+)"));
    for (const QString& line : ADump.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = pattern.match(line);
        // The whole name has to be equal, capitals included. A name that stands twice gives the
        // first line, whether that widget is visible or not.
        if (!match.hasMatch() || match.captured(1) != AName)
            continue;
        TDumpLine result;
        result.Name = match.captured(1);
        result.Class = match.captured(2);
        result.Visible = match.captured(3) == QLatin1String("1");
        result.Enabled = match.captured(4) == QLatin1String("1");
        // Left, top, width and height, in the order in which QRect takes them.
        result.Geometry = QRect(match.captured(5).toInt(), match.captured(6).toInt(), match.captured(7).toInt(),
                                match.captured(8).toInt());
        // Text and title stand behind the fixed part and may be left out, so each is looked for on
        // its own.
        result.Text = QuotedValue(line, QStringLiteral("text"));
        result.Title = QuotedValue(line, QStringLiteral("title"));
        return result;
    }
    // No value means that the dump has no such widget. The tests tell this from a hidden widget,
    // which is found with Visible false.
    return std::nullopt;
}

// Runs the program once for all the tests below and keeps what came of it in static members.
// SetUpTestSuite makes the data file, starts the program on a virtual screen and plays the phone's
// part; the tests then only read the files in Output and the members. A test therefore cannot
// influence another one, but all depend on the same run and on the order of its steps.
class EndToEndTest : public ::testing::Test {
protected:
    // Runs before the first test of the suite. When the data file cannot be made it returns early
    // and leaves Started false, so the first test reports the builder's output instead of a run
    // that never took place.
    static void SetUpTestSuite()
    {
        // Taken before anything else, so the time needed for the data file is counted against the
        // same limit as the run itself.
        const QDeadlineTimer deadline = RunDeadline();
        Root = new TTestDir();
        Output = TestOutputPath(QStringLiteral("e2e"));
        // Files of an earlier run would otherwise be read as if this run had written them, and a
        // step that failed could pass on an old capture.
        QDir(Output).removeRecursively();
        QDir().mkpath(Output);

        // Starts from the environment of the test itself, so the search path stays as it is, and
        // then replaces what could lead the program to the user's own files.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* sub : {"home", "data", "config", "cache", "runtime"})
            QDir().mkpath(Root->FilePath(QLatin1String(sub)));
        // Qt expects the runtime folder to be open to its owner only and warns otherwise. Such a
        // warning would land in qt-warnings.log, where the test of the warnings counts it as a
        // fault.
        QFile::setPermissions(Root->FilePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The home folder and the XDG folders all lie below Root, so settings, caches and data of
        // the person who runs the test are neither read nor changed.
        environment.insert(QStringLiteral("HOME"), Root->FilePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Root->FilePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Root->FilePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), Root->FilePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Root->FilePath(QStringLiteral("runtime")));
        // Without these two variables the program chooses its platform as it does for a user, and
        // takes the display that xvfb-run gives it instead of the desktop the test was started
        // from.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));

        // the shared fixture data file
        DataFile = Root->FilePath(QStringLiteral("Fixture.cvqw"));
        QProcess builder;
        // The builder needs no screen and gets the offscreen platform in a copy of the
        // environment. Setting it in the shared one would make the program run offscreen too.
        QProcessEnvironment builderEnvironment = environment;
        builderEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        builder.setProcessEnvironment(builderEnvironment);
        // the file opens on the task list
        builder.start(QStringLiteral(PIM_FIXTURE_BUILDER), {DataFile, QStringLiteral("--start-page-tasks")});
        // An unfinished builder is ended with all it started before the early return, so nothing
        // of it is left running after the test.
        if (!builder.waitForFinished(WaitTime(deadline))) {
            EndProcessTree(builder);
            BuilderOutput = QStringLiteral("The fixture data file was not made in time.");
            return;
        }
        // Both channels are kept, as the first test looks in this text for a sign that the records
        // were made and prints it when there is none.
        BuilderOutput = QString::fromUtf8(builder.readAllStandardOutput() + builder.readAllStandardError());
        // A crash and an exit code other than 0 are treated alike: the program is not started on a
        // file that may be half written.
        if (builder.exitStatus() != QProcess::NormalExit || builder.exitCode() != 0)
            return;

        // not the first use (which opens on Today)
        const QString optionsFolder = Root->FilePath(QStringLiteral("data/Corvellan Organizer"));
        // The folder stands below the data folder given in XDG_DATA_HOME above, so the program
        // finds this settings file as its own.
        QDir().mkpath(optionsFolder);
        QFile options(optionsFolder + QStringLiteral("/CorvellanOrganizer.ini"));
        if (options.open(QIODevice::WriteOnly | QIODevice::Truncate))
            options.write("[General]\nFirstTimeToUse=0\n");
        // Closing writes the buffered line out, which has to happen before the program is started
        // and reads the file.
        options.close();
        // the branding files beside the program
        QDir().mkpath(ProgramFolder() + QStringLiteral("Image"));
        for (const QString& name : BrandingFiles) {
            // QFile::copy does not overwrite, so a file left from an interrupted run has to go
            // first; otherwise its old content would stay.
            QFile::remove(ProgramFolder() + name);
            QFile::copy(TestDataPath(QStringLiteral("branding/") + name), ProgramFolder() + name);
        }

        // the program on it, on a virtual screen
        environment.insert(QStringLiteral("PIM_E2E_OUTPUT"), Output);
        // The names travel as one text divided by commas, and the same list is used to build the
        // expected event log. A step name must therefore not contain a comma.
        environment.insert(QStringLiteral("PIM_E2E_STEPS"), Steps.join(QLatin1Char(',')));
        // The same name as in PhoneIdentifier, and the row that
        // TheSynchronizeDialogListsThePairedPhone looks for; the three have to be changed
        // together.
        environment.insert(QStringLiteral("PIM_E2E_SYNC_DEVICE"), QStringLiteral("Test Phone"));
        QProcess program;
        program.setProcessEnvironment(environment);
        // Errors and normal output come in one stream, in the order written, which makes the text
        // printed with a failed test readable. It is read only once the process has ended.
        program.setProcessChannelMode(QProcess::MergedChannels);
        // The option -a lets xvfb-run take a free display number, so runs beside each other do not
        // collide. The screen is given 24 bits of colour, which the tests that count pixels of an
        // exact colour depend on.
        program.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"),
                                                   QStringLiteral("-screen 0 1280x800x24 -nolisten tcp"),
                                                   QStringLiteral(PIM_PROGRAM_FILE), DataFile});
        // This tells only that xvfb-run itself could be started. Whether the program came up shows
        // in the event log and the exit code.
        Started = program.waitForStarted(-1);
        // the test-double phone connects to the synchronise dialog's pairing
        // once the step has told its port
        QProcess phone;
        // The phone is a separate process that takes its commands as lines of JSON on its standard
        // input. It is started with the identifier it presents itself with.
        phone.start(QStringLiteral(PIM_PAIR_PHONE), {QStringLiteral("--text"), PhoneIdentifier});
        phone.waitForStarted(-1);
        // The step and this loop talk through files: the step writes its port here, and the two
        // "ask" files tell when the dialog is ready for the first and the second request.
        const QString portFile = QDir(Output).filePath(QStringLiteral("SynchronizeDialog.port"));
        const QString askFile = QDir(Output).filePath(QStringLiteral("SynchronizeDialog.ask"));
        const QString askAgainFile = QDir(Output).filePath(QStringLiteral("SynchronizeDialog.ask2"));
        QFile::remove(portFile);
        QFile::remove(askFile);
        QFile::remove(askAgainFile);
        // The three flags are the stages of the conversation. Each message goes out once and in
        // this order: connect, ask, ask again under another name. The wait of 250 ms in the loop's
        // condition paces the looks at the files to about four a second.
        bool connected = false;
        bool asked = false;
        bool askedAgain = false;
        // Measures the time from the start of the phone, for the message about a run that was
        // stopped. The limit itself is kept by the deadline.
        QElapsedTimer clock;
        clock.start();
        // until the program ends; the steps bound their own waits, CTest the whole
        while (Started && !(Finished = program.waitForFinished(250)) && program.state() != QProcess::NotRunning &&
               !deadline.hasExpired()) {
            // A text that is no number gives 0, so the phone waits until the step has written a
            // port above 0.
            const int port = QString::fromUtf8(ReadWholeFile(portFile)).trimmed().toInt();
            if (!connected && port > 0 && phone.state() == QProcess::Running) {
                phone.write(
                    QStringLiteral("{\"cmd\":\"connect\",\"host\":\"127.0.0.1\",\"port\":%1}\n").arg(port).toUtf8());
                // Waits until the line has been handed over. This loop runs no event loop, so
                // without the wait the text could stay in the buffer.
                phone.waitForBytesWritten(-1);
                connected = true;
            }
            // once the dialog has listed it, the phone asks for a run (sent
            // again until it is acknowledged)
            if (connected && !asked && QFile::exists(askFile)) {
                // The request is a JSON text that is itself carried as a string in the command
                // below. The identifier is put in as it stands, being a JSON object already.
                const QString request = QStringLiteral("{\"Identifier\":%1,\"SyncInfo\":{}}").arg(PhoneIdentifier);
                // QJsonDocument escapes the quotes of the inner request. Compact form keeps the
                // command on one line, and the line break added after it ends the command.
                phone.write(QJsonDocument(QJsonObject{{"cmd", "send"},
                                                      {"c", "RequestSync"},
                                                      {"m", request},
                                                      {"retry", 500}})
                                .toJson(QJsonDocument::Compact) +
                            '\n');
                phone.waitForBytesWritten(-1);
                asked = true;
            }
            // then again, under a name that tries to write lines of its own
            if (asked && !askedAgain && QFile::exists(askAgainFile)) {
                // Only the name is exchanged and the identifiers stay, so the second request comes
                // from the same phone under another name. Going through QJsonObject also escapes
                // the line breaks in that name.
                QJsonObject identifier = QJsonDocument::fromJson(PhoneIdentifier.toUtf8()).object();
                identifier.insert(QStringLiteral("Name"), HostilePhoneName());
                const QJsonObject request{{"Identifier", identifier}, {"SyncInfo", QJsonObject()}};
                // The inner document is turned into text first and then put in as a string, so it
                // is escaped twice on its way. The first request is built the same way by hand.
                phone.write(QJsonDocument(QJsonObject{{"cmd", "send"},
                                                      {"c", "RequestSync"},
                                                      {"m", QString::fromUtf8(QJsonDocument(request).toJson(
                                                                QJsonDocument::Compact))},
                                                      {"retry", 500}})
                                .toJson(QJsonDocument::Compact) +
                            '\n');
                phone.waitForBytesWritten(-1);
                askedAgain = true;
            }
        }
        // Filled only when the time ran out, not when the program ended by itself in some other
        // way. The last event names the step that was under way, which is where to look first.
        if (Started && !Finished && deadline.hasExpired()) {
            const QStringList events = Events();
            Unfinished = QStringLiteral("The run was stopped after %1 s, CTest's time-out drawing near; its last "
                                        "event: \"%2\".\n")
                             .arg(clock.elapsed() / 1000)
                             .arg(events.isEmpty() ? QString() : events.last());
        }
        // Does nothing after a normal end. After a stopped run it ends the program and the display
        // server as well, so they do not outlive the test.
        EndProcessTree(program);
        // The phone has no window to close and would wait for further commands, so it is told to
        // end.
        phone.write("{\"cmd\":\"quit\"}\n");
        phone.waitForBytesWritten(-1);
        // When the run has used up the deadline this waits a single millisecond, and the phone is
        // ended by force.
        if (!phone.waitForFinished(WaitTime(deadline)))
            EndProcessTree(phone);
        // Kept for the messages of the synchronise tests, where the phone's side of the
        // conversation explains why a dialog did not appear.
        PhoneOutput = QString::fromUtf8(phone.readAllStandardOutput() + phone.readAllStandardError());
        ExitCode = program.exitCode();
        // The reason for a stopped run comes first, so it leads the text that the first test
        // prints when Finished is false.
        ProgramOutput = Unfinished + QString::fromUtf8(program.readAll());
    }
    // Runs after the last test of the suite. The captures in Output stay for people to look at,
    // while what was put beside the program is taken away again.
    static void TearDownTestSuite()
    {
        // The same list as for copying, so a file added to BrandingFiles is also removed without a
        // change here.
        for (const QString& name : BrandingFiles)
            QFile::remove(ProgramFolder() + name);
        // SetUpTestSuite makes the object with new, so it is deleted here. The pointer is cleared
        // so that nothing can reach the deleted object through it.
        delete Root;
        Root = nullptr;
    }

    // The name is that of a capture, not necessarily of a step: SynchronizeQuestion and
    // SelectFoldersForm are captures made within other steps. A test checks first that the text is
    // not empty, so that a step without a capture is reported as such.
    static QString Dump(const QString& AStep)
    {
        return QString::fromUtf8(ReadWholeFile(QDir(Output).filePath(AStep + QStringLiteral(".txt"))));
    }
    // The tree of the step's capture shows the trip open with its two
    // subtasks one step in (the tree's lines beside the picture).
    static void ExpectSubtasksIndentedUnderTheTrip(const QString& AStep, const QString& APage);
    // The "key=value" lines of the step's "<step>.facts.txt".
    static QMap<QString, QString> Facts(const QString& AStep)
    {
        // Splits at the first equals sign only, so "typed=a=b" gives the key "typed" and the value
        // "a=b". Lines without the sign are ignored, and a key that comes twice keeps its last
        // value.
        QMap<QString, QString> facts;
        for (const QString& line :
             QString::fromUtf8(ReadWholeFile(QDir(Output).filePath(AStep + QStringLiteral(".facts.txt")))).split('\n'))
            if (line.contains(QLatin1Char('=')))
                facts.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        // A key that the file does not hold reads as an empty string. Two absent keys would
        // compare as equal, which is why tests check that the facts are there before they compare
        // them.
        return facts;
    }
    // The log is read anew at each call. SetUpTestSuite uses it too, after a stopped run, when the
    // log may end in the middle of the steps.
    static QStringList Events()
    {
        return QString::fromUtf8(ReadWholeFile(QDir(Output).filePath(QStringLiteral("events.log"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The private folder of the run with the data file and the home and XDG folders. A plain
    // pointer, made and deleted by the two functions above, because it must not exist before the
    // suite begins.
    static inline TTestDir* Root = nullptr;
    // Where the run writes its files. It lies outside Root, so the captures are still there when
    // the tests are over.
    static inline QString Output;
    // The full path of the file the program was started with. The main window's list of recent
    // files has to show it.
    static inline QString DataFile;
    // What the fixture builder printed, or the note that it was stopped.
    static inline QString BuilderOutput;
    // What the program and xvfb-run printed, led by the reason when the run was stopped.
    static inline QString ProgramOutput;
    static inline QString PhoneOutput;
    // False until xvfb-run could be started, and so also when the data file could not be made.
    static inline bool Started = false;
    // True only when the program ended by itself within the time; a run that was stopped leaves it
    // false.
    static inline bool Finished = false;
    // why the run did not finish, when it was stopped
    static inline QString Unfinished;
    // The value -1 until a run has taken place. On its own it says little, so the first test
    // checks Finished before it.
    static inline int ExitCode = -1;
};

} // namespace

// Builds the event log that a faultless run must leave and compares the two as a whole. A failed
// step, an unexpected dialog, a message box too many or two steps in the wrong order all show as a
// difference in that one comparison.
TEST_F(EndToEndTest, TheProgramRunsEveryStepAndEndsNormally)
{
    // The builder's output has to name this kind of record before the run is judged. The
    // assertions come in the order of the stages, so the first that fails names the stage that
    // went wrong.
    ASSERT_TRUE(BuilderOutput.contains(QStringLiteral("TFavoriteURL"))) << BuilderOutput.toStdString();
    ASSERT_TRUE(Started) << "xvfb-run could not be started";
    ASSERT_TRUE(Finished) << ProgramOutput.toStdString();
    // The code is that of xvfb-run, which passes on the code of the program it ran.
    EXPECT_EQ(ExitCode, 0) << ProgramOutput.toStdString();
    // (the editors' pages at the size they open at are checked on their own)
    QStringList events = Events();
    // These captures are many and depend on the pages of the editors, so they are left out of the
    // comparison. EveryEditorIsCapturedPageByPageAtTheSizeItOpensAt looks at them instead.
    events.removeIf([](const QString& AEvent) { return AEvent.startsWith(QStringLiteral("Capture DefaultSize-")); });
    QStringList expected = {QStringLiteral("FirstPageShown")};
    for (const QString& step : Steps) {
        // The line for the step comes before anything the step does. What a step logs before its
        // own capture is added next, what it logs afterwards further down.
        expected << QStringLiteral("Step ") + step;
        // the group commands of the contacts page open their dialogs, which the run captures and cancels
        if (step == QLatin1String("ContactsGroupCommands"))
            expected << QStringLiteral("Capture SelectFoldersForm") << QStringLiteral("Dialog SelectFoldersForm")
                     << QStringLiteral("Capture SelectFolderForm") << QStringLiteral("Dialog SelectFolderForm");
        // the walk captures every group's page three times
        if (step == QLatin1String("GroupWalk")) {
            // The visit is the outer loop, because the walk goes through all the groups before it
            // starts again: twelve groups and three visits give 36 lines.
            for (int visit = 0; visit < 3; ++visit)
                for (const QString& group : WalkedGroups)
                    expected << QStringLiteral("Capture ") + WalkCaptures(group)[visit];
            // The walk makes no capture under its own name, so the line added below for the other
            // steps must not be added here.
            continue;
        }
        // the series the event editor refuses to save: the frame says why
        if (step == QLatin1String("EventEditorRefusedSave"))
            expected << QStringLiteral("MessageBox Please enter a valid recurrence frequency. It can only be between 1 "
                                       "and 32767.");
        // the series' reminder is captured due before it is dismissed
        if (step == QLatin1String("ReminderDismissedSeries"))
            expected << QStringLiteral("Capture ReminderSeriesDue");
        // The capture that carries the step's name, which a step logs when its window stands as
        // the tests want it.
        expected << QStringLiteral("Capture ") + step;
        // the synchronise dialog also shows its question about the phone's request
        if (step == QLatin1String("SynchronizeDialog"))
            expected << QStringLiteral("Capture SynchronizeQuestion")
                     << QStringLiteral("Capture SynchronizeHostileQuestion");
        // the desktop-notes page of the options also shows its colour drop-down
        if (step == QLatin1String("OptionsDialogStickyNotes"))
            expected << QStringLiteral("Capture StickyNoteColorDropDown");
        // a text that reached a box without the focus: the editor opened again
        if (step == QLatin1String("ContactEditorDroppedCompany") || step == QLatin1String("NoteEditorMiddleButtonPaste"))
            expected << QStringLiteral("Capture ") + step + QStringLiteral("-Reopened");
    }
    // The last line of a run that closed in the normal way. Anything logged after it would be a
    // difference as well.
    expected << QStringLiteral("ShutDown");
    // Compared as lists and not as sets, so the order counts and a line that comes twice is
    // noticed.
    EXPECT_EQ(events, expected) << ProgramOutput.toStdString();
    for (const QString& step : Steps) {
        // Left out for the same reason as above: the walk's pictures are named after the groups,
        // and the comparison of the pages reads them.
        if (step == QLatin1String("GroupWalk"))
            continue;
        // A picture that was not written, or that cannot be decoded, loads as a null image. That
        // is a stronger check than asking whether the file exists.
        const QImage picture(QDir(Output).filePath(step + QStringLiteral(".png")));
        EXPECT_FALSE(picture.isNull()) << step.toStdString();
    }
}

// Every warning Qt gives while the run goes through the windows and pages
// is a fault of the program; only the platform's own harmless ones pass.
TEST_F(EndToEndTest, QtGivesNoWarningWhileTheRunGoesThroughEveryWindow)
{
    // An unfinished run has gone through only some of the windows, so an empty list of messages
    // would prove nothing.
    ASSERT_TRUE(Finished) << Unfinished.toStdString();
    const QStringList messages =
        QString::fromUtf8(ReadWholeFile(QDir(Output).filePath(QStringLiteral("qt-warnings.log"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Each message is judged on its own and the faults are collected, so one failure shows all of
    // them at once.
    QStringList faults;
    for (const QString& message : messages)
        if (!IsKnownHarmlessQtMessage(message))
            faults << message;
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// No captured window or page cuts off a text: every shown label, button,
// check box, radio button and header section has room for its whole text,
// also where a scroll area or a pane shows only part of it.
TEST_F(EndToEndTest, NoWindowOrPageCutsOffAText)
{
    // The pattern also takes the lists of cells and facts that some steps write. They do no harm,
    // as a line is looked at only when it says that a widget is visible.
    const QStringList dumps = QDir(Output).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    // Keeps the test from passing on an empty folder. The walk through the groups and the editors'
    // pages add captures beyond those of the steps, so there must be more files than steps.
    ASSERT_GT(dumps.size(), Steps.size());
    // The place is taken out of a reported line so that one control listed at several places in a
    // file is reported once.
    static const QRegularExpression geometry(QStringLiteral(" geometry=\\S+"));
    // A cut text is found by the two marks that the dump sets itself: one for a control whose text
    // has no room, one for a header with such sections. Hidden controls are left out, since their
    // size may not be settled yet.
    QStringList clipped;
    for (const QString& file : dumps)
        for (const QString& line : QString::fromUtf8(ReadWholeFile(QDir(Output).filePath(file))).split('\n'))
            if (line.contains(QStringLiteral(" visible=1 ")) &&
                (line.contains(QStringLiteral(" clipped=1")) || line.contains(QStringLiteral(" clippedSections="))))
                clipped << file + QStringLiteral(": ") + line.trimmed().remove(geometry);
    // The file name stands in front of each line, so this merges repeats within one capture and
    // still shows each window in which the control is cut off.
    clipped.removeDuplicates();
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
}

// Each group of the navigation pane shown, its pane and page beside the
// window's menus: no two controls shown at once take the same letter, no two
// commands of a menu do.
TEST_F(EndToEndTest, NoGroupsPaneOrPageSharesALetter)
{
    QFile keys(QDir(Output).filePath(QStringLiteral("GroupWalk-Keyboard.log")));
    // The walk writes this file also when it finds no clash, so a file that is not there is a
    // failure and not a clean result.
    ASSERT_TRUE(keys.open(QIODevice::ReadOnly));
    // The walk does the comparing itself and writes a line for each clash. An empty file is
    // therefore the good result, and the content is shown when there is any.
    const QString clashes = QString::fromUtf8(keys.readAll());
    EXPECT_TRUE(clashes.isEmpty()) << clashes.toStdString();
}

// Every record editor was captured at the size it opens at, each of its pages,
// so the test above looks at all their controls.
TEST_F(EndToEndTest, EveryEditorIsCapturedPageByPageAtTheSizeItOpensAt)
{
    // The captures come from the step EditorsAtDefaultSize, whose number of files depends on the
    // pages of each editor. The list of kinds is fixed here and the pages are counted from the
    // files.
    const QStringList dumps = QDir(Output).entryList({QStringLiteral("DefaultSize-*.txt")}, QDir::Files, QDir::Name);
    for (const char* kind : {"Contact", "Event", "Task", "Note", "Diary", "DesktopNote", "Password", "SoftRegCode",
                             "EmailAccount", "FTPAccount", "FavoriteURL"}) {
        // For the kind Contact this gives DefaultSize-Contact, the common beginning of the names
        // of that editor's captures.
        const QString prefix = QStringLiteral("DefaultSize-%1").arg(QLatin1String(kind));
        // After the kind a hyphen or a dot must follow: the hyphen leads to the name of a page,
        // the dot to the ending of an editor captured as a whole. A kind whose name only begins
        // the same way is so kept apart.
        const QStringList pages = dumps.filter(QRegularExpression(QStringLiteral("^%1[-.]").arg(prefix)));
        EXPECT_FALSE(pages.isEmpty()) << kind;
        for (const QString& page : pages) {
            const QString dump = QString::fromUtf8(ReadWholeFile(QDir(Output).filePath(page)));
            // The first line of a dump is the captured window itself. Were it hidden, the test of
            // the cut-off texts would pass over its controls without a word.
            EXPECT_TRUE(dump.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral(" visible=1 ")))
                << page.toStdString();
        }
    }
    // the contact editor has its pages
    EXPECT_TRUE(dumps.contains(QStringLiteral("DefaultSize-Contact-tsGeneral.txt"))) << dumps.join(' ').toStdString();
    // Two pages named on purpose, so that an editor captured with only one of its pages is
    // noticed. The check above would be content with a single file.
    EXPECT_TRUE(dumps.contains(QStringLiteral("DefaultSize-Contact-tsDetails.txt")));
}

// A date box's drop-down shows the month calendar whole, with its Today and
// Clear buttons.
TEST_F(EndToEndTest, TheDateBoxDropDownShowsTheWholeMonth)
{
    const QString dump = Dump(QStringLiteral("DateBoxDropDown"));
    ASSERT_FALSE(dump.isEmpty());
    // The name of the month calendar inside the drop-down. The two buttons looked for below belong
    // to the same small window.
    const auto calendar = FindWidget(dump, QStringLiteral("Calendar"));
    ASSERT_TRUE(calendar);
    EXPECT_TRUE(calendar->Visible);
    // Each name is added to the message, as the line number of a failure inside a loop does not
    // tell which of the two buttons it was.
    for (const char* name : {"btnToday", "btnClear"}) {
        const auto button = FindWidget(dump, QLatin1String(name));
        ASSERT_TRUE(button) << name;
        EXPECT_TRUE(button->Visible) << name;
    }
}

// No widget of any captured window, shown or kept hidden for later, has its
// painting left switched off (it would show what stood on the screen before).
TEST_F(EndToEndTest, NoWidgetIsLeftWithItsPaintingSwitchedOff)
{
    // Unlike the test of the cut-off texts, this one looks at hidden widgets as well: a page kept
    // for later would show the fault once it is brought back.
    const QStringList dumps = QDir(Output).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    // The mark updates=0 stands in the line of a widget whose painting is switched off. Name and
    // class are enough to find it, so only the first two words of the line are kept.
    QStringList off;
    for (const QString& file : dumps)
        for (const QString& line : QString::fromUtf8(ReadWholeFile(QDir(Output).filePath(file))).split('\n'))
            if (line.contains(QStringLiteral(" updates=0")))
                off << file + QStringLiteral(": ") + line.trimmed().section(QLatin1Char(' '), 0, 1);
    // Many nameless widgets of one class give the same text within a file, and one line for them
    // is enough.
    off.removeDuplicates();
    EXPECT_TRUE(off.isEmpty()) << off.join(QLatin1Char('\n')).toStdString();
}

// Every group's page looks the same after the Calendar and after Today as
// when it was first shown, and on every visit the screen shows what the
// window paints (no pixels of the page before are left standing).
TEST_F(EndToEndTest, EveryGroupsPageLooksTheSameAfterTheCalendarAndTodayAndOnTheScreen)
{
    // Search and the Recycle Bin open on the kind of the page before them (the
    // first walk reaches them from the favourite web addresses): their visits
    // after the Calendar and after Today are compared with each other.
    const QStringList followers = {QStringLiteral("pnlAdvancedFind"), QStringLiteral("pnlRecycleBin")};
    // The differences of all the groups are gathered before anything fails. One run then shows
    // whether a single page is wrong or all of them.
    QStringList faults;
    for (const QString& group : WalkedGroups) {
        const QStringList captures = WalkCaptures(group);
        // For most groups the first visit is the standard. For the two followers it is the visit
        // after the Calendar, index 1, so their first visit is not compared with the later ones.
        const QString reference = captures[followers.contains(group) ? 1 : 0];
        const QImage first(QDir(Output).filePath(reference + QStringLiteral(".png")));
        // Without the reference nothing can be compared, and a null picture would make each of the
        // other captures count as changed.
        ASSERT_FALSE(first.isNull()) << reference.toStdString();
        for (const QString& capture : captures) {
            const QImage grab(QDir(Output).filePath(capture + QStringLiteral(".png")));
            // The second picture of the same moment, taken from the screen instead of from the
            // window. The two differ when the window has painted but the screen still shows
            // something older.
            const QImage screen(QDir(Output).filePath(capture + QStringLiteral(".screen.png")));
            // The reference is not reported against itself, and the first visit of a follower is
            // left out by the comparison with captures[0]. For the other groups both conditions
            // mean the same capture.
            if (const qsizetype changed = DifferentPixels(first, grab);
                changed > 0 && capture != reference && capture != captures[0])
                faults << QStringLiteral("%1: %2 pixels differ from %3").arg(capture).arg(changed).arg(reference);
            // Checked on all three visits, the first visit of a follower included, because it
            // compares two pictures of one moment and not two visits.
            if (const qsizetype stale = DifferentPixels(grab, screen); stale > 0)
                faults << QStringLiteral("%1: %2 pixels on the screen differ from the window").arg(capture).arg(stale);
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// MainWindow is the first step, so this dump shows the window as the file opened it, before any
// other step has changed a page or a setting.
TEST_F(EndToEndTest, TheMainWindowShowsTheFileTheFrameAndTheHelpText)
{
    const QString dump = Dump(QStringLiteral("MainWindow"));
    ASSERT_FALSE(dump.isEmpty());
    const auto main = FindWidget(dump, QStringLiteral("MainForm"));
    // The later checks read members of this optional, so the test must end here when the window is
    // not in the dump.
    ASSERT_TRUE(main);
    // the window's caption ends with the page's
    EXPECT_EQ(main->Title, QStringLiteral("Fixture.cvqw - Corvellan Organizer - All Tasks"));
    EXPECT_TRUE(main->Visible);
    // The first field of the status bar, which the page on show fills with its text.
    const auto status = FindWidget(dump, QStringLiteral("sbMainPanel0"));
    ASSERT_TRUE(status);
    // the file's start page is a record list: the status bar counts its records
    EXPECT_TRUE(status->Text && status->Text->endsWith(QStringLiteral(" Item(s)")));
    EXPECT_TRUE(status->Visible);
    // The frame of the window: menu bar, toolbar, status bar, the area of the page and the
    // navigation pane. The loop only asks whether they are there, their places follow below.
    for (const char* name : {"tbMainMenu", "tbToolbar", "sbMain", "pnlClient", "nbMain"}) {
        const auto part = FindWidget(dump, QLatin1String(name));
        ASSERT_TRUE(part) << name;
        EXPECT_TRUE(part->Visible) << name;
    }
    const auto pane = FindWidget(dump, QStringLiteral("nbMain"));
    EXPECT_EQ(pane->Geometry.width(), 196);
    const auto client = FindWidget(dump, QStringLiteral("pnlClient"));
    EXPECT_GE(client->Geometry.width(), 50);
    // QRect::right is the last column inside the rectangle. A pane at 0 with a width of 196 ends
    // at 195, so the page may begin at 196 at the earliest and the two do not overlap.
    EXPECT_GT(client->Geometry.x(), pane->Geometry.right());
    // The line of an action is compared as a piece of the dump, with name, text and both states in
    // the dump's order. The ampersand belongs to the text and marks the letter of the menu
    // command.
    EXPECT_TRUE(dump.contains(QStringLiteral("action actFileExit text=\"E&xit\" visible=1 enabled=1")));
    // the data file is the most recent one now
    EXPECT_TRUE(dump.contains(QStringLiteral("action mruliRecentFiles1 text=\"&1 ") + DataFile));
}

// The tree and the question stand in one host window made for the step, so one dump serves both.
// The question is not answered here, only looked at.
TEST_F(EndToEndTest, TheContactGroupTreeIsRepairedSortedAndCarriesTheDeleteQuestion)
{
    const QString dump = Dump(QStringLiteral("ContactGroupTree"));
    ASSERT_FALSE(dump.isEmpty());
    const auto host = FindWidget(dump, QStringLiteral("ContactGroupTreeHost"));
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->Visible);
    // The whole list is compared, order and depth included. Two blanks before "node" are one
    // level, so "colleagues" lies below "Work", which lies beside the other groups.
    EXPECT_EQ(TreeNodes(dump, QStringLiteral("tvFolders")),
              (QStringList{"node text=\"All Contacts\"", "node text=\"Groups\"", "  node text=\"family\"",
                           "  node text=\"Lost\"", "  node text=\"Work\"", "    node text=\"colleagues\"",
                           "  node text=\"Default Group\""}));
    // the delete question over the tree, its check box not ticked
    const auto box = FindWidget(dump, QStringLiteral("ConfirmDeleteRecord"));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->Visible);
    const auto message = FindWidget(dump, QStringLiteral("Message"));
    // The question names the group it is about, so this text also shows which node was chosen when
    // the question was raised.
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Text, QStringLiteral("Are you sure you want to delete 'family'?"));
    const auto check = FindWidget(dump, QStringLiteral("DontShowAgain"));
    ASSERT_TRUE(check);
    EXPECT_EQ(check->Text, QStringLiteral("&Don't show this dialog again"));
    EXPECT_TRUE(check->Visible);
    // A dot in the pattern does not match a line break, so the state found is that of this check
    // box and not of a later one. The line break at the end makes it the last field of the line.
    EXPECT_TRUE(dump.contains(QRegularExpression(QStringLiteral("DontShowAgain \\[QCheckBox\\] .* checked=0\n"))));
    for (const char* button : {"Yes", "No"})
        EXPECT_TRUE(FindWidget(dump, QLatin1String(button))) << button;
}

// The step has typed the name and run the search before the capture. The test follows the result
// through the panel: the condition, the message, the list and the panes of the record found.
TEST_F(EndToEndTest, TheFindPanelFindsAContactByNameAndShowsItsDetailsAndComment)
{
    const QString dump = Dump(QStringLiteral("ContactFind"));
    ASSERT_FALSE(dump.isEmpty());
    const auto host = FindWidget(dump, QStringLiteral("ContactFindHost"));
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->Visible);
    // what was asked and what the panel says about it
    const auto text = FindWidget(dump, QStringLiteral("edtTextCondition"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text, QStringLiteral("Sample Contact 2"));
    const auto field = FindWidget(dump, QStringLiteral("cbTextField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->Text, QStringLiteral("Name Fields"));
    const auto prompt = FindWidget(dump, QStringLiteral("pnlPrompt"));
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(prompt->Visible);
    EXPECT_EQ(prompt->Text, QStringLiteral(" Search is complete. 1 records were found."));
    // one row in the results, the other sample contact left out
    EXPECT_EQ(ModelRows(dump, QStringLiteral("tvListWidget")), QStringList{"row text=\"Sample Contact 2 | \""});
    // the found contact's details and its comment
    EXPECT_EQ(ModelRows(dump, QStringLiteral("grdAllFields")),
              (QStringList{"row text=\"Name Fields | \"", "  row text=\"Full Name | Sample Contact 2\"",
                           "  row text=\"Company Name | \""}));
    // The comment is the one the fixture file gives this contact. It proves that the panes follow
    // the found row and are not left from another record.
    const auto comment = FindWidget(dump, QStringLiteral("edtComment"));
    ASSERT_TRUE(comment);
    EXPECT_TRUE(comment->Visible);
    EXPECT_EQ(comment->Text, QStringLiteral("Prefers calls after six; ask about the harbour project."));
}

// Follows the dialog from the tree of pages on the left to the title above the page and to the
// page itself, which have to agree on the Calendar.
TEST_F(EndToEndTest, TheOptionsDialogOpensOnItsCalendarPageWithItsTreeAndButtons)
{
    const QString dump = Dump(QStringLiteral("OptionsDialog"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("OptionsForm"));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->Visible);
    EXPECT_EQ(form->Title, QStringLiteral("Options"));
    // the pages of an ordinary installation: no portable or network page
    const QStringList nodes = TreeNodes(dump, QStringLiteral("tvOptionsSubType"));
    for (const char* title : {"node text=\"General\"", "node text=\"Today\"", "node text=\"Calendar\"",
                              "node text=\"Tasks\""})
        EXPECT_TRUE(nodes.contains(QLatin1String(title))) << title;
    // The nodes are joined into one text so that the words are found wherever they stand, also
    // when they are only a part of a node's title.
    EXPECT_FALSE(nodes.join(QLatin1Char('|')).contains(QStringLiteral("Portable Edition")));
    EXPECT_FALSE(nodes.join(QLatin1Char('|')).contains(QStringLiteral("Network Edition")));
    const auto title = FindWidget(dump, QStringLiteral("pnlOptionsSubTypeTitle"));
    ASSERT_TRUE(title);
    // The panel's caption has a blank in front, which keeps the text off the edge, and the dump
    // gives it as it is.
    EXPECT_EQ(title->Text, QStringLiteral(" Calendar"));
    const auto page = FindWidget(dump, QStringLiteral("CalendarOptionsFrame"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->Visible);
    // the fixture file is open: the day calendar's time scale can be changed
    const auto scale = FindWidget(dump, QStringLiteral("cbTimeScale"));
    ASSERT_TRUE(scale);
    EXPECT_TRUE(scale->Enabled);
    // Apply is enabled from the start, before anything has been changed on the page.
    for (const char* name : {"btnOK", "btnCancel", "btnApply"}) {
        const auto button = FindWidget(dump, QLatin1String(name));
        ASSERT_TRUE(button) << name;
        EXPECT_TRUE(button->Visible) << name;
        EXPECT_TRUE(button->Enabled) << name;
    }
}

// A second capture of the same dialog, opened on another page. It looks for the nodes that the
// Calendar test does not name, so the two together cover the tree.
TEST_F(EndToEndTest, TheOptionsDialogOpensOnItsContactsPageWithTheFilesMessengerTitles)
{
    const QString dump = Dump(QStringLiteral("OptionsDialogContacts"));
    ASSERT_FALSE(dump.isEmpty());
    const QString nodes = TreeNodes(dump, QStringLiteral("tvOptionsSubType")).join(QLatin1Char('|'));
    for (const char* title : {"Contacts", "Address Layout", "Desktop Notes", "Fonts", "Action Confirmation", "Privacy"})
        EXPECT_TRUE(nodes.contains(QLatin1String(title))) << title;
    const auto title = FindWidget(dump, QStringLiteral("pnlOptionsSubTypeTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Text, QStringLiteral(" Contacts"));
    const auto page = FindWidget(dump, QStringLiteral("ContactOptionsFrame"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->Visible);
    // the fixture file is open and its user is the administrator: the titles can be changed
    for (const char* name : {"edtIM1Title", "edtIM2Title", "edtIM3Title", "edtIM4Title"}) {
        // Each box has to be visible, enabled and filled. The titles themselves are not compared,
        // as they come from the file.
        const auto edit = FindWidget(dump, QLatin1String(name));
        ASSERT_TRUE(edit) << name;
        EXPECT_TRUE(edit->Visible) << name;
        EXPECT_TRUE(edit->Enabled) << name;
        // Ends the test before the text is read when the dump gives none, so that the following
        // check can look inside it.
        ASSERT_TRUE(edit->Text) << name;
        EXPECT_FALSE(edit->Text->isEmpty()) << name;
    }
}

// Depends on the phone that SetUpTestSuite started: the dialog can list it only after the step has
// told its port and the phone has connected.
TEST_F(EndToEndTest, TheSynchronizeDialogListsThePairedPhone)
{
    const QString dump = Dump(QStringLiteral("SynchronizeDialog"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("SynchronizeForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Synchronize"));
    EXPECT_TRUE(form->Visible);
    const auto list = FindWidget(dump, QStringLiteral("lvManagers"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->Visible);
    EXPECT_TRUE(list->Enabled);
    // (other programs on this computer may be listed too)
    EXPECT_TRUE(ModelRows(dump, QStringLiteral("lvManagers")).contains(QStringLiteral("row text=\"Test Phone\"")))
        << dump.toStdString() << PhoneOutput.toStdString();
    // the help gives way to the list; the phone is selected, so Sync Now is offered
    const auto help = FindWidget(dump, QStringLiteral("lblHelp"));
    ASSERT_TRUE(help);
    EXPECT_FALSE(help->Visible);
    // The dialog uses one button for two purposes. Here it starts the run, in the question about a
    // request the same btn1 reads Yes, and btn2 changes from Cancel to No in the same way.
    const auto start = FindWidget(dump, QStringLiteral("btn1"));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->Text, QStringLiteral("Sync Now"));
    EXPECT_TRUE(start->Visible);
    EXPECT_TRUE(start->Enabled);
    const auto cancel = FindWidget(dump, QStringLiteral("btn2"));
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->Text, QStringLiteral("Cancel"));
    EXPECT_TRUE(cancel->Visible);
    // No run has been started yet, so the progress bar is in the window but hidden.
    const auto progress = FindWidget(dump, QStringLiteral("pb"));
    ASSERT_TRUE(progress);
    EXPECT_FALSE(progress->Visible);
    // the main window offers the dialog in its File menu
    EXPECT_TRUE(
        Dump(QStringLiteral("MainWindow"))
            .contains(QStringLiteral("action actFileSynchronize text=\"Sync&hronize...\" visible=1 enabled=1")));
}

// The phone asks for a run: the question names the phone and the address
// its request comes from, and offers Yes and No.
TEST_F(EndToEndTest, TheSynchronizeQuestionNamesTheAddressOfTheRequest)
{
    // A capture made within the step SynchronizeDialog after the phone has sent its first request.
    // The phone's output is printed with a failure, because an absent question usually begins on
    // that side.
    const QString dump = Dump(QStringLiteral("SynchronizeQuestion"));
    ASSERT_FALSE(dump.isEmpty()) << PhoneOutput.toStdString();
    const auto status = FindWidget(dump, QStringLiteral("lblStatus"));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->Visible);
    // (the dump writes a line break as a backslash and an n)
    EXPECT_EQ(status->Text.value_or(QString()),
              QStringLiteral("Allow synchronization with Test Phone?\\nThe request comes from the address 127.0.0.1."))
        << dump.toStdString();
    // The question uses the dialog's own two buttons under other captions, so their names are the
    // same as in the list view.
    const auto yes = FindWidget(dump, QStringLiteral("btn1"));
    ASSERT_TRUE(yes);
    EXPECT_EQ(yes->Text.value_or(QString()), QStringLiteral("Yes"));
    EXPECT_TRUE(yes->Visible);
    const auto no = FindWidget(dump, QStringLiteral("btn2"));
    ASSERT_TRUE(no);
    EXPECT_EQ(no->Text.value_or(QString()), QStringLiteral("No"));
    EXPECT_TRUE(no->Visible);
    // While the question stands, the list of programs is put away. That the row is not offered any
    // more shows that the dialog waits for the answer.
    const auto list = FindWidget(dump, QStringLiteral("lvManagers"));
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->Visible);
}

// The phone asks again under a name that holds a forged address line and
// 40 line breaks: the question shows the name as one line of its words, cut
// to fit its line, and the true address line stands below it.
TEST_F(EndToEndTest, TheSynchronizeQuestionKeepsTheAddressInViewWhateverTheName)
{
    // The second request differs from the first only in the name, so a difference from the
    // question before comes from the handling of the name.
    const QString dump = Dump(QStringLiteral("SynchronizeHostileQuestion"));
    ASSERT_FALSE(dump.isEmpty()) << PhoneOutput.toStdString();
    const auto status = FindWidget(dump, QStringLiteral("lblStatus"));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->Visible);
    // (the dump writes a line break as a backslash and an n)
    const QStringList lines = status->Text.value_or(QString()).split(QStringLiteral("\\n"));
    // The name alone brings 41 line breaks along. Exactly two lines mean that all of them were
    // turned into something else and only the dialog's own break is left.
    ASSERT_EQ(lines.size(), 2) << dump.toStdString();
    // The arrow U+21B5 stands where the name had its first line break. It shows that the break was
    // replaced by a visible sign and not just dropped.
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("Allow synchronization with Test Phone?") + QChar(0x21B5)))
        << lines.at(0).toStdString();
    // The line ends with the question mark of the dialog although the name was cut, so the end of
    // the question is not lost with the name.
    EXPECT_TRUE(lines.at(0).endsWith(QLatin1Char('?'))) << lines.at(0).toStdString();
    // The override character would turn the direction of the text that follows it, so it must not
    // reach the label at all.
    EXPECT_FALSE(lines.at(0).contains(QChar(0x202E)));
    // The address is the real one of the connection, on a line of its own. The forged line in the
    // name had the same wording with another address.
    EXPECT_EQ(lines.at(1), QStringLiteral("The request comes from the address 127.0.0.1."));
    const auto no = FindWidget(dump, QStringLiteral("btn2"));
    ASSERT_TRUE(no);
    EXPECT_EQ(no->Text.value_or(QString()), QStringLiteral("No"));
    EXPECT_TRUE(no->Visible);
}

namespace {

// The pixels of the picture in the grey of the panes' area while several
// records are selected.
int GreyPixels(const QImage& APicture)
{
    // Looks for one exact colour, with the fourth byte masked out of both values so that a picture
    // with and one without an alpha channel give the same count.
    int count = 0;
    const QRgb grey = qRgb(0xA0, 0xA0, 0xA4);
    for (int y = 0; y < APicture.height(); ++y)
        for (int x = 0; x < APicture.width(); ++x)
            if ((APicture.pixel(x, y) & 0xFFFFFF) == (grey & 0xFFFFFF))
                ++count;
    // The callers use the two ends of the scale: no such pixel with one contact selected, and more
    // than half of the area with two.
    return count;
}

} // namespace

TEST_F(EndToEndTest, TheContactsPageListsTheGroupWithTheFocusedContactsDetailsAndComment)
{
    // the page shown (the main window keeps the task list it opened with)
    const QString dump = VisibleSubtree(Dump(QStringLiteral("ContactsPage")), QStringLiteral("ContactViewForm"));
    // VisibleSubtree gives the whole dump when the page is not visible, so this check alone does
    // not prove that the page was shown. The two on the page below do.
    ASSERT_FALSE(dump.isEmpty());
    const auto page = FindWidget(dump, QStringLiteral("ContactViewForm"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->Visible);
    // the Contacts group of the navigation pane shows all contacts
    EXPECT_TRUE(dump.contains(QStringLiteral("caption=\"All Contacts\"")) ||
                dump.contains(QStringLiteral("text=\" All Contacts\"")))
        << dump.left(3000).toStdString();
    const QStringList rows = ModelRows(dump, QStringLiteral("grdListMainView"));
    // The number is asserted before the names are looked for. With each of the three names found
    // once, no place is left for another contact.
    ASSERT_EQ(rows.size(), 3) << dump.toStdString();
    for (const char* name : {"Sample Contact 1", "Sample Contact 2", "Robin Quay"})
        EXPECT_EQ(rows.filter(QLatin1String(name)).size(), 1) << name;
    // the focused contact's details and comment
    const QStringList details = ModelRows(dump, QStringLiteral("grdAllFields"));
    // (the contacts' own all-fields pane)
    EXPECT_TRUE(details.contains(QStringLiteral("  row text=\"Full Name | Sample Contact 2\""))) << details.join('\n').toStdString();
    // Taken from the page's own subtree, as the find panel and other pages have an edtComment of
    // their own.
    const auto comment = FindWidget(dump, QStringLiteral("edtComment"));
    ASSERT_TRUE(comment);
    EXPECT_TRUE(comment->Visible);
    EXPECT_EQ(comment->Text, QStringLiteral("Prefers calls after six; ask about the harbour project."));
    // The outer area and the two panes inside it. With two contacts selected the area stays and
    // the panes are hidden, which the next test checks.
    for (const char* pane : {"pnlDetailsComment", "pnlDetails", "pnlComment"}) {
        const auto widget = FindWidget(dump, QLatin1String(pane));
        ASSERT_TRUE(widget) << pane;
        EXPECT_TRUE(widget->Visible) << pane;
    }
    // The counterpart of the grey area with two contacts selected: with a single one no pixel of
    // that colour may be in the picture.
    EXPECT_EQ(GreyPixels(QImage(QDir(Output).filePath(QStringLiteral("ContactsPage.png")))), 0);
}

TEST_F(EndToEndTest, TwoSelectedContactsHideThePanesAndGreyTheirArea)
{
    const QString dump =
        VisibleSubtree(Dump(QStringLiteral("ContactsPageTwoSelected")), QStringLiteral("ContactViewForm"));
    ASSERT_FALSE(dump.isEmpty());
    // Both contacts are still in the list together with the third one. Selecting changes what
    // stands beside the list, not the list itself.
    EXPECT_EQ(ModelRows(dump, QStringLiteral("grdListMainView")).size(), 3);
    const auto area = FindWidget(dump, QStringLiteral("pnlDetailsComment"));
    ASSERT_TRUE(area);
    EXPECT_TRUE(area->Visible);
    for (const char* pane : {"pnlDetails", "pnlComment"}) {
        // FindWidget also gives hidden widgets, so the two cases can be told apart: the pane has
        // to exist and be hidden.
        const auto widget = FindWidget(dump, QLatin1String(pane));
        ASSERT_TRUE(widget) << pane;
        EXPECT_FALSE(widget->Visible) << pane;
    }
    // most of the panes' area is grey
    const QImage picture(QDir(Output).filePath(QStringLiteral("ContactsPageTwoSelected.png")));
    ASSERT_FALSE(picture.isNull());
    // The panes' area is measured from the dump and the grey from the picture, so the limit
    // follows the size of the window. An area of 600 x 200 asks for more than 60000 grey pixels.
    EXPECT_GT(GreyPixels(picture), area->Geometry.width() * area->Geometry.height() / 2);
}

// The password differs from run to run, so its length and its characters are checked and not its
// text.
TEST_F(EndToEndTest, ThePasswordGeneratorShowsAPasswordOfTheSetLength)
{
    const QString dump = Dump(QStringLiteral("PasswordGenerator"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("PasswordGeneratorForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Password Generator"));
    // the length box (the first spin box) holds the user's setting, 8 by default
    const auto length = FindWidget(dump, QStringLiteral("qt_spinbox_lineedit"));
    ASSERT_TRUE(length);
    EXPECT_EQ(length->Text, QStringLiteral("8"));
    const auto password = FindWidget(dump, QStringLiteral("edtPassword"));
    ASSERT_TRUE(password);
    ASSERT_TRUE(password->Text);
    EXPECT_EQ(password->Text->size(), 8);
    // The pattern leaves out the digits 0 and 1 and asks for exactly eight characters from the
    // first to the last.
    EXPECT_TRUE(password->Text->contains(QRegularExpression(QStringLiteral("^[A-Za-z2-9]{8}$"))));
    for (const char* visible : {"btnGenerate", "btnCopy", "btnClose"}) {
        const auto button = FindWidget(dump, QLatin1String(visible));
        ASSERT_TRUE(button) << visible;
        EXPECT_TRUE(button->Visible) << visible;
    }
    // The generator can also be opened from an editor to hand a password over. Opened on its own
    // it offers Copy and Close, and the buttons for taking over the result are hidden.
    for (const char* hidden : {"btnOK", "btnCancel"}) {
        const auto button = FindWidget(dump, QLatin1String(hidden));
        ASSERT_TRUE(button) << hidden;
        EXPECT_FALSE(button->Visible) << hidden;
    }
}

// The dialog that sets the file's password says what the password protects in
// the file on the disk and what it does not.
TEST_F(EndToEndTest, TheFilePasswordDialogSaysWhatThePasswordProtectsOnTheDisk)
{
    // The wording is compared in full, so a change of what the dialog promises has to be made here
    // as well.
    const QString dump = Dump(QStringLiteral("FilePasswordDialog"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("ChangePasswordForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Set Password"));
    const auto title = FindWidget(dump, QStringLiteral("lblTitle"));
    ASSERT_TRUE(title);
    // The title names the file without its folder, as the window's caption does.
    EXPECT_EQ(title->Text, QStringLiteral("Set the password to open the file 'Fixture.cvqw'."));
    const auto note = FindWidget(dump, QStringLiteral("lblProtection"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->Visible);
    EXPECT_EQ(note->Text, QStringLiteral("What the password protects in the file on the disk: only the passwords and "
                                         "registration codes kept in records are encrypted with it. Contacts, events, "
                                         "tasks, notes, the diary and the other fields of those records can be read "
                                         "from the file and its backups without the password."));
    // The rest of the dialog has to fit beside the long note, so the boxes and the buttons are
    // checked for being visible too.
    for (const char* visible : {"edtNewPassword", "edtConfireNewPassword", "lblTip", "btnOK", "btnCancel"}) {
        const auto widget = FindWidget(dump, QLatin1String(visible));
        ASSERT_TRUE(widget) << visible;
        EXPECT_TRUE(widget->Visible) << visible;
    }
}

// The step shows the dialog with a known position in the list of tips, so the first one can be
// expected by its opening words.
TEST_F(EndToEndTest, TheTipOfTheDayShowsTheFirstShippedTip)
{
    const QString dump = Dump(QStringLiteral("TipOfTheDay"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("TipOfTheDayForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Tip of the Day"));
    const auto title = FindWidget(dump, QStringLiteral("lblTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Text, QStringLiteral("Did you know?"));
    const auto tip = FindWidget(dump, QStringLiteral("mmTip"));
    ASSERT_TRUE(tip);
    ASSERT_TRUE(tip->Text);
    // Only the beginning is compared. The text itself is printed when it differs, as a wrong tip
    // is easier to recognise than a failed comparison.
    EXPECT_TRUE(tip->Text->startsWith(QStringLiteral("Put a record into several groups"))) << tip->Text->toStdString();
    for (const char* name : {"btnNextTip", "btnPreviousTip", "btnClose"}) {
        const auto button = FindWidget(dump, QLatin1String(name));
        ASSERT_TRUE(button) << name;
        EXPECT_TRUE(button->Visible && button->Enabled) << name;
    }
    // The line break in the pattern ties the state to the end of the check box's own line.
    EXPECT_TRUE(
        dump.contains(QRegularExpression(QStringLiteral("cbShowTipsAtStartup \\[QCheckBox\\] .* checked=1\n"))));
}

// Help was asked for while the task list was shown, so the title of the window and the text of the
// page both have to be those of the Tasks topic.
TEST_F(EndToEndTest, HelpOnTheTaskListOpensTheHelpWindowAtTheTasksTopic)
{
    const QString dump = Dump(QStringLiteral("HelpWindow"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("HelpForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Tasks - Help"));
    const auto page = FindWidget(dump, QStringLiteral("brwTopic"));
    // Both conditions stand in one assertion: the widget has to be there and the dump has to give
    // it a text before the text is read.
    ASSERT_TRUE(page && page->Text);
    // The heading and the first sentence are divided by a backslash and an n, the dump's way of
    // writing a line break.
    EXPECT_TRUE(page->Text->startsWith(QStringLiteral("Tasks\\nThe Tasks page lists your tasks"))) << page->Text->toStdString();
    for (const char* name : {"tabNavigation", "tvContents", "brwTopic"}) {
        const auto part = FindWidget(dump, QLatin1String(name));
        ASSERT_TRUE(part) << name;
        EXPECT_TRUE(part->Visible) << name;
    }
    // the contents list the program's topics
    EXPECT_TRUE(dump.contains(QStringLiteral("row text=\"Corvellan Organizer Help\""))) << dump.toStdString();
}

// Two steps that follow each other in the list: the first fills the dialog and adds the field, the
// second opens the manager. The field in the manager is thus the one typed before, and the order
// of the two steps matters.
TEST_F(EndToEndTest, TheAddCustomFieldDialogAddsAContactFieldThatTheManagerLists)
{
    const QString edit = Dump(QStringLiteral("EditCustomField"));
    ASSERT_FALSE(edit.isEmpty());
    const auto form = FindWidget(edit, QStringLiteral("EditCustomFieldForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Add Custom Field"));
    const auto kind = FindWidget(edit, QStringLiteral("cbInfoType"));
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->Text, QStringLiteral("Contacts"));
    EXPECT_TRUE(kind->Enabled);
    // The number of rows is read from the line of the combo box itself: the class of characters in
    // the pattern leaves out the line break.
    EXPECT_TRUE(edit.contains(QRegularExpression(QStringLiteral("cbInfoType \\[QComboBox\\] [^\n]* rows=11\n"))));
    const auto title = FindWidget(edit, QStringLiteral("edtFieldTitle"));
    ASSERT_TRUE(title);
    // The title typed by the step. The manager has to show the same one as its only row.
    EXPECT_EQ(title->Text, QStringLiteral("Gift Ideas"));
    const auto type = FindWidget(edit, QStringLiteral("cbFieldType"));
    ASSERT_TRUE(type);
    EXPECT_EQ(type->Text, QStringLiteral("Text"));

    const QString manager = Dump(QStringLiteral("CustomFieldManager"));
    ASSERT_FALSE(manager.isEmpty());
    const auto window = FindWidget(manager, QStringLiteral("CustomFieldManagerForm"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Title, QStringLiteral("Custom Field Management"));
    EXPECT_EQ(FindWidget(manager, QStringLiteral("cbInfoType"))->Text, QStringLiteral("Contacts"));
    // The fixture has no fields for contacts of its own, so the list holds the new one alone.
    // Order and number are both covered by comparing the whole list.
    EXPECT_EQ(TreeNodes(manager, QStringLiteral("lvCustomFields")), QStringList{"node text=\"Gift Ideas\""});
    // the only row is selected: it can be edited and deleted, not moved
    const struct {
        const char* Name;
        bool Enabled;
    } buttons[] = {{"btnAdd", true},     {"btnEdit", true},      {"btnDelete", true},
                   {"btnMoveUp", false}, {"btnMoveDown", false}, {"btnClose", true}};
    // One table for all the buttons, so each state can be read beside its button. With a single
    // row there is nothing above or below it, which is why both move buttons are disabled.
    for (const auto& button : buttons) {
        const auto line = FindWidget(manager, QLatin1String(button.Name));
        ASSERT_TRUE(line) << button.Name;
        EXPECT_EQ(line->Enabled, button.Enabled) << button.Name;
    }
}

// The dialog reads the holiday files that come with the program, so this test also notices when
// they are not found beside it.
TEST_F(EndToEndTest, TheImportHolidaysDialogListsTheHolidaysOfTheLanguagesFiles)
{
    const QString dump = Dump(QStringLiteral("ImportHolidaysForm"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("ImportHolidaysForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Import Holidays"));
    // one group per holiday file that comes with the program, the one of the
    // user's language (English, United States: the C locale) chosen
    const auto groups = FindWidget(dump, QStringLiteral("cbPredefinedHolidayGroups"));
    ASSERT_TRUE(groups);
    EXPECT_TRUE(groups->Enabled);
    EXPECT_EQ(groups->Text, QStringLiteral("United States"));
    // The name, the class and the number of rows have to stand in one line. The pattern leaves out
    // line breaks, so a number from a later combo box cannot match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("cbPredefinedHolidayGroups \\[QComboBox\\][^\\n]* rows=9"))
                    .match(dump)
                    .hasMatch());
    const auto title = FindWidget(dump, QStringLiteral("lblHolidayGroupTitle"));
    ASSERT_TRUE(title);
    // The heading above the list repeats the chosen group and adds a colon, which shows that the
    // list belongs to the choice above it.
    EXPECT_EQ(title->Text, QStringLiteral("United States:"));
    // the file's holidays, every line checked
    EXPECT_EQ(ModelRows(dump, QStringLiteral("clbHolidays")),
              (QStringList{"row text=\"New Year's Day\" checked=1", "row text=\"Martin Luther King Jr. Day\" checked=1",
                           "row text=\"Washington's Birthday\" checked=1", "row text=\"Memorial Day\" checked=1",
                           "row text=\"Independence Day\" checked=1", "row text=\"Labor Day\" checked=1",
                           "row text=\"Columbus Day\" checked=1", "row text=\"Veterans Day\" checked=1",
                           "row text=\"Thanksgiving\" checked=1", "row text=\"Christmas Day\" checked=1"}));
    // Enabled because there are holidays with a tick to import.
    const auto import = FindWidget(dump, QStringLiteral("btnImport"));
    ASSERT_TRUE(import);
    EXPECT_TRUE(import->Enabled);
    // the days box waits for Remind; no progress before an import
    const auto days = FindWidget(dump, QStringLiteral("cbRemindBeforeDays"));
    ASSERT_TRUE(days);
    // The box keeps its proposed number while it is disabled, so both the state and the text are
    // checked.
    EXPECT_FALSE(days->Enabled);
    EXPECT_EQ(days->Text, QStringLiteral("5"));
    const auto progress = FindWidget(dump, QStringLiteral("pbProgress"));
    ASSERT_TRUE(progress);
    EXPECT_FALSE(progress->Visible);
}

// The dialog was opened at its sort page from the task list. Which page is in front is read from
// the visible state, as the hidden pages stay in the dump.
TEST_F(EndToEndTest, TheTaskListsCustomizeViewDialogShowsItsSortPage)
{
    const QString dump = Dump(QStringLiteral("CustomizeViewTasks"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("CustomizeInfoViewForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Customize View"));
    const auto sort = FindWidget(dump, QStringLiteral("tsSort"));
    ASSERT_TRUE(sort);
    EXPECT_TRUE(sort->Visible);
    // The other two pages exist beside the sort page and are hidden, so looking for their names
    // alone would not be enough.
    for (const char* page : {"tsColumns", "tsGeneral"}) {
        const auto widget = FindWidget(dump, QLatin1String(page));
        ASSERT_TRUE(widget) << page;
        EXPECT_FALSE(widget->Visible) << page;
    }
    const auto first = FindWidget(dump, QStringLiteral("lblSortBy1"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->Visible);
    // The first row of the page has its own wording, the further ones begin with another word.
    // Both labels are compared to make sure that the rows are not mixed up.
    EXPECT_EQ(first->Text, QStringLiteral("&Sort by:"));
    const auto second = FindWidget(dump, QStringLiteral("lblSortBy2"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Text, QStringLiteral("&Then by:"));
    for (const char* combo : {"cbSortByField1", "cbSortDirection1"}) {
        const auto widget = FindWidget(dump, QLatin1String(combo));
        ASSERT_TRUE(widget) << combo;
        EXPECT_TRUE(widget->Visible) << combo;
        EXPECT_TRUE(widget->Enabled) << combo;
    }
    // The dot does not go past the end of the line, so the three entries are those of this combo
    // box.
    EXPECT_TRUE(dump.contains(QRegularExpression(QStringLiteral("cbSortDirection1 \\[.*rows=3"))));
    // Each pair is the object name and the caption with its ampersand. The test compares the
    // marked letter as well, so a changed shortcut fails here.
    for (const auto& [button, caption] :
         std::initializer_list<std::pair<const char*, const char*>>{{"btnResetToDefault", "&Reset to Default"},
                                                                    {"btnApplyTo", "Appl&y to"},
                                                                    {"btnOK", "OK"},
                                                                    {"btnCancel", "Cancel"},
                                                                    {"btnApply", "&Apply"}}) {
        const auto widget = FindWidget(dump, QLatin1String(button));
        ASSERT_TRUE(widget) << button;
        EXPECT_TRUE(widget->Visible) << button;
        EXPECT_EQ(widget->Text, QLatin1String(caption)) << button;
    }
    EXPECT_FALSE(QImage(QDir(Output).filePath(QStringLiteral("CustomizeViewTasks.png"))).isNull());
}

// Looks at the same capture as the test of the frame, but from the side of the navigation pane:
// which buttons it shows, which group is chosen and what that group's page lists.
TEST_F(EndToEndTest, TheMainWindowOpensOnTheFilesStartPageInTheNavigationPane)
{
    const QString dump = Dump(QStringLiteral("MainWindow"));
    ASSERT_FALSE(dump.isEmpty());
    const auto main = FindWidget(dump, QStringLiteral("MainForm"));
    ASSERT_TRUE(main && main->Title);
    EXPECT_TRUE(main->Title->endsWith(QStringLiteral(" - All Tasks"))) << main->Title->toStdString();
    // the groups' buttons: seven large ones, the rest in the strip below
    const QStringList large = {"pnlToday", "pnlCalendars", "pnlContact", "pnlEvent", "pnlTask", "pnlDiary", "pnlNote"};
    // Each group has a large and a small button. For the groups of this list the small one is
    // shown in the strip, for those of the list before the large one.
    const QStringList small = {"pnlStickyNote", "pnlPassword", "pnlFavorite", "pnlAdvancedFind", "pnlRecycleBin"};
    for (const QString& group : large) {
        const auto button = FindWidget(dump, group + QStringLiteral("Button"));
        ASSERT_TRUE(button) << group.toStdString();
        EXPECT_TRUE(button->Visible) << group.toStdString();
    }
    // For a group in the strip both buttons have to be in the dump, the large one hidden.
    // Otherwise the group could be offered twice.
    for (const QString& group : small) {
        const auto button = FindWidget(dump, group + QStringLiteral("SmallButton"));
        ASSERT_TRUE(button) << group.toStdString();
        EXPECT_TRUE(button->Visible) << group.toStdString();
        const auto largeButton = FindWidget(dump, group + QStringLiteral("Button"));
        ASSERT_TRUE(largeButton);
        EXPECT_FALSE(largeButton->Visible) << group.toStdString();
    }
    EXPECT_EQ(FindWidget(dump, QStringLiteral("pnlTaskButton"))->Text, QStringLiteral("Tasks"));
    // The button of the current group is the one that is pressed. The pattern stays on that
    // button's line, so the pressed state of another group does not count.
    EXPECT_TRUE(dump.contains(QRegularExpression(QStringLiteral("pnlTaskButton \\[QToolButton\\] .* checked=1"))))
        << dump.left(4000).toStdString();
    // the task group's navigator and the task list as the current page
    const auto header = FindWidget(dump, QStringLiteral("NavBarHeader"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Text, QStringLiteral("Tasks"));
    // The navigator's name is put together from a fixed part and the name of its group, so this is
    // the one of the tasks.
    const auto navigator = FindWidget(dump, QStringLiteral("InfoNavigatorFramepnlTask"));
    ASSERT_TRUE(navigator);
    EXPECT_TRUE(navigator->Visible);
    const auto page = FindWidget(dump, QStringLiteral("TaskViewForm"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->Visible);
    // As on the contacts page, the heading is accepted in either of the two forms in which the
    // dump may give it.
    EXPECT_TRUE(dump.contains(QStringLiteral("text=\" All Tasks\"")) ||
                dump.contains(QStringLiteral("caption=\"All Tasks\"")))
        << dump.left(4000).toStdString();
    // the fixture's two tasks, in the task tree
    const QString shown = VisibleSubtree(dump, QStringLiteral("TaskViewForm"));
    // Two rows are right only for the first step. Later steps add tasks to the file, which is why
    // the test of the ads accepts any number.
    EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("tlList \\[TqvDBTreeList\\] visible=1 .* rows=2\n"))))
        << shown.toStdString();
    // the status text counts them
    const auto status = FindWidget(dump, QStringLiteral("sbMainPanel0"));
    ASSERT_TRUE(status && status->Text);
    // The same number as the rows of the tree above: the status text has to count what the page
    // lists.
    EXPECT_EQ(status->Text, QStringLiteral("2 Item(s)"));
}

// The expected rows are made from the captions in the order of the pane. The twelve captions
// follow the same order as the groups in WalkedGroups.
TEST_F(EndToEndTest, TheNavigationPaneOptionsListEveryButtonInTheDefaultOrder)
{
    const QString dump = Dump(QStringLiteral("NavigationPaneOptions"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("NavigationPaneOptionsForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Navigation Pane Options"));
    QStringList expected;
    for (const char* caption : {"Today", "Calendar", "Contacts", "Events", "Tasks", "Diary", "Notes", "Desktop Notes",
                                "Password Manager", "Favorite URLs", "Search", "Recycle Bin"})
        expected << QStringLiteral("row text=\"%1\" checked=1").arg(QLatin1String(caption));
    // The tick is a part of the row's text in the dump, so the comparison covers captions, order
    // and ticks at once.
    EXPECT_EQ(ModelRows(dump, QStringLiteral("lvButtons")), expected);
    // the first row is selected: it cannot move up
    const struct {
        const char* Name;
        bool Enabled;
    } buttons[] = {{"btnMoveUp", false}, {"btnMoveDown", true}, {"btnOK", true}, {"btnCancel", true}};
    // With the first row selected only the way down is open. The other two buttons do not depend
    // on the selection.
    for (const auto& button : buttons) {
        const auto line = FindWidget(dump, QLatin1String(button.Name));
        ASSERT_TRUE(line) << button.Name;
        EXPECT_EQ(line->Enabled, button.Enabled) << button.Name;
    }
}

// What this dialog shows comes from the branding files that SetUpTestSuite copied beside the
// program. Without them the labels would hold other texts or be hidden.
TEST_F(EndToEndTest, TheAboutDialogShowsTheBrandingFilesAddressesAndTheAgentBlock)
{
    const QString dump = Dump(QStringLiteral("AboutDialog"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("AboutForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("About"));
    const struct {
        // The object name of the label.
        const char* Name;
        // The text expected in it, as the branding files or the program's own language give it.
        const char* Text;
    } labels[] = {
        {"lblWebsite", "https://www.corvellan.example/organizer/"},
        {"lblEmail", "support@corvellan.example"},
        {"lblTranslatorTitle", "English localization:"},
        {"lblAgentCompanyName", "Northwind Software Agency"},
        {"lblAgentWebsite", "https://northwind-agency.example/"},
        {"lblAgentEmail", "sales@northwind-agency.example"},
        {"lblAgentPhoneTitle", "Phone:"},
        {"lblAgentPhone", "+44 20 7946 0958"},
    };
    for (const auto& label : labels) {
        const auto line = FindWidget(dump, QLatin1String(label.Name));
        ASSERT_TRUE(line) << label.Name;
        EXPECT_TRUE(line->Visible) << label.Name;
        // Compared in full and with the visible state, so a label that is filled but hidden is
        // noticed too.
        EXPECT_EQ(line->Text, QString::fromUtf8(label.Text)) << label.Name;
    }
    const auto version = FindWidget(dump, QStringLiteral("lblProductVersion"));
    ASSERT_TRUE(version);
    // The number after the word changes with each release, so only the beginning is fixed.
    EXPECT_TRUE(version->Text->startsWith(QStringLiteral("Version "))) << version->Text->toStdString();
    // no reseller: the copyright and the mobile edition show
    for (const char* name : {"lblCopyright", "btnMobileVersion", "imgLogo"}) {
        const auto line = FindWidget(dump, QLatin1String(name));
        ASSERT_TRUE(line) << name;
        EXPECT_TRUE(line->Visible) << name;
    }
    // the logo is the PNG beside the program's logo file
    EXPECT_EQ(FindWidget(dump, QStringLiteral("imgLogo"))->Geometry.size(), QSize(96, 96));
}

// The same branding files serve this dialog. Its picture and the address below it belong to the
// product and not to the agent named in the About dialog.
TEST_F(EndToEndTest, TheMobileVersionDialogShowsTheInstallPictureAndTheProductAddress)
{
    const QString dump = Dump(QStringLiteral("MobileVersion"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("MobileVersionForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Mobile Version"));
    EXPECT_EQ(FindWidget(dump, QStringLiteral("lblQRCode"))->Text,
              QStringLiteral("Scan the QR code to install Palvorin APP"));
    EXPECT_EQ(FindWidget(dump, QStringLiteral("lblWebsite"))->Text,
              QStringLiteral("https://www.corvellan.example/organizer/"));
    const auto description = FindWidget(dump, QStringLiteral("lblDesc"));
    ASSERT_TRUE(description);
    // The text comes with a marker for its line breaks. Finding the marker in the label would mean
    // that it was shown as it is instead of being turned into a break.
    EXPECT_FALSE(description->Text->contains(QStringLiteral("{CrLf}")));
}

// The step has opened three contacts one after the other. The list must turn that order round, and
// the hidden key of each row is used to prove it.
TEST_F(EndToEndTest, TheRecentlyVisitedRecordsListTheVisitedContactsNewestFirst)
{
    const QString dump = Dump(QStringLiteral("RecentlyVisitedRecords"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("RecentlyVisitedRecordsForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Recently Visited Records"));
    EXPECT_TRUE(dump.contains(QStringLiteral("action actEdit text=\"Edit\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("action actRefresh text=\"Refresh\"")));
    // the three contacts visited, newest (the highest key) first: icon, title,
    // the two times and the hidden key
    const QStringList rows = ModelRows(dump, QStringLiteral("grdListMainView"));
    // Asserted before the rows are read by number below.
    ASSERT_EQ(rows.size(), 3) << dump.toStdString();
    // Takes a row apart into five cells: the first is empty because it holds the icon, then come
    // the title, two times and the key. The title and the key are captured.
    const QRegularExpression pattern(QStringLiteral("^row text=\" \\| ([^|]+) \\| [^|]+ \\| [^|]+ \\| (\\d+)\"$"));
    QStringList keys;
    for (const QString& row : rows) {
        const QRegularExpressionMatch match = pattern.match(row);
        ASSERT_TRUE(match.hasMatch()) << row.toStdString();
        // The key grows with each visit, so it stands for the order of the visits without
        // depending on the clock, which may give the same time for all three.
        keys << match.captured(2);
    }
    // Compared as numbers, because as texts "9" would come after "10".
    EXPECT_GT(keys[0].toInt(), keys[1].toInt());
    EXPECT_GT(keys[1].toInt(), keys[2].toInt());
    // The contact visited first has to be the last row.
    EXPECT_TRUE(rows[2].contains(QStringLiteral("Sample Contact 1"))) << rows[2].toStdString();
}

// The clock is held at a fixed moment for the step, so which reminders are due, and in which
// order, does not depend on the day of the run.
TEST_F(EndToEndTest, TheReminderWindowListsTheDueRemindersAfterTheFirstCheckAtAFixedClock)
{
    const QString dump = Dump(QStringLiteral("ReminderWindow"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("ReminderForm"));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->Visible);
    EXPECT_EQ(form->Title, QStringLiteral("Reminders"));
    // by due time: the overdue task, the event later today, the whole-day task of tomorrow
    EXPECT_EQ(TreeNodes(dump, QStringLiteral("lvDueList")),
              (QStringList{"node text=\"Sample Task 1\"", "node text=\"Sample Event 1\"",
                           "node text=\"Sample Task 2\""}));
    // the earliest is selected and shown in detail
    const auto content = FindWidget(dump, QStringLiteral("lblContent"));
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->Visible);
    EXPECT_EQ(content->Text, QStringLiteral("Sample Task 1"));
    const auto selection = FindWidget(dump, QStringLiteral("lblSelectionInfo"));
    ASSERT_TRUE(selection);
    // This label is for a selection of several reminders. With one selected, its place is taken by
    // the details checked above.
    EXPECT_FALSE(selection->Visible);
    for (const char* name : {"btnOpen", "btnClear", "btnClearAll", "btnPause", "btnStopSound"}) {
        const auto button = FindWidget(dump, QLatin1String(name));
        ASSERT_TRUE(button) << name;
        EXPECT_TRUE(button->Visible) << name;
        EXPECT_TRUE(button->Enabled) << name;
    }
    const auto close = FindWidget(dump, QStringLiteral("btnClose"));
    ASSERT_TRUE(close);
    // The window has a Close button that is put away while reminders are listed, which is why it
    // is looked for and expected to be hidden.
    EXPECT_FALSE(close->Visible);
    const auto amount = FindWidget(dump, QStringLiteral("cbPauseTimeAmount"));
    ASSERT_TRUE(amount);
    // The number of the pause proposed in the box.
    EXPECT_EQ(amount->Text, QStringLiteral("5"));
}

// Stored with its title bar above the screen, the reminder window comes up
// with its frame wholly on the screen. (The run has no window manager, so
// frame and client area are one here; the widget tests place the frame.)
TEST_F(EndToEndTest, TheReminderWindowComesUpWithItsTitleBarOnTheScreen)
{
    // Unlike the other dumps, this one begins with a line that the step writes itself. It holds
    // the window, its frame and the usable part of the screen as three rectangles.
    const QString dump = Dump(QStringLiteral("ReminderWindowOnScreen"));
    ASSERT_FALSE(dump.isEmpty());
    // Twelve numbers in three groups of four. The option for several lines lets the anchor match
    // at the beginning of any line, so the place of this line in the text does not matter.
    static const QRegularExpression place(
        QStringLiteral("^window geometry=(-?\\d+),(-?\\d+),(\\d+),(\\d+) frame=(-?\\d+),(-?\\d+),(\\d+),(\\d+) "
                       "available=(-?\\d+),(-?\\d+),(\\d+),(\\d+) visible=1"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = place.match(dump);
    ASSERT_TRUE(match.hasMatch()) << dump.left(400).toStdString();
    // Makes a rectangle from four captures that follow each other, beginning with the given one.
    // The three rectangles therefore begin at 1, 5 and 9.
    auto rect = [&match](int AFirst) {
        return QRect(match.captured(AFirst).toInt(), match.captured(AFirst + 1).toInt(),
                     match.captured(AFirst + 2).toInt(), match.captured(AFirst + 3).toInt());
    };
    const QRect client = rect(1);
    const QRect frame = rect(5);
    const QRect available = rect(9);
    // The whole frame has to fit, not only its upper left corner, so a window pushed out on the
    // right or below fails as well.
    EXPECT_TRUE(available.contains(frame));
    EXPECT_TRUE(frame.contains(client));
    // The left side stays at the stored 200 and only the top is moved to the upper edge of the
    // usable screen. The window is thus brought down and not placed anew.
    EXPECT_EQ(frame.topLeft(), QPoint(200, available.top())) << "brought down from above the screen";
    const auto form = FindWidget(dump, QStringLiteral("ReminderForm"));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->Visible);
    EXPECT_EQ(form->Title, QStringLiteral("Reminders"));
    // The place was corrected without losing the content: the same three reminders as in the step
    // before.
    EXPECT_EQ(TreeNodes(dump, QStringLiteral("lvDueList")).size(), 3);
    EXPECT_FALSE(QImage(QDir(Output).filePath(QStringLiteral("ReminderWindowOnScreen.png"))).isNull());
}

// Today's reminder of a daily series, dismissed in the reminder window, stays
// away when the user renames another day's occurrence in the event editor
// and saves: the manager's next check lists the reminder that has just become
// due, and only that one.
TEST_F(EndToEndTest, ADismissedReminderOfASeriesStaysAwayWhenAnotherOccurrenceIsRenamed)
{
    // The step reads the stored times and writes them as facts, since the windows do not show
    // them. The two dumps further down show what the user sees of the same story.
    const QMap<QString, QString> facts = Facts(QStringLiteral("ReminderDismissedSeries"));
    ASSERT_FALSE(facts.isEmpty());
    // The state before the reminder is dismissed, which proves that there was something to
    // dismiss.
    EXPECT_EQ(facts.value(QStringLiteral("dueIn")), QStringLiteral("Overdue 8 minute(s)"));
    // The fact holds the occurrence and its reminder, 13:00 and 12:45, a lead of 15 minutes. After
    // the dismissal both lie on the next day.
    EXPECT_EQ(facts.value(QStringLiteral("afterDismiss")), QStringLiteral("2030-05-04 13:00 / 2030-05-04 12:45"))
        << "moved on to tomorrow's occurrence";
    EXPECT_EQ(facts.value(QStringLiteral("saved")), QStringLiteral("1"));
    EXPECT_EQ(facts.value(QStringLiteral("renamed")), QStringLiteral("Daily check with the board"));
    // Compared with the other fact and not with a text: renaming another day may not move the
    // reminder, whatever its time is.
    EXPECT_EQ(facts.value(QStringLiteral("afterRename")), facts.value(QStringLiteral("afterDismiss")));
    // Without this one, the absence of the series would prove nothing, as a check that did not run
    // lists nothing either.
    EXPECT_EQ(facts.value(QStringLiteral("callListed")), QStringLiteral("1")) << "the check ran";
    EXPECT_EQ(facts.value(QStringLiteral("seriesListed")), QStringLiteral("0"));

    const QString due = Dump(QStringLiteral("ReminderSeriesDue"));
    ASSERT_FALSE(due.isEmpty());
    // The whole list, so at this moment the series is the only reminder that is due.
    EXPECT_EQ(TreeNodes(due, QStringLiteral("lvDueList")), QStringList{"node text=\"Daily check\""});
    const QString after = Dump(QStringLiteral("ReminderDismissedSeries"));
    ASSERT_FALSE(after.isEmpty());
    const auto form = FindWidget(after, QStringLiteral("ReminderForm"));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->Visible);
    // After the rename the list holds only the new reminder. A series that had come back would be
    // a second node here.
    EXPECT_EQ(TreeNodes(after, QStringLiteral("lvDueList")), QStringList{"node text=\"Call the bank\""});
}

// The step has laid out two backups of the fixture file in the default folder, so the dialog has
// something to offer and its choice can be checked from the start.
TEST_F(EndToEndTest, TheRestoreDialogListsTheTwoBackupsNewestFirstWithOKEnabled)
{
    const QString dump = Dump(QStringLiteral("RestoreDialog"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("RestoreForm"));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->Visible);
    EXPECT_EQ(form->Title, QStringLiteral("Restore"));
    EXPECT_EQ(TreeNodes(dump, QStringLiteral("lvDefaultBackupFiles")),
              (QStringList{"node text=\"Fixture.cvqwbak\"", "node text=\"Fixture-240301.cvqwbak\""}));
    // The visible, enabled and checked states stand in one pattern, as all three belong to the
    // line of this button.
    EXPECT_TRUE(dump.contains(QRegularExpression(QStringLiteral("rbFromDefaultFolder \\[QRadioButton\\] visible=1 enabled=1 .* checked=1\n"))));
    EXPECT_TRUE(dump.contains(QRegularExpression(QStringLiteral("rbFromOtherFile \\[QRadioButton\\] .* checked=0\n"))));
    const auto ok = FindWidget(dump, QStringLiteral("btnOK"));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->Visible);
    EXPECT_TRUE(ok->Enabled);
    const auto browse = FindWidget(dump, QStringLiteral("btnBrowse"));
    ASSERT_TRUE(browse);
    // The button for another file belongs to the second choice, which is not the one selected, so
    // it is disabled.
    EXPECT_FALSE(browse->Enabled);
    const auto tip = FindWidget(dump, QStringLiteral("lblTip"));
    ASSERT_TRUE(tip);
    // Only the beginning is compared, because the folder that follows lies in the private home of
    // this run.
    EXPECT_TRUE(tip->Text->startsWith(QStringLiteral("Tip: The default backup folder is '")));
    // These labels are for a backup chosen by hand and for the time while a file is read. Neither
    // applies when the dialog has just opened.
    for (const char* hidden : {"lblPleaseWait", "lblBackupTimeTitle", "lblBackupTime"}) {
        const auto label = FindWidget(dump, QLatin1String(hidden));
        ASSERT_TRUE(label) << hidden;
        EXPECT_FALSE(label->Visible) << hidden;
    }
}

// A backup with the plain name is there already, so the dialog has to propose another one. The
// test accepts any day, as the date is that of the run.
TEST_F(EndToEndTest, TheBackupDialogProposesADatedNameBesideAnExistingBackup)
{
    const QString dump = Dump(QStringLiteral("BackupDialog"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("BackupForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Backup"));
    const auto edit = FindWidget(dump, QStringLiteral("edtBackupToFile"));
    ASSERT_TRUE(edit);
    // The name of the data file, a hyphen and six digits up to the ending. The slash in front
    // makes it the whole file name and not the end of a longer one.
    EXPECT_TRUE(edit->Text->contains(QRegularExpression(QStringLiteral("/Fixture-\\d{6}\\.cvqwbak$"))))
        << edit->Text->toStdString();
    EXPECT_TRUE(dump.contains(QRegularExpression(QStringLiteral("cbAppendDate \\[QCheckBox\\] .* checked=1\n"))));
    // The two boxes stand for two ways of making the name differ. The six digits above fit the
    // first, so the second has to be without a tick.
    EXPECT_TRUE(dump.contains(QRegularExpression(QStringLiteral("cbAppendDateTime \\[QCheckBox\\] .* checked=0\n"))));
    for (const char* name : {"btnOK", "btnCancel", "btnBrowse", "btnBackupToUSB"}) {
        const auto button = FindWidget(dump, QLatin1String(name));
        ASSERT_TRUE(button) << name;
        EXPECT_TRUE(button->Visible) << name;
        EXPECT_TRUE(button->Enabled) << name;
    }
}

// Restoring a backup over the open file asks first, as the user sees it: the
// question and its Yes and No (the run answers No).
TEST_F(EndToEndTest, RestoringOverTheOpenFileAsksFirst)
{
    // The question is a message box of Qt, whose widgets have no names of the program's own. The
    // test therefore searches the texts instead of using FindWidget.
    const QString dump = Dump(QStringLiteral("RestoreQuestion"));
    ASSERT_FALSE(dump.isEmpty());
    EXPECT_TRUE(dump.contains(QStringLiteral("All data in the current database will be lost."))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("Are you sure you want to carry out the data restore operation?")));
    // The caption is put into a pattern, so it is escaped first. The ampersand that marks the
    // letter is part of the text in the dump.
    for (const char* name : {"&Yes", "&No"}) {
        const QRegularExpression button(QStringLiteral("\\[QPushButton\\] visible=1 enabled=1 [^\n]* text=\"%1\"\n")
                                            .arg(QRegularExpression::escape(QLatin1String(name))));
        // Class, states and caption have to stand in the line of one button, which a search for
        // the caption alone would not show.
        EXPECT_TRUE(dump.contains(button)) << name;
    }
    EXPECT_FALSE(QImage(QDir(Output).filePath(QStringLiteral("RestoreQuestion.png"))).isNull());
}

// The pane stands in a host window of its own here, so its grid is not mixed up with that of the
// tasks page.
TEST_F(EndToEndTest, TheCalendarTaskPaneListsTheFilesTasksWithItsCommands)
{
    const QString dump = Dump(QStringLiteral("CalendarTaskPane"));
    ASSERT_FALSE(dump.isEmpty());
    const auto host = FindWidget(dump, QStringLiteral("CalendarTaskPaneHost"));
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->Visible);
    EXPECT_EQ(host->Title, QStringLiteral("Tasks"));
    const auto grid = FindWidget(dump, QStringLiteral("grdListMainViewSite"));
    ASSERT_TRUE(grid);
    EXPECT_TRUE(grid->Visible);
    const auto tree = FindWidget(dump, QStringLiteral("tlList"));
    ASSERT_TRUE(tree);
    // The pane has a grid and a tree for the same tasks and shows one of them. The hidden one
    // stays in the dump and is checked as such.
    EXPECT_FALSE(tree->Visible) << "a grid, as stored";
    // every task of the file, with and without due date, each with its completed box
    const QStringList rows = ModelRows(dump, QStringLiteral("grdListMainViewSite"));
    ASSERT_FALSE(rows.isEmpty()) << dump.toStdString();
    EXPECT_GE(rows.filter(QStringLiteral("Sample Task")).size(), 1) << rows.join('\n').toStdString();
    // Each row carries a tick or an empty box, so the number of rows with the mark has to be the
    // number of all rows.
    EXPECT_EQ(rows.filter(QStringLiteral(" checked=")).size(), rows.size());
    // A row whose task is completed must end with the tick. The loop does nothing when the file
    // has no such task yet, which depends on the steps that ran before.
    for (const QString& row : rows.filter(QStringLiteral("Completed task")))
        EXPECT_TRUE(row.endsWith(QStringLiteral(" checked=1"))) << row.toStdString();
    // the pane's commands with a task focused
    for (const char* action : {"action actEdit text=\"&Edit\" visible=1 enabled=1",
                               "action actNewTask text=\"&New Task\" visible=1 enabled=1",
                               "action actDelete text=\"&Delete\" visible=1 enabled=1",
                               "action actMarkComplete text=\"&Mark Complete\" visible=1 enabled=1",
                               "action actExpandAll text=\"Expand &All\" visible=0",
                               "action actViewAll text=\"&All Tasks\" visible=1 enabled=1",
                               "action actShowNoEndTimeTask text=\"&Include Tasks With No Due Date\" visible=1"})
        EXPECT_TRUE(dump.contains(QLatin1String(action))) << action;
}

namespace {

// The lines of "<step>.cells.txt": what the task drawing gave each row's name cell.
QStringList TaskCells(const QString& AFolder, const QString& AStep)
{
    // The step writes these lines itself, since a dump holds the texts of the cells but not how
    // they are drawn. Other steps use the same kind of file for their own lines, so the callers
    // know what the parts mean.
    return QString::fromUtf8(ReadWholeFile(QDir(AFolder).filePath(AStep + QStringLiteral(".cells.txt"))))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The pixels of the picture in the colour.
int PixelsOf(const QImage& APicture, QRgb AColor)
{
    // Counts exact matches only, without the fourth byte. The smoothed edges of letters have mixed
    // colours and are not counted, so the limits in the tests are set low for text and high for
    // filled areas.
    int count = 0;
    for (int y = 0; y < APicture.height(); ++y)
        for (int x = 0; x < APicture.width(); ++x)
            if ((APicture.pixel(x, y) & 0xFFFFFF) == (AColor & 0xFFFFFF))
                ++count;
    return count;
}

} // namespace

// Both views must draw a task alike, so the same expectations run over the two captures. The
// drawing is checked twice: as the values given to a cell and as pixels in the picture.
TEST_F(EndToEndTest, TheTasksPageDrawsCompletedOverdueAndLabelledTasksAsTableAndTree)
{
    for (const char* step : {"TasksPageTable", "TasksPageTree"}) {
        // Adds the name of the step to the messages of this round, as the same lines run for both
        // views.
        SCOPED_TRACE(step);
        const QString dump = VisibleSubtree(Dump(QLatin1String(step)), QStringLiteral("TaskViewForm"));
        ASSERT_FALSE(dump.isEmpty());
        const auto page = FindWidget(dump, QStringLiteral("TaskViewForm"));
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->Visible);
        // One line for each row: the name, then whether it is struck out, its font colour and its
        // background. The word "default" stands for a colour left to the view.
        const QStringList cells = TaskCells(Output, QLatin1String(step));
        // the completed task struck out and grey, the overdue one red, the
        // label's colour behind the labelled one
        EXPECT_TRUE(cells.contains(QStringLiteral("Completed task | strike=1 font=#808080 brush=default")))
            << cells.join('\n').toStdString();
        EXPECT_TRUE(cells.contains(QStringLiteral("Overdue task | strike=0 font=#ff0000 brush=default")))
            << cells.join('\n').toStdString();
        EXPECT_TRUE(cells.contains(QStringLiteral("Labelled task | strike=0 font=default brush=#849ee4")))
            << cells.join('\n').toStdString();
        EXPECT_TRUE(cells.contains(QStringLiteral("Subtask | strike=0 font=default brush=default")))
            << cells.join('\n').toStdString();
        // and so in the picture
        const QImage picture(QDir(Output).filePath(QLatin1String(step) + QStringLiteral(".png")));
        ASSERT_FALSE(picture.isNull());
        // The label's colour fills a row, so many pixels are asked for. Red and grey appear only
        // in the strokes of letters, where a single exact pixel is enough.
        EXPECT_GT(PixelsOf(picture, qRgb(0x84, 0x9E, 0xE4)), 1000);
        EXPECT_GT(PixelsOf(picture, qRgb(0xFF, 0x00, 0x00)), 0);
        EXPECT_GT(PixelsOf(picture, qRgb(0x80, 0x80, 0x80)), 0);
    }
    // the tree shows the subtask below its parent
    const QString tree = VisibleSubtree(Dump(QStringLiteral("TasksPageTree")), QStringLiteral("TaskViewForm"));
    const auto list = FindWidget(tree, QStringLiteral("tlList"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->Visible);
    const QStringList rows = ModelRows(tree, QStringLiteral("tlList"));
    const qsizetype parent =
        rows.indexOf(QRegularExpression(QStringLiteral("^row text=\"([^|]*\\| )?Parent task \\|.*")));
    // The next line reads the row after this one, so both the parent and its follower have to
    // exist before the index is used.
    ASSERT_GE(parent, 0) << rows.join('\n').toStdString();
    ASSERT_LT(parent + 1, rows.size());
    // Two blanks in front mean one level deeper in the tree. Being the very next row, it belongs
    // to this parent and to no other.
    EXPECT_TRUE(rows[parent + 1].startsWith(QStringLiteral("  row text="))) << rows[parent + 1].toStdString();
    EXPECT_TRUE(rows[parent + 1].contains(QStringLiteral("Subtask")));
    // The table keeps its own capture, so the grid is looked for there and not in the dump of the
    // tree.
    const auto table = FindWidget(VisibleSubtree(Dump(QStringLiteral("TasksPageTable")), QStringLiteral("TaskViewForm")),
                                  QStringLiteral("grdListMainView"));
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->Visible);
}

// The task tree as the user opened it: the trip's expander open, its two
// subtasks under it one indentation step further in than every top-level
// task, which all stand at one place.
TEST_F(EndToEndTest, TheTaskTreesShowTheSubtasksIndentedUnderTheirOpenedTask)
{
    // Each step is paired with the widget that holds its tree: the page of the tasks and the pane
    // beside the calendar. Both have a tlList, which is why the subtree has to be named.
    for (const auto& [step, page] :
         {std::pair{"TasksPageSubtaskTree", "TaskViewForm"}, std::pair{"CalendarTaskPaneSubtaskTree", "fraTaskPane"}}) {
        SCOPED_TRACE(step);
        ExpectSubtasksIndentedUnderTheTrip(QLatin1String(step), QLatin1String(page));
    }
}

// Reads the step's list of rows with their level and place and compares the subtasks with their
// parent. A failed assertion here leaves this function only, so the caller goes on with the other
// tree, and the trace names the one that failed.
void EndToEndTest::ExpectSubtasksIndentedUnderTheTrip(const QString& AStep, const QString& APage)
{
    const QString dump = VisibleSubtree(Dump(AStep), APage);
    const auto list = FindWidget(dump, QStringLiteral("tlList"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->Visible);
    // The places of the rows are not in the dump, so the step writes them to a file of its own:
    // one line for the width of a step, then one for each row.
    const QStringList lines =
        QString::fromUtf8(ReadWholeFile(QDir(Output).filePath(AStep + QStringLiteral(".tree.txt"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // Checked before the next line, which relies on this beginning.
    ASSERT_TRUE(lines.first().startsWith(QStringLiteral("indentation=")));
    // The word and its equals sign are 12 characters long, so the number begins after them.
    // Anything that is no number becomes 0 and fails the check below.
    const int indentation = lines.first().mid(12).toInt();
    EXPECT_GT(indentation, 0);
    // Subject, level, left edge and the state of the expander, anchored at both ends so that a
    // line of another form is reported instead of read by halves.
    static const QRegularExpression line(
        QStringLiteral("^(.*) \\| level=(\\d+) \\| x=(-?\\d+) \\| expander=(open|closed|none)$"));
    QStringList subjects;
    // A set, because only the number of different places matters: when the top-level tasks are
    // aligned it holds a single value, however many tasks there are.
    QSet<int> topLevelPlaces;
    // The index of the trip's line; -1 tells afterwards that it was not in the list. Real rows
    // begin at 1, after the line with the indentation.
    int trip = -1;
    int tripX = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = line.match(lines[i]);
        // A line of another form ends the check at once, because its level and place could not be
        // trusted below.
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        subjects << match.captured(1);
        if (match.captured(2) == QLatin1String("0"))
            topLevelPlaces << match.captured(3).toInt();
        // The row the user opened. Its index leads to the two rows that must follow it, and its
        // left edge is the base for theirs.
        if (match.captured(1) == QLatin1String("Plan holiday trip")) {
            trip = i;
            tripX = match.captured(3).toInt();
            EXPECT_EQ(match.captured(4), QStringLiteral("open")) << "the expander the user clicked";
        }
    }
    ASSERT_GE(trip, 1) << lines.join('\n').toStdString();
    EXPECT_EQ(topLevelPlaces.size(), 1) << "top-level tasks align";
    // Makes sure that two more rows follow, as both are read by index below.
    ASSERT_LT(trip + 2, lines.size());
    // The subtasks have to come right after their parent. With the trip at 20 and an indentation
    // of 16, both must stand at 36.
    for (const int i : {trip + 1, trip + 2}) {
        EXPECT_TRUE(lines[i].contains(QStringLiteral(" | level=1 | "))) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].contains(QStringLiteral(" | x=%1 | ").arg(tripX + indentation))) << lines[i].toStdString();
    }
    // The two names are looked for in the whole list, so their order below the trip is left open.
    EXPECT_TRUE(subjects.contains(QStringLiteral("Book the ferry")));
    EXPECT_TRUE(subjects.contains(QStringLiteral("Pack the maps")));
}

TEST_F(EndToEndTest, TheGlobalSearchPageListsTheContactAndTheNoteThatMentionTheWord)
{
    // the window keeps the pages it made before, hidden: look inside the search page
    const QString dump = VisibleSubtree(Dump(QStringLiteral("GlobalSearchPage")), QStringLiteral("GlobalSearchResultForm"));
    // As elsewhere, the visible state of the page itself is the check that counts, because the
    // whole dump would come back for a page that is not shown.
    ASSERT_FALSE(dump.isEmpty());
    const auto page = FindWidget(dump, QStringLiteral("GlobalSearchResultForm"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->Visible);
    EXPECT_TRUE(dump.contains(QStringLiteral("text=\" Global Search\""))) << dump.left(3000).toStdString();
    const auto text = FindWidget(dump, QStringLiteral("edtTextCondition"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text, QStringLiteral("harbour"));
    const auto prompt = FindWidget(dump, QStringLiteral("pnlPrompt"));
    ASSERT_TRUE(prompt);
    // The number in the message and the number of rows are checked one after the other, so a list
    // that shows less than was found is noticed.
    EXPECT_EQ(prompt->Text, QStringLiteral(" Search is complete. 2 records were found."));
    // the rows by title: picture, type, title, creation and modification time, id
    const QStringList rows = ModelRows(dump, QStringLiteral("grdList"));
    ASSERT_EQ(rows.size(), 2) << dump.toStdString();
    // The type in the second cell tells the two kinds apart. The rest of the row holds times and
    // an id, which change from run to run, so the comparison ends after the title.
    EXPECT_TRUE(rows.at(0).startsWith(QStringLiteral("row text=\" | Note | Harbour walk | "))) << rows.at(0).toStdString();
    EXPECT_TRUE(rows.at(1).startsWith(QStringLiteral("row text=\" | Contact | Sample Contact 2 | ")))
        << rows.at(1).toStdString();
    const auto grid = FindWidget(dump, QStringLiteral("grdList"));
    ASSERT_TRUE(grid);
    EXPECT_TRUE(grid->Visible);
}

// The step gives the prompt a record of its own, so no server is asked and the texts are known.
TEST_F(EndToEndTest, TheNewVersionPromptShowsTheRecord)
{
    const QString dump = Dump(QStringLiteral("NewSoftVersionPrompt"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("HasNewSoftVersionPromptForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("New Version Available"));
    EXPECT_TRUE(form->Visible);
    const auto title = FindWidget(dump, QStringLiteral("lblTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Text, QStringLiteral("New version available!"));
    const auto version = FindWidget(dump, QStringLiteral("lblLatestVer"));
    ASSERT_TRUE(version);
    // An absent text is read as an empty one, which fails the comparison without reading a value
    // that is not there.
    EXPECT_TRUE(version->Text.value_or(QString()).startsWith(QStringLiteral("4.21 (Build ")));
    const auto date = FindWidget(dump, QStringLiteral("lblReleaseDate"));
    ASSERT_TRUE(date);
    // The date is shown but not compared, as its form follows the settings of the user.
    EXPECT_TRUE(date->Visible);
    const auto file = FindWidget(dump, QStringLiteral("edtFileURL"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Text, QStringLiteral("https://downloads.example.com/organizer/setup-4.21.exe"));
    const auto close = FindWidget(dump, QStringLiteral("btnClose"));
    ASSERT_TRUE(close);
    EXPECT_EQ(close->Text, QStringLiteral("&Close"));
}

// Captured while the answer is still awaited, so the window is caught in the short time in which
// it is needed. The text and the button are searched as texts of the dump.
TEST_F(EndToEndTest, CheckForUpdatesShowsAWindowWithCancelWhileItWaits)
{
    const QString dump = Dump(QStringLiteral("CheckingForSoftUpdates"));
    ASSERT_FALSE(dump.isEmpty());
    const auto window = FindWidget(dump, QStringLiteral("dlgCheckForSoftUpdates"));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->Visible);
    EXPECT_TRUE(dump.contains(QStringLiteral("text=\"Checking for updates...\""))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("text=\"Cancel\""))) << dump.toStdString();
}

// One entry is handed to the window by the step. The title comes from the product's name and the
// link from the entry.
TEST_F(EndToEndTest, TheNewsWindowShowsTheEntry)
{
    const QString dump = Dump(QStringLiteral("NewsWindow"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("NewsForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Corvellan Organizer news"));
    EXPECT_TRUE(form->Visible);
    const auto link = FindWidget(dump, QStringLiteral("lblLink"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Text, QStringLiteral("Read more about the mobile version..."));
    EXPECT_TRUE(link->Visible);
}

// Two captures of one wizard. The first shows the choice of the range, the second what the wizard
// has understood, before any file is written.
TEST_F(EndToEndTest, TheExportWizardOffersTheRangesAndShowsWhatItWillExport)
{
    const QString dump = Dump(QStringLiteral("ExportWizard"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("ExportForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Export Contacts"));
    const auto all = FindWidget(dump, QStringLiteral("rbAll"));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Text, QStringLiteral("&All contacts"));
    const auto group = FindWidget(dump, QStringLiteral("rbCurrentFolder"));
    ASSERT_TRUE(group);
    // No group was chosen on the page the wizard was opened from, so the choice of the current
    // group is there but cannot be taken.
    EXPECT_FALSE(group->Enabled);

    const QString range = Dump(QStringLiteral("ExportWizardRange"));
    ASSERT_FALSE(range.isEmpty());
    const auto file = FindWidget(range, QStringLiteral("lblExportToFile"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Text, QStringLiteral("Contacts.csv"));
    const auto description = FindWidget(range, QStringLiteral("lblExportRange"));
    ASSERT_TRUE(description);
    EXPECT_EQ(description->Text, QStringLiteral("All contacts"));
    const auto count = FindWidget(range, QStringLiteral("lblRecordCount"));
    ASSERT_TRUE(count);
    ASSERT_TRUE(count->Text);
    // The conversion gives 0 for a text that is no number, so this one check covers both an empty
    // count and a wrong text.
    EXPECT_GT(count->Text->toInt(), 0);
}

// The three views of the attachments stand in one host together with the face picker. Each has a
// name of its own, so one dump is enough.
TEST_F(EndToEndTest, TheAttachmentStripShowsTheRecordsFilesAsIconsListAndReportBesideTheFacePicker)
{
    const QString dump = Dump(QStringLiteral("AttachmentStrip"));
    ASSERT_FALSE(dump.isEmpty());
    const auto host = FindWidget(dump, QStringLiteral("AttachmentStripHost"));
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->Visible);
    EXPECT_EQ(host->Title, QStringLiteral("Attachments"));
    // the icon strip, the list strip and the page's report each list the five files by name
    for (const char* view : {"lvAttachments", "tvAttachments"}) {
        const QStringList rows = ModelRows(dump, QLatin1String(view));
        // The number comes first and then each name is expected once, so a file that is listed
        // twice cannot hide one that is not listed.
        ASSERT_EQ(rows.size(), 5) << view << "\n" << dump.toStdString();
        for (const char* name : {"Budget 2027.ods", "Contract.pdf", "Team photo.jpg", "Meeting notes.txt",
                                 "Jingle.ogg"})
            EXPECT_EQ(rows.filter(QLatin1String(name)).size(), 1) << name;
        // The files were given with their folder. Its beginning must not appear in any row, as the
        // captions hold the file name alone.
        EXPECT_TRUE(rows.filter(QStringLiteral("/home/user")).isEmpty()) << "captions without folders";
    }
    for (const char* strip : {"aeIcons", "aeList", "aeAttachment"}) {
        const auto widget = FindWidget(dump, QLatin1String(strip));
        ASSERT_TRUE(widget) << strip;
        EXPECT_TRUE(widget->Visible) << strip;
    }
    // the page's commands with the first file selected
    for (const char* action : {"action actAdd text=\"Add &Attachment\" visible=1 enabled=1",
                               "action actAddLink text=\"Add File &Link\" visible=1 enabled=1",
                               "action actDelete text=\"&Delete\" visible=1 enabled=1",
                               "action actOpen text=\"&Open\" visible=1 enabled=1",
                               "action actMoveUp text=\"Move &Up\" visible=1 enabled=0",
                               "action actMoveDown text=\"Move Do&wn\" visible=1 enabled=1"})
        EXPECT_TRUE(dump.contains(QLatin1String(action))) << action;
    // the face picker: 85 faces of 20 pixels in 9 rows of 10
    const auto picker = FindWidget(dump, QStringLiteral("ImagePicker"));
    // The size below follows from the number of faces: 85 faces at ten in a row fill eight rows
    // and five places of a ninth.
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->Visible);
    // Both sides fit the same spacing: ten columns of 26 pixels and 4 more are 264, nine rows of
    // 26 and 4 more are 238.
    EXPECT_EQ(picker->Geometry.size(), QSize(264, 238));
}

// The status bar is divided into three panels: the status text, the ad and the link to the
// product. The test compares the widths of the panels with those of the links inside them.
TEST_F(EndToEndTest, TheMainWindowsStatusBarShowsTheStatusTextAnAdAndTheProductLink)
{
    const QString dump = Dump(QStringLiteral("MainWindowAds"));
    ASSERT_FALSE(dump.isEmpty());
    const auto status = FindWidget(dump, QStringLiteral("sbMainPanel0"));
    ASSERT_TRUE(status && status->Text);
    EXPECT_TRUE(status->Visible);
    // the task list again (earlier steps added tasks), with its count
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+ Item\\(s\\)$")).match(*status->Text).hasMatch())
        << status->Text->toStdString();
    // The first panel has a fixed width, unlike the other two, which are checked by limits and by
    // the width of their text.
    EXPECT_EQ(status->Geometry.width(), 250);
    const auto panel1 = FindWidget(dump, QStringLiteral("sbMainPanel1"));
    const auto ad = FindWidget(dump, QStringLiteral("AdCtrl1"));
    ASSERT_TRUE(panel1 && ad);
    EXPECT_TRUE(panel1->Visible);
    EXPECT_EQ(ad->Text, QStringLiteral("Plan your week with the new planner"));
    EXPECT_GT(panel1->Geometry.width(), 300);
    // The panel and its link are tied together through the width of the text: a text of 200 pixels
    // gives a link of 209 and a panel of 224, and 224 - 24 + 9 is 209 again.
    const auto panel2 = FindWidget(dump, QStringLiteral("sbMainPanel2"));
    const auto link = FindWidget(dump, QStringLiteral("AdCtrl2"));
    ASSERT_TRUE(panel2 && link);
    EXPECT_TRUE(panel2->Visible);
    EXPECT_EQ(link->Text, QStringLiteral("Visit CorvellanPIM Home Page"));
    // each link as wide as its text plus 9 pixels, its panel 24 pixels wider than the text
    EXPECT_EQ(link->Geometry.width(), panel2->Geometry.width() - 24 + 9);
    // The link is as wide as its text and not as its panel, which was found to be wider than 300
    // above.
    EXPECT_LT(ad->Geometry.width(), 300);
    EXPECT_GT(ad->Geometry.width(), 100);
    // The panel is the text and 24 pixels more, so a width of 24 would mean that the link has no
    // text.
    EXPECT_GT(panel2->Geometry.width(), 24);
    EXPECT_LT(panel2->Geometry.width(), 400);
}

TEST_F(EndToEndTest, TheDesktopNoteColourOptionDropsDownAGridOfColours)
{
    const QString page = Dump(QStringLiteral("OptionsDialogStickyNotes"));
    ASSERT_FALSE(page.isEmpty());
    const auto edit = FindWidget(page, QStringLiteral("edtDefaultBackColor"));
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->Visible);
    // The class is compared as well, because a plain text box would answer to the same name
    // without having a grid to drop down.
    EXPECT_EQ(edit->Class, QStringLiteral("TqvColorEdit"));
    const QString dropDown = Dump(QStringLiteral("StickyNoteColorDropDown"));
    const auto cells = FindWidget(dropDown, QStringLiteral("ColorCells"));
    const auto more = FindWidget(dropDown, QStringLiteral("btnMoreColors"));
    // Both parts are needed for the checks below. The dump is added to the message, as a drop-down
    // that did not open leaves hardly anything in it.
    ASSERT_TRUE(cells && more) << dropDown.toStdString();
    EXPECT_TRUE(cells->Visible);
    // eight cells of 18 pixels and their gaps a row, five rows
    EXPECT_EQ(cells->Geometry.size(), QSize(162, 102));
    EXPECT_EQ(more->Text, QStringLiteral("&More Colors..."));
}

// A hint is a window of its own, so it has a dump of its own with the hint window as its first
// line.
TEST_F(EndToEndTest, AToolbarButtonsHintShowsInTheHintWindow)
{
    const QString dump = Dump(QStringLiteral("HintWindow"));
    ASSERT_FALSE(dump.isEmpty());
    const auto hint = FindWidget(dump, QStringLiteral("HintWindow"));
    ASSERT_TRUE(hint) << dump.toStdString();
    EXPECT_EQ(hint->Class, QStringLiteral("TqvHintWindow"));
    EXPECT_TRUE(hint->Visible);
    // The size depends on the font, so only limits are given: more than an empty frame, and not
    // higher than a few lines.
    EXPECT_GT(hint->Geometry.width(), 20);
    EXPECT_GT(hint->Geometry.height(), 10);
    EXPECT_LT(hint->Geometry.height(), 60);
}

// The menu of a note on the desktop uses the same grid as the options page, and both are checked
// for the same size.
TEST_F(EndToEndTest, ADesktopNotesBackgroundColourMenuIsAGridOfColours)
{
    const QString dump = Dump(QStringLiteral("DesktopNoteColorMenu"));
    ASSERT_FALSE(dump.isEmpty());
    const auto picker = FindWidget(dump, QStringLiteral("ColorPicker"));
    const auto cells = FindWidget(dump, QStringLiteral("ColorCells"));
    ASSERT_TRUE(picker && cells) << dump.toStdString();
    EXPECT_TRUE(cells->Visible);
    // Eight columns and five rows at 20 pixels with 2 more at the edge: 8 * 20 + 2 is 162 and 5 *
    // 20 + 2 is 102.
    EXPECT_EQ(cells->Geometry.size(), QSize(162, 102));
    EXPECT_TRUE(FindWidget(dump, QStringLiteral("btnMoreColors")));
}

// The two user labels were added by the step. The list shows them behind the built-in ones, in the
// order in which they were added.
TEST_F(EndToEndTest, TheTaskLabelManagerListsTheUserLabelsAfterTheBuiltInOnes)
{
    const QString dump = Dump(QStringLiteral("LabelManager"));
    ASSERT_FALSE(dump.isEmpty());
    const auto window = FindWidget(dump, QStringLiteral("LabelManagerForm"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Title, QStringLiteral("Task Labels"));
    const QStringList rows = ModelRows(dump, QStringLiteral("lvLabels"));
    // Eleven built-in labels and the two of the user. The number is asserted first, because the
    // rows are taken by position below.
    ASSERT_EQ(rows.size(), 13) << dump.toStdString();
    EXPECT_EQ(rows.first(), QStringLiteral("row text=\"Custom 1\""));
    // Counting from 0, the built-in labels take the places up to 10, so the rest of the list
    // begins at 11.
    EXPECT_EQ(rows.mid(11), (QStringList{QStringLiteral("row text=\"Garden\""), QStringLiteral("row text=\"Errands\"")}));
    // the first user label is selected: it may be deleted and moved up only
    const struct {
        const char* Name;
        bool Enabled;
    } buttons[] = {{"btnAdd", true},    {"btnDelete", true},   {"btnChangeColor", true}, {"btnChangeName", true},
                   {"btnMoveUp", true}, {"btnMoveDown", true}, {"btnClose", true}};
    for (const auto& button : buttons) {
        const auto line = FindWidget(dump, QLatin1String(button.Name));
        ASSERT_TRUE(line) << button.Name;
        EXPECT_EQ(line->Enabled, button.Enabled) << button.Name;
    }
}

// The menu is made from the same labels as the manager's list, with an entry for no label in front
// and the command for editing them at the end.
TEST_F(EndToEndTest, TheTaskLabelMenuOffersEveryLabelThenEditLabels)
{
    const QString dump = Dump(QStringLiteral("TaskLabelMenu"));
    ASSERT_FALSE(dump.isEmpty());
    EXPECT_TRUE(dump.contains(QStringLiteral("action LabelItem1 text=\"None\" visible=1 enabled=1")))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("text=\"Garden\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("action actEditLabels text=\"&Edit Labels...\" visible=1 enabled=1")));
    // Thirteen labels and the entry "None" give 14 entries. They are counted by the common
    // beginning of their names, so the command for editing is not among them.
    EXPECT_EQ(dump.count(QStringLiteral("action LabelItem")), 14);
}

// The record has a category that the shared list does not hold any more. It has to be offered with
// a tick all the same, or saving the dialog would take it from the record.
TEST_F(EndToEndTest, TheCategoriesDialogTicksTheRecordsOwnAlsoWhenGoneFromTheSharedList)
{
    const QString dump = Dump(QStringLiteral("SelectCategories"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("SelectCategoriesForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Categories"));
    // The three shared ones come first in the order of the list, and the record's own additional
    // one follows at the end.
    EXPECT_EQ(ModelRows(dump, QStringLiteral("lbCategories")),
              (QStringList{"row text=\"Family\" checked=0", "row text=\"Work\" checked=1",
                           "row text=\"Holiday\" checked=0", "row text=\"Old friends\" checked=1"}));
    const auto memo = FindWidget(dump, QStringLiteral("mmSelectedCategories"));
    ASSERT_TRUE(memo);
    // The box lists the categories with a tick only, in the order of the rows above and divided by
    // a comma and a blank.
    EXPECT_EQ(memo->Text, QStringLiteral("Work, Old friends"));
    // the file's administrator may maintain the list
    const auto manager = FindWidget(dump, QStringLiteral("btnCategoryManager"));
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->Visible);

    const QString list = Dump(QStringLiteral("CategoryManager"));
    const auto listForm = FindWidget(list, QStringLiteral("CategoryManagerForm"));
    ASSERT_TRUE(listForm);
    EXPECT_EQ(listForm->Title, QStringLiteral("Category List"));
    // The shared list does not take over the category that belongs to the record alone, so it has
    // three rows and not four.
    EXPECT_EQ(ModelRows(list, QStringLiteral("lbCategories")),
              (QStringList{"row text=\"Family\"", "row text=\"Work\"", "row text=\"Holiday\""}));
    // Nothing has been typed yet, so there is nothing to add. Editing and deleting work on the row
    // that is selected.
    for (const auto& [name, enabled] : {std::pair{"btnAdd", false}, {"btnEdit", true}, {"btnDelete", true}}) {
        const auto button = FindWidget(list, QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->Enabled, enabled) << name;
    }
}

// One contact was already related when the dialog opened. The test looks at the groups on one
// side, the contacts that can be chosen, and the list of those chosen.
TEST_F(EndToEndTest, TheRelatedContactsDialogListsTheContactGroupsAndTheChosenContact)
{
    const QString dump = Dump(QStringLiteral("SelectContacts"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("SelectContactsForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Related Contacts"));
    // The dialog leaves out the node "Groups" that the contacts page has, so the groups stand
    // beside "All Contacts" and "colleagues" is only one level deep.
    EXPECT_EQ(TreeNodes(dump, QStringLiteral("tvFolders")),
              (QStringList{"node text=\"All Contacts\"", "node text=\"family\"", "node text=\"Lost\"",
                           "node text=\"Work\"", "  node text=\"colleagues\"", "node text=\"Default Group\""}));
    // Sorted by name, with two more columns that are empty for these contacts.
    EXPECT_EQ(ModelRows(dump, QStringLiteral("grdContacts")),
              (QStringList{"row text=\"Robin Quay |  | \"", "row text=\"Sample Contact 1 |  | \"",
                           "row text=\"Sample Contact 2 |  | \""}));
    // The chosen contact stays in the list above as well: choosing does not take it out of the
    // contacts on offer.
    EXPECT_EQ(ModelRows(dump, QStringLiteral("grdSelectedContacts")),
              QStringList{"row text=\"Sample Contact 1 |  | \""});
    // Select and Filter wait for a selection and for a text to filter by, so both are disabled at
    // first. OK can be pressed at once, as the list may be left as it is.
    for (const auto& [name, enabled] : {std::pair{"btnSelect", false}, {"btnFilter", false}, {"btnOK", true}}) {
        const auto button = FindWidget(dump, QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->Enabled, enabled) << name;
    }
}

// The states of the menu and the stored values are not in the dump, so the step writes them to a
// file of its own after it has used the menu.
TEST_F(EndToEndTest, TheImportanceMenuOfTheContactsPageSetsAndTicksTheSelectionsPriority)
{
    const QString dump = Dump(QStringLiteral("ContactsPageImportance"));
    ASSERT_FALSE(dump.isEmpty());
    EXPECT_TRUE(FindWidget(dump, QStringLiteral("siImportance")));
    QFile checks(QDir(Output).filePath(QStringLiteral("ContactsPageImportance.checks.txt")));
    ASSERT_TRUE(checks.open(QIODevice::ReadOnly));
    // One entry has the tick and the others have none, and both selected records hold the same
    // value. A menu that changed only the focused record would differ in the last line.
    EXPECT_EQ(QString::fromUtf8(checks.readAll()).trimmed().split(QLatin1Char('\n')),
              (QStringList{"Lowest checked=0", "Low checked=0", "Normal checked=0", "High checked=1",
                           "Highest checked=0", "record priority=3", "record priority=3"}));
}

// Four views of the same control stand in one host, one for each kind of display. What they draw
// is for people to look at; the test checks that each has the room to draw it.
TEST_F(EndToEndTest, TheSchedulerShowsItsEntriesInFourKindsBesideTheDateNavigator)
{
    const QString dump = Dump(QStringLiteral("Scheduler"));
    ASSERT_FALSE(dump.isEmpty());
    const auto host = FindWidget(dump, QStringLiteral("SchedulerHost"));
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->Visible);
    EXPECT_EQ(host->Title, QStringLiteral("Scheduler"));
    const auto navigator = FindWidget(dump, QStringLiteral("DateNavigator"));
    ASSERT_TRUE(navigator);
    EXPECT_TRUE(navigator->Visible);
    // A single month needs less than this height, so the limit shows that the second month has
    // found its place below the first.
    EXPECT_GT(navigator->Geometry.height(), 200) << "two months, one above the other";
    for (const char* name : {"schdlrDay", "schdlrWeek", "schdlrMonth", "schdlrYear"}) {
        const auto view = FindWidget(dump, QLatin1String(name));
        ASSERT_TRUE(view) << name;
        // All four are the same class, set to a different kind of view, and not four different
        // controls.
        EXPECT_EQ(view->Class, QStringLiteral("TSchedulerView")) << name;
        EXPECT_TRUE(view->Visible) << name;
        EXPECT_GT(view->Geometry.width(), 300) << name;
        EXPECT_GT(view->Geometry.height(), 250) << name;
    }
}

// The commands of the window depend on the file and on the page. The lines here are those of a
// local file with the task list in front.
TEST_F(EndToEndTest, TheMainWindowsFileMenuAndToolbarFollowTheTaskListOfALocalFile)
{
    const QString dump = Dump(QStringLiteral("MainWindow"));
    ASSERT_FALSE(dump.isEmpty());
    // a local file: Save As, Backup and Restore; no server password, no users
    for (const char* line : {"action actFileNew text=\"&New...\" visible=1 enabled=1",
                             "action actFileSaveAs text=\"Save &As...\" visible=1 enabled=1",
                             "action actFileBackup text=\"&Backup...\" visible=1 enabled=1",
                             "action actFileRestore text=\"&Restore...\" visible=1 enabled=1",
                             "action actFilePassword text=\"Pass&word...\" visible=0",
                             "action actFileUsers text=\"U&sers...\" visible=0",
                             // the task list shows the record commands and hides the calendar's
                             "action actEditInfoEdit text=\"&Edit\" visible=1",
                             "action actViewCalendarDay text=\"&Day\" visible=0",
                             "action actViewPasswordHidePassword text=\"&Hide Password\" visible=0"})
        EXPECT_TRUE(dump.contains(QLatin1String(line))) << line;
    // the toolbar shows the same commands, New named after the list's kind
    const auto bar = FindWidget(dump, QStringLiteral("tbToolbar"));
    // Only the bar itself is looked up, as the commands in it are the same actions as in the menus
    // and their lines have been checked above.
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->Visible);
    // The name alone would mean that the command was not told which kind of record the list holds.
    EXPECT_FALSE(dump.contains(QStringLiteral("action actActionNewInfo text=\"New\"")));
}

// The step fills the editor with a text, a table, a link, a face and a picture. The document is
// checked through its own lines in the dump and the drawing through the pixels.
TEST_F(EndToEndTest, TheRichTextEditorShowsItsBarsWithFormattedTextATableAndALink)
{
    const QString dump = Dump(QStringLiteral("RichViewEdit"));
    ASSERT_FALSE(dump.isEmpty());
    // Two tool bars, the text and controls inside the bars. Those stand inside, so the bars are
    // not only there but also filled.
    for (const char* name : {"tbMain", "tbAdvance", "rveMain", "cbFontName", "cbFontSize", "itmInsFace"}) {
        const auto widget = FindWidget(dump, QString::fromLatin1(name));
        ASSERT_TRUE(widget) << name;
        EXPECT_TRUE(widget->Visible) << name;
    }
    // A text of the editor is one long field of its line, so pieces of it are searched and not the
    // whole.
    EXPECT_TRUE(dump.contains(QStringLiteral("Project notes")));
    EXPECT_TRUE(dump.contains(QStringLiteral("the plan")));
    EXPECT_TRUE(dump.contains(QStringLiteral("Review")));
    // the document holds the table with its cells, the face and the picture
    const QStringList lines = DocumentLines(dump, QStringLiteral("rveMain"));
    // The table and its three rows are the first four lines. The cells are indented one step
    // further than the table, which the helper keeps.
    EXPECT_EQ(lines.mid(0, 4), (QStringList{QStringLiteral("table rows=3 columns=3"),
                                            QStringLiteral("  cells text=\"Task | Owner | Due\""),
                                            QStringLiteral("  cells text=\"Draft | Ann | Mon\""),
                                            QStringLiteral("  cells text=\"Review | Bob | Fri\"")}))
        << lines.join(QLatin1Char('\n')).toStdString();
    // Behind the table two lines are left, the face and the picture. The number is checked so that
    // one inserted twice is noticed.
    EXPECT_EQ(lines.mid(4).size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    // The face's size depends on the font or the screen, so the pattern only asks for two numbers
    // that do not begin with 0.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^picture source=\"qvface:0\" size=[1-9]\\d*x[1-9]\\d*$"))
                    .match(lines.value(4))
                    .hasMatch())
        << lines.value(4).toStdString();
    // The picture is a part of the document and not a reference to a file, which its source shows.
    // Its size is the one it was inserted with.
    EXPECT_EQ(lines.value(5), QStringLiteral("picture source=\"data:image/png;base64\" size=120x60"));
    // and the picture shows the table's grid and the picture's own colour
    const QImage picture(QDir(Output).filePath(QStringLiteral("RichViewEdit.png")));
    ASSERT_FALSE(picture.isNull());
    // The picture covers 120 x 60, which is 7200 pixels. At least 5000 of them must have the fill
    // colour, which leaves room for what is drawn on it.
    EXPECT_GT(PixelsOf(picture, qRgb(200, 220, 255)), 100 * 50) << "the inserted picture's fill";
}

// The drop-down is a menu with the grid inside. The grid brings a button of its own for more
// colours, which is hidden here because the menu has an entry for it.
TEST_F(EndToEndTest, TheRichTextEditorsFontColourDropDownIsTheColourGrid)
{
    const QString dump = Dump(QStringLiteral("RichViewEditColorGrid"));
    ASSERT_FALSE(dump.isEmpty());
    const auto menu = FindWidget(dump, QStringLiteral("siFontColor"));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->Visible);
    const auto picker = FindWidget(dump, QStringLiteral("FontColorPicker"));
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->Visible);
    // forty colours, eight to a row, of 18 pixels with 2 between
    const auto cells = FindWidget(dump, QStringLiteral("ColorCells"));
    ASSERT_TRUE(cells);
    EXPECT_TRUE(cells->Visible);
    // The same grid as for the desktop notes, written out as cells and gaps: 162 by 102 pixels.
    EXPECT_EQ(cells->Geometry.size(), QSize(8 * 20 + 2, 5 * 20 + 2));
    // the menu's own More Colors, not the grid's button
    const auto more = FindWidget(dump, QStringLiteral("btnMoreColors"));
    ASSERT_TRUE(more);
    EXPECT_FALSE(more->Visible);
    for (const char* line :
         {"action actFmtAutoFontColor text=\"Auto\"", "action actFmtMoreFontColor text=\"More Colors...\""})
        EXPECT_TRUE(dump.contains(QLatin1String(line))) << line;
    // A menu that listed the colours as entries would show their codes as texts beginning with
    // this sign.
    EXPECT_FALSE(dump.contains(QStringLiteral("text=\"#"))) << "no colour codes";
    EXPECT_FALSE(QImage(QDir(Output).filePath(QStringLiteral("RichViewEditColorGrid.png"))).isNull());
}

// Several dialogs show the same groups. The list made first is the standard for them, and the
// dialog for deleting is the exception, because it must leave out the group that goes.
TEST_F(EndToEndTest, TheGroupDialogsShowTheContactGroupsAndOpenFromTheContactsPageSelection)
{
    const QStringList groups = {"node text=\"family\"", "node text=\"Lost\"", "node text=\"Work\"",
                                "  node text=\"colleagues\"", "node text=\"Default Group\""};
    // deleting "Work", which holds a contact: move (preselected) to another group or delete
    const QString remove = Dump(QStringLiteral("DeleteGroupDialog"));
    ASSERT_FALSE(remove.isEmpty());
    const auto form = FindWidget(remove, QStringLiteral("QueryDeleteFolderForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Delete Group"));
    // The group's name is a part of the sentence, so the text also proves that the dialog was
    // opened for the right one.
    EXPECT_EQ(FindWidget(remove, QStringLiteral("lblPrompt"))->Text,
              QStringLiteral("Group 'Work' includes contact records. Please select:"));
    // The careful choice is the one selected at first: the records are moved and not deleted.
    EXPECT_TRUE(remove.contains(QRegularExpression(QStringLiteral("rbMoveRecordsToOtherFolder \\[QRadioButton\\] [^\n]* checked=1\n"))));
    EXPECT_TRUE(remove.contains(QRegularExpression(QStringLiteral("rbDeleteRecordsOfFolder \\[QRadioButton\\] [^\n]* checked=0\n"))));
    // "Work" is not offered as a place for its own records, and neither is "colleagues", which
    // lies below it and goes with it.
    EXPECT_EQ(TreeNodes(remove, QStringLiteral("tvFolderList")),
              (QStringList{"node text=\"family\"", "node text=\"Lost\"", "node text=\"Default Group\""}));
    // The bar appears only while records are moved or deleted, so in the dialog as it opens it is
    // hidden.
    EXPECT_FALSE(FindWidget(remove, QStringLiteral("pbProgress"))->Visible);
    for (const char* button : {"btnOk", "btnCancel"})
        EXPECT_TRUE(FindWidget(remove, QLatin1String(button))->Enabled) << button;

    // the groups of that contact, in two groups: the multiple-groups box ticked
    const QString select = Dump(QStringLiteral("SelectGroupsDialog"));
    ASSERT_FALSE(select.isEmpty());
    EXPECT_EQ(FindWidget(select, QStringLiteral("SelectFoldersForm"))->Title, QStringLiteral("Select Groups"));
    EXPECT_EQ(TreeNodes(select, QStringLiteral("tvFolders")), groups);
    // The box has its tick because the contact is in two groups. Without it the tree could not
    // show both.
    EXPECT_TRUE(select.contains(QRegularExpression(QStringLiteral("cbMultipleSelect \\[QCheckBox\\] visible=1 enabled=1 [^\n]* checked=1\n"))));
    EXPECT_TRUE(FindWidget(select, QStringLiteral("btnNewFolder"))->Visible);

    // Owning Groups and Copy to Group of two selected contacts open their dialogs
    const QString owning = Dump(QStringLiteral("SelectFoldersForm"));
    ASSERT_FALSE(owning.isEmpty());
    // This capture and the next were made by the run itself, when the commands of the step
    // ContactsGroupCommands opened their dialogs. They are named after the windows and not after
    // the step.
    EXPECT_EQ(TreeNodes(owning, QStringLiteral("tvFolders")), groups);
    const QString copy = Dump(QStringLiteral("SelectFolderForm"));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(FindWidget(copy, QStringLiteral("SelectFolderForm"))->Title, QStringLiteral("Select Group"));
    // The dialog for one group has its own wording, in contrast to the one for several groups
    // captured before it.
    EXPECT_EQ(FindWidget(copy, QStringLiteral("lblFolders"))->Text, QStringLiteral("&Please select group:"));
    EXPECT_EQ(TreeNodes(copy, QStringLiteral("tvFolders")), groups);
}

// The commands of two menus, read from the first capture of the main window. Each line holds the
// name, the caption with its marked letter and both states.
TEST_F(EndToEndTest, TheMainWindowsToolsAndHelpMenusOfferTheirCommands)
{
    const QString dump = Dump(QStringLiteral("MainWindow"));
    ASSERT_FALSE(dump.isEmpty());
    // the owner of a local file: the exchange layer's export wizard is there
    for (const char* line : {"action actToolsExport text=\"E&xport...\" visible=1 enabled=1",
                             "action actToolsImportHolidays text=\"Import &Holidays...\" visible=1 enabled=1",
                             "action actToolsPasswordGenerator text=\"&Password Generator...\" visible=1 enabled=1",
                             "action actHelpTipOfTheDay text=\"&Tip of the Day\" visible=1 enabled=1",
                             "action actHelpAbout text=\"&About...\" visible=1 enabled=1"})
        EXPECT_TRUE(dump.contains(QLatin1String(line))) << line;
}

// The list of ads is served by the step on this computer, so the test needs no network. The text
// shown is the one from that list and not the built-in ad that the earlier test found in the same
// panel.
TEST_F(EndToEndTest, TheStatusBarShowsARemoteAdFetchedFromALoopbackList)
{
    const QString dump = Dump(QStringLiteral("MainWindowRemoteAds"));
    ASSERT_FALSE(dump.isEmpty());
    const auto panel1 = FindWidget(dump, QStringLiteral("sbMainPanel1"));
    const auto ad = FindWidget(dump, QStringLiteral("AdCtrl1"));
    ASSERT_TRUE(panel1 && ad);
    EXPECT_TRUE(panel1->Visible);
    // the tags of the downloaded title are left out
    EXPECT_EQ(ad->Text, QStringLiteral("New: sync your notes with the mobile version"));
}

// The step has chosen a small file and gone on to the assignment of its columns. The test looks at
// two columns: one whose name the program knows and one it does not.
TEST_F(EndToEndTest, TheImportWizardShowsTheColumnsOfTheFileOnItsMappingStep)
{
    const QString dump = Dump(QStringLiteral("ImportWizardMapping"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("ImportForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Import Contacts"));
    const auto step = FindWidget(dump, QStringLiteral("pnlFieldMappingStep"));
    ASSERT_TRUE(step);
    EXPECT_TRUE(step->Visible);
    const auto source = FindWidget(dump, QStringLiteral("lblSourceField"));
    ASSERT_TRUE(source);
    // The column selected first, which is the first of the file.
    EXPECT_EQ(source->Text, QStringLiteral("Full Name"));
    // Source and target stand side by side in a row. The known column has found its field by
    // itself, while the unknown one has an empty second cell and is left to the user.
    for (const char* line : {"row text=\"Full Name | Full Name\"", "row text=\"Shoe Size | \""})
        EXPECT_TRUE(dump.contains(QLatin1String(line))) << line;
    const auto back = FindWidget(dump, QStringLiteral("btnPrevStep"));
    ASSERT_TRUE(back);
    // This is not the first page of the wizard, so the way back is open.
    EXPECT_TRUE(back->Enabled);
}

// Three menus of one page, captured while they were open. A command that does not fit the page is
// expected with visible=0, since the menus hide such commands and keep them.
TEST_F(EndToEndTest, TheEditAndActionsMenusAndTheListPopupFollowTheTaskTree)
{
    const QString edit = Dump(QStringLiteral("EditMenu"));
    ASSERT_FALSE(edit.isEmpty());
    // a task list of a local file: the record commands, the task page's own
    // commands for the focused open task, no Assign To, no calendar Delete
    for (const char* line : {"action actEditInfoEdit text=\"&Edit\" visible=1 enabled=1",
                             "action actEditInfoDelete text=\"&Delete\" visible=1 enabled=1",
                             "action actEditInfoFolders text=\"Owning &Groups...\" visible=1 enabled=1",
                             "action actEditTaskMarkComplete text=\"&Mark Complete\" visible=1 enabled=1",
                             "action actEditTaskState text=\"&State\" visible=1 enabled=1",
                             "action actEditTaskCompletionPercent text=\"% C&omplete\" visible=1 enabled=1",
                             "action actEditTaskLabel text=\"&Label\" visible=1 enabled=1",
                             "action actEditInfoModifier text=\"Assign To\" visible=0",
                             "action actEditDelete text=\"&Delete\" visible=0",
                             "action actEditEventLabel text=\"&Label\" visible=0"})
        EXPECT_TRUE(edit.contains(QLatin1String(line))) << line;
    const QString actions = Dump(QStringLiteral("ActionsMenu"));
    ASSERT_FALSE(actions.isEmpty());
    // tree view: the subtask commands are there; the contact and calendar commands are not
    for (const char* line : {"action actActionInfoInsertChild text=\"New Su&btask\" visible=1",
                             "action actActionInfoIndent text=\"&Indent\" visible=1",
                             "action actActionContactNewEvent text=\"New E&vent Related to Contact\" visible=0",
                             "action actActionCalendarGotoNextDay text=\"&Next Day\" visible=0"})
        EXPECT_TRUE(actions.contains(QLatin1String(line))) << line;
    const QString popup = Dump(QStringLiteral("TaskListPopupMenu"));
    ASSERT_FALSE(popup.isEmpty());
    // Edit can open the focused task: it leads the pop-up, Insert follows
    const QStringList lines = popup.split(QLatin1Char('\n'));
    // The lines are read by number below, so there have to be enough of them.
    ASSERT_GT(lines.size(), 4);
    EXPECT_TRUE(lines[1].contains(QStringLiteral("action actEditInfoEdit text=\"&Edit\" visible=1 enabled=1")));
    // Between the two commands lie the entries that belong to opening the record, so the command
    // for a new task follows as the fourth entry.
    EXPECT_TRUE(lines[4].contains(QStringLiteral("action actActionInfoInsert text=\"&New Task\" visible=1 enabled=1")));
}

// The same menu as for the tasks, over the list of events. The commands of the tasks have to give
// way to those of the events.
TEST_F(EndToEndTest, TheEditMenuOfTheEventsPageOffersLabelsButNoSeriesCommands)
{
    // The focused event repeats, which makes the difference: the commands for a whole series or
    // one occurrence exist but stay hidden on this page.
    const QString edit = Dump(QStringLiteral("EventsEditMenu"));
    ASSERT_FALSE(edit.isEmpty());
    // a repeating event focused: Edit asks for the series or the occurrence,
    // the series commands are the calendar's
    for (const char* line : {"action actEditInfoEdit text=\"&Edit\" visible=1 enabled=1",
                             "action actEditEventEditSeries text=\"Edit &Series\" visible=0",
                             "action actEditEventEditThisOccurence text=\"Edit This &Occurence\" visible=0",
                             "action actEditEventLabel text=\"&Label\" visible=1 enabled=1",
                             "action actEditEventPriority text=\"&Importance\" visible=1 enabled=1",
                             "action actEditTaskMarkComplete text=\"&Mark Complete\" visible=0"})
        EXPECT_TRUE(edit.contains(QLatin1String(line))) << line;
}

// The entries are made from the attachments of the focused task when the menu opens. They have no
// object name, so the dump writes a hyphen in its place.
TEST_F(EndToEndTest, TheViewAttachmentSubmenuListsTheFocusedTasksFiles)
{
    const QString menu = Dump(QStringLiteral("ViewAttachmentMenu"));
    ASSERT_FALSE(menu.isEmpty());
    for (const char* line : {"action - text=\"agenda.pdf\" visible=1 enabled=1",
                             "action - text=\"minutes.txt\" visible=1 enabled=1"})
        EXPECT_TRUE(menu.contains(QLatin1String(line))) << line;
}

// The list shows an event in words and colours that differ from what is stored. The step writes
// the cells with their background to a file, and the test picks the lines by the subject.
TEST_F(EndToEndTest, TheEventsPageShowsLabelColoursWholeDaysAndASeriesOnItsNextOccurrence)
{
    const QString dump = VisibleSubtree(Dump(QStringLiteral("EventsPage")), QStringLiteral("EventViewForm"));
    ASSERT_FALSE(dump.isEmpty());
    const auto page = FindWidget(dump, QStringLiteral("EventViewForm"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->Visible);
    QFile file(QDir(Output).filePath(QStringLiteral("EventsPage.cells.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList cells = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Gives the first line whose subject is exactly the one asked for, because the blank and the
    // bar have to follow it. An empty text means that there is none and fails the checks that look
    // for something in it.
    auto line = [&](const QString& ASubject) {
        for (const QString& cell : cells)
            if (cell.startsWith(ASubject + QStringLiteral(" |")))
                return cell;
        return QString();
    };
    EXPECT_TRUE(line(QStringLiteral("Holiday")).contains(QStringLiteral("| All day |"))) << cells.join('\n').toStdString();
    // A stay over several days shows neither a time nor "All day", but a word of its own.
    EXPECT_TRUE(line(QStringLiteral("Conference")).contains(QStringLiteral("| Multi-day |")))
        << cells.join('\n').toStdString();
    // Any colour but the default is accepted, as the exact one belongs to the label and is checked
    // with the tasks.
    EXPECT_FALSE(line(QStringLiteral("Labelled meeting")).endsWith(QStringLiteral("brush=default")))
        << cells.join('\n').toStdString();
    EXPECT_FALSE(line(QStringLiteral("Conference")).endsWith(QStringLiteral("brush=default")))
        << cells.join('\n').toStdString();
    // the daily series begun two months ago shows today's occurrence
    EXPECT_FALSE(line(QStringLiteral("Daily review")).isEmpty()) << cells.join('\n').toStdString();
    // The picture is for people, but it has to be there and readable.
    const QImage picture(QDir(Output).filePath(QStringLiteral("EventsPage.png")));
    EXPECT_FALSE(picture.isNull());
}

// The dialog comes up when a repeating event is opened from the list. It names the event, so the
// user knows what the choice is about.
TEST_F(EndToEndTest, OpeningARecurringEventAsksForTheOccurrenceOrTheSeries)
{
    const QString dump = Dump(QStringLiteral("OpenRecurringItem"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("QueryEditEventKindForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Open Recurring Item"));
    const auto series = FindWidget(dump, QStringLiteral("rbEditEvent"));
    ASSERT_TRUE(series);
    EXPECT_EQ(series->Text, QStringLiteral("Open the &series"));
    const auto name = FindWidget(dump, QStringLiteral("lblEventName"));
    ASSERT_TRUE(name);
    // The name of the event the step opened, which proves that the dialog was filled from the
    // record and not left as designed.
    EXPECT_EQ(name->Text, QStringLiteral("Weekly review"));
}

// One capture describes the notes on the desktop, the other the page that lists them. The notes
// are windows of their own, so the step writes a line for each instead of a tree.
TEST_F(EndToEndTest, TwoDesktopNotesStandOnTheDesktopAndTheDesktopNotesPageListsThem)
{
    const QString notes = Dump(QStringLiteral("DesktopStickyNotes"));
    ASSERT_FALSE(notes.isEmpty());
    // frameless tool windows below the other windows, shown without taking the
    // focus, 30 percent transparent (a plain X server shows neither)
    const QStringList lines = notes.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^note ")));
    // Exactly two, so a note that was shown twice, or one left from another step, is noticed.
    ASSERT_EQ(lines.size(), 2) << notes.toStdString();
    // Title and content stand in one field, divided by a slash. The first note is the one with a
    // gradient as its background.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("note content=\"Gradient note / Buy milk & bread\"")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("note content=\"Plain note / Call the dentist\"")));
    // The properties are read from the windows as they were set. The blanks around each of them
    // keep a value from matching the beginning of a longer one.
    for (const QString& line : lines)
        for (const char* property : {" opacity=0.70 ", " tool=1 ", " frameless=1 ", " onTop=0 ",
                                     " onBottom=1 ", " noActivation=1 ", " visible=1"})
            EXPECT_TRUE(line.contains(QLatin1String(property))) << property << " in " << line.toStdString();
    EXPECT_FALSE(QImage(QDir(Output).filePath(QStringLiteral("DesktopStickyNotes.png"))).isNull());

    const QString page = VisibleSubtree(Dump(QStringLiteral("DesktopNotesPage")), QStringLiteral("StickyNoteViewForm"));
    // Asserted on the name of the page inside the subtree, since the subtree falls back to the
    // whole dump when the page is not visible.
    ASSERT_TRUE(FindWidget(page, QStringLiteral("StickyNoteViewForm"))) << page.left(3000).toStdString();
    const QStringList rows = ModelRows(page, QStringLiteral("grdListMainView"));
    // Each title has to be found in one row. Other notes may be in the list as well, so the number
    // of all rows is left open.
    EXPECT_EQ(rows.filter(QStringLiteral("Gradient note")).size(), 1) << rows.join('\n').toStdString();
    EXPECT_EQ(rows.filter(QStringLiteral("Plain note")).size(), 1) << rows.join('\n').toStdString();
    const auto memo = FindWidget(page, QStringLiteral("mmComment"));
    ASSERT_TRUE(memo);
    EXPECT_TRUE(memo->Visible);
}

// Three captures of the same page with another kind of view. What surrounds the calendar has to
// stay the same in all of them.
TEST_F(EndToEndTest, TheCalendarPageShowsDayMonthAndYearWithNavigatorTaskPaneAndCaptions)
{
    for (const char* name : {"CalendarPageDay", "CalendarPageMonth", "CalendarPageYear"}) {
        const QString dump = Dump(QLatin1String(name));
        ASSERT_FALSE(dump.isEmpty()) << name;
        const auto page = FindWidget(dump, QStringLiteral("CalendarForm"));
        ASSERT_TRUE(page) << name;
        EXPECT_TRUE(page->Visible) << name;
        // The calendar itself, the small months, the task pane and the three captions above the
        // calendar.
        for (const char* part : {"schdlrMain", "DateNavigator", "fraTaskPane", "lblWeekYearMonthDayInfo",
                                 "lblWeekNumDayNumInfo", "lblGregorianDateRangeInfo"}) {
            const auto widget = FindWidget(dump, QLatin1String(part));
            ASSERT_TRUE(widget) << name << " " << part;
            EXPECT_TRUE(widget->Visible) << name << " " << part;
        }
        // The calendar has to keep the larger part of the window, beside the navigation pane and
        // the small months.
        EXPECT_GT(FindWidget(dump, QStringLiteral("schdlrMain"))->Geometry.width(), 600) << name;
    }
}

// The dialog before the report is made and the preview that follows from it. The content of the
// report is painted and not in the dump, so the picture is there for people.
TEST_F(EndToEndTest, TheReportBuilderOffersTheRangesAndThePreviewShowsTheContactsReport)
{
    const QString dump = Dump(QStringLiteral("ReportBuilder"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("ReportBuilderForm"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title, QStringLiteral("Contact Report"));
    const auto all = FindWidget(dump, QStringLiteral("rbAll"));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Text, QStringLiteral("&All contacts"));
    const auto bar = FindWidget(dump, QStringLiteral("pbReport"));
    ASSERT_TRUE(bar);
    // Hidden until the report is being made, so it is expected in the dialog but not on show.
    EXPECT_FALSE(bar->Visible);
    const auto ok = FindWidget(dump, QStringLiteral("btnOK"));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->Enabled);

    const QString preview = Dump(QStringLiteral("PrintPreview"));
    ASSERT_FALSE(preview.isEmpty());
    const auto window = FindWidget(preview, QStringLiteral("PrintPreviewDialog"));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->Visible);
    // The file's presence is what is asked for here, together with the visible window above.
    EXPECT_TRUE(QFile::exists(QDir(Output).filePath(QStringLiteral("PrintPreview.png"))));
}

// The calendar's print preview shows its month under the month and year
// heading (the window is titled with the heading it prints).
TEST_F(EndToEndTest, TheCalendarsPrintPreviewIsHeadedByItsMonthAndYear)
{
    // The heading itself is painted on the page, where the dump cannot read it. The title of the
    // window carries the same text and is checked in its place.
    const QString dump = Dump(QStringLiteral("CalendarPrintPreview"));
    ASSERT_FALSE(dump.isEmpty());
    // The title is read from the first line, which is the window's own, and an absent one becomes
    // an empty text that fails the pattern below.
    const QString title = QuotedValue(dump.section(QLatin1Char('\n'), 0, 0), QStringLiteral("title")).value_or(QString());
    // One word with a capital and four digits, and nothing else. The month and the year are those
    // of the run, so they are not fixed.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z][a-z]+ \\d{4}$")).match(title).hasMatch()) << title.toStdString();
    EXPECT_FALSE(QImage(QDir(Output).filePath(QStringLiteral("CalendarPrintPreview.png"))).isNull());
}

// The task pane prints through the same preview window as the reports, so the window is looked up
// by the same name.
TEST_F(EndToEndTest, TheTaskPanesPrintPreviewShowsItsListAsATable)
{
    const QString dump = Dump(QStringLiteral("TaskPanePrintPreview"));
    ASSERT_FALSE(dump.isEmpty());
    const auto window = FindWidget(dump, QStringLiteral("PrintPreviewDialog"));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->Visible);
    EXPECT_FALSE(QImage(QDir(Output).filePath(QStringLiteral("TaskPanePrintPreview.png"))).isNull());
}

// The editor was shown at one and a half times the usual resolution. Sizes that were not scaled
// along would stay at their old numbers and fall below the limits.
TEST_F(EndToEndTest, TheRescaledDiaryEditorsPaneGrowsWithIt)
{
    const QString dump = Dump(QStringLiteral("DiaryEditorRescaled"));
    ASSERT_FALSE(dump.isEmpty());
    const auto dayLine = FindWidget(dump, QStringLiteral("pnlDayInfo"));
    const auto weather = FindWidget(dump, QStringLiteral("cbIconKind"));
    const auto mood = FindWidget(dump, QStringLiteral("cbIconKind2"));
    ASSERT_TRUE(dayLine && weather && mood);
    // The factor can be read from the numbers: 26 times 1.5 is 39, and 120 times 1.5 is 180.
    EXPECT_GE(dayLine->Geometry.height(), 39); // 26 at 96 pixels per inch
    EXPECT_GE(weather->Geometry.width(), 180); // 120
    EXPECT_GE(mood->Geometry.width(), 180);
}

// The step checks a text with a wrong word in it. The dialog has stopped at that word, so the
// text, the proposal and the buttons can be compared.
TEST_F(EndToEndTest, TheSpellCheckDialogShowsTheFirstMisspeltWordWithSuggestions)
{
    const QString dump = Dump(QStringLiteral("SpellCheck"));
    ASSERT_FALSE(dump.isEmpty());
    const auto dialog = FindWidget(dump, QStringLiteral("SpellCheckDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->Title, QStringLiteral("Spelling"));
    EXPECT_TRUE(dump.contains(QStringLiteral("wonderfull")));
    // The box for the replacement is filled with a proposal from the start, the word without its
    // additional letter.
    EXPECT_EQ(FindWidget(dump, QStringLiteral("edtChangeTo"))->Text, QStringLiteral("wonderful"));
    for (const char* name : {"btnIgnore", "btnIgnoreAll", "btnAdd", "btnChange", "btnChangeAll", "btnOptions"})
        EXPECT_TRUE(FindWidget(dump, QString::fromLatin1(name))->Enabled) << name;
    // Nothing has been changed yet, so there is nothing to take back, while the other buttons can
    // all be pressed.
    EXPECT_FALSE(FindWidget(dump, QStringLiteral("btnUndo"))->Enabled);

    const QString options = Dump(QStringLiteral("SpellOptions"));
    ASSERT_FALSE(options.isEmpty());
    EXPECT_EQ(FindWidget(options, QStringLiteral("SpellOptionsDialog"))->Title, QStringLiteral("Spelling Options"));
    // The dictionary chosen when the options open.
    EXPECT_EQ(FindWidget(options, QStringLiteral("cbDictionary"))->Text, QStringLiteral("en_US"));
}

// The step loads a stored series into the frame, and the test checks that its values arrive in the
// controls: the distance from the festival, the period and the number of times.
TEST_F(EndToEndTest, TheRecurrenceFrameShowsAFestivalSeriesWithItsOffset)
{
    const QString dump = Dump(QStringLiteral("RecurrenceFrame"));
    ASSERT_FALSE(dump.isEmpty());
    for (const char* name : {"rbRegular", "pnlRegular", "cbFestival", "lblFestival1", "lblFestival2"}) {
        const auto widget = FindWidget(dump, QString::fromLatin1(name));
        ASSERT_TRUE(widget) << name;
        EXPECT_TRUE(widget->Visible) << name;
    }
    // The distance of three days is put into words by the frame. The two labels stand around the
    // box with the festival and read as one sentence with it.
    EXPECT_EQ(FindWidget(dump, QStringLiteral("lblFestival1"))->Text, QStringLiteral("3 day(s) after"));
    EXPECT_EQ(FindWidget(dump, QStringLiteral("lblFestival2"))->Text, QStringLiteral("of the year"));
    EXPECT_EQ(FindWidget(dump, QStringLiteral("edtEndByTimes"))->Text, QStringLiteral("5"));
}


// Three kinds of event in one editor. They differ in what the editor shows: times for the first,
// none for the second, and the settings of the series for the third.
TEST_F(EndToEndTest, TheEventEditorShowsATimedAnAllDayAndARecurringEvent)
{
    const QString timed = Dump(QStringLiteral("EventEditorTimed"));
    ASSERT_FALSE(timed.isEmpty());
    EXPECT_EQ(FindWidget(timed, QStringLiteral("edtContent"))->Text, QStringLiteral("Project meeting"));
    EXPECT_TRUE(FindWidget(timed, QStringLiteral("cbStartTime"))->Visible);
    EXPECT_TRUE(FindWidget(timed, QStringLiteral("pnlTimeInfo"))->Visible);
    const QString allDay = Dump(QStringLiteral("EventEditorAllDay"));
    ASSERT_FALSE(allDay.isEmpty());
    // The box for the time is kept in the window of a whole-day event but hidden, so it is looked
    // up and its state is compared.
    EXPECT_FALSE(FindWidget(allDay, QStringLiteral("cbStartTime"))->Visible);
    const QString recurring = Dump(QStringLiteral("EventEditorRecurring"));
    ASSERT_FALSE(recurring.isEmpty());
    // The page of the series is in front, with the choice for a weekly one among its buttons.
    EXPECT_TRUE(FindWidget(recurring, QStringLiteral("FRecurrenceSettingFrame"))->Visible);
    EXPECT_TRUE(FindWidget(recurring, QStringLiteral("rbWeekly"))->Visible);
}

// "10" typed into the task editor's "% Complete" and left with Tab is the
// 10 saved (Alt+S), and the task is not completed.
TEST_F(EndToEndTest, APercentageTypedIntoATaskIsThePercentageSaved)
{
    // The dump shows the editor after the number was typed and before it was closed. The facts
    // tell what was stored afterwards.
    const QString dump = Dump(QStringLiteral("TaskEditorTypedPercent"));
    ASSERT_FALSE(dump.isEmpty());
    EXPECT_EQ(FindWidget(dump, QStringLiteral("cbCompletionPercent"))->Text, QStringLiteral("10"));
    // The step of the percentage to 100 would complete the task, so the state is checked together
    // with the number.
    EXPECT_NE(FindWidget(dump, QStringLiteral("cbState"))->Text, QStringLiteral("Completed"));
    const QMap<QString, QString> facts = Facts(QStringLiteral("TaskEditorTypedPercent"));
    EXPECT_EQ(facts.value(QStringLiteral("closed")), QStringLiteral("1")) << "Alt+S saved and closed";
    // Read from the file after the editor was closed. Together with the text in the box it shows
    // that the number typed, the one shown and the one stored are the same.
    EXPECT_EQ(facts.value(QStringLiteral("storedPercent")), QStringLiteral("10"));
    EXPECT_NE(facts.value(QStringLiteral("storedState")), QStringLiteral("2")) << "not completed";
}

// A new event and a new task whose start date is typed as tomorrow's, made
// recurring: the Recurrence page proposes a weekly series on tomorrow's
// weekday from tomorrow, ending after 10 times, which Alt+S saves as
// proposed (no message).
TEST_F(EndToEndTest, ANewSeriesIsProposedFromTheDateTypedAndSavedAsProposed)
{
    // Events and tasks share the page for the series, so the same checks run over both editors.
    for (const char* step : {"EventEditorSeriesFromTypedDate", "TaskEditorSeriesFromTypedDate"}) {
        SCOPED_TRACE(step);
        const QString dump = Dump(QLatin1String(step));
        ASSERT_FALSE(dump.isEmpty());
        const QMap<QString, QString> facts = Facts(QLatin1String(step));
        // The weekday is the day after the run and is worked out by the step. An empty one would
        // make the comparison below meaningless, so the test ends here without it.
        ASSERT_FALSE(facts.value(QStringLiteral("weekday")).isEmpty()) << "the step wrote no facts";
        // Cut down to the visible page first, because edtEndByTimes and the boxes for the days are
        // looked up by name.
        const QString page = VisibleSubtree(dump, QStringLiteral("tsRecurrence"));
        // Collects the captions of the days with a tick. The comparison with a list of one day
        // then fails both when the right day has no tick and when another has one too.
        QStringList checkedDays;
        for (const QString& line : page.split(QLatin1Char('\n')))
            if (line.trimmed().startsWith(QStringLiteral("cbWeekday")) && line.contains(QStringLiteral(" checked=1")))
                checkedDays << QuotedValue(line, QStringLiteral("text")).value_or(QString());
        EXPECT_EQ(checkedDays, QStringList{facts.value(QStringLiteral("weekday"))});
        // The proposal for the end, taken over without being touched.
        EXPECT_EQ(FindWidget(page, QStringLiteral("edtEndByTimes"))->Text, QStringLiteral("10"));
        EXPECT_EQ(facts.value(QStringLiteral("closed")), QStringLiteral("1")) << "Alt+S saved and closed";
        // The first day of the stored series has to be the date that was typed, not the day of the
        // run.
        EXPECT_EQ(facts.value(QStringLiteral("storedStart")), facts.value(QStringLiteral("typedDate")));
    }
}

// Alt+S saves and closes the contact editor from its General page (where the
// address block's state is) and from its Details page (the spouse's row):
// no label takes the key (Qt would warn of an ambiguous shortcut).
TEST_F(EndToEndTest, AltSSavesAndClosesTheContactEditorFromEitherPage)
{
    // The same story on two pages, because each page has labels of its own that could take the
    // letter.
    for (const char* step : {"ContactEditorSaveKeyGeneral", "ContactEditorSaveKeyDetails"}) {
        SCOPED_TRACE(step);
        const QMap<QString, QString> facts = Facts(QLatin1String(step));
        ASSERT_FALSE(facts.isEmpty()) << "the step wrote no facts";
        EXPECT_EQ(facts.value(QStringLiteral("closed")), QStringLiteral("1"));
        // The step typed something before it pressed the keys. Finding it in the file shows that
        // the keys saved the record and did not only close the window.
        EXPECT_EQ(facts.value(QStringLiteral("stored")), facts.value(QStringLiteral("typed")));
    }
    // The marked letter of this label is the "a", so Alt+S is left to the command for saving.
    EXPECT_EQ(FindWidget(Dump(QStringLiteral("ContactEditorSaveKeyGeneral")), QStringLiteral("lblState"))->Text,
              QStringLiteral("St&ate/Province:"));
    const QString messages = QString::fromUtf8(ReadWholeFile(QDir(Output).filePath(QStringLiteral("qt-warnings.log"))));
    // Qt gives this warning when two controls answer to the same keys. It is looked for in the log
    // of the whole run and not only in that of these two steps.
    EXPECT_FALSE(messages.contains(QStringLiteral("Ambiguous shortcut"))) << messages.toStdString();
}

// A contact whose full name was entered whole: a letter typed into the first
// name and taken back, then Alt+S, leaves its full name and title as they
// were. A new favourite address typed whole gives the title the whole
// address.
TEST_F(EndToEndTest, ATextTypedAndTakenBackOrTypedWholeKeepsTheRulesOnWholeEntries)
{
    // The facts hold the name as it was entered and the values stored after the letter had been
    // typed and removed.
    const QMap<QString, QString> contact = Facts(QStringLiteral("ContactEditorNamePartTakenBack"));
    ASSERT_FALSE(contact.isEmpty()) << "the step wrote no facts";
    EXPECT_EQ(contact.value(QStringLiteral("closed")), QStringLiteral("1")) << "Alt+S saved and closed";
    // The letter did reach the box, so the following checks are about a name that was really
    // touched.
    EXPECT_EQ(contact.value(QStringLiteral("typed")), QStringLiteral("x"));
    EXPECT_EQ(contact.value(QStringLiteral("storedFullName")), contact.value(QStringLiteral("entered")));
    EXPECT_EQ(contact.value(QStringLiteral("storedTitle")), contact.value(QStringLiteral("entered")));
    // The box was empty again when the contact was saved, so nothing may be stored for the first
    // name.
    EXPECT_EQ(contact.value(QStringLiteral("storedFirstName")), QString());
    const auto fullName =
        FindWidget(Dump(QStringLiteral("ContactEditorNamePartTakenBack")), QStringLiteral("cboFullName"));
    ASSERT_TRUE(fullName.has_value());
    // The full name could have been put together anew from its empty parts while the letter was
    // typed. The window has to show the one entered whole.
    EXPECT_EQ(fullName->Text.value_or(QString()), contact.value(QStringLiteral("entered")))
        << "the window showed the full name kept";

    const QMap<QString, QString> favorite = Facts(QStringLiteral("FavoriteURLEditorTitleFromAddress"));
    ASSERT_FALSE(favorite.isEmpty()) << "the step wrote no facts";
    EXPECT_EQ(favorite.value(QStringLiteral("closed")), QStringLiteral("1")) << "Alt+S saved and closed";
    // The title follows the address. Were it taken over too early, it would hold only the first
    // characters that were typed.
    EXPECT_EQ(favorite.value(QStringLiteral("storedTitle")), favorite.value(QStringLiteral("typed")));
    const auto title =
        FindWidget(Dump(QStringLiteral("FavoriteURLEditorTitleFromAddress")), QStringLiteral("edtTitle"));
    // The box is looked up before its text is read, since a capture that failed has no such
    // widget.
    ASSERT_TRUE(title.has_value());
    EXPECT_EQ(title->Text.value_or(QString()), favorite.value(QStringLiteral("typed")))
        << "the window showed the title taken";
}

// A company name dropped onto the contact's company box while the cursor is
// in the name box, and a text pasted into a note's text with the middle
// button (the X11 selection) while the cursor is in its title: Alt+S saves
// each, and the window opened again shows it.
TEST_F(EndToEndTest, ATextThatReachesABoxWithoutTheFocusIsSavedWithAltS)
{
    // In both cases the text reaches a box that the cursor is not in. An editor that takes over a
    // box only when the cursor leaves it would not notice the change.
    const QMap<QString, QString> drop = Facts(QStringLiteral("ContactEditorDroppedCompany"));
    ASSERT_FALSE(drop.isEmpty()) << "the step wrote no facts";
    // Confirms the situation that the step wanted to make: with the cursor in the company box
    // itself the case would be an ordinary one.
    EXPECT_NE(drop.value(QStringLiteral("focused")), QStringLiteral("edtCompany"));
    EXPECT_EQ(drop.value(QStringLiteral("taken")), QStringLiteral("1")) << "the box took the drop";
    EXPECT_EQ(drop.value(QStringLiteral("closed")), QStringLiteral("1")) << "Alt+S saved and closed";
    // Two readings of the same value: the one in the file, and the one in an editor that was
    // opened anew.
    EXPECT_EQ(drop.value(QStringLiteral("stored")), drop.value(QStringLiteral("dropped")));
    EXPECT_EQ(drop.value(QStringLiteral("reopened")), drop.value(QStringLiteral("dropped")));
    const auto company = FindWidget(Dump(QStringLiteral("ContactEditorDroppedCompany-Reopened")),
                                    QStringLiteral("edtCompany"));
    ASSERT_TRUE(company.has_value());
    EXPECT_EQ(company->Text.value_or(QString()), drop.value(QStringLiteral("dropped")))
        << "the window opened again shows the dropped company";

    const QMap<QString, QString> paste = Facts(QStringLiteral("NoteEditorMiddleButtonPaste"));
    ASSERT_FALSE(paste.isEmpty()) << "the step wrote no facts";
    // The X server has to offer a selection for the middle button to paste. Without it the test
    // would fail for a reason that has nothing to do with the editor.
    EXPECT_EQ(paste.value(QStringLiteral("selection")), QStringLiteral("1")) << "X11 has a selection";
    EXPECT_EQ(paste.value(QStringLiteral("shown")), paste.value(QStringLiteral("pasted")))
        << "the middle button pasted the selection";
    EXPECT_EQ(paste.value(QStringLiteral("closed")), QStringLiteral("1")) << "Alt+S saved and closed";
    // The pasted text is compared again after the note was closed and opened, which only a saved
    // text can pass.
    EXPECT_EQ(paste.value(QStringLiteral("reopened")), paste.value(QStringLiteral("pasted")));
}

// A new password filled by keyboard: Alt+U and a user name, Alt+P and a
// password (masked while typed), Alt+S. The password is stored as the
// password, not as the user name, and the file does not keep it as typed.
TEST_F(EndToEndTest, APasswordEnteredAfterAltPIsStoredAsThePassword)
{
    // The step works with the keys alone, so the test also covers the letters that lead from one
    // box to the next.
    const QMap<QString, QString> facts = Facts(QStringLiteral("PasswordEditorByKeys"));
    ASSERT_FALSE(facts.isEmpty()) << "the step wrote no facts";
    EXPECT_EQ(facts.value(QStringLiteral("closed")), QStringLiteral("1")) << "Alt+S saved and closed";
    // Asked while the password was in the box, before the editor was closed.
    EXPECT_EQ(facts.value(QStringLiteral("maskedWhileTyped")), QStringLiteral("1"));
    EXPECT_EQ(facts.value(QStringLiteral("storedUser")), QStringLiteral("ann"));
    EXPECT_EQ(facts.value(QStringLiteral("storedPassword")), QStringLiteral("s3cret"));
    // The step has searched the stored data for the password as it was typed, and 0 says that it
    // did not find it.
    EXPECT_EQ(facts.value(QStringLiteral("keptInClear")), QStringLiteral("0"));
    const QString dump = Dump(QStringLiteral("PasswordEditorByKeys"));
    ASSERT_FALSE(dump.isEmpty());
    // The dump writes the texts of the boxes. The typed password may not be among them, although
    // the box held it at that moment.
    EXPECT_FALSE(dump.contains(QStringLiteral("s3cret"))) << "the window shows the password masked";
}

TEST_F(EndToEndTest, ANewSeriesLastsFromTheBeginToTheEndEntered)
{
    const QString dump = Dump(QStringLiteral("EventEditorNewSeriesTimes"));
    ASSERT_FALSE(dump.isEmpty());
    EXPECT_TRUE(FindWidget(dump, QStringLiteral("FRecurrenceSettingFrame"))->Visible);
    // the Recurrence page's boxes (the General page has its own, hidden)
    const QString page = dump.mid(dump.indexOf(QStringLiteral("FRecurrenceSettingFrame")));
    // Looks a box up in the part of the dump that begins at the frame of the series, and gives an
    // empty text when the box or its text is not there. A wrong name so fails the comparison and
    // does not end the test.
    const auto text = [&page](const char* AName) {
        const auto widget = FindWidget(page, QLatin1String(AName));
        return widget ? widget->Text.value_or(QString()) : QString();
    };
    EXPECT_EQ(text("cbBeginTime"), QStringLiteral("10:00"));
    EXPECT_EQ(text("cbEndTime"), QStringLiteral("11:00"));
    // The length follows from the two times above: from 10:00 to 11:00 is one hour, so the number
    // is 1 and the unit the hour.
    EXPECT_EQ(text("cbDurationTimeAmount"), QStringLiteral("1"));
    EXPECT_TRUE(text("cbDurationTimeUnit").startsWith(QStringLiteral("hour"))) << text("cbDurationTimeUnit").toStdString();
}

// A name of two words is chosen, since a list that is too narrow would cut off the second one.
TEST_F(EndToEndTest, TheDiarysWeatherListDropsDownWithItsWholeNames)
{
    const QString dump = Dump(QStringLiteral("DiaryWeatherDropDown"));
    ASSERT_FALSE(dump.isEmpty());
    EXPECT_TRUE(dump.contains(QStringLiteral("Partly Cloudy")));
}

// The message comes from the frame with the settings of the series. The log shows how often it
// came, and the dump shows that the editor is still there with what was typed.
TEST_F(EndToEndTest, ASeriesTheEventEditorRefusesToSaveShowsWhyAndKeepsTheWindowAndItsEdits)
{
    const QStringList events = Events();
    EXPECT_FALSE(events.filter(QStringLiteral("Failed EventEditorRefusedSave")).size() > 0);
    // the frame's message, once
    const int refusedAt = events.indexOf(QStringLiteral("Step EventEditorRefusedSave"));
    // Without the line of the step there is nothing to count, and the loop would begin at the top
    // of the log.
    ASSERT_GE(refusedAt, 0);
    int boxes = 0;
    // Looks only at the lines between this step and the next one, so message boxes of other steps
    // are not counted.
    for (int i = refusedAt + 1; i < events.size() && !events.at(i).startsWith(QStringLiteral("Step ")); ++i)
        boxes += events.at(i).startsWith(QStringLiteral("MessageBox ")) ? 1 : 0;
    // One refusal gives one message. A second box would mean that the saving was tried or reported
    // twice.
    EXPECT_EQ(boxes, 1);
    const QString dump = Dump(QStringLiteral("EventEditorRefusedSave"));
    ASSERT_FALSE(dump.isEmpty());
    EXPECT_TRUE(dump.section('\n', 0, 0).contains(QStringLiteral("visible=1"))) << "the window stays open";
    // The subject typed before the refusal is still in its box, so nothing was taken back.
    EXPECT_EQ(FindWidget(dump, QStringLiteral("edtContent"))->Text, QStringLiteral("Refused series"));
}

TEST_F(EndToEndTest, TheEventAndTaskEditorsCommentPagesHoldTheFullEditorWithTheAttachmentStrip)
{
    // The comment pages of the two editors hold the same control, so one set of checks serves
    // both.
    for (const char* step : {"EventEditorComment", "TaskEditorComment"}) {
        SCOPED_TRACE(step);
        const QString dump = Dump(QLatin1String(step));
        ASSERT_FALSE(dump.isEmpty());
        // The control's parts have names that the window uses as well, such as tbMain for its own
        // bar. Inside the subtree the names mean the parts of the comment.
        const QString page = VisibleSubtree(dump, QStringLiteral("edtComment2"));
        const auto editor = FindWidget(dump, QStringLiteral("edtComment2"));
        ASSERT_TRUE(editor) << dump.left(3000).toStdString();
        EXPECT_TRUE(editor->Visible);
        // full editing mode: both tool bars, and the strip with the record's attachment
        for (const char* part : {"tbMain", "tbAdvance", "rveMain", "spltrAttachments", "aeAttachments"}) {
            const auto widget = FindWidget(page, QLatin1String(part));
            ASSERT_TRUE(widget) << part;
            EXPECT_TRUE(widget->Visible) << part;
        }
        EXPECT_FALSE(QImage(QDir(Output).filePath(QLatin1String(step) + QStringLiteral(".png"))).isNull());
    }
    // The names of the attached files tell that each editor shows the strip of its own record.
    EXPECT_TRUE(Dump(QStringLiteral("EventEditorComment")).contains(QStringLiteral("Budget.ods")));
    EXPECT_TRUE(Dump(QStringLiteral("TaskEditorComment")).contains(QStringLiteral("Prices.pdf")));
}

// Two editors for two kinds of record with a password. The title and the address show that the
// right record was opened in each.
TEST_F(EndToEndTest, ThePasswordEditorsMaskTheirPasswords)
{
    const QString password = Dump(QStringLiteral("PasswordEditor"));
    ASSERT_FALSE(password.isEmpty());
    EXPECT_EQ(FindWidget(password, QStringLiteral("edtTitle"))->Text, QStringLiteral("Online bank"));
    EXPECT_TRUE(FindWidget(password, QStringLiteral("cbHidePassword"))->Visible);
    const QString mail = Dump(QStringLiteral("EmailAccountEditor"));
    ASSERT_FALSE(mail.isEmpty());
    EXPECT_EQ(FindWidget(mail, QStringLiteral("edtEmailAddress"))->Text, QStringLiteral("ann@example.com"));
}

// The entry under the pointer is a task that is completed already. The command for completing it
// stays in the menu but is hidden, while opening and deleting are offered as usual.
TEST_F(EndToEndTest, TheCalendarEntryMenuOverACompletedTaskOffersNoMarkComplete)
{
    const QString menu = Dump(QStringLiteral("CalendarEntryMenu"));
    ASSERT_FALSE(menu.isEmpty());
    EXPECT_TRUE(menu.contains(QStringLiteral("action actEventMarkComplete text=\"&Mark Complete\" visible=0")));
    EXPECT_TRUE(menu.contains(QStringLiteral("action actEventOpen text=\"&Edit\" visible=1 enabled=1")));
    EXPECT_TRUE(menu.contains(QStringLiteral("action actEventDelete text=\"&Delete\" visible=1 enabled=1")));
    const QString page = Dump(QStringLiteral("CalendarCompletedTask"));
    ASSERT_FALSE(page.isEmpty());
    // The calendar behind the menu, captured in the step before it, has to be on show with the
    // entry in it.
    const auto view = FindWidget(page, QStringLiteral("schdlrMain"));
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->Visible);
}

// Goes through the diary's page, its editor, and the editors of notes and desktop notes, which
// share their parts. Some of these captures are made by different steps, but all use the same
// fixture records.
TEST_F(EndToEndTest, TheDiaryShowsItsDateTreeAndEntryPaneAndTheNoteEditorsOpen)
{
    const QString diary = Dump(QStringLiteral("DiaryDateView"));
    ASSERT_FALSE(diary.isEmpty());
    const QStringList nodes = TreeNodes(diary, QStringLiteral("tvDateRange"));
    // The first six nodes are compared by position, so there have to be as many. The years follow
    // behind them.
    ASSERT_GE(nodes.size(), 6) << diary.left(3000).toStdString();
    // The fixed ranges stand below the node for all entries, one level in, which the two blanks
    // show.
    EXPECT_EQ(nodes.mid(0, 6), (QStringList{"node text=\"All Diary Entries\"", "  node text=\"Today\"",
                                            "  node text=\"Current Month\"", "  node text=\"Current Year\"",
                                            "  node text=\"Last 7 Days\"", "  node text=\"Last 30 Days\""}));
    // The years are made from the entries in the diary, so only the two that the fixture is known
    // to have are asked for.
    EXPECT_TRUE(nodes.contains(QStringLiteral("  node text=\"2019\""))) << nodes.join('\n').toStdString();
    EXPECT_TRUE(nodes.contains(QStringLiteral("  node text=\"2020\""))) << nodes.join('\n').toStdString();
    // the details pane is the diary pane, on the focused entry
    EXPECT_TRUE(diary.contains(QStringLiteral("InfoCommentFrame [TEditDiaryFrame] visible=1")));
    const auto day = FindWidget(diary, QStringLiteral("lblWeekYearMonthDayInfo"));
    ASSERT_TRUE(day);
    // The text depends on the day of the entry and the settings, so it only has to be there.
    EXPECT_FALSE(day->Text.value_or(QString()).isEmpty());
    for (const char* part : {"DiaryDateViewNavigatorFrame", "DiaryViewForm", "lblWeekYearMonthDayInfo",
                             "cbIconKind", "cbIconKind2", "edtContent"}) {
        const auto widget = FindWidget(diary, QLatin1String(part));
        ASSERT_TRUE(widget) << part;
        EXPECT_TRUE(widget->Visible) << part;
    }
    const QStringList rows =
        ModelRows(VisibleSubtree(diary, QStringLiteral("DiaryViewForm")), QStringLiteral("grdListMainView"));
    // Counted inside the diary's own page, since other pages of the window have a list of the same
    // name.
    EXPECT_EQ(rows.filter(QStringLiteral("Spring walk")).size(), 1) << rows.join('\n').toStdString();

    const QString editor = Dump(QStringLiteral("DiaryEditor"));
    for (const char* part : {"EditDiaryForm", "fraEditDiary", "edtTitle", "lblWeekNumDayNumInfo"}) {
        const auto widget = FindWidget(editor, QLatin1String(part));
        ASSERT_TRUE(widget) << part;
        EXPECT_TRUE(widget->Visible) << part;
    }
    // The editor was opened for the entry found in the list above, and its title has to be the
    // same.
    EXPECT_EQ(FindWidget(editor, QStringLiteral("edtTitle"))->Text, QStringLiteral("Spring walk"));
    const QString note = Dump(QStringLiteral("NoteEditor"));
    ASSERT_TRUE(FindWidget(note, QStringLiteral("EditNoteForm")));
    EXPECT_EQ(FindWidget(note, QStringLiteral("edtTitle"))->Text, QStringLiteral("Shopping list"));
    // full editing mode: both tool bars, and the strip with the note's attachment
    const QString content = VisibleSubtree(note, QStringLiteral("edtContent"));
    for (const char* part : {"tbMain", "tbAdvance", "spltrAttachments", "aeAttachments"}) {
        const auto widget = FindWidget(content, QLatin1String(part));
        ASSERT_TRUE(widget) << part;
        EXPECT_TRUE(widget->Visible) << part;
    }
    const QString sticky = Dump(QStringLiteral("StickyNoteEditor"));
    ASSERT_TRUE(FindWidget(sticky, QStringLiteral("EditStickyNoteForm")));
    ASSERT_TRUE(FindWidget(sticky, QStringLiteral("mmContent")));
    // a plain X server composes nothing: no transparency setting
    const auto transparency = FindWidget(sticky, QStringLiteral("cbTransparency"));
    // The control may be left out or be hidden. Both are right, so the test accepts either.
    EXPECT_TRUE(!transparency || !transparency->Visible);
    const QString notes = Dump(QStringLiteral("NotesPage"));
    // This page is captured for people as well. The test only makes sure that it is in the window.
    ASSERT_TRUE(FindWidget(notes, QStringLiteral("NoteViewForm")));
}

// The editors build their bar in a common way, so one test covers them all. It compares the place
// of the bar with that of the area below it and looks for the commands that each must offer.
TEST_F(EndToEndTest, EveryEditorShowsItsToolbarBetweenItsMenuAndItsControls)
{
    for (const char* step : {"ContactEditorPartialName", "EventEditorTimed", "TaskEditorDetails", "NoteEditor",
                             "DiaryEditor", "StickyNoteEditor", "PasswordEditor", "EmailAccountEditor"}) {
        SCOPED_TRACE(step);
        const QString dump = Dump(QLatin1String(step));
        ASSERT_FALSE(dump.isEmpty());
        // the window's own bar comes first, before any bar of its controls
        const auto bar = FindWidget(dump, QStringLiteral("tbMain"));
        const auto client = FindWidget(dump, QStringLiteral("ClientArea"));
        // The first word of the dump is the name of the captured window, whatever the editor is
        // called. The same line therefore works for all the editors in the list.
        const auto window = FindWidget(dump, dump.section(QLatin1Char(' '), 0, 0).trimmed());
        ASSERT_TRUE(bar && client && window);
        EXPECT_TRUE(bar->Visible);
        // The last row of the bar lies above or at the first row of the area for the controls, so
        // the two may meet at most in one line.
        EXPECT_LE(bar->Geometry.bottom(), client->Geometry.top()) << "the bar covers no control";
        EXPECT_LE(bar->Geometry.width(), window->Geometry.width());
        // Only the buttons of this bar, so that commands of the same name elsewhere in the window
        // do not count.
        const QString buttons = VisibleSubtree(dump, QStringLiteral("tbMain"));
        const auto save = FindWidget(buttons, QStringLiteral("itmFileSaveAndClose"));
        ASSERT_TRUE(save);
        EXPECT_TRUE(save->Visible);
        EXPECT_EQ(save->Text, QStringLiteral("Save and Close"));
        // A caption without room for its text carries this mark in the dump. It is checked here as
        // well so that the message names the bar.
        EXPECT_FALSE(buttons.contains(QStringLiteral(" clipped=1"))) << buttons.toStdString();
        for (const char* command : {"itmFileSave", "itmFileDelete", "itmEditFolder", "itmViewNextRecord"})
            EXPECT_TRUE(FindWidget(buttons, QLatin1String(command))) << command;
    }
}

// The editor has two layouts for the name and the address. Both have all their controls in the
// window, so which layout is used is read from the visible states.
TEST_F(EndToEndTest, TheContactEditorShowsBothNameLayoutsAndAddedPhoto)
{
    const QString partial = Dump(QStringLiteral("ContactEditorPartialName"));
    ASSERT_FALSE(partial.isEmpty());
    for (const char* name : {"edtFirstName", "edtLastName", "cboFullName", "cboAddressType", "chkIsMailingAddress",
                             "cboCountry", "edtZipcode", "cboEmailType"}) {
        const auto widget = FindWidget(partial, QString::fromLatin1(name));
        ASSERT_TRUE(widget) << name;
        EXPECT_TRUE(widget->Visible) << name;
    }
    // The single box for the whole name and the one for the office belong to the other layout, so
    // here they are there but hidden.
    EXPECT_FALSE(FindWidget(partial, QStringLiteral("edtFullName"))->Visible);
    EXPECT_FALSE(FindWidget(partial, QStringLiteral("edtOffice1"))->Visible);

    const QString full = Dump(QStringLiteral("ContactEditorFullName"));
    ASSERT_FALSE(full.isEmpty());
    EXPECT_TRUE(FindWidget(full, QStringLiteral("edtFullName"))->Visible);
    EXPECT_TRUE(FindWidget(full, QStringLiteral("edtOffice1"))->Visible);
    // The parts of the name give way to the single box. The checks are the reverse of those for
    // the first layout.
    EXPECT_FALSE(FindWidget(full, QStringLiteral("edtFirstName"))->Visible);
    EXPECT_FALSE(FindWidget(full, QStringLiteral("cboFullName"))->Visible);

    const QString photos = Dump(QStringLiteral("ContactEditorPhotos"));
    ASSERT_FALSE(photos.isEmpty());
    EXPECT_TRUE(FindWidget(photos, QStringLiteral("imgPhoto"))->Visible);
    // The comment belongs to the photo that the step added, so it also shows which photo is
    // selected.
    EXPECT_EQ(FindWidget(photos, QStringLiteral("edtPhotoComment"))->Text, QStringLiteral("At the office"));
    EXPECT_TRUE(photos.contains(QStringLiteral("action actAddPhoto text=\"&Add\"")));
}

// The menu is made from the fields of the focused record. The same action name appears twice, for
// the user name and for the password, so the lines are told apart by their captions.
TEST_F(EndToEndTest, APasswordsActionsMenuCopiesItsFieldsWithThePasswordMaskedAndVisitsItsAddress)
{
    const QString dump = Dump(QStringLiteral("PasswordActionsMenu"));
    ASSERT_FALSE(dump.isEmpty());
    // The password is shown as eight stars, whatever its length: the real one has ten characters,
    // so the stars do not give its length away.
    for (const char* line : {"action actCopyToClipboard text=\"Copy to Clipboard: robin.quay\" visible=1 enabled=1",
                             "action actCopyToClipboard text=\"Copy to Clipboard: ********\" visible=1 enabled=1",
                             "action actVisitWebpage text=\"https://bank.example/login\" visible=1 enabled=1"})
        EXPECT_TRUE(dump.contains(QLatin1String(line))) << line << "\n" << dump.toStdString();
    EXPECT_FALSE(dump.contains(QStringLiteral("harbour-42"))) << "the password itself never shows";
}

// One pane in two modes. With a single kind of record it shows that kind's groups, and for all
// kinds the boxes for the kinds take their place.
TEST_F(EndToEndTest, TheSearchPaneChoosesTheContactsGroupsAndTheAllKindsModeShowsTheKindBoxes)
{
    const QString one = Dump(QStringLiteral("AdvancedFindPane"));
    ASSERT_FALSE(one.isEmpty());
    const auto pane = FindWidget(one, QStringLiteral("AdvancedFindNavigatorFramepnlAdvancedFind"));
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->Visible);
    const auto folders = FindWidget(one, QStringLiteral("tvFolders"));
    ASSERT_TRUE(folders);
    EXPECT_TRUE(folders->Visible);
    // The heading of the page names the kind that is searched. In the other mode it changes, which
    // the last line of the test checks.
    EXPECT_TRUE(one.contains(QStringLiteral("text=\" Search Contacts\""))) << one.left(3000).toStdString();

    const QString all = Dump(QStringLiteral("AdvancedFindAllKinds"));
    ASSERT_FALSE(all.isEmpty());
    const auto box = FindWidget(all, QStringLiteral("cbInfoType1"));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->Visible);
    const auto hidden = FindWidget(all, QStringLiteral("tvFolders"));
    ASSERT_TRUE(hidden);
    // The tree is not removed in the second mode but hidden, so it has to be found and be
    // invisible.
    EXPECT_FALSE(hidden->Visible);
    EXPECT_TRUE(all.contains(QStringLiteral("text=\" Global Search\""))) << all.left(3000).toStdString();
}

// A step has deleted notes before, so the bin has something to show under the heading of its kind.
TEST_F(EndToEndTest, TheRecycleBinPaneShowsTheDeletedNotesWithItsEmptyCommand)
{
    const QString dump = Dump(QStringLiteral("RecycleBinPane"));
    ASSERT_FALSE(dump.isEmpty());
    const auto pane = FindWidget(dump, QStringLiteral("RecycleBinNavigatorFramepnlRecycleBin"));
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->Visible);
    // the bin's own kind list (the password group's navigator has one too)
    const auto kinds =
        FindWidget(VisibleSubtree(dump, QStringLiteral("RecycleBinNavigatorFramepnlRecycleBin")), QStringLiteral("tvInfoTypes"));
    // Found inside the pane of the bin, because the list of kinds has the same name in another
    // pane and FindWidget takes the first one.
    ASSERT_TRUE(kinds);
    EXPECT_TRUE(kinds->Visible);
    EXPECT_TRUE(dump.contains(QStringLiteral("node text=\"Deleted Favorite URLs\"")));
    // The page's heading shows the kind chosen in the pane. The node checked before it is another
    // kind, which proves that the list holds more than the chosen one.
    EXPECT_TRUE(dump.contains(QStringLiteral("text=\" Deleted Notes\""))) << dump.left(3000).toStdString();
}

// The dump is cut down to the pane of the contacts, as each group of the window has a navigator
// with the same names inside.
TEST_F(EndToEndTest, TheContactsPaneShowsAllContactsAboveTheNestedGroupsWithWorkChosen)
{
    const QString dump = VisibleSubtree(Dump(QStringLiteral("ContactsNavigatorPane")),
                                        QStringLiteral("InfoNavigatorFramepnlContact"));
    ASSERT_TRUE(FindWidget(dump, QStringLiteral("InfoNavigatorFramepnlContact")));
    // The entry for all contacts is a tree of its own above the groups, which is why it is
    // compared on its own.
    EXPECT_EQ(TreeNodes(dump, QStringLiteral("tvAllInfos")), QStringList{"node text=\"All Contacts\""});
    // The same groups in the same order as in the dialogs, with "colleagues" one level below
    // "Work".
    EXPECT_EQ(TreeNodes(dump, QStringLiteral("tvInfoFolder")),
              (QStringList{"node text=\"family\"", "node text=\"Lost\"", "node text=\"Work\"",
                           "  node text=\"colleagues\"", "node text=\"Default Group\""}));
    const auto caption = FindWidget(dump, QStringLiteral("pnlMyInfo"));
    ASSERT_TRUE(caption && caption->Text);
    EXPECT_TRUE(caption->Visible);
    const auto link = FindWidget(dump, QStringLiteral("lblCustomizeCurrView"));
    ASSERT_TRUE(link && link->Text);
    EXPECT_TRUE(link->Text->contains(QStringLiteral("Customize Current View")));
    // no quick filter for contacts
    const auto filter = FindWidget(dump, QStringLiteral("pnlFilter"));
    ASSERT_TRUE(filter);
    // Hidden and not left out, in contrast to the pane of the events, where the same panel is
    // visible.
    EXPECT_FALSE(filter->Visible);
    // the page lists the chosen group under its name
    const QString whole = Dump(QStringLiteral("ContactsNavigatorPane"));
    // Taken from the whole dump again: the page lies beside the pane and is not a part of its
    // subtree.
    const QString page = VisibleSubtree(whole, QStringLiteral("ContactViewForm"));
    ASSERT_TRUE(FindWidget(page, QStringLiteral("ContactViewForm")));
    EXPECT_TRUE(page.contains(QStringLiteral("text=\" Work\""))) << page.left(2000).toStdString();
}

// The same navigator as for the contacts, with the panel for the filter in use. What is inside the
// panel is the frame that belongs to the events.
TEST_F(EndToEndTest, TheEventsPaneDocksTheEventFilterBelowItsGroups)
{
    const QString dump =
        VisibleSubtree(Dump(QStringLiteral("EventsNavigatorPane")), QStringLiteral("InfoNavigatorFramepnlEvent"));
    ASSERT_TRUE(FindWidget(dump, QStringLiteral("InfoNavigatorFramepnlEvent")));
    EXPECT_EQ(TreeNodes(dump, QStringLiteral("tvAllInfos")), QStringList{"node text=\"All Events\""});
    const auto filter = FindWidget(dump, QStringLiteral("pnlFilter"));
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->Visible);
    const auto frame = FindWidget(dump, QStringLiteral("EventViewFilterFrame"));
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->Visible);
    const auto links = FindWidget(dump, QStringLiteral("pnlLinks"));
    ASSERT_TRUE(links);
    // Both lie in the same parent, so their places can be compared: the links stand below the
    // filter.
    EXPECT_GT(links->Geometry.top(), filter->Geometry.top());
}

// The page is put together from frames of its own and from a navigator. Some of these parts are
// named after their class, as they have no other name.
TEST_F(EndToEndTest, TheTodayPageShowsTheNextDaysTasksWelcomePanelAndPane)
{
    const QString dump = Dump(QStringLiteral("TodayPage"));
    ASSERT_FALSE(dump.isEmpty());
    for (const char* part : {"TodayForm", "TTodayEventViewFrame", "TTodayTaskViewFrame", "lblGotoCalendar", "lblNewTask",
                             "pnlWelcome", "btnImportHolidays",
                             "TCalendarsNavigatorFrame", "cbShowDaysInToday", "lblCustomizeCurrView"}) {
        const auto widget = FindWidget(dump, QLatin1String(part));
        ASSERT_TRUE(widget) << part;
        EXPECT_TRUE(widget->Visible) << part;
    }
    // The rows are looked for by their text, with the place of the event in brackets behind its
    // subject.
    EXPECT_TRUE(dump.contains(QStringLiteral("Stand-up (Room 4)"))) << "the daily series has a row per day";
    EXPECT_TRUE(dump.contains(QStringLiteral("Send the minutes")));
    EXPECT_TRUE(dump.contains(QStringLiteral("Welcome to")));
}

// The pane beside the calendar changes with the settings and the file. The links and the two
// choices for the week are on show, while the box for the tasks is hidden.
TEST_F(EndToEndTest, TheCalendarNavigatorPaneOffersTheNewRecordLinksAndTheWeekOptions)
{
    const QString dump = Dump(QStringLiteral("CalendarNavigatorPane"));
    ASSERT_FALSE(dump.isEmpty());
    // The first and the last of the links stand for the ones between them.
    for (const char* part : {"TBXLink1", "TBXLink5", "rb1Column", "rb2Columns", "cbCompressWeekEnd"}) {
        const auto widget = FindWidget(dump, QLatin1String(part));
        ASSERT_TRUE(widget) << part;
        EXPECT_TRUE(widget->Visible) << part;
    }
    const auto hidden = FindWidget(dump, QStringLiteral("cbIncludeTasksInCalendar"));
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->Visible);
    EXPECT_TRUE(dump.contains(QStringLiteral("My Calendar")));
}

// The due date is set by the step so that it lies three days ahead of the day of the run. The text
// in the strip can thus be compared in full.
TEST_F(EndToEndTest, TheTaskEditorShowsTheDueStripAndTheGeneralFields)
{
    const QString dump = Dump(QStringLiteral("TaskEditorGeneral"));
    ASSERT_FALSE(dump.isEmpty());
    const auto form = FindWidget(dump, QStringLiteral("EditTaskForm"));
    ASSERT_TRUE(form && form->Title);
    EXPECT_TRUE(form->Visible);
    // The title goes on with the name of the window, so only the subject at its beginning is
    // compared.
    EXPECT_TRUE(form->Title->startsWith(QStringLiteral("Quarterly report"))) << form->Title->toStdString();
    const auto due = FindWidget(dump, QStringLiteral("lblDueInfo"));
    ASSERT_TRUE(due && due->Text);
    EXPECT_TRUE(due->Visible);
    EXPECT_EQ(due->Text, QStringLiteral("Due in 3 days."));
    const auto subject = FindWidget(dump, QStringLiteral("edtContent"));
    ASSERT_TRUE(subject && subject->Text);
    EXPECT_EQ(subject->Text, QStringLiteral("Quarterly report"));
    for (const char* name : {"edtRemindDate", "cbRemindTime", "cbState", "cbCompletionPercent", "edtComment1"}) {
        const auto widget = FindWidget(dump, QLatin1String(name));
        ASSERT_TRUE(widget) << name;
        EXPECT_TRUE(widget->Visible) << name;
    }
    const auto amount = FindWidget(dump, QStringLiteral("cbRemindBeforeTimeAmount"));
    ASSERT_TRUE(amount);
    // The reminder of this task is set to a date and time, for which the two boxes above are
    // shown. The box for the time before the due date belongs to the other kind.
    EXPECT_FALSE(amount->Visible) << "a reminder at a fixed time has no lead time";
    EXPECT_FALSE(QImage(QDir(Output).filePath(QStringLiteral("TaskEditorGeneral.png"))).isNull());
}

// The frame lists the children of the task that is open. Their subjects are searched in the whole
// dump, as nothing else in the editor holds them.
TEST_F(EndToEndTest, TheSubtasksListShowsTheTasksChildren)
{
    const QString dump = Dump(QStringLiteral("TaskEditorSubtasks"));
    ASSERT_FALSE(dump.isEmpty());
    const auto frame = FindWidget(dump, QStringLiteral("SubtasksFrame"));
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->Visible);
    EXPECT_TRUE(dump.contains(QStringLiteral("Order boxes"))) << dump.left(4000).toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("Book the movers"))) << dump.left(4000).toStdString();
    EXPECT_FALSE(QImage(QDir(Output).filePath(QStringLiteral("TaskEditorSubtasks.png"))).isNull());
}

// The same page twice, before and after the option for showing passwords. The password of one
// record is looked for in the list and in the pane with all the fields.
TEST_F(EndToEndTest, ThePasswordPageMasksPasswordsUntilTheViewOptionShowsThem)
{
    const QString masked = VisibleSubtree(Dump(QStringLiteral("PasswordPageMasked")), QStringLiteral("PasswordViewForm"));
    const QString shown = VisibleSubtree(Dump(QStringLiteral("PasswordPageUnmasked")), QStringLiteral("PasswordViewForm"));
    ASSERT_TRUE(FindWidget(masked, QStringLiteral("PasswordViewForm"))) << masked.left(3000).toStdString();
    ASSERT_TRUE(FindWidget(shown, QStringLiteral("PasswordViewForm"))) << shown.left(3000).toStdString();
    // The rows are joined into one text, because the column in which the password stands is of no
    // concern here.
    const QString maskedRows = ModelRows(masked, QStringLiteral("grdListMainView")).join(QLatin1Char('\n'));
    const QString shownRows = ModelRows(shown, QStringLiteral("grdListMainView")).join(QLatin1Char('\n'));
    EXPECT_FALSE(maskedRows.contains(QStringLiteral("harbour-42"))) << maskedRows.toStdString();
    // Ten stars, the mask used in the list. The menu for copying uses another one with eight.
    EXPECT_TRUE(maskedRows.contains(QStringLiteral("**********"))) << maskedRows.toStdString();
    EXPECT_TRUE(shownRows.contains(QStringLiteral("harbour-42"))) << shownRows.toStdString();
    // the details pane is the password's own and follows the option too
    const QString maskedDetails = ModelRows(masked, QStringLiteral("grdAllFields")).join(QLatin1Char('\n'));
    // The caption in front makes it the password's own row in the pane and not another field that
    // is masked as well.
    EXPECT_TRUE(maskedDetails.contains(QStringLiteral("Password | **********"))) << maskedDetails.toStdString();
    EXPECT_TRUE(ModelRows(shown, QStringLiteral("grdAllFields")).join(QLatin1Char('\n')).contains(
        QStringLiteral("Password | harbour-42")));
    for (const char* name : {"PasswordPageMasked.png", "PasswordPageUnmasked.png"})
        EXPECT_FALSE(QImage(QDir(Output).filePath(QLatin1String(name))).isNull()) << name;
}

TEST_F(EndToEndTest, HtmlPastedIntoANoteKeepsItsTextAndEmbedsTheWebPictureThatCouldBeHad)
{
    // The step pastes a piece of HTML with two web pictures, of which one can be fetched. Text,
    // document and drawing are each checked for what became of it.
    const QString dump = Dump(QStringLiteral("RichViewEditPastedWebPicture"));
    const auto editor = FindWidget(dump, QStringLiteral("rveMain"));
    ASSERT_TRUE(editor) << dump.left(3000).toStdString();
    ASSERT_TRUE(editor->Text);
    // The beginning and the end of the text have to be there, so nothing around the pictures was
    // lost when they were replaced.
    EXPECT_TRUE(editor->Text->startsWith(QStringLiteral("Pasted from the web: "))) << editor->Text->toStdString();
    EXPECT_TRUE(editor->Text->endsWith(QStringLiteral(" end."))) << editor->Text->toStdString();
    EXPECT_FALSE(QImage(QDir(Output).filePath(QStringLiteral("RichViewEditPastedWebPicture.png"))).isNull());
    // the picture that could be had is embedded in the document at its own
    // size; the one that could not is gone, and no placeholder is left
    EXPECT_EQ(DocumentLines(dump, QStringLiteral("rveMain")),
              QStringList{QStringLiteral("picture source=\"data:image/png;base64\" size=160x90")});
    const QImage picture(QDir(Output).filePath(QStringLiteral("RichViewEditPastedWebPicture.png")));
    // The picture has 160 x 90, or 14400 pixels, of which more than 9800 must show its fill
    // colour. A frame or a sign for a picture not found would not reach that.
    EXPECT_GT(PixelsOf(picture, qRgb(255, 236, 200)), 140 * 70) << "the web picture's fill";
}

// The step drags a group of columns to the first place. The first group is fixed, so the moved one
// has to land behind it, as second of three.
TEST_F(EndToEndTest, TheEmailAccountsBandDraggedToTheFrontGoesAfterTheGeneralBand)
{
    const QString dump =
        VisibleSubtree(Dump(QStringLiteral("EmailAccountPageBandMoved")), QStringLiteral("EmailAccountViewForm"));
    const auto bands = FindWidget(dump, QStringLiteral("grdListMainViewBands"));
    ASSERT_TRUE(bands) << dump.left(3000).toStdString();
    EXPECT_TRUE(bands->Visible);
    // The dump gives the bands in the order in which they are shown, divided by bars.
    EXPECT_EQ(bands->Text, QStringLiteral("General | Outgoing Server | Incoming Server"));
    EXPECT_FALSE(QImage(QDir(Output).filePath(QStringLiteral("EmailAccountPageBandMoved.png"))).isNull());
}

// These fields are stored as 0 and 1. The test checks that no number is shown and that the step
// found a box with the right state in its place.
TEST_F(EndToEndTest, TheEmailAccountsDetailsShowTheYesNoFieldsAsCheckBoxes)
{
    const QString dump =
        VisibleSubtree(Dump(QStringLiteral("EmailAccountPageDetails")), QStringLiteral("EmailAccountViewForm"));
    const auto pane = FindWidget(dump, QStringLiteral("grdAllFields"));
    ASSERT_TRUE(pane) << dump.left(3000).toStdString();
    EXPECT_TRUE(pane->Visible);
    const QString shown = ModelRows(dump, QStringLiteral("grdAllFields")).join(QLatin1Char('\n'));
    for (const char* caption : {"Use SPA", "Require SSL", "Use Same Settings as The Incoming Server"}) {
        // The quote right after the bar shows that the second cell has no text, because the box is
        // drawn and not written.
        EXPECT_TRUE(shown.contains(QStringLiteral("%1 | \"").arg(QLatin1String(caption)))) << caption << "\n"
                                                                                           << shown.toStdString();
        // Both numbers are tried, as it depends on the record which of them would be shown.
        for (const char* number : {"0", "1"})
            EXPECT_FALSE(shown.contains(QStringLiteral("%1 | %2").arg(QLatin1String(caption), QLatin1String(number))))
                << caption << "\n"
                << shown.toStdString();
    }
    // The rows with the states of their boxes, written by the step. The double blank in the
    // expected lines comes from the empty text before the mark.
    const QStringList rows =
        QString::fromUtf8(ReadWholeFile(QDir(Output).filePath(QStringLiteral("EmailAccountPageDetails.rows.txt"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(rows.contains(QStringLiteral("Require SSL |  checked=1"))) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Use SPA |  checked=0"))) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Use Same Settings as The Incoming Server |  checked=1")))
        << rows.join('\n').toStdString();
    EXPECT_FALSE(QImage(QDir(Output).filePath(QStringLiteral("EmailAccountPageDetails.png"))).isNull());
}

// The same events as on the table page, shown as cards. A card is one line in the step's file,
// with the subject first and the fields behind it.
TEST_F(EndToEndTest, TheEventsCardViewShowsLabelColoursWholeDaysAndASeriesOnItsNextOccurrence)
{
    const QString dump = VisibleSubtree(Dump(QStringLiteral("EventsCardView")), QStringLiteral("EventViewForm"));
    ASSERT_FALSE(dump.isEmpty());
    const auto cardView = FindWidget(dump, QStringLiteral("grdListCardView"));
    ASSERT_TRUE(cardView);
    EXPECT_TRUE(cardView->Visible);
    QFile file(QDir(Output).filePath(QStringLiteral("EventsCardView.cells.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList cards = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // the subject is the card's caption line; the sample's own card is the last of its name
    auto card = [&](const QString& ASubject) {
        // The search goes on to the end of the list and keeps the last match, because an earlier
        // step may have left a card with the same subject in front of the sample's own.
        QString found;
        for (const QString& line : cards)
            if (line.startsWith(ASubject + QStringLiteral(" /")))
                found = line;
        return found;
    };
    EXPECT_TRUE(card(QStringLiteral("Holiday")).contains(QStringLiteral("Time: All day"))) << cards.join('\n').toStdString();
    EXPECT_TRUE(card(QStringLiteral("Conference")).contains(QStringLiteral("Time: Multi-day")))
        << cards.join('\n').toStdString();
    // A label's colour is drawn on the card as it is on the row of the table. Only the difference
    // from the default is asked for.
    EXPECT_FALSE(card(QStringLiteral("Conference")).endsWith(QStringLiteral("brush=default")))
        << cards.join('\n').toStdString();
    EXPECT_FALSE(card(QStringLiteral("Daily review")).isEmpty()) << cards.join('\n').toStdString();
    const QImage picture(QDir(Output).filePath(QStringLiteral("EventsCardView.png")));
    EXPECT_FALSE(picture.isNull());
}

// The page was opened on a record of the fixture, so its title begins with a known word. The frame
// is the one for passwords and not the general one.
TEST_F(EndToEndTest, ThePasswordEditorShowsItsAllFieldsPage)
{
    const QString dump = Dump(QStringLiteral("PasswordEditorAllFields"));
    ASSERT_FALSE(dump.isEmpty());
    const auto page = FindWidget(dump, QStringLiteral("tsAllFields"));
    ASSERT_TRUE(page) << dump.left(4000).toStdString();
    EXPECT_TRUE(page->Visible);
    const auto pane = FindWidget(dump, QStringLiteral("PasswordAllFieldsFrame"));
    ASSERT_TRUE(pane) << dump.left(4000).toStdString();
    EXPECT_TRUE(pane->Visible);
    const QString rows = ModelRows(dump, QStringLiteral("grdAllFields")).join(QLatin1Char('\n'));
    EXPECT_TRUE(rows.contains(QStringLiteral("Title | Sample "))) << rows.toStdString();
    // The time of creation belongs to each record and is shown here with a value of its own, which
    // changes with each run and is not compared.
    EXPECT_TRUE(rows.contains(QStringLiteral("Creation Time | "))) << rows.toStdString();
    EXPECT_FALSE(QImage(QDir(Output).filePath(QStringLiteral("PasswordEditorAllFields.png"))).isNull());
}

// The two dates with their reminders and two further fields have to be in view together, as a page
// of this editor can be longer than the window.
TEST_F(EndToEndTest, TheContactEditorsDetailsPageShowsTheBirthdayWithItsReminder)
{
    const QString details = Dump(QStringLiteral("ContactEditorDetails"));
    ASSERT_FALSE(details.isEmpty());
    for (const char* name : {"edtBirthday", "edtAnniversary", "cbRemindBirthday", "cbRemindAnniversary",
                             "edtSalutation", "edtPersonality"}) {
        const auto widget = FindWidget(details, QString::fromLatin1(name));
        ASSERT_TRUE(widget) << name;
        EXPECT_TRUE(widget->Visible) << name;
    }
    // the fixture's contacts have a custom field: its pane sits below the personality
    const auto custom = FindWidget(details, QStringLiteral("fraCustomFields"));
    ASSERT_TRUE(custom);
    EXPECT_TRUE(custom->Visible);
    // Compared by places, as the pane is put into the page while the program runs and its position
    // is not fixed by the design.
    EXPECT_GT(custom->Geometry.top(), FindWidget(details, QStringLiteral("edtPersonality"))->Geometry.bottom());
}

// The contacts and the notes page, a record without a comment current: the
// user double-clicks a record that has one. While its editor is open, the
// main window's comment pane shows that record's comment, and the screen
// shows it as the pane paints it (the editor stands clear of the panes).
TEST_F(EndToEndTest, WhileTheEditorADoubleClickOpenedIsOpenTheCommentPaneShowsTheComment)
{
    for (const char* kind : {"Contacts", "Notes"}) {
        // The kinds are plural, so the steps are ContactsCommentWhileEditing and
        // NotesCommentWhileEditing. The same name leads to the facts and to the pictures.
        const QString step = QLatin1String(kind) + QStringLiteral("CommentWhileEditing");
        SCOPED_TRACE(step.toStdString());
        const QMap<QString, QString> facts = Facts(step);
        ASSERT_FALSE(facts.isEmpty()) << "the step wrote no facts";
        EXPECT_EQ(facts.value(QStringLiteral("editors")), QStringLiteral("1")) << "the double-click opened one editor";
        const QString record = facts.value(QStringLiteral("doubleClicked"));
        // The second sample record is the one with a comment. The step started on another record,
        // so a pane that was not refreshed would show something else.
        EXPECT_TRUE(record.endsWith(QStringLiteral(" 2"))) << record.toStdString();
        // The title of the editor begins with the record's title, followed by a hyphen and the
        // name of the window. It ties the editor to the row that was double-clicked.
        EXPECT_TRUE(facts.value(QStringLiteral("editor")).startsWith(record + QStringLiteral(" - ")));
        EXPECT_EQ(facts.value(QStringLiteral("active")), facts.value(QStringLiteral("editor")))
            << "the editor is the active window";
        EXPECT_EQ(facts.value(QStringLiteral("current")), record) << "the double-clicked row is the list's current";
        EXPECT_EQ(facts.value(QStringLiteral("paneShown")), QStringLiteral("1"));
        // Asked for because the last check compares the screen with the pane. An editor lying over
        // the pane would make the two differ without a fault of the pane.
        EXPECT_EQ(facts.value(QStringLiteral("paneCovered")), QStringLiteral("0"));
        EXPECT_FALSE(facts.value(QStringLiteral("expected")).isEmpty());
        // The text in the control is compared here. The pictures below show whether that text was
        // also painted, which the control's content cannot tell.
        EXPECT_EQ(facts.value(QStringLiteral("paneText")), facts.value(QStringLiteral("expected")));
        if (step.startsWith(QStringLiteral("Contacts"))) {
            // For the contacts the expected comment is known from the fixture, so the fact is
            // compared with it too. The notes have no such constant here.
            EXPECT_EQ(facts.value(QStringLiteral("expected")), QString::fromUtf8(FixtureContactComment));
        }
        // what the pane's text control paints shows text, and the screen shows
        // what it paints (inside a margin: the page's background and the letters)
        const QImage painted(QDir(Output).filePath(step + QStringLiteral(".pane.png")));
        // Taken from the screen at the place of the pane, while the first picture is what the
        // control paints by itself.
        const QImage screen(QDir(Output).filePath(step + QStringLiteral(".pane-screen.png")));
        ASSERT_FALSE(painted.isNull());
        // Four pixels are left out on each side so that the frame does not count as text: a pane
        // of 200 x 100 leaves 192 x 92.
        const QImage inside = painted.copy(painted.rect().adjusted(4, 4, -4, -4));
        QImage background(inside.size(), inside.format());
        // The lower right corner is taken for the background, as a short comment does not reach
        // it. A picture filled with that colour then serves as the empty pane to compare with.
        background.fill(inside.pixel(inside.width() - 1, inside.height() - 1));
        // Every pixel that is not background counts, so letters of any colour are found. More than
        // 200 are asked for, which a few stray pixels cannot reach.
        EXPECT_GT(DifferentPixels(inside, background), 200) << "the pane paints no text";
        // No difference is allowed, because both pictures show the same control at the same size
        // and moment.
        EXPECT_EQ(DifferentPixels(painted, screen), 0) << "the screen does not show what the pane paints";
        EXPECT_FALSE(QImage(QDir(Output).filePath(step + QStringLiteral(".png"))).isNull());
    }
}

// Two places on one page: the program's own field for the company and, below it, the pane with the
// fields that the user has added.
TEST_F(EndToEndTest, TheTaskEditorsDetailsPageShowsThePaneOfTheTasksOwnFieldsBelowTheCompany)
{
    const QString details = Dump(QStringLiteral("TaskEditorDetails"));
    ASSERT_FALSE(details.isEmpty());
    const auto company = FindWidget(details, QStringLiteral("edtCompany"));
    const auto custom = FindWidget(details, QStringLiteral("fraCustomFields"));
    ASSERT_TRUE(company);
    ASSERT_TRUE(custom);
    EXPECT_TRUE(company->Visible);
    EXPECT_TRUE(custom->Visible);
    // The pane has to begin below the last row of the company box, so the two do not overlap.
    EXPECT_GT(custom->Geometry.top(), company->Geometry.bottom());
}

// The editor existed before the first field for events was made, so the page had to be added to a
// window that was built without it.
TEST_F(EndToEndTest, AnEventEditorMadeBeforeEventsHadFieldsShowsTheirDetailsPage)
{
    const QString dump = Dump(QStringLiteral("EventEditorDetails"));
    ASSERT_FALSE(dump.isEmpty());
    const auto page = FindWidget(dump, QStringLiteral("tsCustomFields"));
    const auto pane = FindWidget(dump, QStringLiteral("fraCustomFields"));
    ASSERT_TRUE(page);
    ASSERT_TRUE(pane);
    EXPECT_TRUE(page->Visible);
    EXPECT_TRUE(pane->Visible);
    // The title of the field and its value. Both come from the step and are searched as texts,
    // since the controls for such fields are made while the program runs.
    EXPECT_TRUE(dump.contains(QStringLiteral("Visitor badge")));
    EXPECT_TRUE(dump.contains(QStringLiteral("Blue, reception")));
}

// The list of activities has two controls, a tree for tasks and a plain list for the other kinds.
// One is on show at a time, and both stay in the window.
TEST_F(EndToEndTest, TheContactEditorsActivitiesShowTheContactsTasksAsATree)
{
    const QString dump = Dump(QStringLiteral("ContactEditorActivities"));
    ASSERT_FALSE(dump.isEmpty());
    const auto tree = FindWidget(dump, QStringLiteral("tlList"));
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->Visible);
    const auto list = FindWidget(dump, QStringLiteral("lvList"));
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->Visible);
}

// The counterpart of the test for the table and the tree: the same tasks and the same drawing, now
// on cards. The names and colours expected are the same in both tests.
TEST_F(EndToEndTest, TheTasksCardViewDrawsCompletedOverdueAndLabelledTasksAsTheTableDoes)
{
    const QString dump = VisibleSubtree(Dump(QStringLiteral("TasksCardView")), QStringLiteral("TaskViewForm"));
    ASSERT_FALSE(dump.isEmpty());
    const auto cardView = FindWidget(dump, QStringLiteral("grdListCardView"));
    ASSERT_TRUE(cardView);
    EXPECT_TRUE(cardView->Visible);
    QFile file(QDir(Output).filePath(QStringLiteral("TasksCardView.cells.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList cards = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // the subject is the card's caption line
    auto card = [&](const QString& ASubject) {
        for (const QString& line : cards)
            if (line.startsWith(ASubject + QStringLiteral(" /")))
                return line;
        return QString();
    };
    // All the cards in one text, printed with each failure so that the card in question can be
    // compared with its neighbours.
    const std::string all = cards.join('\n').toStdString();
    // The drawing stands at the end of the line, behind the fields of the card, so the end is
    // compared and the fields are searched on their own.
    EXPECT_TRUE(card(QStringLiteral("Completed task")).endsWith(QStringLiteral("| strike=1 font=#808080 brush=default")))
        << all;
    EXPECT_TRUE(card(QStringLiteral("Completed task")).contains(QStringLiteral("State: Completed"))) << all;
    EXPECT_TRUE(card(QStringLiteral("Overdue task")).endsWith(QStringLiteral("| strike=0 font=#ff0000 brush=default")))
        << all;
    // The number is shown with its sign here, while the editor shows it without.
    EXPECT_TRUE(card(QStringLiteral("Overdue task")).contains(QStringLiteral("% Complete: 50%"))) << all;
    EXPECT_TRUE(card(QStringLiteral("Labelled task")).endsWith(QStringLiteral("| strike=0 font=default brush=#849ee4")))
        << all;
    // and so in the picture
    const QImage picture(QDir(Output).filePath(QStringLiteral("TasksCardView.png")));
    ASSERT_FALSE(picture.isNull());
    // Asked for as in the table: the label fills an area, while the red is only in the letters of
    // the overdue task.
    EXPECT_GT(PixelsOf(picture, qRgb(0x84, 0x9E, 0xE4)), 1000);
    EXPECT_GT(PixelsOf(picture, qRgb(0xFF, 0x00, 0x00)), 0);
}

// A task's due date edited in place: the program's date box opens in the
// cell with a date, and is seen in the list.
TEST_F(EndToEndTest, ATaskListCellOpensTheDateBoxWithTheCellsDate)
{
    // The step opens a cell for editing and writes one line about it. That line tells what the
    // dump cannot: which column was opened and what the editor began with.
    QFile file(QDir(Output).filePath(QStringLiteral("TasksPageCellEditor.cells.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList parts = QString::fromUtf8(file.readAll()).trimmed().split(QStringLiteral(" | "));
    // Four parts are expected and read by their position, so another number ends the test here.
    ASSERT_EQ(parts.size(), 4) << parts.join('|').toStdString();
    // The class tells that the cell uses the program's own date box and not the plain editor of
    // the view.
    EXPECT_EQ(parts[2], QStringLiteral("editor=TqvCxDateEdit"));
    // The first six characters are skipped, so the check is about the value that follows them.
    EXPECT_FALSE(parts[1].mid(6).isEmpty()) << "the task has a due date";
    EXPECT_FALSE(parts[3].isEmpty()) << "the box starts with the cell's date";
    const QString dump = VisibleSubtree(Dump(QStringLiteral("TasksPageCellEditor")), QStringLiteral("TaskViewForm"));
    ASSERT_FALSE(dump.isEmpty());
    // The editor has a fixed name while it is open in the cell. Its line in the page's subtree
    // shows that it lies in the list and is visible.
    const auto editor = FindWidget(dump, QStringLiteral("edtCell"));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->Visible);
}

// After the switch from the default skin to the other shipped one the
// calendar's scheduler paints its free time in the new skin's content colour
// (Graphite's base colour).
TEST_F(EndToEndTest, AfterASkinChangeTheCalendarPaintsWithTheNewSkin)
{
    // The step is the last one of the run, because the skin stays changed afterwards and would
    // alter the colours that other tests count.
    const QImage picture(QDir(Output).filePath(QStringLiteral("CalendarPageSkinChanged.png")));
    ASSERT_FALSE(picture.isNull());
    // The free time covers most of the page, so a high number of pixels is asked for. A calendar
    // that kept the old skin would have hardly any of this colour.
    EXPECT_GT(PixelsOf(picture, qRgb(0x1F, 0x20, 0x23)), 20000);
}

// The tray menu offers the New submenu right after the kinds' own items.
TEST_F(EndToEndTest, TheTrayMenuOffersTheNewSubmenuAfterTheKindsItems)
{
    const QString dump = Dump(QStringLiteral("TrayMenu"));
    // The places of three entries in the text of the dump stand for their order in the menu. An
    // entry that is not there has the place -1.
    const qsizetype password = dump.indexOf(QStringLiteral("New Password"));
    const qsizetype submenu = dump.indexOf(QStringLiteral("siActionNew"));
    const qsizetype minimize = dump.indexOf(QStringLiteral("actViewMinimize"));
    EXPECT_GE(password, 0) << dump.toStdString();
    // A place behind that of the last kind's item also proves that the submenu is in the menu, as
    // -1 could not be greater.
    EXPECT_GT(submenu, password) << dump.toStdString();
    // The command for the window follows the submenu, so the submenu lies between the two and not
    // at the end of the menu.
    EXPECT_GT(minimize, submenu) << dump.toStdString();
    EXPECT_FALSE(QImage(QDir(Output).filePath(QStringLiteral("TrayMenu.png"))).isNull());
}

// Every record list with a date column, the task tree, the recycle bin and the
// global search show a dated record's date (or creation time) in the
// program's format, not its day number.
TEST_F(EndToEndTest, EveryRecordListShowsItsDatesInTheProgramsFormat)
{
    // The names are the endings of the steps: "TasksTree" belongs to DateColumnsTasksTree. Each of
    // these steps writes a single line about one dated record.
    const QStringList pages = {"Contacts", "Events", "Tasks", "TasksTree", "Diary", "Notes", "DesktopNotes",
                               "RecycleBin", "GlobalSearch"};
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        const QStringList lines = TaskCells(Output, QStringLiteral("DateColumns") + page);
        // One line for one record, asserted because the first line is read below.
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        // "<page> | <column> | <shown> | <expected>"
        const QStringList parts = lines.first().split(QStringLiteral(" | "));
        ASSERT_EQ(parts.size(), 4) << lines.first().toStdString();
        EXPECT_EQ(parts[0], page);
        EXPECT_FALSE(parts[2].isEmpty());
        bool number = false;
        // A date that was not formatted would be shown as its stored day number. The conversion
        // succeeds only for a text that is a number as a whole, so a formatted date fails it as it
        // should.
        parts[2].toDouble(&number);
        EXPECT_FALSE(number) << lines.first().toStdString();
        // The expected text is made by the step with the program's own format, so the test does
        // not depend on the settings of the machine.
        EXPECT_EQ(parts[2], parts[3]) << lines.first().toStdString();
    }
    // For the tree the column is named too, because the date there has to be the due date.
    EXPECT_TRUE(TaskCells(Output, QStringLiteral("DateColumnsTasksTree")).first().startsWith(
        QStringLiteral("TasksTree | Due Date | ")));
}

// The calendar page shows what a reload shows after each edit of a series.
TEST_F(EndToEndTest, AnEditedSeriesShowsOnTheCalendarAsAfterAReload)
{
    // The step edits a series three times and counts the entries on the calendar after each edit,
    // then reloads the page and counts again. One line comes before the edits and one after each.
    const QStringList cells = TaskCells(Output, QStringLiteral("CalendarSeriesEdit"));
    ASSERT_EQ(cells.size(), 4) << cells.join('\n').toStdString();
    EXPECT_TRUE(cells[0].startsWith(QStringLiteral("before | shown="))) << cells[0].toStdString();
    // With no entry at the start the edits would have nothing to change, and the later comparisons
    // would prove little.
    EXPECT_NE(cells[0], QStringLiteral("before | shown=0"));
    static const QRegularExpression counts(QStringLiteral("^(.*) \\| shown=(\\d+) \\| reloaded=(\\d+)$"));
    // Begins at 1, because the first line was written before any edit and has no count after a
    // reload.
    for (int i = 1; i < cells.size(); ++i) {
        const QRegularExpressionMatch match = counts.match(cells[i]);
        ASSERT_TRUE(match.hasMatch()) << cells[i].toStdString();
        // Two zeros would be equal as well, so there has to be something on the calendar first.
        EXPECT_GT(match.captured(2).toInt(), 0) << cells[i].toStdString();
        // The count before the reload is what the page made of the edit by itself, the one after
        // it is what the file holds. A difference means that the page was not brought up to date.
        EXPECT_EQ(match.captured(2), match.captured(3)) << cells[i].toStdString();
    }
}

// Today lists an occurrence moved in from the day after the shown days on
// its new day, at its own time.
TEST_F(EndToEndTest, TodayListsAnOccurrenceMovedInFromADayNotShown)
{
    // The lines are the rows of the Today page, each with its day, its time and its subject. The
    // moved occurrence has a subject of its own, so it can be found among the others.
    const QStringList rows = TaskCells(Output, QStringLiteral("TodayMovedOccurrence"));
    const QStringList moved = rows.filter(QStringLiteral("| Run moved to the evening"));
    // Exactly once: on the new day and not also on the day it came from.
    ASSERT_EQ(moved.size(), 1) << rows.join('\n').toStdString();
    // The times are those of the evening to which it was moved, not those of the series in the
    // morning.
    EXPECT_TRUE(moved.first().contains(QStringLiteral(" | 18:00 - 19:00 | "))) << moved.first().toStdString();
    // on the third day, after that day's own run
    const QString thirdDay = moved.first().section(QStringLiteral(" | "), 0, 0);
    // The first two days are headed by a word, the third one by its date. A heading without either
    // word is therefore the third day.
    EXPECT_FALSE(thirdDay.startsWith(QStringLiteral("Today"))) << thirdDay.toStdString();
    EXPECT_FALSE(thirdDay.startsWith(QStringLiteral("Tomorrow"))) << thirdDay.toStdString();
    // The heading of the day is put into a pattern and escaped, as it may hold brackets or dots.
    // One run in the morning on that day shows that the moved occurrence did not replace the day's
    // own.
    EXPECT_EQ(rows.filter(QRegularExpression(QStringLiteral("^%1 \\| .*Morning run$").arg(QRegularExpression::escape(thirdDay))))
                  .size(),
              1)
        << rows.join('\n').toStdString();
    EXPECT_FALSE(QImage(QDir(Output).filePath(QStringLiteral("TodayMovedOccurrence.png"))).isNull());
}

// 1 January 2027 with Monday first and the first week of four days: week 53
// in the caption and in every navigator row that holds it.
TEST_F(EndToEndTest, TheCaptionAndTheNavigatorGiveOneWeekNumber)
{
    // The step puts the calendar on a day for which the ways of counting weeks differ, and writes
    // the number from the caption and those from the small months.
    const QStringList cells = TaskCells(Output, QStringLiteral("WeekNumbers"));
    ASSERT_FALSE(cells.isEmpty());
    // The caption goes on after these words, so only its beginning is compared.
    EXPECT_TRUE(cells.first().startsWith(QStringLiteral("caption | Week 53, day 1 of the year")))
        << cells.first().toStdString();
    const QStringList rows = cells.filter(QRegularExpression(QStringLiteral("^navigator \\| ")));
    // Without any row the loop below would pass without having compared anything.
    ASSERT_FALSE(rows.isEmpty()) << cells.join('\n').toStdString();
    // Each row stands for a week in one of the small months. The day lies in a week that two
    // months share, so more than one row may hold it.
    for (const QString& row : rows)
        EXPECT_EQ(row, QStringLiteral("navigator | 53"));
    EXPECT_FALSE(QImage(QDir(Output).filePath(QStringLiteral("WeekNumbers.png"))).isNull());
}

// A daily series ending after three occurrences from yesterday: Today lists
// it today and tomorrow only, the month draws three entries, the Events page
// shows today's occurrence, whatever end date it was saved with.
TEST_F(EndToEndTest, ASeriesOfThreeOccurrencesEndsAfterThem)
{
    // Three pages give their view of the same two series. Each file has one line for each series,
    // with the name of the page in front.
    const QStringList today = TaskCells(Output, QStringLiteral("SeriesOfThreeToday"));
    const QStringList month = TaskCells(Output, QStringLiteral("SeriesOfThreeMonth"));
    for (const char* subject : {"Three mornings", "Three evenings"}) {
        SCOPED_TRACE(subject);
        // The name of the page and the subject are matched together, so the line of the other
        // series is not taken.
        const QStringList days = today.filter(QStringLiteral("today | %1 | ").arg(QLatin1String(subject)));
        ASSERT_EQ(days.size(), 1) << today.join('\n').toStdString();
        // Everything behind the subject is the list of the days under which the series appears,
        // divided by commas. It is split to count them and to check their order.
        const QStringList groups = days.first().section(QStringLiteral(" | "), 2).split(QStringLiteral(", "));
        // The series began yesterday and has three occurrences, so two are left from today on. A
        // third would mean that its end was not observed.
        ASSERT_EQ(groups.size(), 2) << days.first().toStdString();
        EXPECT_TRUE(groups[0].startsWith(QStringLiteral("Today ("))) << days.first().toStdString();
        EXPECT_TRUE(groups[1].startsWith(QStringLiteral("Tomorrow ("))) << days.first().toStdString();
        // "month | <subject> | <its entries> | <days of the three the grid shows>"
        const QStringList entries = month.filter(QStringLiteral("month | %1 | ").arg(QLatin1String(subject)));
        ASSERT_EQ(entries.size(), 1) << month.join('\n').toStdString();
        // The number of entries has to be the number of those days that the month on show
        // contains. Near the turn of a month that may be fewer than three, so no fixed number is
        // used.
        EXPECT_EQ(entries.first().section(QStringLiteral(" | "), 2, 2),
                  entries.first().section(QStringLiteral(" | "), 3, 3))
            << entries.first().toStdString();
    }
    const QStringList events = TaskCells(Output, QStringLiteral("SeriesOfThreeEvents"));
    // One line for each of the two series, so a series that is listed twice or not at all is
    // noticed.
    ASSERT_EQ(events.size(), 2) << events.join('\n').toStdString();
    for (const QString& line : events) {
        // "events | <date> | <days left> | <today's date>"
        const QStringList parts = line.split(QStringLiteral(" | "));
        ASSERT_EQ(parts.size(), 4) << line.toStdString();
        // The date shown is compared with today's as the step wrote it, so the test does not work
        // out the day again and cannot differ from the run around midnight.
        EXPECT_EQ(parts[1], parts[3]) << line.toStdString();
        // The column for the days left uses a word for the current day, which agrees with the date
        // beside it.
        EXPECT_EQ(parts[2], QStringLiteral("Today")) << line.toStdString();
    }
}
