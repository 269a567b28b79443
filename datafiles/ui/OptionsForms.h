#pragma once

// What forms take from the user options and give back: their bounds and the
// fonts as font objects. TOptions keeps the stored texts; this side needs the
// widget library. Every routine works on the options object it is given
// (the program's own is TOptions::Sole()).

#include "qvFontUtils.h"

#include <QFont>

class QWidget;
class TOptions;

class TOptionsForms {
public:
    // ---- Window bounds (key: the form's class name)
    // Stores the form's bounds (its frame's corner, its client area's size),
    // state and pixels per inch; a minimized or maximized form stores the
    // bounds it returns to. A form never shown nor placed stores nothing.
    static void SaveFormBoundsToOptions(TOptions& AOptions, QWidget* AForm);
    // Applies stored bounds (scaled to the form's pixels per inch, clamped to
    // the desktop; a form that cannot be resized keeps its size) by the
    // form's frame, which is put wholly inside the work area of its screen.
    // AIsMainForm: the program's main window, which opens maximized at 80 %
    // of the work area when nothing is stored.
    static void LoadFormBoundsByOptions(TOptions& AOptions, QWidget* AForm, bool AIsMainForm = false);

    // ---- Fonts
    // The getters of the comment, note, diary and sticky-note fonts give the
    // font the system font and then the stored text when there is one; every
    // setter stores the font's text with its colour. The folder, record list,
    // record details, reminder list and calendar fonts are stored but not
    // applied: the font-size level sizes those areas, so their getters leave
    // the font as it is.
    static void GetDefaultCommentFont(const TOptions& AOptions, TqvFont& AFont);
    static void SetDefaultCommentFont(TOptions& AOptions, const TqvFont& AFont);
    static void GetDefaultNoteFont(const TOptions& AOptions, TqvFont& AFont);
    static void SetDefaultNoteFont(TOptions& AOptions, const TqvFont& AFont);
    static void GetDefaultDiaryFont(const TOptions& AOptions, TqvFont& AFont);
    static void SetDefaultDiaryFont(TOptions& AOptions, const TqvFont& AFont);
    static void GetDefaultStickyNoteFont(const TOptions& AOptions, TqvFont& AFont);
    static void SetDefaultStickyNoteFont(TOptions& AOptions, const TqvFont& AFont);
    static void GetFolderFont(const TOptions& AOptions, TqvFont& AFont);
    static void SetFolderFont(TOptions& AOptions, const TqvFont& AFont);
    static void GetRecordListFont(const TOptions& AOptions, TqvFont& AFont);
    // The font a record list shows, from ACurrent and the options (ACurrent
    // when there are no options yet).
    static QFont RecordListFont(const QFont& ACurrent);
    static void SetRecordListFont(TOptions& AOptions, const TqvFont& AFont);
    static void GetRecordDetailsFont(const TOptions& AOptions, TqvFont& AFont);
    static void SetRecordDetailsFont(TOptions& AOptions, const TqvFont& AFont);
    static void GetReminderListFont(const TOptions& AOptions, TqvFont& AFont);
    static void SetReminderListFont(TOptions& AOptions, const TqvFont& AFont);
    static void GetCalendarFont(const TOptions& AOptions, TqvFont& AFont);
    static void SetCalendarFont(TOptions& AOptions, const TqvFont& AFont);
};
