#pragma once

// The all-fields pane restricted to the user's own fields of one record kind:
// the custom-field page of a record editor. It has no rows of its own; the
// user's fields of the kind are added the first time it is shown or bound,
// in their display order, and nothing else (no creator row in a shared file).

#include "InfoAllFieldsFram.h"

class TInfoCustomFieldsFrameBase : public TInfoAllFieldsFrame {
    Q_OBJECT
public:
    explicit TInfoCustomFieldsFrameBase(QWidget* AOwner = nullptr);

protected:
    bool AddsCommonExtraRows() const override { return false; }
};

// The pane of the record class T (T::ClassType() answers its class).
template <class T> class TInfoCustomFieldsFrame : public TInfoCustomFieldsFrameBase {
public:
    using TInfoCustomFieldsFrameBase::TInfoCustomFieldsFrameBase;

    TDomainClass GetInfoClass() const override { return T::ClassType(); }
};
