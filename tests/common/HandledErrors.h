#pragma once

// While the object lives, what ReportHandledError reports is kept as texts
// ("where: message") instead of logged; the previous shower comes back when
// it ends.

#include "qvErrorReport.h"

#include <QString>
#include <QStringList>

class THandledErrors {
public:
    THandledErrors()
        : FPrevious(SetHandledErrorShower([this](const QString& AWhere, const QString& AMessage) {
              List << AWhere + QStringLiteral(": ") + AMessage;
          }))
    {
    }
    ~THandledErrors() { SetHandledErrorShower(FPrevious); }
    THandledErrors(const THandledErrors&) = delete;
    THandledErrors& operator=(const THandledErrors&) = delete;

    // The errors reported, in order.
    QStringList List;

private:
    THandledErrorShower FPrevious;
};
