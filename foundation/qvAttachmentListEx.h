#pragma once

// The attachments of a record as the editors, the record and its mapper pass
// them around: one entry per file, each with a key that says what it is
// (-1 a new file to be stored, 0 a link, any other value the key of a stored
// attachment row), plus the keys of stored attachments removed since loading
// and whether the list is a clone of another record's list.
//
// Text form (AsString), lines ended by CR LF:
//   the entry lines (a stored attachment's bare file name, else a full path)
//   "?Keys=" and the entries' keys separated by ","
//   "?DeletedKeys=" and the removed keys separated by ","
//   "?IsClone" (only for a clone)
// AsDBString, what the record stores, ends after the keys line.

#include "Object.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TqvAttachmentListEx : public TObject {
public:
    // Keys of entries that are no stored attachments.
    static constexpr int32_t NewAttachmentKey = -1;
    static constexpr int32_t LinkKey = 0;
    // Files up to this size are stored without asking; larger ones are offered
    // as links.
    static constexpr int64_t LargeAttachFileMinSize = 10485760;
    static constexpr int32_t LargeAttachFileMinSizeMBytes = 10;
    // The largest file stored in a hosted data file.
    static constexpr int64_t CloudAttachFileMaxSize = 5242880;
    static constexpr int32_t CloudAttachFileMaxSizeMBytes = 5;

    TqvAttachmentListEx() = default;
    // Deletes the temporary files made for opening stored attachments.
    ~TqvAttachmentListEx() override;
    TqvAttachmentListEx(const TqvAttachmentListEx&) = delete;
    TqvAttachmentListEx& operator=(const TqvAttachmentListEx&) = delete;

    // True for the key of a stored attachment (anything but -1 and 0).
    static bool IsExistsAttachmentKey(int32_t AKey);

    // A new attachment (key -1): the index of an existing new entry of that
    // path (letter case ignored), else of the appended one. Raises
    // EqvAttachmentError for a name holding a line break.
    int Add(const QString& AFile);
    // A link (key 0), the same way.
    int AddLink(const QString& AFile);
    // The open dialog; each chosen file is added (new attachments: after the
    // file can be read, within the size rules of hosted files and large
    // files). The index of the last file added; -1 when none was.
    int Add();
    int AddLink();

    // The first entry of that line (letter case ignored) and key; -1 when none.
    int IndexOf(const QString& AFile, int32_t AKey) const;
    // Removes the entry; a stored attachment's key goes to DeletedAttachmentKeys.
    void Delete(int AIndex);
    void MoveUp(int AIndex);
    void MoveDown(int AIndex);

    int Count() const { return static_cast<int>(FFiles.size()); }
    QString GetAttachments(int AIndex) const;
    int32_t GetKey(int AIndex) const;
    // Setting the key of a stored attachment cuts the line to its file name.
    void SetKey(int AIndex, int32_t AValue);
    bool GetIsLink(int AIndex) const { return GetKey(AIndex) == LinkKey; }
    bool GetIsNewAttachment(int AIndex) const { return GetKey(AIndex) == NewAttachmentKey; }

    // The keys of the stored attachments, in list order.
    std::vector<int32_t> ExistsAttachmentKeys() const;
    // The keys of stored attachments removed from the list, in removal order.
    const std::vector<int32_t>& DeletedAttachmentKeys() const { return FDeletedAttachmentKeys; }
    bool IsClone() const { return FIsClone; }

    QString AsString() const;
    // Reads a text form. A keys line that is missing or whose count differs
    // from the number of entry lines empties the list; the deleted keys and the
    // clone mark are only ever set by a text, never cleared.
    void SetAsString(const QString& AValue);
    QString AsDBString() const;

    // Opens the entry with the desktop. A stored attachment is first written
    // into the user's private temporary folder (a new file, read-only to the
    // user) and removed when the list goes. Programs and scripts are opened
    // only after the user agreed. False when nothing was opened.
    bool Open(int AIndex);
    // Writes a stored attachment to ADestFile.
    void SaveAs(int AIndex, const QString& ADestFile);
    // The text of a copy of this list for another record: no deleted keys, and
    // marked as a clone.
    QString Clone() const;

    // The temporary files made by Open.
    const QStringList& TempFiles() const { return FTempFiles; }

private:
    struct TEntry {
        QString Line;
        int32_t Key = NewAttachmentKey;
    };

    int AddEntry(const QString& AFile, int32_t AKey);
    // Add()'s rules for one chosen file; -1 when it was not added.
    int AddChosenFile(const QString& AFile);
    void CheckIndex(int AIndex) const;

    std::vector<TEntry> FFiles;
    std::vector<int32_t> FDeletedAttachmentKeys;
    bool FIsClone = false;
    QStringList FTempFiles;
};
