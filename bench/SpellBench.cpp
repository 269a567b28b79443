// bench-libs: editors_ui views_ui views shell_ui shell records_ui records datafiles_ui datafiles dataframework_ui dataframework resources foundation_ui foundation platform Firebird::fbclient Qt6::Widgets
//
// Spell-checking a plain memo of 20,000 words through the program's checker
// (word breaking, the options, the engine on the system's en_US dictionary),
// beside a bare Hunspell loop over the same text: the text converted to UTF-8
// once, split at blanks and punctuation, spell() on every word. Two texts,
// both made of the dictionary's own words (letters only, one lower-case
// letter at least, so that the checker's options skip none of them):
//   /0 prose: sentences of words drawn with natural frequencies (a word's
//      chance falls as one over its rank: a few words make up much of the
//      text, most appear once or not at all), capitalised at the start, with
//      commas, full stops and paragraphs, and about one word in a thousand
//      misspelt (two letters swapped);
//   /1 distinct: 20,000 different words, none repeated, all correct.
// At each misspelt word the checker stops; the benchmark answers Ignore at
// once (the dialog's suggestions are the engine's work, the same for any
// caller) and both sides must find the same number of misspelt words.
// Compare BM_Checker/N with BM_BareHunspell/N, interleaved, in a Release
// build; the aim is within 1.5x on both texts.

#include "BenchMain.h"
#include "qvAddictSpell.h"
#include "qvDialogAnswers.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <hunspell.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const Aff = "/usr/share/hunspell/en_US.aff";
const char* const Dic = "/usr/share/hunspell/en_US.dic";

constexpr int kWords = 20000;

struct TText {
    QString Text;
    int Misspelt = 0;
};
TText GTexts[2];

// The dictionary's words that the speller takes as they are, in an order of
// their own (the seed is fixed, so every run sees the same texts).
std::vector<std::string> Vocabulary(Hunspell& ASpeller, std::mt19937& ARandom)
{
    QFile file(QString::fromLatin1(Dic));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<std::string> words;
    file.readLine(); // the count
    while (!file.atEnd()) {
        QByteArray line = file.readLine().trimmed();
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0)
            line.truncate(slash);
        const bool letters =
            !line.isEmpty() && std::all_of(line.begin(), line.end(), [](char c) { return std::isalpha(uchar(c)); });
        const bool lower = std::any_of(line.begin(), line.end(), [](char c) { return std::islower(uchar(c)); });
        if (letters && lower && ASpeller.spell(line.toStdString()))
            words.push_back(line.toStdString());
    }
    std::shuffle(words.begin(), words.end(), ARandom);
    return words;
}

// A misspelling of the word: two neighbouring letters swapped, so that the
// speller rejects it; the word itself when no swap does.
std::string Misspelt(Hunspell& ASpeller, const std::string& AWord)
{
    for (size_t i = 1; i + 2 < AWord.size(); ++i) {
        std::string wrong = AWord;
        std::swap(wrong[i], wrong[i + 1]);
        if (wrong != AWord && !ASpeller.spell(wrong))
            return wrong;
    }
    return AWord;
}

// The words a bare caller rejects: the text split at blanks and punctuation.
int WrongWords(Hunspell& ASpeller, const std::string& AText)
{
    int wrong = 0;
    std::string word;
    for (const char c : AText) {
        if (c == ' ' || c == '.' || c == ',' || c == '\n') {
            if (!word.empty() && !ASpeller.spell(word))
                ++wrong;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty() && !ASpeller.spell(word))
        ++wrong;
    return wrong;
}

TText Compose(Hunspell& ASpeller, std::mt19937& ARandom, const std::vector<std::string>& AWords, bool AMisspell)
{
    TText result;
    std::string text;
    std::uniform_int_distribution<int> sentence(6, 22);
    std::uniform_int_distribution<int> paragraph(3, 7);
    std::uniform_int_distribution<int> chance(0, 999);
    int left = sentence(ARandom);
    int sentences = paragraph(ARandom);
    bool start = true;
    for (size_t i = 0; i < AWords.size(); ++i) {
        std::string word = AWords[i];
        if (AMisspell && word.size() >= 5 && chance(ARandom) == 0) {
            const std::string wrong = Misspelt(ASpeller, word);
            word = wrong;
        }
        if (start)
            word[0] = char(std::toupper(uchar(word[0])));
        text += word;
        start = --left == 0;
        if (i + 1 == AWords.size()) {
            text += '.';
        } else if (start) {
            left = sentence(ARandom);
            text += '.';
            if (--sentences == 0) {
                sentences = paragraph(ARandom);
                text += '\n';
            } else {
                text += ' ';
            }
        } else {
            text += chance(ARandom) < 80 ? ", " : " ";
        }
    }
    result.Text = QString::fromStdString(text);
    result.Misspelt = WrongWords(ASpeller, text);
    return result;
}

void BuildTexts()
{
    Hunspell speller(Aff, Dic);
    std::mt19937 random(20261216);
    const std::vector<std::string> vocabulary = Vocabulary(speller, random);
    if (vocabulary.size() < size_t(kWords))
        return;
    // prose: a word's chance is one over its rank
    std::vector<double> weights(vocabulary.size());
    for (size_t i = 0; i < weights.size(); ++i)
        weights[i] = 1.0 / double(i + 1);
    std::discrete_distribution<size_t> rank(weights.begin(), weights.end());
    std::vector<std::string> prose;
    for (int i = 0; i < kWords; ++i)
        prose.push_back(vocabulary[rank(random)]);
    GTexts[0] = Compose(speller, random, prose, true);
    // distinct: the first words of the shuffled dictionary
    GTexts[1] =
        Compose(speller, random, std::vector<std::string>(vocabulary.begin(), vocabulary.begin() + kWords), false);
}

void BM_Checker(benchmark::State& AState)
{
    const TText& text = GTexts[AState.range(0)];
    TqvFunctionDialogAnswerer answerer;
    answerer.OnMessageBox = [](const TqvMessageBoxRequest&, TModalResult& AResult) {
        AResult = mrOk;
        return true;
    };
    TqvScopedDialogAnswerer scope(&answerer);
    QPlainTextEdit memo;
    memo.setPlainText(text.Text);
    TRVAddictSpell3* checker = TqvAddictSpell::Sole()->RVAddictSpell3();
    if (text.Text.isEmpty() || !checker->Engine()) {
        AState.SkipWithError("en_US is not installed");
        return;
    }
    // Answered before the dialog reads the word: the next word is looked for
    // at once, from inside the signal.
    int misspelt = 0;
    const QMetaObject::Connection answer =
        QObject::connect(checker, &TRVAddictSpell3::CurrentWordChanged, checker, [&misspelt, checker] {
            ++misspelt;
            checker->Ignore();
        });
    for (auto _ : AState) {
        misspelt = 0;
        checker->CheckWinControl(&memo, TCheckType::ctAll);
        // the dialog of the check goes
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (checker->InSequenceChecking() || misspelt != text.Misspelt) {
            checker->CancelCheck();
            AState.SkipWithError("the check did not find the misspelt words");
            break;
        }
    }
    QObject::disconnect(answer);
    AState.counters["misspelt"] = text.Misspelt;
    AState.SetItemsProcessed(AState.iterations() * kWords);
}
BENCHMARK(BM_Checker)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BareHunspell(benchmark::State& AState)
{
    const TText& text = GTexts[AState.range(0)];
    Hunspell speller(Aff, Dic);
    for (auto _ : AState) {
        // the same work a bare caller does: convert the text, break it, spell each word
        if (WrongWords(speller, text.Text.toStdString()) != text.Misspelt) {
            AState.SkipWithError("the loop did not find the misspelt words");
            break;
        }
    }
    AState.SetItemsProcessed(AState.iterations() * kWords);
}
BENCHMARK(BM_BareHunspell)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    return RunBenchProgram(argc, argv, TBenchApplication::Widgets, [] {
        BuildTexts();
        RunBenchmarks();
        TqvAddictSpell::FreeSole();
    });
}
