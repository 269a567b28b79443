#pragma once

// The product's data mapper: it works on the open data file's connection of the
// calling thread. In cloud mode the record-kind and calendar rows live in the
// local companion file, so their mappers work there.
//
// RegisterXoMapperClasses makes it the default mapper and registers the mappers
// of the record kinds, calendars and view settings by their domain class names
// (the classes belong to the record model; a mapper is found by class name).
// The label and changed-occurrence mappers build on mapper bases of the record
// model and are registered there.

#include "qvDataMapperBase.h"

class TXoDataMapper : public TDataMapper {
    QV_DATA_MAPPER_CLASS(TXoDataMapper)
public:
    // Whether a domain class (or a parent of it) keeps its rows in the local
    // companion file in cloud mode.
    static bool IsCloudLocalClass(TDomainClass AClass);

protected:
    TqvConnectionBase* GetConn() override;
};

class TInfoTypeMapper : public TXoDataMapper {
    QV_DATA_MAPPER_CLASS(TInfoTypeMapper)
};

class TCalendarMapper : public TXoDataMapper {
    QV_DATA_MAPPER_CLASS(TCalendarMapper)
};

class TViewSettingMapper : public TXoDataMapper {
    QV_DATA_MAPPER_CLASS(TViewSettingMapper)
};

void RegisterXoMapperClasses();
