#pragma once

// The desktop-note editor ("Desktop Note"): whether the note shows on the
// desktop, its autosize, gradient, always-on-top and transparency settings,
// the groups strip, the text with its attachments, the font and the back
// colour. Transparency is offered only where windows can be translucent (a
// compositing manager runs).

#include "EditInfoBaseFrm.h"
#include "StringList.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QWidgetAction;
class TEditInfoAssociatedInfosFrame;
class TNoteDBCheckBox;
class TNoteDBMemo;
class TStickyNote;
class TqvColorPicker;
class TqvDBAttachmentsEdit;

class TEditStickyNoteForm : public TEditInfoBaseForm {
    Q_OBJECT
public:
    TEditStickyNoteForm();
    // Cancels a spell check that runs on the text.
    ~TEditStickyNoteForm() override;

    // Whether the system offers translucent windows; tests replace the
    // question (an empty function restores the system's answer).
    using TTransparencyQuery = std::function<bool()>;
    static void SetTransparencyQuery(TTransparencyQuery AQuery);
    static bool SystemOffersTransparency();

    TInfoClass GetInfoClass() const override;
    QWidget* GetFirstFocusControl() override;
    void ShowAllFieldsFrame() override;
    void ReleaseInfoObjectLinks() override { FStickyNote = nullptr; }
    void ApplyUserRights() override;
    void ConfigByInfoClass() override;
    void UpdateCaption() override;
    void InfoObjectSynchronized() override;
    void PostEditValues() override;
    bool IsOtherDataModified() override;
    void AfterSave() override;

    // The commands.
    void ChooseFont();
    void SpellCheck();

    TStickyNote* StickyNote() const { return FStickyNote; }
    TNoteDBCheckBox* cbShowOnDesktop() const { return FcbShowOnDesktop; }
    QCheckBox* cbAutoSize() const { return FcbAutoSize; }
    QCheckBox* cbUseGradientBackground() const { return FcbUseGradientBackground; }
    QCheckBox* cbAlwaysOnTop() const { return FcbAlwaysOnTop; }
    QLabel* lblTransparency() const { return FlblTransparency; }
    QComboBox* cbTransparency() const { return FcbTransparency; }
    TNoteDBMemo* mmContent() const { return FmmContent; }
    TqvDBAttachmentsEdit* aeAttachments() const { return FaeAttachments; }
    TqvColorPicker* ColorPicker() const { return FColorPicker; }
    QMenu* siBackColor() const { return FsiBackColor; }

    QAction* actActionFont = nullptr;
    QAction* actToolsSpellCheck = nullptr;

    // The back colour picked (as the picker reports it).
    void BackColorChanged();

private:
    void FillTransparencyList();
    void ApplyContentLook();

    TStickyNote* FStickyNote = nullptr;
    QWidget* FpnlClient;
    TNoteDBCheckBox* FcbShowOnDesktop;
    QCheckBox* FcbAutoSize;
    QCheckBox* FcbUseGradientBackground;
    QCheckBox* FcbAlwaysOnTop;
    QLabel* FlblTransparency;
    QComboBox* FcbTransparency;
    TEditInfoAssociatedInfosFrame* FfraContactsCategories;
    QWidget* FpnlContent;
    TNoteDBMemo* FmmContent;
    TqvDBAttachmentsEdit* FaeAttachments;
    QMenu* FsiBackColor = nullptr;
    QWidgetAction* FciBackColor = nullptr;
    TqvColorPicker* FColorPicker = nullptr;
    TStringList FTransparencies;
    bool FAutoSizeChanged = false;
    bool FLoading = false;
};
