#pragma once

// The one merge of a list that several programs save: a save writes the
// change its user made to the list since loading it, made to the list as it
// is stored now, so that what another program changed meanwhile stays. The
// record mapper merges a record's attachments and its links to groups and
// contacts so, the contact mapper a contact's photos, and the record kinds the
// lists their rows hold (TInfoObject::MergeListField).

#include "qvTypes.h"

#include <concepts>

// The number of entries of a list: a list of values' size, an object list's Count().
template <typename T> int MergedListCount(const QList<T>& AList)
{
    return static_cast<int>(AList.size());
}
template <typename TList>
requires requires(const TList& AList)
{
    {
        AList.Count()
        } -> std::convertible_to<int>;
}
int MergedListCount(const TList& AList)
{
    return AList.Count();
}

// AStored, the list as it is stored now, gets the change from ALoaded (the
// list as the user loaded it) to AEdited (as the user left it): the entries
// of ALoaded that AEdited no longer has leave it, the entries of AEdited that
// ALoaded did not have join it at its end in AEdited's order (unless it has
// them already), and everything else in it stays as it is.
// AIndexOf(AList, AOther, AIndex) answers the index of the entry of AList that
// stands for the entry AIndex of AOther (-1: none), for any two of the lists;
// ADelete(AIndex) takes AStored's entry away, AAppend(AIndex) appends AEdited's.
template <typename TLoaded, typename TEdited, typename TStored, typename TIndexOf, typename TDelete, typename TAppend>
void MergeListChange(const TLoaded& ALoaded, const TEdited& AEdited, const TStored& AStored, TIndexOf AIndexOf,
                     TDelete ADelete, TAppend AAppend)
{
    for (int i = 0; i < MergedListCount(ALoaded); ++i)
        if (AIndexOf(AEdited, ALoaded, i) < 0)
            if (const int index = AIndexOf(AStored, ALoaded, i); index >= 0)
                ADelete(index);
    for (int i = 0; i < MergedListCount(AEdited); ++i)
        if (AIndexOf(ALoaded, AEdited, i) < 0 && AIndexOf(AStored, AEdited, i) < 0)
            AAppend(i);
}

// The same for a list of values told apart by ==: AStored (the list as stored
// now, changed in place) gets the change from ALoaded to AEdited.
template <typename T> void MergeValueListChange(const QList<T>& ALoaded, const QList<T>& AEdited, QList<T>& AStored)
{
    MergeListChange(
        ALoaded, AEdited, AStored,
        [](const QList<T>& AList, const QList<T>& AOther, int AIndex) {
            return static_cast<int>(AList.indexOf(AOther[AIndex]));
        },
        [&](int AIndex) { AStored.removeAt(AIndex); }, [&](int AIndex) { AStored << AEdited[AIndex]; });
}
