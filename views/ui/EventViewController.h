#pragma once

// The event list's commands: opening and deleting a repeating event ask
// whether the series or the occurrence the row shows is meant. Opening an
// occurrence hands its scheduled time to the editor as extra data; deleting
// one records it as a deleted occurrence of the stored series. A selection
// is confirmed once; each repeating event in it is still asked about.

#include "InfoViewController.h"

class TEvent;
class TEventViewDataSet;

class TEventViewController : public TInfoViewController {
public:
    using TInfoViewController::TInfoViewController;

    TEventViewDataSet* GetEventViewDataSet() const;
    void EditInfo(int32_t AFolderID) override;
    void DeleteInfo() override;

    // Registers the controller for the event kind.
    static void Register();

    // The occurrence a repeating event's row shows from the moment: the one
    // due at or after it, else the last one.
    static TDateTime OccurrenceTime(const TEvent& AEvent, TDateTime ACurrentTime);

private:
    TDateTime CurrentTime() const;
    void EditOne(int32_t AEventID, int32_t AFolderID);
    // False when the question was cancelled.
    bool DeleteOne(int32_t AEventID, bool AConfirmOneTime);
};
