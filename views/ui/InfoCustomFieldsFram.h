#pragma once

// The all-fields pane restricted to the user's own fields of one record kind:
// an editor page places it where the kind's custom fields are edited. It has
// no rows of its own and none of the other rows every pane gets (the creator
// of a record in a shared file); a kind without custom fields shows an empty
// grid, so editors create the pane only when the kind has some.

#include "InfoAllFieldsFram.h"

template <class T> class TInfoCustomFieldsFrame : public TInfoAllFieldsFrame {
public:
    explicit TInfoCustomFieldsFrame(QWidget* AOwner = nullptr) : TInfoAllFieldsFrame(AOwner)
    {
        SetCustomFieldsOnly(true);
    }

    static TDomainClass ClassGetInfoClass() { return T::ClassType(); }
    TDomainClass GetInfoClass() const override { return ClassGetInfoClass(); }
    // Translated like the editor around it, never shown as English on its own.
    bool IsEnglishUI() const override { return false; }
};
