#pragma once

// Notes are stored by the record mapper as it is.

#include "InfoObjectMapper.h"

class TNoteMapper : public TInfoObjectMapper {
    QV_DATA_MAPPER_CLASS(TNoteMapper)
};
