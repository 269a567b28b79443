#pragma once

// The library's text store, declared apart from the language engine
// (qvMultiLang) so that the text, file and general utilities, which the engine
// itself uses, can show the library's texts. The store is part of the engine:
// its texts are read from the current language file, and its members are
// defined in qvMultiLang.cpp.

#include "DialogTypes.h"

#include <QString>

// The library's texts. Each text is a method named like its key (MsgDlgYesToAll
// reads the key "YesToAll"); nothing is cached, so a language switch takes
// effect at the next read.
class TqvRSStore {
public:
    static TqvRSStore* Sole(bool ACreate = true);

#define QV_TEXT(AProperty, AKey, ADefault) QString AProperty() const;
#include "texts/qvStrings.def"
#undef QV_TEXT

    // The caption of a message-dialog button; "" for mbClose.
    QString GetMsgDlgBtnCaptions(TMsgDlgBtn AMsgDlgBtn) const;

    struct TEntry {
        const char* Property;
        const char* Key;
        const char* Default;
    };
    // The table behind the texts, in its order.
    static const TEntry* Entries();
    static int Count();
};
