// bench-libs: foundation
//
// Reading all 557 product texts through the text store with a language file
// loaded (each read asks the engine, which looks the key up in the file's
// section "Strings" and turns "{CrLf}" into line breaks), against a bare QHash
// lookup of the same keys with the same replacement. The engine works in a
// temporary folder; nothing of the user's is read or written.

#include "BenchMain.h"
#include "XoMultiLang.h"
#include "qvMultiLang.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QHash<QString, QString>& BareTexts()
{
    static QHash<QString, QString> texts;
    return texts;
}

void BM_BareHashLookup(benchmark::State& AState)
{
    const QHash<QString, QString>& texts = BareTexts();
    for (auto _ : AState) {
        for (int i = 0; i < TXoRSStore::Count(); ++i) {
            QString text = texts.value(QString::fromLatin1(TXoRSStore::Entries()[i].Key).toCaseFolded(),
                                       QString::fromUtf8(TXoRSStore::Entries()[i].Default));
            text.replace(QStringLiteral("{CrLf}"), QStringLiteral("\r\n"));
            benchmark::DoNotOptimize(text);
        }
    }
    AState.SetItemsProcessed(AState.iterations() * TXoRSStore::Count());
}

void BM_TextStore(benchmark::State& AState)
{
    TXoRSStore* store = TXoRSStore::Sole();
    for (auto _ : AState) {
#define XO_TEXT(AProperty, AKey, ADefault) benchmark::DoNotOptimize(store->AProperty());
#include "texts/XoStrings.def"
#undef XO_TEXT
    }
    AState.SetItemsProcessed(AState.iterations() * TXoRSStore::Count());
}

} // namespace

BENCHMARK(BM_BareHashLookup);
BENCHMARK(BM_TextStore);

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    return RunBenchProgram(argc, argv, TBenchApplication::Core, [&home] {
        TqvMultiLang::SetLanguagePath(home.filePath(QStringLiteral("Language")));
        QString text = QStringLiteral("[General]\r\nLangID=07\r\n[Strings]\r\n");
        for (int i = 0; i < TXoRSStore::Count(); ++i) {
            const QString key = QString::fromLatin1(TXoRSStore::Entries()[i].Key);
            const QString value = QStringLiteral("Text of %1{CrLf}second line").arg(key);
            text += key + QLatin1Char('=') + value + QStringLiteral("\r\n");
            BareTexts().insert(key.toCaseFolded(), value);
        }
        QFile file(TqvMultiLang::LanguagePath() + QStringLiteral("German.lng"));
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the language file");
        file.write(text.toUtf8());
        file.close();
        TqvMultiLang::Sole()->Localize(QStringLiteral("German.lng"), true);
        RunBenchmarks();
    });
}
