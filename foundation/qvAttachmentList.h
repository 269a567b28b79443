#pragma once

// The older list of attached files: plain file entries, a bare file name for a
// file in the attachment folder and a full path for anything else. Files added
// to it are copied into the attachment folder when the options ask for it.
// The upgrade of old data files reads it.

#include "Object.h"

#include <QString>
#include <QStringList>

class TqvAttachmentList : public TObject {
public:
    // The file as placed by TqvAttachmentUtils::AutoCopyAttachFileIfRequirement,
    // recorded in its saved form: the index of that entry when it is already in
    // the list, else of the appended one; -1 when nothing is left to add.
    // Raises EqvAttachmentError for a name holding a line break.
    int Add(const QString& AFile);
    // The same against an explicit attachment folder.
    int Add(const QString& AFile, const QString& AAttachFilePath);
    // The open dialog; each chosen file added. The index of the last.
    int Add();
    // The file's saved form, without copying.
    int AddLink(const QString& AFile);
    int AddLink();

    // By saved form (letter case ignored); -1 when missing.
    int IndexOf(const QString& AFile) const;
    bool Contains(const QString& AFile) const { return IndexOf(AFile) >= 0; }
    void Delete(int AIndex);
    void MoveUp(int AIndex);
    void MoveDown(int AIndex);

    int Count() const { return static_cast<int>(FFiles.size()); }
    // Where the entry's file lies.
    QString GetAttachments(int AIndex) const;
    // The entry has a directory part (it lies outside the attachment folder).
    bool GetIsLink(int AIndex) const;
    // Opens the entry's file with the desktop (programs after asking); false
    // when nothing was opened.
    bool Open(int AIndex);

    // One entry per line, each ended by CR LF.
    QString AsString() const;
    void SetAsString(const QString& AValue);

private:
    int AddSaved(const QString& ASavedForm);
    void CheckIndex(int AIndex) const;

    QStringList FFiles;
};
