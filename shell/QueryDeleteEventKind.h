#pragma once

// The question asked before a repeating event is deleted from outside its
// editor (the reminder window): only the one occurrence, or the whole series.
// The record editors install the dialog that asks it; until one is installed
// asking raises EInvalidOperation.

#include <QString>

#include <functional>

enum class TDeleteEventKind { dekCancel, dekEventItem, dekEvent };

class TQueryDeleteEventKindForm {
public:
    TQueryDeleteEventKindForm() = delete;

    using TAsker = std::function<TDeleteEventKind(const QString& AEventName)>;

    // Asks about the event of that display name.
    static TDeleteEventKind Execute(const QString& AEventName);
    // Installs the asker (empty: none) and answers the one installed before.
    static TAsker SetAsker(TAsker AAsker);
};
