#pragma once

#include "qvMultiLang.h"

#include <QObject>

// The base of the program's data modules (objects that hold actions, menus
// and other non-visual parts): localised when construction is complete.
class TqvBaseDataModule : public QObject, public IqvLocalizable {
    Q_OBJECT
public:
    explicit TqvBaseDataModule(QObject* AOwner = nullptr);
    ~TqvBaseDataModule() override;

    template <class T, class... TArgs> static T* Create(TArgs&&... AArgs)
    {
        T* module = new T(std::forward<TArgs>(AArgs)...);
        module->AfterConstruction();
        return module;
    }
    void AfterConstruction();
    bool Constructed() const { return FConstructed; }
    // Translates the module's actions and menus now through the language
    // engine (which does this again on every language switch).
    void Localize();
    TqvLocalizableKind LocalizableKind() const override { return TqvLocalizableKind::DataModule; }
    QString LangSectionName() const override;

private:
    bool FConstructed = false;
};
