#pragma once

#include "DialogTypes.h"
#include "SmallSet.h"

#include <QString>

class QWidget;

enum class TMsgBoxResult { mbrNone, mbrYes, mbrNo, mbrCancel, mbrRetry };
enum class TMsgBoxStyle { mbsTaskModal, mbsTopMost };
using TMsgBoxStyles = TSmallSet<TMsgBoxStyle>;

// The message boxes that tell the user something or ask a question. Captions
// are the product's name; the box is owned by the given window, else the
// active form, else the main window, or by nothing when task-modal. While a
// box is open the modal-form monitor knows its owner.
class TMsgBoxUtils {
public:
    static void ShowInfo(const QString& AMessage, QWidget* AOwner = nullptr, TMsgBoxStyles AStyles = {});
    static void ShowWarning(const QString& AMessage, QWidget* AOwner = nullptr, TMsgBoxStyles AStyles = {});
    // The box of errors that reach the event loop: OK and the error icon.
    static void ShowError(const QString& AMessage, QWidget* AOwner = nullptr, TMsgBoxStyles AStyles = {});
    // Yes and No: true for Yes. The default button is the first unless
    // ADefaultButton is mbrNo (the second).
    static bool ShowYesNo(const QString& AMessage, TMsgBoxResult ADefaultButton = TMsgBoxResult::mbrYes,
                          QWidget* AOwner = nullptr, TMsgBoxStyles AStyles = {});
    // Yes, No and Cancel: mbrYes, mbrNo or mbrCancel (mbrNone for any other
    // answer). mbrNo makes No the default button, mbrCancel Cancel.
    static TMsgBoxResult ShowYesNoCancel(const QString& AMessage, TMsgBoxResult ADefaultButton = TMsgBoxResult::mbrYes,
                                         QWidget* AOwner = nullptr, TMsgBoxStyles AStyles = {});
    // Retry and Cancel: true for Retry.
    static bool ShowRetryCancel(const QString& AMessage, TMsgBoxResult ADefaultButton = TMsgBoxResult::mbrRetry,
                                QWidget* AOwner = nullptr, TMsgBoxStyles AStyles = {});
};

// The same questions in the library's message dialog with a check box that
// turns the message off: the box starts as ADontShowAgain and its final state
// is written back. The dialog chooses its own default button.
class TMsgBoxWithDontShowAgainOptionUtils {
public:
    static void ShowInfo(const QString& AMessage, bool& ADontShowAgain, QWidget* AOwner = nullptr);
    static void ShowWarning(const QString& AMessage, bool& ADontShowAgain, QWidget* AOwner = nullptr);
    static bool ShowYesNo(const QString& AMessage, bool& ADontShowAgain,
                          TMsgBoxResult ADefaultButton = TMsgBoxResult::mbrYes, QWidget* AOwner = nullptr);
    static TMsgBoxResult ShowYesNoCancel(const QString& AMessage, bool& ADontShowAgain,
                                         TMsgBoxResult ADefaultButton = TMsgBoxResult::mbrYes,
                                         QWidget* AOwner = nullptr);
};
