#pragma once

// Diary entries are stored by the record mapper as it is.

#include "InfoObjectMapper.h"

class TDiaryMapper : public TInfoObjectMapper {
    QV_DATA_MAPPER_CLASS(TDiaryMapper)
};
