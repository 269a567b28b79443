#include "NoteDiaryEndToEndSteps.h"

#include "Diary.h"
#include "DiaryGateway.h"
#include "EditInfoBaseFrm.h"
#include "EndToEndRun.h"
#include "MainFrm.h"
#include "Note.h"
#include "StickyNote.h"
#include "qvCompressedField.h"
#include "qvRichViewUtils.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QTextDocument>

namespace {

// An entry of the day with a title and a weather and mood picture (once per
// run: a second run finds it).
int32_t DiaryEntry(TDateTime ADate, const QString& ATitle, TDiaryIconKind AWeather, TDiaryIconKind AMood)
{
    for (int32_t id : TDiaryGateway::GetDiaryIDsOfDate(ADate))
        return id;
    auto diary = TDiary::Create(NullID, false);
    diary->SetDate(ADate);
    diary->SetTitle(ATitle);
    diary->SetIconKind(AWeather);
    diary->SetIconKind2(AMood);
    diary->Save();
    return diary->Key();
}

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Opens the record's editor, captures it and closes it unasked.
void CaptureEditor(TEndToEndRun& ARun, TInfoClass AInfoClass, int32_t AInfoID, const QString& AName)
{
    TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(AInfoClass, AInfoID));
    if (!form)
        return;
    form->resize(700, 520);
    Settle();
    ARun.Capture(form, AName);
    form->Close();
    Settle();
}

} // namespace

void RegisterNoteDiaryEndToEndSteps()
{
    // The diary page in the date view: the date tree, the entries and the pane.
    TEndToEndRun::RegisterStep(QStringLiteral("DiaryDateView"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        DiaryEntry(EncodeDate(2019, 12, 31), QStringLiteral("New Year's Eve"), TDiaryIconKind::dikSnow,
                   TDiaryIconKind::dikHappy);
        DiaryEntry(EncodeDate(2020, 3, 10), QStringLiteral("Spring walk"), TDiaryIconKind::dikFine,
                   TDiaryIconKind::dikLove);
        window->ShowWorkPage(TWorkPageKind::wpkInfo, TDiary::InfoClass()->InfoTypeID());
        Settle();
        ARun.Capture(window, QStringLiteral("DiaryDateView"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("DiaryEditor"), [](TEndToEndRun& ARun) {
        const int32_t id = DiaryEntry(EncodeDate(2020, 3, 10), QStringLiteral("Spring walk"), TDiaryIconKind::dikFine,
                                      TDiaryIconKind::dikLove);
        CaptureEditor(ARun, TDiary::InfoClass(), id, QStringLiteral("DiaryEditor"));
    });
    // The entry's weather list dropped down: every name whole, in the skin's
    // look that draws the list as a menu.
    TEndToEndRun::RegisterStep(QStringLiteral("DiaryWeatherDropDown"), [](TEndToEndRun& ARun) {
        const int32_t id = DiaryEntry(EncodeDate(2020, 3, 10), QStringLiteral("Spring walk"), TDiaryIconKind::dikFine,
                                      TDiaryIconKind::dikLove);
        TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TDiary::InfoClass(), id));
        if (!form)
            return;
        form->resize(700, 520);
        form->show();
        Settle();
        if (auto* weather = form->findChild<QComboBox*>(QStringLiteral("cbIconKind"))) {
            weather->showPopup();
            Settle();
            ARun.Capture(weather->view()->window(), QStringLiteral("DiaryWeatherDropDown"));
            weather->hidePopup();
        }
        form->Close();
        Settle();
    });
    // The same editor rescaled to 144 pixels per inch: the pane's day line,
    // picture boxes and groups strip grow with the window's font.
    TEndToEndRun::RegisterStep(QStringLiteral("DiaryEditorRescaled"), [](TEndToEndRun& ARun) {
        const int32_t id = DiaryEntry(EncodeDate(2020, 3, 10), QStringLiteral("Spring walk"), TDiaryIconKind::dikFine,
                                      TDiaryIconKind::dikLove);
        TEditInfoBaseForm* form = TEditInfoBaseForm::Execute(TEditInfoRequest::ForEdit(TDiary::InfoClass(), id));
        if (!form)
            return;
        form->ChangeScale(144, 96);
        form->resize(1050, 780);
        Settle();
        ARun.Capture(form, QStringLiteral("DiaryEditorRescaled"));
        // the window may be kept for reuse: back to the program's scale
        form->ChangeScale(96, 144);
        form->Close();
        Settle();
    });
    TEndToEndRun::RegisterStep(QStringLiteral("NoteEditor"), [](TEndToEndRun& ARun) {
        auto note = TNote::Create(NullID, false);
        note->SetTitle(QStringLiteral("Shopping list"));
        QTextDocument content;
        content.setHtml(QStringLiteral(
            "<p><b>Saturday market</b> <i>before ten</i></p>"
            "<ul><li>Apples, <span style=\"color:#c00000\">red ones</span></li><li>Bread</li>"
            "<li><u>Cheese</u> for the guests</li></ul>"
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr><th>Shop</th><th>Budget</th></tr>"
            "<tr><td>Bakery</td><td>12.50</td></tr></table>"));
        TCompressedField::LoadFromBytes(note->FieldByName(QStringLiteral("C_Content")),
                                        TRichViewUtils::SaveDocument(content));
        // one linked file: the editor shows the attachment strip
        note->SetAttachments(QStringLiteral("/home/user/Documents/Recipes.pdf\r\n?Keys=0\r\n"));
        note->Save();
        CaptureEditor(ARun, TNote::InfoClass(), note->Key(), QStringLiteral("NoteEditor"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("StickyNoteEditor"), [](TEndToEndRun& ARun) {
        auto note = TStickyNote::Create(NullID, false);
        note->SetContent(QStringLiteral("Call the plumber\nbefore noon"));
        note->Save();
        CaptureEditor(ARun, TStickyNote::InfoClass(), note->Key(), QStringLiteral("StickyNoteEditor"));
    });
    TEndToEndRun::RegisterStep(QStringLiteral("NotesPage"), [](TEndToEndRun& ARun) {
        TMainForm* window = ARun.MainForm();
        if (!window)
            return;
        window->ShowWorkPage(TWorkPageKind::wpkInfo, TNote::InfoClass()->InfoTypeID());
        Settle();
        ARun.Capture(window, QStringLiteral("NotesPage"));
    });
}
