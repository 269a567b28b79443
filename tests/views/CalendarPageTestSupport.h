#pragma once

// The calendar page as the main window makes it (through the page registry),
// shown at 1000 x 700 with its first layout done. The caller's holder owns it.

#include "CalendarFrm.h"
#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "WorkPageFormRegistry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>

inline TCalendarForm& ShowCalendarPage(std::unique_ptr<QWidget>& AHolder)
{
    TWorkPageFormClass pageClass = TWorkPageFormRegistry::GetWorkPageFormClass(QStringLiteral("TCalendarForm"));
    AHolder.reset(pageClass->CreateWorkPage(nullptr)->WorkPageWidget());
    AHolder->resize(1000, 700);
    AHolder->show();
    QApplication::processEvents();
    auto* form = dynamic_cast<TCalendarForm*>(AHolder.get());
    EXPECT_NE(form, nullptr) << "the page factory makes the calendar page";
    return *form;
}

// The same, opening in the view kind saved in the file's options.
inline TCalendarForm& ShowCalendarPage(std::unique_ptr<QWidget>& AHolder, TCalendarViewKind ASavedKind)
{
    TFileOptions::Sole()->GeneralFileOptionsObj()->SetCalendarViewKind(ASavedKind);
    return ShowCalendarPage(AHolder);
}
