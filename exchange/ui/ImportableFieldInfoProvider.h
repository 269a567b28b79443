#pragma once

// The fields a file's column may be mapped to when importing records of a
// kind: the kind's registered record-list page, made without owner only to be
// asked, answers (its table columns that let edit, the comment, the group, and
// the kind's own extra fields). A kind without page has none.

#include "ImportExportFieldInfo.h"

#include <cstdint>

class TImportableFieldInfoProvider : public IImportableFieldInfoProvider {
public:
    explicit TImportableFieldInfoProvider(int32_t AInfoTypeID) : FInfoTypeID(AInfoTypeID) {}

    void GetImportableFields(TFieldNameDisplayNamePairDynArray& AFields) override;

private:
    int32_t FInfoTypeID;
};
