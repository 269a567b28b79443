/*
 * Keeps attachments as lines of text in a saved form. The adding methods check the name, let
 * TqvAttachmentUtils place and shorten it, and end in AddSaved, which refuses duplicates.
 * GetAttachments goes the other way and builds a location from the attachment folder valid at that
 * moment, so bare names follow the folder when the options change.
 */
#include "qvAttachmentList.h"

#include "Exception.h"
#include "StringList.h"
#include "qvAttachmentUtils.h"

int TqvAttachmentList::AddSaved(const QString& ASavedForm)
{
    // IndexOf formats the name once more. A bare name has no folder part to strip, so it comes
    // through unchanged.
    const int index = IndexOf(ASavedForm);
    if (index >= 0)
        return index;
    FFiles.append(ASavedForm);
    return Count() - 1;
}

int TqvAttachmentList::Add(const QString& AFile)
{
    TqvAttachmentUtils::CheckFileNameForList(AFile);
    const QString placed = TqvAttachmentUtils::AutoCopyAttachFileIfRequirement(AFile);
    if (placed.isEmpty())
        return -1;
    return AddSaved(TqvAttachmentUtils::FormatAttachFileNameForSave(placed));
}

int TqvAttachmentList::Add(const QString& AFile, const QString& AAttachFilePath)
{
    TqvAttachmentUtils::CheckFileNameForList(AFile);
    const QString placed = TqvAttachmentUtils::AutoCopyAttachFileIfRequirement(AFile, AAttachFilePath);
    if (placed.isEmpty())
        return -1;
    return AddSaved(TqvAttachmentUtils::FormatAttachFileNameForSave(placed, AAttachFilePath));
}

int TqvAttachmentList::AddLink(const QString& AFile)
{
    TqvAttachmentUtils::CheckFileNameForList(AFile);
    return AddSaved(TqvAttachmentUtils::FormatAttachFileNameForSave(AFile));
}

int TqvAttachmentList::Add()
{
    return TqvAttachmentUtils::AddChosenFiles([this](const QString& AFile) { return Add(AFile); });
}

int TqvAttachmentList::AddLink()
{
    return TqvAttachmentUtils::AddChosenFiles([this](const QString& AFile) { return AddLink(AFile); });
}

int TqvAttachmentList::IndexOf(const QString& AFile) const
{
    // The searched name is shortened like the entries: with the folder "/data/att/", a search for
    // "/data/att/a.txt" finds the entry "a.txt".
    const QString saved = TqvAttachmentUtils::FormatAttachFileNameForSave(AFile);
    for (int i = 0; i < Count(); ++i)
        if (FFiles[i].compare(saved, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TqvAttachmentList::CheckIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw EArgumentOutOfRangeException::ForIndex(AIndex, Count());
}

void TqvAttachmentList::Delete(int AIndex)
{
    CheckIndex(AIndex);
    FFiles.removeAt(AIndex);
}

void TqvAttachmentList::MoveUp(int AIndex)
{
    CheckIndex(AIndex);
    if (AIndex > 0)
        FFiles.swapItemsAt(AIndex, AIndex - 1);
}

void TqvAttachmentList::MoveDown(int AIndex)
{
    CheckIndex(AIndex);
    if (AIndex < Count() - 1)
        FFiles.swapItemsAt(AIndex, AIndex + 1);
}

QString TqvAttachmentList::GetAttachments(int AIndex) const
{
    CheckIndex(AIndex);
    return TqvAttachmentUtils::GetAttachFileLocation(FFiles[AIndex]);
}

bool TqvAttachmentList::GetIsLink(int AIndex) const
{
    CheckIndex(AIndex);
    // Saving strips the folder only from files directly in the attachment folder, so a slash left
    // in the entry marks a file elsewhere.
    return FFiles[AIndex].contains(QLatin1Char('/'));
}

bool TqvAttachmentList::Open(int AIndex)
{
    return TqvAttachmentUtils::OpenFile(GetAttachments(AIndex));
}

QString TqvAttachmentList::AsString() const
{
    TStringList lines;
    for (const QString& file : FFiles)
        lines.Add(file);
    return lines.Text();
}

void TqvAttachmentList::SetAsString(const QString& AValue)
{
    TStringList lines;
    lines.SetText(AValue);
    // The old entries are replaced, not added to. The lines are taken as they stand, without the
    // name and duplicate checks of the adding methods.
    FFiles.clear();
    for (int i = 0; i < lines.Count(); ++i)
        FFiles.append(lines.Strings(i));
}
