/*
 * Keeps an index and a visible flag for each navigation pane button in two arrays addressed by the
 * kind's ordinal. Construction loads both from TOptions through LoadFrom, which falls back to
 * defaults when a stored list does not fit. The setters change only the arrays, so changes reach
 * the options when Save writes IndexInfo and VisibleInfo back. The neighbour lookups search the
 * indexes, not the ordinals.
 */
#include "NavigationPaneOptions.h"

#include "Options.h"
#include "XoUtils.h"
#include "qvErrorReport.h"

#include <QStringList>

namespace {

// The ordinal is used as an array position without a range check, so the kinds must run from 0 to
// 11 without gaps.
int Ord(TNavBarPanelKind APanel)
{
    return static_cast<int>(APanel);
}

} // namespace

const std::array<TNavBarPanelKind, NavBarPanelKindCount>& AllNavBarPanelKinds()
{
    static const std::array<TNavBarPanelKind, NavBarPanelKindCount> kinds = [] {
        std::array<TNavBarPanelKind, NavBarPanelKindCount> result{};
        for (int i = 0; i < NavBarPanelKindCount; ++i)
            result[static_cast<size_t>(i)] = static_cast<TNavBarPanelKind>(i);
        return result;
    }();
    return kinds;
}

TNavigationPaneOptions::TNavigationPaneOptions()
{
    Load();
}

bool TNavigationPaneOptions::NavBarPanelAvailable(TNavBarPanelKind APanel)
{
    return TXoUtils::GetNavBarPanelActive(Ord(APanel));
}

// Kind 0 gets 12 - 1 - 0 = 11 and kind 11 gets 0, which puts kind 0 first because higher indexes
// are shown first.
int32_t TNavigationPaneOptions::DefaultNavBarPanelIndex(TNavBarPanelKind APanel)
{
    return NavBarPanelKindCount - 1 - Ord(APanel);
}

void TNavigationPaneOptions::Load()
{
    TOptions* options = TOptions::Sole();
    LoadFrom(options->NavBarPanelIndexInfo(), options->NavBarPanelVisibleInfo());
}

// The defaults go in first, so a list with the wrong number of parts leaves a complete order
// behind. Indexes and flags are judged separately: a bad index list does not discard good flags.
void TNavigationPaneOptions::LoadFrom(const QString& AIndexInfo, const QString& AVisibleInfo)
{
    for (TNavBarPanelKind kind : AllNavBarPanelKinds())
        FNavBarPanelIndexArray[static_cast<size_t>(Ord(kind))] = DefaultNavBarPanelIndex(kind);
    const QStringList indexes = AIndexInfo.split(QLatin1Char(','));
    if (indexes.size() == NavBarPanelKindCount) {
        // Parsed into a separate array so that one bad part rejects the whole list and no mix of
        // stored and default indexes can arise.
        std::array<int32_t, NavBarPanelKindCount> read{};
        bool allNumbers = true;
        // The loop has to stop at the first failure, because toInt sets allNumbers anew on each
        // call and a later good number would hide the earlier error.
        for (int i = 0; i < NavBarPanelKindCount && allNumbers; ++i)
            read[static_cast<size_t>(i)] = indexes[i].toInt(&allNumbers);
        if (allNumbers)
            FNavBarPanelIndexArray = read;
    }

    const QStringList flags = AVisibleInfo.split(QLatin1Char(','));
    try {
        for (TNavBarPanelKind kind : AllNavBarPanelKinds()) {
            const bool available = NavBarPanelAvailable(kind);
            // A stored "1" cannot show an unavailable button, and any text other than "1" hides
            // it. If the number of flags is wrong, availability alone decides.
            FNavBarPanelVisibleArray[static_cast<size_t>(Ord(kind))] =
                flags.size() == NavBarPanelKindCount ? available && flags[Ord(kind)] == QLatin1String("1")
                                                     : available;
        }
    } catch (...) {
        // The failure may come halfway through the kinds, so all flags are rewritten, not just the
        // remaining ones.
        ReportHandledError(QStringLiteral("TNavigationPaneOptions: availability of the navigation pane buttons"));
        for (TNavBarPanelKind kind : AllNavBarPanelKinds())
            FNavBarPanelVisibleArray[static_cast<size_t>(Ord(kind))] = true;
    }
}

QString TNavigationPaneOptions::IndexInfo() const
{
    QStringList parts;
    for (int32_t index : FNavBarPanelIndexArray)
        parts << QString::number(index);
    return parts.join(QLatin1Char(','));
}

QString TNavigationPaneOptions::VisibleInfo() const
{
    QStringList parts;
    for (bool visible : FNavBarPanelVisibleArray)
        parts << (visible ? QStringLiteral("1") : QStringLiteral("0"));
    return parts.join(QLatin1Char(','));
}

int32_t TNavigationPaneOptions::GetNavBarPanelIndex(TNavBarPanelKind APanel) const
{
    return FNavBarPanelIndexArray[static_cast<size_t>(Ord(APanel))];
}

// Neither range nor duplicates are checked and no other button is moved. To swap two buttons, the
// caller must set both indexes.
void TNavigationPaneOptions::SetNavBarPanelIndex(TNavBarPanelKind APanel, int32_t AIndex)
{
    FNavBarPanelIndexArray[static_cast<size_t>(Ord(APanel))] = AIndex;
}

bool TNavigationPaneOptions::GetNavBarPanelVisible(TNavBarPanelKind APanel) const
{
    return FNavBarPanelVisibleArray[static_cast<size_t>(Ord(APanel))];
}

void TNavigationPaneOptions::SetNavBarPanelVisible(TNavBarPanelKind APanel, bool AVisible)
{
    FNavBarPanelVisibleArray[static_cast<size_t>(Ord(APanel))] = AVisible;
}

bool TNavigationPaneOptions::GetNavBarPanelKindByPanelIndex(int32_t APanelIndex, TNavBarPanelKind& APanel) const
{
    for (TNavBarPanelKind kind : AllNavBarPanelKinds()) {
        if (GetNavBarPanelIndex(kind) == APanelIndex) {
            APanel = kind;
            return true;
        }
    }
    return false;
}

// The index is read before the call, so APanel can serve as input and output. By default kind 0
// has index 11, the search for 10 finds kind 1, and kind 11 has no next. Hidden buttons are not
// skipped, and a gap in the indexes ends the walk.
bool TNavigationPaneOptions::GetNextNavBarPanelKind(TNavBarPanelKind& APanel) const
{
    return GetNavBarPanelKindByPanelIndex(GetNavBarPanelIndex(APanel) - 1, APanel);
}

bool TNavigationPaneOptions::GetPrevNavBarPanelKind(TNavBarPanelKind& APanel) const
{
    return GetNavBarPanelKindByPanelIndex(GetNavBarPanelIndex(APanel) + 1, APanel);
}

void TNavigationPaneOptions::Save() const
{
    TOptions* options = TOptions::Sole();
    options->SetNavBarPanelIndexInfo(IndexInfo());
    options->SetNavBarPanelVisibleInfo(VisibleInfo());
}
