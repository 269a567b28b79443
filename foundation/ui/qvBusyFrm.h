#pragma once

#include "qvBaseFrm.h"
#include "qvBusyProgress.h"

#include <QList>

#include <exception>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QTimer;

// The modal please-wait box: a text and a progress bar while one procedure
// runs; it closes when the procedure ends. The procedure reports progress
// through the class procedures, which act on the box being shown, and may
// split its work into nested sub-tasks with their own share of the bar.
class TqvBusyForm : public TqvBaseForm {
    Q_OBJECT
public:
    TqvBusyForm(QWidget* AOwner, const QString& AInfo, std::function<void()> AProc);
    ~TqvBusyForm() override;

    // Runs AProc in the box when AShowPredicate is absent or answers true,
    // else simply calls it. An error of AProc closes the box and reaches the
    // caller of Show.
    static void Show(QWidget* AOwner, const QString& AInfo, std::function<void()> AProc,
                     std::function<bool()> AShowPredicate = {});
    // Calls AProc for each element in order and advances the bar per element.
    template <class T>
    static void Show(QWidget* AOwner, const QString& AInfo, std::function<void(const T&)> AProc,
                     const QList<T>& AParams, std::function<bool()> AShowPredicate = {})
    {
        Show(
            AOwner, AInfo,
            [AProc, AParams] {
                const int count = static_cast<int>(AParams.size());
                for (int i = 0; i < count; ++i) {
                    AProc(AParams[i]);
                    UpdateProgress(i + 1, count);
                }
            },
            std::move(AShowPredicate));
    }

    // Progress of the box being shown; nothing while none is shown.
    static void StartSubTask(float APercent);
    static void EndSubTask();
    static void UpdateProgress(float APercent);
    static void UpdateProgress(int APosition, int AMax);
    // The box being shown; nullptr when none.
    static TqvBusyForm* Current();

    QLabel* lblInfo() const { return FInfo; }
    QProgressBar* pb() const { return FBar; }
    QTimer* tmr() const { return FTimer; }
    const TqvBusyProgress& Progress() const { return FProgress; }
    // Runs the procedure as the timer's first tick does and closes the box.
    void RunProcedure();
    // The error the procedure raised, if any.
    std::exception_ptr Error() const { return FError; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void SetInfo(const QString& AInfo);
    void SetPosition(int APosition);

    QLabel* FInfo;
    QProgressBar* FBar;
    QTimer* FTimer;
    std::function<void()> FProc;
    TqvBusyProgress FProgress;
    std::exception_ptr FError;
    bool FRan = false;
    bool FMayClose = false;
};
