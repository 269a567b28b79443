#pragma once

// The product's data schema: the table prefix "T_", the field prefix "C_" and
// the fields checked before a record is saved (required folder and event
// fields, the 127-character limit of the stored secrets). Display names come
// from the texts of the current language; the definitions are built again when
// the language changes.

#include "qvDataSchema.h"
#include "qvMultiLang.h"

class TXoDataSchema : public TqvDataSchema, public IAppLanguageChangedListener {
public:
    TXoDataSchema();
    ~TXoDataSchema() override;

    void AppLanguageChanged() override;

    // The longest secret a record may store, in characters.
    static constexpr int32_t MaxPasswordLength = 127;

    // Registers the class as the schema singleton's.
    static void Register();

private:
    void BuildTableDefs();
};
