#pragma once

// The pages of the options dialog: their identifiers, the page base and the
// registry through which the dialog makes one page per identifier.
//
// A page loads its controls once in Initialize, checks them in CheckData
// (showing itself through the dialog's show-page procedure, telling the user
// and raising EAbort when a value is bad) and writes them back in SaveData,
// answering the kinds of options that changed. Pages that compare old and new
// values remember what they saved, so that a second save reports only what
// changed since the first.
//
// Settings kept in the data file (TFileOptions) exist only while a file is
// open: a page disables its controls bound to them and writes none of them
// while FileOptionsAvailable() is false.

#include "OptionsNotificationMgr.h"
#include "qvBaseFram.h"

#include <QString>

#include <array>
#include <functional>

class TGeneralFileOptions;

// The pages, in the order of creation, checking, saving and of the tree.
enum class TOptionsSubType {
    ostGeneral,
    ostPortable,
    ostToday,
    ostCalendar,
    ostTask,
    ostContact,
    ostContactAddressOrder,
    ostStickyNote,
    ostFont,
    ostDialogs,
    ostPrivacy,
    ostNetworkEdition
};
constexpr int OptionsSubTypeCount = static_cast<int>(TOptionsSubType::ostNetworkEdition) + 1;

// Every sub type in order.
const std::array<TOptionsSubType, OptionsSubTypeCount>& AllOptionsSubTypes();

class TOptionsBaseFrame;

// The dialog's procedure that makes a page the visible one.
using TShowOptionsFrameProc = std::function<void(TOptionsBaseFrame* AFrame)>;

class TOptionsBaseFrame : public TqvBaseFrame {
    Q_OBJECT
public:
    explicit TOptionsBaseFrame(QWidget* AOwner = nullptr);
    ~TOptionsBaseFrame() override;

    // The page's title in the dialog's tree.
    virtual QString GetTitle() = 0;
    // The tree image: the options image of the shared image list.
    virtual int GetImageIndex();
    // Validates the page; a bad value shows the page (AShowOptionsFrameProc
    // with this page), tells the user, focuses the control and raises EAbort.
    // The base accepts everything.
    virtual void CheckData(const TShowOptionsFrameProc& AShowOptionsFrameProc);
    // Loads the controls from the settings; called once, after creation.
    virtual void Initialize() = 0;
    // Writes the controls back; answers the kinds of options that changed.
    virtual TOptionsKinds SaveData() = 0;

    // A data file is open and its per-user file options are loaded: only then
    // do pages show and write settings of the file.
    static bool FileOptionsAvailable();
    // The open file's general settings object; nullptr while
    // FileOptionsAvailable() is false.
    static TGeneralFileOptions* GeneralFileOptions();

protected:
    // Shows the page through AShowOptionsFrameProc, tells the user AMessage
    // (an information box), focuses AControl (selecting an edit's text) and
    // raises EAbort.
    [[noreturn]] void FailCheck(const TShowOptionsFrameProc& AShowOptionsFrameProc, const QString& AMessage,
                                QWidget* AControl);
};

// Makes the page of one sub type; the dialog becomes its parent.
using TOptionsFrameFactory = std::function<TOptionsBaseFrame*(QWidget* AOwner)>;

// Which page class serves which sub type. The units of the pages register
// their classes from the shell's user-interface registration; the dialog makes
// the pages of the registered sub types, in sub-type order. Kept state.
class TOptionsFrameRegistry {
public:
    TOptionsFrameRegistry() = delete;

    // A later registration for the same sub type replaces the earlier one; an
    // empty factory removes it.
    static void RegisterOptionsFrame(TOptionsSubType ASubType, TOptionsFrameFactory AFactory);
    template <class T> static void RegisterOptionsFrame(TOptionsSubType ASubType)
    {
        RegisterOptionsFrame(ASubType,
                             [](QWidget* AOwner) -> TOptionsBaseFrame* { return TqvBaseFrame::Create<T>(AOwner); });
    }
    static bool IsRegistered(TOptionsSubType ASubType);
    // Makes the page of the sub type; nullptr when none is registered.
    static TOptionsBaseFrame* CreateOptionsFrame(TOptionsSubType ASubType, QWidget* AOwner);
};
