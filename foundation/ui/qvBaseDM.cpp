/*
 * Keeps a data module registered with the language engine for its whole life, and localises it
 * once the derived constructors have finished, since a virtual call made earlier would not reach
 * their overrides.
 */
#include "qvBaseDM.h"

TqvBaseDataModule::TqvBaseDataModule(QObject* AOwner) : QObject(AOwner)
{
    TqvMultiLang::Sole()->RegisterLocalizable(this);
}

TqvBaseDataModule::~TqvBaseDataModule()
{
    if (TqvMultiLang* engine = TqvMultiLang::Sole(false))
        engine->UnRegisterLocalizable(this);
}

QString TqvBaseDataModule::LangSectionName() const
{
    return QString::fromLatin1(metaObject()->className());
}

void TqvBaseDataModule::AfterConstruction()
{
    if (FConstructed)
        return;
    // Set before localising, so a call made from within Localize() returns at once.
    FConstructed = true;
    Localize();
}

void TqvBaseDataModule::Localize()
{
    TqvMultiLang::Sole()->Localize(this, false);
}

#include "moc_qvBaseDM.cpp"
