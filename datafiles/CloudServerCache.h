#pragma once

// A copy of the small tables that the opening of a hosted account's file reads
// often (the shared file options and the event and task labels), read once per
// connection so that those rows do not cross the network again.

#include "DataSetSource.h"
#include "XoDBFileServices.h"

#include <QList>
#include <QString>

class TqvConnectionBase;

struct TLabelInfo {
    QString Name;
    int32_t Key = 0;
    int32_t Order = 0;
    int32_t Color = 0;
    friend bool operator==(const TLabelInfo&, const TLabelInfo&) = default;
};
using TLabelInfoDynArray = QList<TLabelInfo>;

class TCloudServerCache : public IXoCloudServerCache {
public:
    // Runs the three queries once, as offline data sets.
    explicit TCloudServerCache(TqvConnectionBase* AConn);

    IDataSetSourcePtr GlobalFileOptions() override { return FGlobalFileOptions; }
    IDataSetSourcePtr EventLabels() override { return FEventLabels; }
    IDataSetSourcePtr TaskLabels() override { return FTaskLabels; }
    // The labels not deleted, ordered by their order value.
    TLabelInfoDynArray GetEventLabels() const { return Labels(FEventLabels); }
    TLabelInfoDynArray GetTaskLabels() const { return Labels(FTaskLabels); }

private:
    static TLabelInfoDynArray Labels(const IDataSetSourcePtr& ARows);
    IDataSetSourcePtr FGlobalFileOptions;
    IDataSetSourcePtr FEventLabels;
    IDataSetSourcePtr FTaskLabels;
};

// Installs the hosted server's services of the data files (the cache, the
// account's user manager, the account's server and file).
void RegisterCloudServerUnit();
