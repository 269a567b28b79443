#pragma once

// The colour of an event or task label by its id, for every list that paints
// rows in their label's colour (task lists, event lists, the scheduler). The
// provider reads the label table once, keeps ids 1 to 50 in an array and the
// others in a dictionary that a miss fills from the table, and reads the table
// again when the user changes the labels of its kind (the option change
// notifications). For a file on the hosted server the first reading takes the
// label rows the data file copied when it connected, while it keeps them (the
// opening of the file), so that they do not cross the network again.

#include "DataSetSource.h"
#include "Graphics.h"
#include "OptionsNotificationMgr.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class TEventTaskLabelColorProvider : public IOptionsObserver {
public:
    // The ids answered from the array: 1 .. ArrayLabelCount.
    static constexpr int32_t ArrayLabelCount = 50;

    // Reads the colours of the label table ("T_EventLabel" or "T_TaskLabel")
    // of the open data file, or its cached rows, and starts listening to option
    // changes.
    explicit TEventTaskLabelColorProvider(const QString& ALabelTableName);
    ~TEventTaskLabelColorProvider() override;
    TEventTaskLabelColorProvider(const TEventTaskLabelColorProvider&) = delete;
    TEventTaskLabelColorProvider& operator=(const TEventTaskLabelColorProvider&) = delete;

    static std::unique_ptr<TEventTaskLabelColorProvider> CreateEventLabelColorProvider();
    static std::unique_ptr<TEventTaskLabelColorProvider> CreateTaskLabelColorProvider();

    const QString& LabelTableName() const { return FLabelTableName; }
    // The label's colour: ids 1 to 50 from the array (clDefault for an id no
    // row has), others from the dictionary, read from the table on the first
    // miss (NoLabelColor when no label has the id).
    TColor GetColor(int32_t ALabelID);

    // ---- IOptionsObserver: the labels of the provider's kind changed.
    void OptionsModified(TOptionsKinds AModifiedOptionsKinds) override;

private:
    // The hosted account's copy of the label rows; nullptr when the file keeps none.
    IDataSetSourcePtr CachedLabelRows() const;
    void LoadLabelColors(bool AFromCache);

    QString FLabelTableName;
    std::array<TColor, ArrayLabelCount> FLabelColors;
    QHash<int32_t, TColor> FLabelColorsEx;
    bool FObserving = false;
};
