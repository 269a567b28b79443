#pragma once

#include <QEvent>

// The program's own window messages, as Qt event types. Their numbers lie in
// the user range of Qt's event types and do not collide with the types Qt
// hands out at run time (which count down from the top of that range).
namespace qvWindowMessages {
// A memo hides its caret.
constexpr QEvent::Type HideCaret = static_cast<QEvent::Type>(1025);
// The skin changed: controls that paint with skin colours take them again.
constexpr QEvent::Type SkinChanged = static_cast<QEvent::Type>(2997);
// Bring the current dialog to the front.
constexpr QEvent::Type BringCurrDialogToFront = static_cast<QEvent::Type>(3000);
// A tree list node's check image was pressed.
constexpr QEvent::Type TreeListStateClick = static_cast<QEvent::Type>(3001);
} // namespace qvWindowMessages
