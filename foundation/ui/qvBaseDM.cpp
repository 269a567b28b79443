#include "qvBaseDM.h"

TqvBaseDataModule::TqvBaseDataModule(QObject* AOwner) : QObject(AOwner) {}

TqvBaseDataModule::~TqvBaseDataModule() = default;

void TqvBaseDataModule::AfterConstruction()
{
    if (FConstructed)
        return;
    FConstructed = true;
    Localize();
}

void TqvBaseDataModule::Localize() {}
