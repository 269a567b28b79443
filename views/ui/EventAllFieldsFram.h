#pragma once

// The details pane of the Events page: importance, the start's date and
// time (or "All day" / "Multi-day"), the days left, subject and location,
// then the categories, creation and last modification times; the end's date
// and time rows (between location and categories) exist for stored layouts
// but never show.

#include "DateTimeCore.h"
#include "InfoAllFieldsFram.h"

#include <functional>

class TEventAllFieldsFrame : public TInfoAllFieldsFrame {
    Q_OBJECT
public:
    explicit TEventAllFieldsFrame(QWidget* AOwner = nullptr);

    static TDomainClass ClassGetInfoClass();
    TDomainClass GetInfoClass() const override { return ClassGetInfoClass(); }
    // Puts the pane in the details registry for events (replacing a
    // stand-in); Unregister takes it out again when it is the one there.
    static void Register();
    static void Unregister();

    bool IsRowInShowFieldRange(const TInfoFieldRow& ARow, const TField* AField) const override;

    // The moment "Days Left" counts from; now when empty.
    const std::function<TDateTime()>& OnGetCurrentTime() const { return FOnGetCurrentTime; }
    void SetOnGetCurrentTime(std::function<TDateTime()> AValue) { FOnGetCurrentTime = std::move(AValue); }

    // The rows' texts.
    QString grdAllFieldsStartTimePropertiesGetDisplayText() const;
    QString grdAllFieldsEndDatePropertiesGetDisplayText() const;
    QString grdAllFieldsEndTimePropertiesGetDisplayText() const;
    QString grdAllFieldsDaysLeftPropertiesGetDisplayText() const;

private:
    bool Times(TDateTime& AStart, TDateTime& AEnd) const;
    int AddRow(const QString& AName, const QString& AFieldName, const char* AKey, const char* ADefault,
               TInfoFieldEditorKind AKind, bool AEditable, std::function<QString()> AText = {});

    std::function<TDateTime()> FOnGetCurrentTime;
};
