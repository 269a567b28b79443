#pragma once

// The frame of a record kind's quick filter, docked into the navigator pane:
// it owns the filter object, shows its settings in controls, hands the
// filter's condition to the navigator when the user changes a control, and
// stores and restores the settings as XML of the filter's published
// properties. A registry maps a record class (by its class name) to the
// frame class of its filter.

#include "InfoObject.h"
#include "InfoViewFilter.h"
#include "qvBaseFram.h"

#include <functional>
#include <memory>

class TOnChangedEventManager;
class TInfoViewFilterFrame;

// Makes a frame of a filter frame class (constructed and initialised).
using TInfoViewFilterFrameClass = std::function<TInfoViewFilterFrame*(QWidget* AOwner)>;
// Receives the filter's condition after the user changed it.
using TInfoViewFilterChanged = std::function<void(const QString& AFilterAsSQL)>;

class TInfoViewFilterFrame : public TqvBaseFrame {
    Q_OBJECT
public:
    ~TInfoViewFilterFrame() override;

    // Constructs a frame of class T and initialises it (the change-event
    // manager and the filter object), which needs the finished object.
    template <class T> static T* Create(QWidget* AOwner = nullptr)
    {
        T* frame = new T(AOwner);
        frame->AfterConstruction();
        frame->InitializeFilter();
        return frame;
    }
    template <class T> static TInfoViewFilterFrameClass FrameClass()
    {
        return [](QWidget* AOwner) -> TInfoViewFilterFrame* { return Create<T>(AOwner); };
    }

    // ---- The registry by record class name. A second registration of a
    // class replaces the first.
    static void RegisterInfoViewFilterFrame(TInfoClass AInfoClass, const TInfoViewFilterFrameClass& AFrameClass);
    static void RegisterInfoViewFilterFrame(const QString& AInfoClassName,
                                            const TInfoViewFilterFrameClass& AFrameClass);
    // Empty when the class has none.
    static TInfoViewFilterFrameClass GetInfoViewFilterFrameClass(TInfoClass AInfoClass);
    static TInfoViewFilterFrameClass GetInfoViewFilterFrameClass(const QString& AInfoClassName);
    // Takes a registration back (a test).
    static void UnRegisterInfoViewFilterFrame(const QString& AInfoClassName);

    void GetFilterAsSQL(QString& ASQL) const;
    QString GetFilterAsSQL() const;
    // The filter's settings as XML (root element named after the filter's class).
    void GetFilterInfo(QString& AXml) const;
    QString GetFilterInfo() const;
    // Reads stored settings into the filter and shows them, without raising
    // the change. Text that is empty, not well-formed, or holds a value the
    // filter's enumerations do not have is unreadable: the filter keeps its
    // settings, and the controls are still reset from it.
    void SetFilterInfo(const QString& AXml);

    const TInfoViewFilterChanged& OnFilterChanged() const { return FOnFilterChanged; }
    void SetOnFilterChanged(TInfoViewFilterChanged AValue) { FOnFilterChanged = std::move(AValue); }

    TInfoViewFilter* InfoViewFilter() const { return FInfoViewFilter.get(); }
    TOnChangedEventManager& OnChangedEventManager() const { return *FOnChangedEventManager; }

    // The height the frame needs when docked into the navigator.
    virtual int GetBestFixHeight() = 0;

    // True when the stored text can be read into a filter of this frame.
    bool IsReadableFilterInfo(const QString& AXml) const;

protected:
    explicit TInfoViewFilterFrame(QWidget* AOwner = nullptr);

    // Hands the frame's radio buttons, check boxes and editors to the manager.
    virtual void InitOnChangedEventManager(TOnChangedEventManager& AManager);
    // A new filter object of the frame's filter class.
    virtual std::unique_ptr<TInfoViewFilter> CreateInfoViewFilter() = 0;
    // Sets the controls from the current filter.
    virtual void UpdateCtrlsFromFilter() = 0;
    // For descendants, when the user changed a control: hands the condition to
    // the handler when one is set.
    void FilterChanged();

private:
    void InitializeFilter();

    std::unique_ptr<TOnChangedEventManager> FOnChangedEventManager;
    std::unique_ptr<TInfoViewFilter> FInfoViewFilter;
    TInfoViewFilterChanged FOnFilterChanged;
};
