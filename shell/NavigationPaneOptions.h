#pragma once

// The order and visibility of the navigation pane's twelve buttons (groups),
// kept in the user options (section "View"): "NavBarPanelIndexInfo" holds the
// twelve indexes in kind order as decimal numbers joined by ",", and
// "NavBarPanelVisibleInfo" twelve flags "1" or "0" in kind order joined by ",".
// The buttons are shown by descending index; by default kind k has the index
// 11 - k, so they appear in the order of TNavBarPanelKind.

#include "XoTypes.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

// The buttons are the values of TNavBarPanelKind (XoTypes), in their default
// order.
inline constexpr int NavBarPanelKindCount = 12;

// Every kind in kind order.
const std::array<TNavBarPanelKind, NavBarPanelKindCount>& AllNavBarPanelKinds();

// The caption of a button (the main window's navigation-pane captions).
using TGetPanelCaptionFunc = std::function<QString(TNavBarPanelKind APanel)>;

class TNavigationPaneOptions {
public:
    // Loads from the program's user options.
    TNavigationPaneOptions();

    int32_t GetNavBarPanelIndex(TNavBarPanelKind APanel) const;
    void SetNavBarPanelIndex(TNavBarPanelKind APanel, int32_t AIndex);
    bool GetNavBarPanelVisible(TNavBarPanelKind APanel) const;
    void SetNavBarPanelVisible(TNavBarPanelKind APanel, bool AVisible);
    // The first kind (in kind order) whose index is APanelIndex; false when none.
    bool GetNavBarPanelKindByPanelIndex(int32_t APanelIndex, TNavBarPanelKind& APanel) const;
    // The kind whose index is one less (next) or one more (previous) than
    // APanel's; false, APanel unchanged, when there is none.
    bool GetNextNavBarPanelKind(TNavBarPanelKind& APanel) const;
    bool GetPrevNavBarPanelKind(TNavBarPanelKind& APanel) const;
    // Writes both lists to the user options.
    void Save() const;

    // Whether a kind is available in this edition (every kind is).
    static bool NavBarPanelAvailable(TNavBarPanelKind APanel);
    // The default index of a kind: 11 - its ordinal.
    static int32_t DefaultNavBarPanelIndex(TNavBarPanelKind APanel);

    // The stored forms, read and written (exposed for tests of the parsing).
    void LoadFrom(const QString& AIndexInfo, const QString& AVisibleInfo);
    QString IndexInfo() const;
    QString VisibleInfo() const;

private:
    void Load();

    std::array<int32_t, NavBarPanelKindCount> FNavBarPanelIndexArray{};
    std::array<bool, NavBarPanelKindCount> FNavBarPanelVisibleArray{};
};
