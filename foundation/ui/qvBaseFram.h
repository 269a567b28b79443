#pragma once

#include "qvMultiLang.h"

#include <QFrame>
#include <QPointer>
#include <QString>

class QScrollBar;
class TqvScrollingWinControlContainer;

class IqvScrollingWinControlContainer;

// A control whose content a container scrolls with its own scroll bar.
class IqvScrollingWinControl {
public:
    virtual ~IqvScrollingWinControl() = default;
    // The scrolling control itself.
    virtual QWidget* GetScrollingWinControl() = 0;
    // The hosting container; nullptr detaches.
    virtual void SetContainer(IqvScrollingWinControlContainer* AContainer) = 0;
};

// A container that scrolls a hosted control's content.
class IqvScrollingWinControlContainer {
public:
    virtual ~IqvScrollingWinControlContainer() = default;
    // Recomputes the content height and the scroll bar.
    virtual void UpdateScrollRange() = 0;
    // Scrolls by the wheel's steps (a wheel or scroll request of the content).
    virtual void ScrollBy(int APixels) = 0;
    virtual int GetCurrPosition() const = 0;
    virtual int GetActualRange() const = 0;
    virtual void SetControl(IqvScrollingWinControl* AControl) = 0;
};

// The base of the program's frames: localisation when construction is
// complete and on each language switch, its own pixels per inch with
// rescaling to the form it is placed on, font propagation, and hosting by a
// scrolling container.
class TqvBaseFrame : public QFrame, public IqvScrollingWinControl, public IqvLocalizable {
    Q_OBJECT
public:
    // AParent is the widget the frame sits in; without one the owner.
    explicit TqvBaseFrame(QWidget* AOwner = nullptr, QWidget* AParent = nullptr);
    ~TqvBaseFrame() override;

    template <class T, class... TArgs> static T* Create(TArgs&&... AArgs)
    {
        T* frame = new T(std::forward<TArgs>(AArgs)...);
        frame->AfterConstruction();
        return frame;
    }
    void AfterConstruction();
    void Localize();

    bool HasLocalizedInfo() const { return FHasLocalizedInfo; }
    // IqvLocalizable: a frame, translated from the section of its class name.
    TqvLocalizableKind LocalizableKind() const override { return TqvLocalizableKind::Frame; }
    QString LangSectionName() const override;
    void SetHasLocalizedInfo(bool AValue) override { FHasLocalizedInfo = AValue; }
    // 96 until the first rescaling.
    int PixelsPerInch() const override { return FPixelsPerInch > 0 ? FPixelsPerInch : 96; }
    // Rescales from D to M pixels per inch; the same request twice is done once.
    void ChangeScale(int M, int D);

    virtual QWidget* GetBarManager() { return nullptr; }
    virtual void ScaleChanged(int AOldPPI, int ANewPPI);
    virtual void FontChanged() {}
    virtual bool AllowSkin() { return true; }
    void BeginLocalize() override;
    // Assigns the language's general font, then checks for a changed font.
    void EndLocalize() override;
    bool IsEnglishUI() const override { return !FHasLocalizedInfo; }
    void CheckFontChanged();

    // IqvScrollingWinControl
    QWidget* GetScrollingWinControl() override { return this; }
    void SetContainer(IqvScrollingWinControlContainer* AContainer) override { FContainer = AContainer; }
    IqvScrollingWinControlContainer* Container() const { return FContainer; }

    int ScaleChangedCount() const { return FScaleChangedCount; }

protected:
    bool event(QEvent* AEvent) override;
    void RememberFont();

private:
    void ParentChanged();

    bool FConstructed = false;
    int FPixelsPerInch = 0;
    int FLastChangeScaleM = 0;
    int FLastChangeScaleD = 0;
    bool FHasLocalizedInfo = false;
    QString FLastFontName;
    int FLastFontHeight = 0;
    IqvScrollingWinControlContainer* FContainer = nullptr;
    int FScaleChangedCount = 0;
};

// A panel that scrolls a hosted frame's content with a vertical scroll bar of
// its own (skinned like the rest) instead of the frame's scroll bars.
class TqvScrollingWinControlContainer : public QFrame, public IqvScrollingWinControlContainer {
    Q_OBJECT
public:
    explicit TqvScrollingWinControlContainer(QWidget* AOwner = nullptr, IqvScrollingWinControl* AControl = nullptr);
    ~TqvScrollingWinControlContainer() override;

    void UpdateScrollRange() override;
    void ScrollBy(int APixels) override;
    int GetCurrPosition() const override { return FCurrPosition; }
    int GetActualRange() const override { return FActualRange; }
    void SetControl(IqvScrollingWinControl* AControl) override;
    IqvScrollingWinControl* Control() const { return FqvControl; }
    QScrollBar* ScrollBar() const { return FScrollBar; }
    // The content height of the hosted control.
    int ContentHeight() const;
    // Sets the range and the bar (see TqvScrollBarState).
    void SetRange(int AMax);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void PlaceControl();
    void ScrollTo(int APosition);
    void BarMoved(int APosition);

    IqvScrollingWinControl* FqvControl = nullptr;
    QPointer<QWidget> FControl;
    QScrollBar* FScrollBar = nullptr;
    int FCurrPosition = 0;
    int FActualRange = 0;
    int FLockScrollBarCount = 0;
};
