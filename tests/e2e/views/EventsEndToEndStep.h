#pragma once

// The end-to-end steps of the events list: "EventsPage" (sample events: a
// labelled meeting, an all-day holiday, a two-day conference and a weekly
// series, on the Events page, with "EventsPage.cells.txt" listing each row's
// subject, time text and background), "EventsCardView" (the same page as
// cards, with "EventsCardView.cells.txt" listing each card's lines and
// background) and "OpenRecurringItem" (the question that opening a series
// asks).
void RegisterEventsEndToEndSteps();
