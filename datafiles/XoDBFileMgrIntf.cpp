/*
 * Keeps a bounded list of distinct, non-empty texts, with additions going to the front. A method
 * that changes the list finishes its edits, including the cut to the limit, before it emits
 * Changed, so a listener reads the final state.
 */
#include "XoDBFileMgrIntf.h"

#include <algorithm>

TXoRecentFiles::TXoRecentFiles(QObject* AParent) : QObject(AParent) {}

QString TXoRecentFiles::Item(int32_t AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? FItems.at(AIndex) : QString();
}

void TXoRecentFiles::SetItems(const QStringList& AItems)
{
    FItems.clear();
    // The first of equal texts keeps its place: a, b, a becomes a, b.
    for (const QString& item : AItems)
        if (!item.isEmpty() && !FItems.contains(item))
            FItems.append(item);
    Cut();
    emit Changed();
}

void TXoRecentFiles::SetMaxCount(int32_t AValue)
{
    // A limit of 0 or less becomes 1, so Cut never empties the list.
    FMaxCount = std::max<int32_t>(1, AValue);
    if (Count() > FMaxCount) {
        Cut();
        emit Changed();
    }
}

void TXoRecentFiles::Add(const QString& AItem)
{
    if (AItem.isEmpty())
        return;
    FItems.removeIf([&](const QString& s) { return s == AItem; });
    FItems.prepend(AItem);
    Cut();
    emit Changed();
}

void TXoRecentFiles::Remove(const QString& AItem)
{
    if (FItems.removeIf([&](const QString& s) { return s == AItem; }) > 0)
        emit Changed();
}

void TXoRecentFiles::Clear()
{
    if (FItems.isEmpty())
        return;
    FItems.clear();
    emit Changed();
}

void TXoRecentFiles::Cut()
{
    while (Count() > FMaxCount)
        FItems.removeLast();
}

#include "moc_XoDBFileMgrIntf.cpp"
