#pragma once

// What the file manager asks of the window that owns it (the main window), and
// the recently used list that the window shows as a menu.

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

// The recently used data sources (data-source texts), the most recent first, at
// most MaxCount() entries. The shell shows it as a menu and rebuilds the menu
// on Changed.
class TXoRecentFiles : public QObject {
    Q_OBJECT
public:
    explicit TXoRecentFiles(QObject* AParent = nullptr);

    const QStringList& Items() const { return FItems; }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Empty text for an index out of range.
    QString Item(int32_t AIndex) const;
    // Replaces the list (cut to MaxCount()).
    void SetItems(const QStringList& AItems);
    int32_t MaxCount() const { return FMaxCount; }
    // Cuts the list when it is longer (at least 1).
    void SetMaxCount(int32_t AValue);
    // Puts the entry first; an equal entry further down goes.
    void Add(const QString& AItem);
    // Removes the entry.
    void Remove(const QString& AItem);
    void Clear();

signals:
    void Changed();

private:
    void Cut();

    QStringList FItems;
    int32_t FMaxCount = 5;
};

class IXoDBFileMgrClient {
public:
    virtual ~IXoDBFileMgrClient() = default;
    // The recently used list the window shows (owned by the window).
    virtual TXoRecentFiles* GetRecentFilesItem() = 0;
    // The current work page and every open editor agree to the file being closed.
    virtual bool CanCloseDBFile() = 0;
    // The user interface lets go of the open file.
    virtual void BeforeCloseDBFile() = 0;
    // Builds the user interface for the newly opened file.
    virtual void AfterOpenDBFile() = 0;
    // The owner of the manager's dialogs (a QWidget*, or nullptr for the active window).
    virtual QObject* GetDialogOwner() = 0;
};
