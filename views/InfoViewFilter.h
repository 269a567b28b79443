#pragma once

// The quick filter of a record list: a small object whose published
// properties are its settings (stored as XML with the page's saved view) and
// which turns them into a condition over the kind's view columns.

#include <QObject>
#include <QString>

class TInfoViewFilter : public QObject {
    Q_OBJECT
public:
    explicit TInfoViewFilter(QObject* AParent = nullptr) : QObject(AParent) {}
    ~TInfoViewFilter() override = default;

    // The condition of the current settings; an empty text means no filter.
    virtual void GetAsSQL(QString& ASQL) const = 0;
    QString GetAsSQL() const
    {
        QString sql;
        GetAsSQL(sql);
        return sql;
    }
};
