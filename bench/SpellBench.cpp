// bench-libs: editors_ui views_ui views shell_ui shell records_ui records datafiles_ui datafiles dataframework_ui dataframework resources foundation_ui foundation platform Firebird::fbclient Qt6::Widgets
// Spell-checking 20,000 words of a plain memo through the program's checker
// (word breaking, the options, the engine on the system's en_US dictionary),
// beside a bare Hunspell spell() loop over the same words. Goal: within 1.5x.

#include "BenchMain.h"
#include "qvAddictSpell.h"
#include "qvDialogAnswers.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <hunspell.hxx>

#include <memory>
#include <string>
#include <vector>

namespace {

const char* const Aff = "/usr/share/hunspell/en_US.aff";
const char* const Dic = "/usr/share/hunspell/en_US.dic";

QString GText;
std::vector<std::string> GWords;

void BuildText()
{
    const QStringList vocabulary = QStringLiteral(
        "the meeting starts early tomorrow morning and we will discuss the budget for next year while "
        "everyone brings their notes about travel plans customers suppliers and the quarterly report "
        "please remember to call your sister before the weekend because she wants to know about dinner")
                                       .split(QLatin1Char(' '));
    QStringList words;
    for (int i = 0; i < 20000; ++i)
        words << vocabulary.at(i % vocabulary.size());
    for (int i = 0; i < words.size(); ++i) {
        GText += words.at(i);
        GText += (i % 12 == 11) ? QStringLiteral(".\n") : QStringLiteral(" ");
        GWords.push_back(words.at(i).toStdString());
    }
}

void BM_CheckerMemo(benchmark::State& AState)
{
    TqvFunctionDialogAnswerer answerer;
    answerer.OnMessageBox = [](const TqvMessageBoxRequest&, TModalResult& AResult) {
        AResult = mrOk;
        return true;
    };
    TqvScopedDialogAnswerer scope(&answerer);
    QPlainTextEdit memo;
    memo.setPlainText(GText);
    TRVAddictSpell3* checker = TqvAddictSpell::Sole()->RVAddictSpell3();
    if (!checker->Engine()) {
        AState.SkipWithError("en_US is not installed");
        return;
    }
    for (auto _ : AState) {
        checker->CheckWinControl(&memo, TCheckType::ctAll);
        if (checker->ShowingDialogForm()) {
            checker->CancelCheck();
            AState.SkipWithError("a word was not known");
            break;
        }
    }
    AState.SetItemsProcessed(AState.iterations() * static_cast<int64_t>(GWords.size()));
}
BENCHMARK(BM_CheckerMemo)->Unit(benchmark::kMillisecond);

void BM_BareHunspell(benchmark::State& AState)
{
    Hunspell speller(Aff, Dic);
    for (auto _ : AState) {
        // the same work a bare caller does: break the text, spell each word
        const std::string text = GText.toStdString();
        int wrong = 0;
        std::string word;
        for (const char c : text) {
            if (c == ' ' || c == '.' || c == '\n') {
                if (!word.empty() && !speller.spell(word))
                    ++wrong;
                word.clear();
            } else {
                word += c;
            }
        }
        benchmark::DoNotOptimize(wrong);
    }
    AState.SetItemsProcessed(AState.iterations() * static_cast<int64_t>(GWords.size()));
}
BENCHMARK(BM_BareHunspell)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    return RunBenchProgram(argc, argv, TBenchApplication::Widgets, [] {
        BuildText();
        RunBenchmarks();
        TqvAddictSpell::FreeSole();
    });
}
