#pragma once

// An editor opener for the tests of windows that open stored records: each
// edit request as "<record class> <key> <group>".

#include "EditInfoForm.h"

#include <QStringList>

class TRecordingEditInfoOpener : public IEditInfoFormOpener {
public:
    void Open(const TEditInfoRequest& ARequest) override
    {
        if (!ARequest.New)
            Opened << QStringLiteral("%1 %2 %3")
                          .arg(ARequest.InfoClass->ClassName())
                          .arg(ARequest.InfoID)
                          .arg(ARequest.FolderID);
    }
    QStringList Opened;
};
