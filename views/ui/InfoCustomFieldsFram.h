#pragma once

// The all-fields pane restricted to the user's own fields of one record kind:
// an editor page places it where the kind's custom fields are edited. It has
// no rows of its own and none of the other rows every pane gets (the creator
// of a record in a shared file), and it keeps no row-header width of its own
// (the kind's all-fields pane owns that setting); a kind without custom
// fields shows an empty grid, so editors create the pane only when the kind
// has some.

#include "InfoAllFieldsFram.h"

class TInfoCustomFieldsFrameBase : public TInfoAllFieldsFrame {
    Q_OBJECT
public:
    explicit TInfoCustomFieldsFrameBase(QWidget* AOwner = nullptr);

    // Translated like the editor around it, never shown as English on its own.
    bool IsEnglishUI() const override { return false; }
};

// The pane of the record class T (T::ClassType() answers its class).
template <class T> class TInfoCustomFieldsFrame : public TInfoCustomFieldsFrameBase {
public:
    using TInfoCustomFieldsFrameBase::TInfoCustomFieldsFrameBase;

    static TDomainClass ClassGetInfoClass() { return T::ClassType(); }
    TDomainClass GetInfoClass() const override { return ClassGetInfoClass(); }
};
