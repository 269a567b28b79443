/*
 * Walks through the words of a text control and stops at each one the dictionary does not accept.
 * CheckWinControl turns the check type into a queue of ranges and calls Advance, which returns as
 * soon as a word needs the user. The dialog answers through Ignore, Change, Add or Undo, and each
 * of these moves FPos and calls Advance again until Finish ends the check. FGeneration goes up at
 * each start and end, so code that resumes after a modal dialog can tell that its check is over.
 * The dictionary engine is loaded on first use and dropped when a setting it depends on changes.
 */
#include "qvSpellChecker.h"

#include "IniFiles.h"
#include "qvMsgBoxUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cstring>

namespace {

const QString SettingsSection = QStringLiteral("Settings");

QTextDocument* DocumentOf(QWidget* AControl)
{
    if (auto* edit = qobject_cast<QTextEdit*>(AControl))
        return edit->document();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(AControl))
        return edit->document();
    return nullptr;
}

// A whitespace-delimited token that is an address: "scheme://...", "www....",
// or a mail address.
bool IsInternetToken(QStringView AToken)
{
    if ((AToken.contains(u':') && AToken.contains(u"://")) || AToken.startsWith(u"www.", Qt::CaseInsensitive))
        return true;
    if (!AToken.contains(u'@'))
        return false;
    // Punctuation after a mail address belongs to the sentence and would fail the match, which
    // runs to the end of the token. The view is shortened, not the text.
    while (!AToken.isEmpty() && QStringView(u".,;:!?)]}>\"'").contains(AToken.back()))
        AToken.chop(1);
    static const QRegularExpression mail(QStringLiteral(R"(^[\w.+-]+@[\w-]+(\.[\w-]+)+$)"));
    return mail.match(AToken.toString()).hasMatch();
}

// The same characters, compared as memory (a check compares the whole text
// at every word it stops at).
bool SameText(const QString& AText, const QString& AOther)
{
    return AText.size() == AOther.size() &&
           std::memcmp(AText.constData(), AOther.constData(), static_cast<size_t>(AText.size()) * sizeof(QChar)) == 0;
}

// Ends the context a word is shown in: paragraph, line and table edges.
bool IsBreak(QChar AChar)
{
    return AChar == QChar::ParagraphSeparator || AChar == QChar::LineSeparator || AChar == QLatin1Char('\n') ||
           AChar.unicode() == 0xFDD0 || AChar.unicode() == 0xFDD1;
}

} // namespace

TRVAddictSpell3::TRVAddictSpell3(QObject* AOwner) : QObject(AOwner)
{
    setObjectName(QStringLiteral("RVAddictSpell3"));
}

TRVAddictSpell3::~TRVAddictSpell3()
{
    // A dialog can still be open when the checker goes. It is deleted at once, because it was
    // given a pointer to this object.
    if (FDialog)
        delete FDialog.data();
}

void TRVAddictSpell3::SetDictionaryFolder(const QString& AValue)
{
    FDictionaryFolder = AValue;
    ResetEngine();
}

void TRVAddictSpell3::SetLearnedWordsFile(const QString& AValue)
{
    FLearnedWordsFile = AValue;
    ResetEngine();
}

void TRVAddictSpell3::SetConfigFile(const QString& AValue)
{
    FConfigFile = AValue;
    ResetEngine();
}

QStringList& TRVAddictSpell3::SystemDictionaryFolders()
{
    static QStringList folders = {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell/dicts")};
    return folders;
}

void TRVAddictSpell3::SetUILanguage(TSpellUILanguage AValue)
{
    if (FUILanguage == AValue)
        return;
    // An explicitly chosen dictionary does not depend on the interface language, so the loaded
    // engine is kept then.
    FUILanguage = AValue;
    // the default dictionary follows the interface language
    if (Options().Dictionary.isEmpty())
        ResetEngine();
}

// Reads the settings file on each call. A key that is absent keeps the default of TSpellOptions,
// and without a file name all defaults are returned. A check works on the copy in FCheckOptions,
// so it does not read the file at each word.
TSpellOptions TRVAddictSpell3::Options() const
{
    TSpellOptions options;
    if (FConfigFile.isEmpty())
        return options;
    TIniFile ini(FConfigFile);
    options.Dictionary = ini.ReadString(SettingsSection, QStringLiteral("Dictionary"), QString()).trimmed();
    options.IgnoreUpperCase = ini.ReadBool(SettingsSection, QStringLiteral("IgnoreUpperCase"), options.IgnoreUpperCase);
    options.IgnoreNumbers = ini.ReadBool(SettingsSection, QStringLiteral("IgnoreNumbers"), options.IgnoreNumbers);
    options.IgnoreInternet = ini.ReadBool(SettingsSection, QStringLiteral("IgnoreInternet"), options.IgnoreInternet);
    options.CountWords = ini.ReadBool(SettingsSection, QStringLiteral("CountWords"), options.CountWords);
    return options;
}

void TRVAddictSpell3::SetOptions(const TSpellOptions& AValue)
{
    if (FConfigFile.isEmpty())
        return;
    // The name in use is taken before the file is written, as ChosenDictionary reads that same
    // file. Without an engine a reset is made even for an unchanged name, so that the next use
    // tries again, for instance after the dictionary files were put in place.
    const QString oldDictionary = ChosenDictionary();
    QDir().mkpath(QFileInfo(FConfigFile).absolutePath());
    TIniFile ini(FConfigFile);
    ini.WriteString(SettingsSection, QStringLiteral("Dictionary"), AValue.Dictionary);
    ini.WriteBool(SettingsSection, QStringLiteral("IgnoreUpperCase"), AValue.IgnoreUpperCase);
    ini.WriteBool(SettingsSection, QStringLiteral("IgnoreNumbers"), AValue.IgnoreNumbers);
    ini.WriteBool(SettingsSection, QStringLiteral("IgnoreInternet"), AValue.IgnoreInternet);
    ini.WriteBool(SettingsSection, QStringLiteral("CountWords"), AValue.CountWords);
    if (ChosenDictionary() != oldDictionary || !FEngine)
        ResetEngine();
}

QStringList TRVAddictSpell3::DictionaryNamesOf(TSpellUILanguage ALanguage)
{
    using L = TSpellUILanguage;
    // Names stand in order of preference. Each language yields at least one, which
    // ChosenDictionary relies on when it takes the first.
    switch (ALanguage) {
    case L::ltAfrikaans: return {QStringLiteral("af_ZA")};
    case L::ltBrPort: return {QStringLiteral("pt_BR"), QStringLiteral("pt_PT")};
    case L::ltCatalan: return {QStringLiteral("ca_ES"), QStringLiteral("ca")};
    case L::ltCzech: return {QStringLiteral("cs_CZ")};
    case L::ltDanish: return {QStringLiteral("da_DK")};
    case L::ltDutch: return {QStringLiteral("nl_NL"), QStringLiteral("nl")};
    case L::ltEstonian: return {QStringLiteral("et_EE")};
    case L::ltFrench: return {QStringLiteral("fr_FR"), QStringLiteral("fr")};
    case L::ltGerman: return {QStringLiteral("de_DE"), QStringLiteral("de_DE_frami")};
    case L::ltHebrew: return {QStringLiteral("he_IL")};
    case L::ltHungarian: return {QStringLiteral("hu_HU")};
    case L::ltItalian: return {QStringLiteral("it_IT")};
    case L::ltNorwegianBok: return {QStringLiteral("nb_NO")};
    case L::ltPolish: return {QStringLiteral("pl_PL")};
    case L::ltRussian: return {QStringLiteral("ru_RU")};
    case L::ltSerbianCyr: return {QStringLiteral("sr_RS"), QStringLiteral("sr")};
    case L::ltSerbianLat: return {QStringLiteral("sr_Latn_RS"), QStringLiteral("sr-Latn")};
    case L::ltSpanish: return {QStringLiteral("es_ES"), QStringLiteral("es")};
    case L::ltSwedish: return {QStringLiteral("sv_SE")};
    case L::ltEnglish: break;
    }
    return {QStringLiteral("en_US"), QStringLiteral("en_GB")};
}

QStringList TRVAddictSpell3::AvailableDictionaries() const
{
    QStringList folders;
    if (!FDictionaryFolder.isEmpty())
        folders << FDictionaryFolder;
    folders << SystemDictionaryFolders();
    QStringList names;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        // A dictionary counts only with both its files, the word list and the affix file of the
        // same base name. One name can be found in several folders, so duplicates are removed at
        // the end.
        for (const QFileInfo& dic : dir.entryInfoList({QStringLiteral("*.dic")}, QDir::Files | QDir::Readable))
            if (QFileInfo(dir.filePath(dic.completeBaseName() + QStringLiteral(".aff"))).isFile())
                names << dic.completeBaseName();
    }
    names.sort(Qt::CaseInsensitive);
    names.removeDuplicates();
    return names;
}

// The user's choice wins even when its files are absent; Engine then finds nothing and the check
// opens the options. Otherwise the first installed name for the interface language is taken: with
// only en_GB installed, English gives en_GB. With none installed the first wanted name is
// returned.
QString TRVAddictSpell3::ChosenDictionary() const
{
    const QString chosen = Options().Dictionary;
    if (!chosen.isEmpty())
        return chosen;
    const QStringList available = AvailableDictionaries();
    const QStringList wanted = DictionaryNamesOf(FUILanguage);
    for (const QString& name : wanted)
        if (available.contains(name))
            return name;
    return wanted.first();
}

TRVAddictSpell3::TEngineFactory& TRVAddictSpell3::EngineFactory()
{
    // Returned by reference, so the way engines are opened can be replaced; the default opens
    // Hunspell files.
    static TEngineFactory factory = [](const QString& AAffFile,
                                       const QString& ADicFile) -> std::unique_ptr<ISpellEngine> {
        return THunspellEngine::Open(AAffFile, ADicFile);
    };
    return factory;
}

ISpellEngine* TRVAddictSpell3::Engine()
{
    if (FEngineTried)
        return FEngine.get();
    // Set before the search, so a failed search is not repeated at each call. Only ResetEngine
    // allows another try.
    FEngineTried = true;
    const QString name = ChosenDictionary();
    // a name is a file name in the folders, never a path
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('.')))
        return nullptr;
    QStringList folders;
    if (!FDictionaryFolder.isEmpty())
        folders << FDictionaryFolder;
    folders << SystemDictionaryFolders();
    // The checker's own folder comes before the system folders, so a dictionary placed there hides
    // a system one of the same name. When a pair of files is found but cannot be opened, the
    // search goes on in the next folder.
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QString aff = dir.filePath(name + QStringLiteral(".aff"));
        const QString dic = dir.filePath(name + QStringLiteral(".dic"));
        if (!QFileInfo(aff).isFile() || !QFileInfo(dic).isFile())
            continue;
        FEngine = EngineFactory()(aff, dic);
        if (FEngine) {
            // The learned words are held by the engine object only, so each newly opened engine
            // gets them again.
            for (const QString& word : LearnedWords())
                FEngine->Add(word);
            break;
        }
    }
    return FEngine.get();
}

void TRVAddictSpell3::ResetEngine()
{
    FEngine.reset();
    FEngineTried = false;
    // The remembered words and suggestions are answers of the old dictionary and would be wrong
    // for the next one.
    FKnownWords.Reset(0);
    FSuggestionsValid = false;
}

QStringList TRVAddictSpell3::LearnedWords() const
{
    QStringList words;
    QFile file(FLearnedWordsFile);
    if (FLearnedWordsFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return words;
    QByteArray bytes = file.readAll();
    // A byte order mark would otherwise become part of the first word, which would then never
    // match. The trim below also removes the carriage return of Windows line ends.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        const QString word = line.trimmed();
        if (!word.isEmpty() && !words.contains(word))
            words << word;
    }
    return words;
}

bool TRVAddictSpell3::LearnWord(const QString& AWord)
{
    const QString word = AWord.trimmed();
    if (word.isEmpty())
        return false;
    // The engine learns the word before the file is touched, so it is accepted for as long as this
    // engine lives even if the file cannot be written. The result tells only whether the word is
    // in the file.
    if (ISpellEngine* engine = Engine())
        engine->Add(word);
    if (FLearnedWordsFile.isEmpty())
        return false;
    QStringList words = LearnedWords();
    if (words.contains(word))
        return true;
    words << word;
    QDir().mkpath(QFileInfo(FLearnedWordsFile).absolutePath());
    // The whole list is written to a temporary file that replaces the old one on commit, so a
    // failed write leaves the earlier words intact.
    QSaveFile file(FLearnedWordsFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((words.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return file.commit();
}

QDialog* TRVAddictSpell3::CheckDialog() const
{
    return FDialog.data();
}

bool TRVAddictSpell3::ShowingDialogForm() const
{
    return FDialog && FDialog->isVisible();
}

QString TRVAddictSpell3::CompleteMessage(bool ACountWords, int AWords)
{
    if (!ACountWords)
        return QStringLiteral("The spelling check is complete.");
    return QStringLiteral("The spelling check is complete. Words checked: %1.").arg(AWords);
}

QString TRVAddictSpell3::ContinueQuestion()
{
    return QStringLiteral("The selection has been checked. Do you want to check the rest of the text?");
}

// ---- Checks

QString TRVAddictSpell3::ControlText() const
{
    // The raw text has one character for each document position, so an offset in it can be used
    // directly as a cursor position.
    if (QTextDocument* document = DocumentOf(FControl))
        return document->toRawText();
    if (auto* edit = qobject_cast<QLineEdit*>(FControl.data()))
        return edit->text();
    return QString();
}

int TRVAddictSpell3::ControlTextLength() const
{
    // the length of ControlText(), without making the text
    if (QTextDocument* document = DocumentOf(FControl))
        return qMax(0, document->characterCount() - 1);
    if (auto* edit = qobject_cast<QLineEdit*>(FControl.data()))
        return static_cast<int>(edit->text().size());
    return 0;
}

void TRVAddictSpell3::SelectInControl(int AStart, int ALength)
{
    if (auto* edit = qobject_cast<QTextEdit*>(FControl.data())) {
        QTextCursor cursor(edit->document());
        cursor.setPosition(AStart);
        cursor.setPosition(AStart + ALength, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        edit->ensureCursorVisible();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(FControl.data())) {
        QTextCursor cursor(plain->document());
        cursor.setPosition(AStart);
        cursor.setPosition(AStart + ALength, QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
        plain->ensureCursorVisible();
    } else if (auto* line = qobject_cast<QLineEdit*>(FControl.data())) {
        line->setSelection(AStart, ALength);
    }
}

void TRVAddictSpell3::ReplaceInControl(int AStart, int ALength, const QString& AText)
{
    // Uses a cursor of its own and replaces the selected characters by inserting over them. In a
    // line edit, insert likewise replaces the selection and keeps the undo history, which setText
    // would clear.
    if (QTextDocument* document = DocumentOf(FControl)) {
        QTextCursor cursor(document);
        cursor.setPosition(AStart);
        cursor.setPosition(AStart + ALength, QTextCursor::KeepAnchor);
        cursor.insertText(AText);
    } else if (auto* line = qobject_cast<QLineEdit*>(FControl.data())) {
        line->setSelection(AStart, ALength);
        line->insert(AText);
    }
}

bool TRVAddictSpell3::CanChange() const
{
    if (auto* edit = qobject_cast<QTextEdit*>(FControl.data()))
        return !edit->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(FControl.data()))
        return !plain->isReadOnly();
    if (auto* line = qobject_cast<QLineEdit*>(FControl.data()))
        return !line->isReadOnly();
    return false;
}

void TRVAddictSpell3::CheckWinControl(QWidget* AControl, TCheckType ACheckType)
{
    // A second call during a check is ignored. FInSequence stays set until Finish has closed its
    // message, so callers have to cancel first and try again later.
    if (!AControl || FInSequence)
        return;
    if (!DocumentOf(AControl) && !qobject_cast<QLineEdit*>(AControl))
        return;
    FInSequence = true;
    const int generation = ++FGeneration;
    if (!Engine()) {
        // without a dictionary the user chooses one first
        Setup(AControl->window());
        // The options dialog is modal, and other code can run while it is open. If the generation
        // has changed, FInSequence belongs to another run and is left alone; if only the
        // dictionary is still lacking, the flag is cleared so that a later check can start.
        if (generation != FGeneration || !Engine()) {
            if (generation == FGeneration)
                FInSequence = false;
            return;
        }
    }
    FControl = AControl;
    FCheckOptions = Options();
    FRanges.clear();
    FIgnoreAll.clear();
    FChangeAll.clear();
    FWords.reset();
    FUndo.clear();
    FWordsChecked = 0;
    FWord.clear();
    FWordStart = -1;

    const int length = ControlTextLength();
    // room for the different words of a text of that length
    FKnownWords.Reset(qMin(length / 8, 1 << 16));
    int selStart = 0;
    int selEnd = 0;
    int caret = 0;
    if (QTextDocument* document = DocumentOf(AControl)) {
        QTextCursor cursor = qobject_cast<QTextEdit*>(AControl) ? qobject_cast<QTextEdit*>(AControl)->textCursor()
                                                                 : qobject_cast<QPlainTextEdit*>(AControl)->textCursor();
        (void)document;
        selStart = cursor.selectionStart();
        selEnd = cursor.selectionEnd();
        caret = cursor.position();
    } else if (auto* line = qobject_cast<QLineEdit*>(AControl)) {
        // Without a selection QLineEdit reports a start of -1, so the cursor position stands in
        // for both ends and the selection counts as empty.
        selStart = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        selEnd = line->hasSelectedText() ? line->selectionEnd() : selStart;
        caret = line->cursorPosition();
    }
    switch (ACheckType) {
    case TCheckType::ctAll:
        FRanges << TRange{0, length, false};
        break;
    case TCheckType::ctSelected:
        // Without a selection the queue stays empty, and the check ends at once with the
        // completion message.
        if (selEnd > selStart)
            FRanges << TRange{selStart, selEnd, false};
        break;
    case TCheckType::ctFromCursor:
        FRanges << TRange{caret, length, false};
        break;
    case TCheckType::ctSmart:
        if (selEnd > selStart) {
            // The selection comes first, then after a question the text behind it, then the text
            // before it. The second range is measured from the end because replacements in the
            // first one move it. With length 100 and selection 20 to 30 its start is kept as 70
            // from the end; if the text grows to 102, it starts at 32, just behind the grown
            // selection. The last range needs no such care, as nothing before position 20 has
            // changed by then.
            FRanges << TRange{selStart, selEnd, false} << TRange{length - selEnd, 0, true, true}
                    << TRange{0, selStart, false};
        } else {
            FRanges << TRange{caret, length, false};
            if (caret > 0)
                FRanges << TRange{0, caret, false};
        }
        break;
    }
    if (!NextRange()) {
        Finish(true);
        return;
    }
    Advance();
}

bool TRVAddictSpell3::NextRange()
{
    if (FRanges.isEmpty())
        return false;
    const TRange range = FRanges.takeFirst();
    const int length = ControlTextLength();
    // The end of the current range is kept as a distance from the text's end, whichever way the
    // range was given. A range 20 to 30 in 100 characters keeps 70; when a replacement adds two
    // characters, the end becomes 102 - 70 = 32 and still covers the same words. Positions are
    // bounded, as the text may have become shorter since the range was queued.
    if (range.FromEnd) {
        FPos = qBound(0, length - range.Start, length);
        FEndFromEnd = qBound(0, range.End, length);
    } else {
        FPos = qBound(0, range.Start, length);
        FEndFromEnd = qBound(0, length - range.End, length);
    }
    return true;
}

bool TRVAddictSpell3::IsIgnorable(const QString& AText, int AStart, int AEnd, QStringView AWord) const
{
    const TSpellOptions& options = FCheckOptions;
    // A word with at least one lower-case letter is still checked: "NATO" is skipped, "Nato" is
    // not.
    if (options.IgnoreUpperCase) {
        bool lower = false;
        for (const QChar c : AWord)
            if (c.isLower()) {
                lower = true;
                break;
            }
        if (!lower)
            return true;
    }
    if (options.IgnoreNumbers) {
        for (const QChar c : AWord)
            if (c.isDigit())
                return true;
    }
    // a word between blanks or ordinary punctuation is no address
    auto joins = [](QChar AChar) {
        return AChar == QLatin1Char('.') || AChar == QLatin1Char('@') || AChar == QLatin1Char(':') ||
               AChar == QLatin1Char('/') || AChar == QLatin1Char('-') || AChar == QLatin1Char('_');
    };
    // This test of the two neighbouring characters is cheap and spares most words the search for
    // the whole token below.
    const bool mayBeAddress = (AStart > 0 && joins(AText.at(AStart - 1))) || (AEnd < AText.size() && joins(AText.at(AEnd)));
    if (options.IgnoreInternet && mayBeAddress) {
        int start = AStart;
        while (start > 0 && !AText.at(start - 1).isSpace())
            --start;
        int end = AEnd;
        while (end < AText.size() && !AText.at(end).isSpace())
            ++end;
        if (IsInternetToken(QStringView(AText).mid(start, end - start)))
            return true;
    }
    return false;
}

void TRVAddictSpell3::Advance()
{
    // Replacements, handlers and message boxes below can end this check or let another begin. The
    // loop goes on only while the generation is the one it started with.
    const int generation = FGeneration;
    ISpellEngine* engine = Engine();
    while (generation == FGeneration) {
        if (!FControl || !engine) {
            Finish(false);
            return;
        }
        // the words are found again only when the text changed
        if (const QString current = ControlText(); !FWords || !SameText(FWords->Text(), current))
            FWords = std::make_unique<TSpellWords>(current);
        const QString& text = FWords->Text();
        const int length = static_cast<int>(text.size());
        // Worked out again on each pass, as the text may have a new length after a replacement.
        const int end = qBound(0, length - FEndFromEnd, length);
        int from = qBound(0, FPos, length);
        bool changed = false;
        qsizetype wordStart = 0;
        qsizetype wordEnd = 0;
        while (!changed && FWords->NextWord(from, end, wordStart, wordEnd)) {
            const int start = static_cast<int>(wordStart);
            from = static_cast<int>(wordEnd);
            const QStringView piece = QStringView(text).mid(wordStart, wordEnd - wordStart);
            // Counts each word met, ignored ones included; words read again after an undo count
            // again.
            ++FWordsChecked;
            if (IsIgnorable(text, start, from, piece))
                continue;
            // the word as the engine and the lists take it: a typographic
            // apostrophe is a plain one (a copy only for such words)
            QStringView word = piece;
            QString plain;
            if (piece.contains(QChar(0x2019))) {
                plain = piece.toString().replace(QChar(0x2019), QLatin1Char('\''));
                word = plain;
            }
            // This list holds words with the plain apostrophe, so both spellings of a word are
            // ignored together. The change list below is keyed by the word exactly as the text has
            // it.
            if (!FIgnoreAll.isEmpty() && FIgnoreAll.contains(word.toString()))
                continue;
            if (!FChangeAll.isEmpty()) {
                if (const auto change = FChangeAll.constFind(piece.toString());
                    change != FChangeAll.cend() && CanChange()) {
                    // Replace works on the current word, so its place and text are set first. It
                    // also moves FPos behind the new word, where the next pass begins, so the
                    // replacement is not checked itself.
                    FPos = start;
                    FWordStart = start;
                    FWord = piece.toString();
                    Replace(change.value());
                    changed = true; // the text changed: read it again
                    continue;
                }
            }
            // Look also tells where the word would be stored, and Insert uses that place. Nothing
            // may be added to the table between the two calls.
            const TSpellKnownWords::TPlace place = FKnownWords.Look(word);
            if (place.Known)
                continue;
            if (engine->Spell(word)) {
                // Only accepted words are remembered. A rejected one goes to the user each time it
                // occurs, unless it was put on one of the two lists.
                FKnownWords.Insert(word, place);
                continue;
            }
            FPos = start;
            FWordStart = start;
            FWord = piece.toString();
            // Suggestions are costly, so they are only marked as stale here and made when
            // CurrentSuggestions is called.
            FSuggestionsValid = false;
            SelectInControl(start, from - start);
            ShowDialog();
            emit CurrentWordChanged();
            // Control goes back to the event loop with the word selected. The check continues when
            // the user's answer calls Advance again.
            return;
        }
        if (changed)
            continue;
        // the range is done
        const bool ask = !FRanges.isEmpty() && FRanges.first().Ask;
        if (!NextRange()) {
            Finish(true);
            return;
        }
        if (ask) {
            if (FDialog)
                FDialog->hide();
            const bool more = TMsgBoxUtils::ShowYesNo(ContinueQuestion(), TMsgBoxResult::mbrYes,
                                                      FControl ? FControl->window() : nullptr);
            // The question runs an event loop of its own, in which the check may have been
            // cancelled; Finish has then been called already and must not run twice.
            if (generation != FGeneration)
                return;
            if (!more) {
                Finish(true);
                return;
            }
        }
    }
}

void TRVAddictSpell3::ShowDialog()
{
    if (!FDialog) {
        if (!OnCreateCheckDialog) {
            Finish(false);
            return;
        }
        FDialog = OnCreateCheckDialog(this, FControl ? FControl->window() : nullptr);
        // Closing the dialog only hides it, so the same one can be shown for the next word. Finish
        // is what deletes it.
        FDialog->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    if (!FDialog->isVisible())
        FDialog->show();
    FDialog->raise();
}

void TRVAddictSpell3::Finish(bool AShowMessage)
{
    // What the final message needs is copied first, because the state it comes from is cleared
    // below.
    const bool countWords = FCheckOptions.CountWords;
    const int words = FWordsChecked;
    QWidget* owner = FControl ? FControl->window() : nullptr;
    // Makes an Advance that is still on the call stack stop at its next look at the generation.
    ++FGeneration;
    FControl = nullptr;
    FRanges.clear();
    FWord.clear();
    FWordStart = -1;
    FUndo.clear();
    FWords.reset();
    if (FDialog) {
        // FDialog is cleared before the dialog is hidden, so a CancelCheck called in response to
        // hiding finds nothing left to end. The deletion is put off to the event loop, because
        // this call can come from one of the dialog's own buttons.
        QDialog* dialog = FDialog.data();
        FDialog = nullptr;
        dialog->hide();
        dialog->deleteLater();
    }
    if (AShowMessage)
        TMsgBoxUtils::ShowInfo(CompleteMessage(countWords, words), owner);
    // Cleared last, so no new check can begin while the completion message is open.
    FInSequence = false;
}

void TRVAddictSpell3::CancelCheck()
{
    if (FControl || FDialog)
        Finish(false);
}

QStringList TRVAddictSpell3::CurrentSuggestions()
{
    if (!FSuggestionsValid) {
        FSuggestions.clear();
        // The engine is asked with the plain apostrophe, as in the check itself. The result is
        // kept, an empty one too, until the next word or another dictionary.
        if (ISpellEngine* engine = Engine(); engine && !FWord.isEmpty())
            FSuggestions = engine->Suggest(QString(FWord).replace(QChar(0x2019), QLatin1Char('\'')));
        FSuggestionsValid = true;
    }
    return FSuggestions;
}

QString TRVAddictSpell3::CurrentContext(int& AWordStart) const
{
    AWordStart = -1;
    if (FWordStart < 0)
        return QString();
    const QString text = ControlText();
    // Takes up to 40 characters on each side, cuts at the nearest break and then drops the partial
    // words at the edges. For a word of 5 characters at 100 the window is 60 to 145; if the first
    // whole word in it starts at 63, AWordStart becomes 37. Both trimming loops stop at the word
    // itself, so it is always complete in the result.
    const int radius = 40;
    int start = qMax(0, FWordStart - radius);
    int end = qMin(static_cast<int>(text.size()), FWordStart + static_cast<int>(FWord.size()) + radius);
    // within the word's paragraph
    for (int i = FWordStart - 1; i >= start; --i)
        if (IsBreak(text.at(i))) {
            start = i + 1;
            break;
        }
    for (int i = FWordStart + static_cast<int>(FWord.size()); i < end; ++i)
        if (IsBreak(text.at(i))) {
            end = i;
            break;
        }
    // whole words at both ends
    if (start > 0)
        while (start < FWordStart && !text.at(start - 1).isSpace() && !IsBreak(text.at(start - 1)))
            ++start;
    if (end < text.size())
        while (end > FWordStart + FWord.size() && !text.at(end).isSpace() && !IsBreak(text.at(end)))
            --end;
    AWordStart = FWordStart - start;
    return text.mid(start, end - start);
}

void TRVAddictSpell3::Ignore()
{
    if (FWordStart < 0)
        return;
    // The word stays as it is, and the check goes on behind it. Without a current word the answers
    // do nothing, as a late click from the dialog may come after the end of the check.
    FPos = FWordStart + static_cast<int>(FWord.size());
    Advance();
}

void TRVAddictSpell3::IgnoreAll()
{
    if (FWordStart < 0)
        return;
    FIgnoreAll.insert(QString(FWord).replace(QChar(0x2019), QLatin1Char('\'')));
    Ignore();
}

void TRVAddictSpell3::Replace(const QString& ANewWord)
{
    // The handlers may end the check, so the control is remembered here, and the second OnReplace
    // is sent only if it is still the one being checked.
    QWidget* control = FControl;
    if (OnBeforeChange)
        OnBeforeChange(control);
    if (OnReplace)
        OnReplace(control, true);
    ReplaceInControl(FWordStart, static_cast<int>(FWord.size()), ANewWord);
    // Keeps the length of the new word and the text of the old one, which is what Undo needs to
    // reverse the step: "abot" at 10 changed to "about" is stored as 10, 5, "abot".
    FUndo << TUndoStep{FWordStart, static_cast<int>(ANewWord.size()), FWord};
    FPos = FWordStart + static_cast<int>(ANewWord.size());
    if (OnReplace && FControl == control)
        OnReplace(control, false);
}

void TRVAddictSpell3::Change(const QString& ANewWord)
{
    if (FWordStart < 0)
        return;
    // A read-only control can be checked but not changed, so the word is passed over like an
    // ignored one.
    if (!CanChange()) {
        Ignore();
        return;
    }
    Replace(ANewWord);
    Advance();
}

void TRVAddictSpell3::ChangeAll(const QString& ANewWord)
{
    if (FWordStart < 0)
        return;
    // Entered before Change, because Change calls Advance, which may meet the word again at once.
    FChangeAll.insert(FWord, ANewWord);
    Change(ANewWord);
}

void TRVAddictSpell3::Add()
{
    if (FWordStart < 0)
        return;
    // The engine accepts the word from here on, so the same word further on no longer stops the
    // check, whether or not the file could be written.
    LearnWord(QString(FWord).replace(QChar(0x2019), QLatin1Char('\'')));
    Ignore();
}

void TRVAddictSpell3::Undo()
{
    if (FUndo.isEmpty() || !FControl)
        return;
    // Steps are undone last first, so the text is again as it was right after the step and its
    // position still fits.
    const TUndoStep step = FUndo.takeLast();
    QWidget* control = FControl;
    if (OnBeforeChange)
        OnBeforeChange(control);
    if (OnUndo)
        OnUndo(control, 1);
    ReplaceInControl(step.Start, step.Length, step.OldText);
    if (OnUndo && FControl == control)
        OnUndo(control, 2);
    // Without this a "change all" for the word would replace it again as soon as Advance reads it.
    // With FPos back at its start, the restored word is checked anew.
    FChangeAll.remove(step.OldText);
    FPos = step.Start;
    Advance();
}

bool TRVAddictSpell3::Setup(QWidget* AOwner)
{
    // False without a handler, as well as when the handler reports that the options were not
    // accepted.
    return OnExecuteOptionsDialog && OnExecuteOptionsDialog(this, AOwner);
}

#include "moc_qvSpellChecker.cpp"
