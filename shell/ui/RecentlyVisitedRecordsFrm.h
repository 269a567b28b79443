#pragma once

// The Recently Visited Records window: one tab per record kind (info type ids
// 1 to 11), each filled with a TRecentlyVisitedRecordsFrame the first time it
// is shown. The window exists at most once (GetForm, FreeForm) and only while
// a data file is open; closing it only hides it.

#include "qvBaseFrm.h"

#include <cstdint>

class QTabWidget;
class TRecentlyVisitedRecordsFrame;

class TRecentlyVisitedRecordsForm : public TqvBaseForm {
    Q_OBJECT
public:
    TRecentlyVisitedRecordsForm(QWidget* AOwner, int32_t AInfoTypeID);
    ~TRecentlyVisitedRecordsForm() override;

    // The window, made on first use, on the tab of the kind (filled when it
    // is new); the caller shows it. nullptr, and nothing made, while no data
    // file is open.
    static TRecentlyVisitedRecordsForm* GetForm(int32_t AInfoTypeID);
    // Frees the window (nothing when there is none).
    static void FreeForm();
    // The window when it exists.
    static TRecentlyVisitedRecordsForm* Instance();

    // Makes the first tab of the kind the current one (nothing when it is).
    void SelectInfoType(int32_t AInfoTypeID);
    // The frame of the kind's tab; nullptr while the tab is not filled.
    TRecentlyVisitedRecordsFrame* FrameOf(int32_t AInfoTypeID) const;

    QTabWidget* pcMain() const { return FpcMain; }

protected:
    void EndLocalize() override;

private:
    void FillSheet(int AIndex);

    QTabWidget* FpcMain;
};
