#include "qvPasswordGenerator.h"

#include "StateKeepers.h"

#include <utility>

namespace {

TPasswordGeneratorOptionsLoader& Loader()
{
    static TPasswordGeneratorOptionsLoader loader;
    [[maybe_unused]] static const bool kept = KeepState(loader);
    return loader;
}

TPasswordGeneratorOptionsSaver& Saver()
{
    static TPasswordGeneratorOptionsSaver saver;
    [[maybe_unused]] static const bool kept = KeepState(saver);
    return saver;
}

} // namespace

void RegisterPasswordGeneratorOptionsLoader(TPasswordGeneratorOptionsLoader ALoader)
{
    Loader() = std::move(ALoader);
}

void RegisterPasswordGeneratorOptionsSaver(TPasswordGeneratorOptionsSaver ASaver)
{
    Saver() = std::move(ASaver);
}

TqvPasswordGeneratorOptions LoadPasswordGeneratorOptions()
{
    TqvPasswordGeneratorOptions options;
    if (Loader())
        Loader()(options);
    return options;
}

void SavePasswordGeneratorOptions(const TqvPasswordGeneratorOptions& AOptions)
{
    if (Saver())
        Saver()(AOptions);
}
