/*
 * Converts rich-text documents between files, plain text, stored bytes and record fields. Imports
 * fill a temporary QTextDocument from RTF or text and pass it through SaveDocument; for a record,
 * FillRecord then derives the plain-text and brief fields from that same document. Reading goes
 * the other way: LoadFieldDocument unpacks a column and turns to its plain-text column when the
 * bytes lack the marker. One document's bytes and plain text are remembered per thread to spare a
 * second parse. The language part maps a number to a name and that name to a Qt translation file,
 * so both tables must spell the names alike.
 */
#include "qvRichViewUtils.h"

#include "AnsiCodePage.h"
#include "DataSet.h"
#include "Exception.h"
#include "qvCompressedField.h"
#include "qvErrorReport.h"
#include "qvMultiLang.h"
#include "qvRtf.h"
#include "qvStrUtils.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPixmap>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTranslator>
#include <QUrl>

namespace {

// The language a panel starts with, and the answer of LanguageName for a number it does not list.
// TranslationName has no entry for it, so choosing it leaves Qt's built-in texts in place.
const QString DefaultLanguage = QStringLiteral("English (US)");

// Only the part after the last dot counts: "letter.old.RTF" is an RTF name, a file called just
// "rtf" is not.
bool IsRtfFileName(const QString& AFileName)
{
    return QFileInfo(AFileName).suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0;
}

QByteArray ReadFile(const QString& AFileName)
{
    QFile file(AFileName);
    // A file that cannot be opened raises an exception with Qt's reason in it, so an empty result
    // is not the sign of a missing file.
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
    return file.readAll();
}

bool WriteFile(const QString& AFileName, const QByteArray& ABytes)
{
    // QSaveFile writes to a temporary file and puts it in place of the target only in commit(), so
    // a failure on the way leaves an existing file as it was.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write, as on a full disk, must not be committed, or a cut-off file would replace the
    // old one.
    if (file.write(ABytes) != ABytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Text with any line ends as the document's paragraphs; a last line end adds
// no empty paragraph.
void InsertText(QTextCursor& ACursor, QString AText)
{
    // CR LF has to go first: with the lone CR replaced before it, each CR LF would become two line
    // feeds and so an extra empty paragraph.
    AText.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    AText.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only one line end is dropped: "a\n\n" still gives the paragraph "a" and one empty paragraph.
    if (AText.endsWith(QLatin1Char('\n')))
        AText.chop(1);
    ACursor.insertText(AText);
}

// An image resource as encoded bytes and their MIME type.
bool EncodeImage(const QVariant& AResource, QByteArray& ABytes, QByteArray& AMimeType)
{
    // Bytes that are already an encoded picture are passed on unchanged, with no loss from
    // encoding them again. The format is taken from the content, not from the picture's name.
    if (AResource.userType() == QMetaType::QByteArray) {
        ABytes = AResource.toByteArray();
        QBuffer buffer(&ABytes);
        buffer.open(QIODevice::ReadOnly);
        const QByteArray format = QImageReader(&buffer).format();
        if (format.isEmpty())
            return false;
        // The registered MIME type is "image/jpeg", so the short format name "jpg" is spelled out.
        AMimeType = "image/" + (format == "jpg" ? QByteArray("jpeg") : format);
        return true;
    }
    QImage image;
    if (AResource.userType() == QMetaType::QImage)
        image = AResource.value<QImage>();
    else if (AResource.userType() == QMetaType::QPixmap)
        image = AResource.value<QPixmap>().toImage();
    // Reached with a null image also when the document has no such resource or one of another
    // type; the caller then leaves the picture's name alone.
    if (image.isNull())
        return false;
    ABytes.clear();
    QBuffer buffer(&ABytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;
    AMimeType = "image/png";
    return true;
}

// The font is set before any content goes in. A null pointer selects the system menu font.
void PrepareDocument(QTextDocument& ADocument, const QFont* ADefaultFont)
{
    ADocument.setDefaultFont(ADefaultFont ? *ADefaultFont : TqvMultiLang::SystemMenuFont());
}

// The field of a name, nullptr for an empty name or a missing field.
TField* OptionalField(const TDataSet& ADataSet, const QString& AName)
{
    return AName.isEmpty() ? nullptr : ADataSet.FindField(AName);
}

// Writes the stored form and the texts derived from it in one go, so the fields of a record agree.
// The brief comes from the text already extracted when there is a plain-text field; otherwise it
// is taken from the document.
void FillRecord(QTextDocument& ADocument, TDataSet& ADataSet, const QString& APlainTextFieldName,
                const QString& ABriefFieldName, const QString& AFieldName)
{
    TField& field = ADataSet.FieldByName(AFieldName);
    TCompressedField::LoadFromBytes(field, TRichViewUtils::SaveDocument(ADocument));
    TField* plainText = OptionalField(ADataSet, APlainTextFieldName);
    TField* brief = OptionalField(ADataSet, ABriefFieldName);
    if (plainText) {
        const QString text = TRichViewUtils::GetPlainText(ADocument, true);
        plainText->SetAsString(text);
        if (brief)
            brief->SetAsString(TStrUtils::GetFirstLine(text));
    } else if (brief) {
        brief->SetAsString(TRichViewUtils::GetFirstParagraph(ADocument));
    }
}

} // namespace

// ---------------------------------------------------------------------------

TRVAControlPanel::TRVAControlPanel() : FLanguage(DefaultLanguage) {}

TRVAControlPanel::~TRVAControlPanel()
{
    // The application keeps a plain pointer to an installed translator and does not own it, so it
    // is taken out before FTranslator frees it.
    if (FTranslator)
        QCoreApplication::removeTranslator(FTranslator.get());
}

// The keys must match the names LanguageName returns letter for letter, including spellings such
// as "Francais" and "Svenska". A name without an entry yields an empty string, which SetLanguage
// takes as nothing to install.
QString TRVAControlPanel::TranslationName(const QString& ALanguage)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("Chinese (Simplified)"), QStringLiteral("qtbase_zh_CN")},
        {QStringLiteral("Chinese (Big5)"), QStringLiteral("qtbase_zh_TW")},
        {QStringLiteral("Czech"), QStringLiteral("qtbase_cs")},
        {QStringLiteral("German"), QStringLiteral("qtbase_de")},
        {QStringLiteral("Spanish"), QStringLiteral("qtbase_es")},
        {QStringLiteral("Francais"), QStringLiteral("qtbase_fr")},
        {QStringLiteral("Hungarian"), QStringLiteral("qtbase_hu")},
        {QStringLiteral("Italian"), QStringLiteral("qtbase_it")},
        {QStringLiteral("Dutch (NL)"), QStringLiteral("qtbase_nl")},
        {QStringLiteral("Norsk (Bokm\u00E5l)"), QStringLiteral("qtbase_nb")},
        {QStringLiteral("Polish"), QStringLiteral("qtbase_pl")},
        {QStringLiteral("Portuguese (Brazilian)"), QStringLiteral("qtbase_pt_BR")},
        {QStringLiteral("Romanian"), QStringLiteral("qtbase_ro")},
        {QStringLiteral("Russian"), QStringLiteral("qtbase_ru")},
        {QStringLiteral("Slovak"), QStringLiteral("qtbase_sk")},
        {QStringLiteral("Svenska"), QStringLiteral("qtbase_sv")},
        {QStringLiteral("Turkish"), QStringLiteral("qtbase_tr")},
        {QStringLiteral("Ukrainian"), QStringLiteral("qtbase_uk")},
        {QStringLiteral("Byelorussian"), QStringLiteral("qtbase_be")},
        {QStringLiteral("Lithuanian"), QStringLiteral("qtbase_lt")},
        {QStringLiteral("Farsi"), QStringLiteral("qtbase_fa")},
    };
    return names.value(ALanguage);
}

bool TRVAControlPanel::SetLanguage(const QString& ALanguage)
{
    // The name is kept even when no translation is found below, so Language() answers what was
    // asked for and not what was loaded.
    FLanguage = ALanguage;
    // The previous translator goes first in every case; otherwise a change from German to English
    // would leave the German texts showing.
    if (FTranslator) {
        QCoreApplication::removeTranslator(FTranslator.get());
        FTranslator.reset();
    }
    const QString name = TranslationName(ALanguage);
    if (name.isEmpty())
        return false;
    // Held locally until it is loaded and installed, so FTranslator is either empty or the
    // translator now in use.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    FTranslator = std::move(translator);
    return true;
}

// ---------------------------------------------------------------------------

QByteArray TRichViewUtils::DocumentMarker()
{
    // The line feed is part of the marker, and LoadDocument cuts off exactly this many bytes. With
    // another marker, documents already stored would no longer be recognised and would be read
    // from their plain-text columns.
    return QByteArrayLiteral("QTDOC-HTML/1\n");
}

bool TRichViewUtils::IsStoredDocument(const QByteArray& ABytes)
{
    return ABytes.startsWith(DocumentMarker());
}

QByteArray TRichViewUtils::SaveDocument(const QTextDocument& ADocument)
{
    // pictures that the document holds as resources go into the text as data
    // URLs, in a copy, so the document itself keeps its names; a document
    // whose pictures all are embedded or faces is written as it is
    auto needsEmbedding = [](const QString& AName) {
        return !AName.startsWith(QLatin1String("data:"), Qt::CaseInsensitive) && FaceImageIndex(AName) < 0;
    };
    // the document's distinct formats answer this without walking the text;
    // a format left over from deleted text only costs the copy below
    bool embed = false;
    for (const QTextFormat& format : ADocument.allFormats())
        if (format.isImageFormat() && needsEmbedding(format.toImageFormat().name())) {
            embed = true;
            break;
        }
    if (!embed)
        return DocumentMarker() + ADocument.toHtml().toUtf8();
    // The cursor below works on this copy, while the picture data is looked up in the original
    // document.
    std::unique_ptr<QTextDocument> copy(ADocument.clone());
    QTextCursor cursor(copy.get());
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat())
                continue;
            QTextImageFormat image = format.toImageFormat();
            const QString name = image.name();
            if (!needsEmbedding(name))
                continue;
            QByteArray bytes;
            QByteArray mime;
            // A picture without usable data keeps its name in the HTML; the rest of the document
            // is still saved.
            if (!EncodeImage(ADocument.resource(QTextDocument::ImageResource, QUrl(name)), bytes, mime))
                continue;
            image.setName(QString::fromLatin1("data:" + mime + ";base64," + bytes.toBase64()));
            // The whole fragment is selected, because identical pictures side by side can share
            // one fragment and all of them need the new name.
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    return DocumentMarker() + copy->toHtml().toUtf8();
}

QString TRichViewUtils::FaceImageName(int AIndex)
{
    return QStringLiteral("qvface:%1").arg(AIndex);
}

int TRichViewUtils::FaceImageIndex(const QString& AName)
{
    // The prefix is compared with its letter case and is seven characters long, the count cut off
    // below. "qvface:12" gives 12; "qvface:", "qvface:x" and "qvface:-3" give -1.
    if (!AName.startsWith(QLatin1String("qvface:")))
        return -1;
    bool ok = false;
    const int index = AName.mid(7).toInt(&ok);
    return ok && index >= 0 ? index : -1;
}

bool TRichViewUtils::LoadDocument(const QByteArray& ABytes, QTextDocument& ADocument)
{
    // Cleared before the check, so a refused document does not leave the previous content behind.
    ADocument.clear();
    if (!IsStoredDocument(ABytes))
        return false;
    ADocument.setHtml(QString::fromUtf8(ABytes.mid(DocumentMarker().size())));
    return true;
}

// ---------------------------------------------------------------------------

void TRichViewUtils::ImportFromFile(const QString& AFile, QTextDocument& ADocument)
{
    // Read before the document is cleared: a file that cannot be opened leaves the old content.
    // RTF that is refused further down leaves the document empty.
    const QByteArray bytes = ReadFile(AFile);
    ADocument.clear();
    QTextCursor cursor(&ADocument);
    if (IsRtfFileName(AFile))
        TqvRtf::Read(bytes, cursor);
    else
        InsertText(cursor, TAnsiCodePage::DecodeText(bytes));
}

// ADocumentBytes is assigned last, so it keeps its old value when the import throws.
void TRichViewUtils::ImportFromFile(const QString& AFile, QByteArray& ADocumentBytes, const QFont* ADefaultFont)
{
    QTextDocument document;
    PrepareDocument(document, ADefaultFont);
    ImportFromFile(AFile, document);
    ADocumentBytes = SaveDocument(document);
}

// The file is read completely before the record is touched, so an import that fails changes no
// field.
void TRichViewUtils::ImportFromFile(const QString& AFile, TDataSet& ADataSet, const QFont* ADefaultFont,
                                    const QString& APlainTextFieldName, const QString& ABriefFieldName,
                                    const QString& AFieldName)
{
    QTextDocument document;
    PrepareDocument(document, ADefaultFont);
    ImportFromFile(AFile, document);
    FillRecord(document, ADataSet, APlainTextFieldName, ABriefFieldName, AFieldName);
}

// A new document is already empty, so the text goes straight in without the clearing that the file
// import does.
void TRichViewUtils::ImportFromText(const QString& AText, TDataSet& ADataSet, const QFont* ADefaultFont,
                                    const QString& APlainTextFieldName, const QString& ABriefFieldName,
                                    const QString& AFieldName)
{
    QTextDocument document;
    PrepareDocument(document, ADefaultFont);
    QTextCursor cursor(&document);
    InsertText(cursor, AText);
    FillRecord(document, ADataSet, APlainTextFieldName, ABriefFieldName, AFieldName);
}

// ---------------------------------------------------------------------------

bool TRichViewUtils::ExportToFile(const QTextDocument& ADocument, const QString& AFileName)
{
    if (IsRtfFileName(AFileName))
        return WriteFile(AFileName, TqvRtf::Write(ADocument));
    // Wrapped while line ends are still single characters; a CR added earlier would count towards
    // the 80.
    QString text = WrapLines(GetPlainText(ADocument, false), 80);
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return WriteFile(AFileName, QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8());
}

bool TRichViewUtils::ExportToFile(const TDataSet& ADataSet, const QString& AFieldName, const QString& AFile)
{
    QTextDocument document;
    PrepareDocument(document, nullptr);
    // The result is not needed: when it is false the document already holds the plain-text column,
    // and that is what gets exported.
    LoadFieldDocument(ADataSet, AFieldName, document);
    return ExportToFile(document, AFile);
}

// ---------------------------------------------------------------------------

QString TRichViewUtils::GetPlainText(const QTextDocument& ADocument, bool ATrim)
{
    QString text = ADocument.toPlainText();
    // line breaks inside a paragraph are line ends of the text too
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    // Pictures and other embedded objects stand in the text as this placeholder character; without
    // them it has no meaning.
    text.remove(QChar::ObjectReplacementCharacter);
    return ATrim ? text.trimmed() : text;
}

namespace {

// The document bytes last written on this thread and their plain text.
struct TNotedPlainText {
    QByteArray Document;
    QString PlainText;
};

// One entry for each thread, so no lock is needed, and a new note replaces the one before.
TNotedPlainText& NotedPlainText()
{
    thread_local TNotedPlainText noted;
    return noted;
}

} // namespace

// The text has to be noted untrimmed, since GetPlainText trims the noted text itself when asked; a
// trimmed one would give wrong answers for ATrim false.
void TRichViewUtils::NotePlainText(const QByteArray& ADocumentBytes, const QString& APlainText)
{
    NotedPlainText() = {ADocumentBytes, APlainText};
}

QString TRichViewUtils::GetPlainText(const QByteArray& ADocumentBytes, bool ATrim)
{
    if (ADocumentBytes.isEmpty() || !IsStoredDocument(ADocumentBytes))
        return QString();
    // The bytes are compared in full, so a note for another document is not mistaken for this one;
    // the slower way through the HTML follows then.
    const TNotedPlainText& noted = NotedPlainText();
    if (!noted.Document.isEmpty() && noted.Document == ADocumentBytes)
        return ATrim ? noted.PlainText.trimmed() : noted.PlainText;
    QTextDocument document;
    LoadDocument(ADocumentBytes, document);
    return GetPlainText(document, ATrim);
}

QString TRichViewUtils::GetPlainText(const TDataSet& ADataSet, const QString& AFieldName, bool ATrim)
{
    QTextDocument document;
    LoadFieldDocument(ADataSet, AFieldName, document);
    return GetPlainText(document, ATrim);
}

// Trimming first passes over leading empty paragraphs: "\n\nTitle\nBody" gives "Title". Text
// without a line feed makes indexOf answer -1, for which left() returns the whole text.
QString TRichViewUtils::GetFirstParagraph(const QTextDocument& ADocument)
{
    const QString text = GetPlainText(ADocument, true);
    return text.left(text.indexOf(QLatin1Char('\n')));
}

QString TRichViewUtils::GetFirstParagraph(const QByteArray& ADocumentBytes)
{
    if (ADocumentBytes.isEmpty() || !IsStoredDocument(ADocumentBytes))
        return QString();
    QTextDocument document;
    LoadDocument(ADocumentBytes, document);
    return GetFirstParagraph(document);
}

// True also covers a missing field, a null one and an empty column, all of which leave the
// document empty. False means only that stored content was there and could not be read.
bool TRichViewUtils::LoadFieldDocument(const TDataSet& ADataSet, const QString& AFieldName, QTextDocument& ADocument)
{
    ADocument.clear();
    TField* field = ADataSet.FindField(AFieldName);
    if (field && !field->IsNull()) {
        QByteArray bytes;
        try {
            bytes = TCompressedField::SaveToBytes(*field);
        } catch (const ECompressedFieldError&) {
            // a damaged column is shown like a document of another format:
            // its plain-text column stands in below
            ReportHandledError(QStringLiteral("reading a rich-text document"));
            // Any non-empty bytes without the marker would do: they make LoadDocument answer
            // false, which leads to the plain-text column.
            bytes = QByteArrayLiteral("?");
        }
        if (bytes.isEmpty() || LoadDocument(bytes, ADocument))
            return true;
    } else {
        return true;
    }
    // LoadDocument has cleared the document before it refused the bytes, so the text goes into an
    // empty one. Without such a column it stays empty.
    if (TField* plain = ADataSet.FindField(AFieldName + QLatin1String("PlainText"))) {
        QTextCursor cursor(&ADocument);
        InsertText(cursor, plain->AsString());
    }
    return false;
}

// ---------------------------------------------------------------------------

QString TRichViewUtils::LanguageName(int32_t ALangID, const QList<int32_t>& ASubLangIDs)
{
    switch (ALangID) {
    // One match in the list is enough: sub-languages {1, 2} give "Chinese (Simplified)", while {1}
    // or an empty list gives "Chinese (Big5)".
    case 4:
        return ASubLangIDs.contains(2) || ASubLangIDs.contains(4) ? QStringLiteral("Chinese (Simplified)")
                                                                  : QStringLiteral("Chinese (Big5)");
    case 5:
        return QStringLiteral("Czech");
    case 7:
        return QStringLiteral("German");
    case 10:
        return QStringLiteral("Spanish");
    case 12:
        return QStringLiteral("Francais");
    case 14:
        return QStringLiteral("Hungarian");
    case 16:
        return QStringLiteral("Italian");
    case 19:
        return QStringLiteral("Dutch (NL)");
    case 20:
        return QStringLiteral("Norsk (Bokm\u00E5l)");
    case 21:
        return QStringLiteral("Polish");
    case 22:
        return QStringLiteral("Portuguese (Brazilian)");
    case 24:
        return QStringLiteral("Romanian");
    case 25:
        return QStringLiteral("Russian");
    case 27:
        return QStringLiteral("Slovak");
    case 29:
        return QStringLiteral("Svenska");
    case 31:
        return QStringLiteral("Turkish");
    case 34:
        return QStringLiteral("Ukrainian");
    case 35:
        return QStringLiteral("Byelorussian");
    case 39:
        return QStringLiteral("Lithuanian");
    case 41:
        return QStringLiteral("Farsi");
    default:
        return DefaultLanguage;
    }
}

// The result is dropped because false is also the normal answer for English.
void TRichViewUtils::SetLanguage(TRVAControlPanel& APanel, int32_t ALangID, const QList<int32_t>& ASubLangIDs)
{
    APanel.SetLanguage(LanguageName(ALangID, ASubLangIDs));
}

// Works line by line on text with single line feeds and keeps the existing breaks, so empty lines
// survive. Widths count UTF-16 units.
QString TRichViewUtils::WrapLines(const QString& AText, int AWidth)
{
    // Without this, a width of zero would cut nothing off in the loop below, and it would not end.
    if (AWidth <= 0)
        return AText;
    QStringList out;
    for (QString line : AText.split(QLatin1Char('\n'))) {
        while (line.size() > AWidth) {
            // The search starts at index AWidth, one past the last character that fits, because
            // the blank there is dropped: "aaa bbb ccc" at width 7 is cut at index 7 into "aaa
            // bbb" and "ccc".
            qsizetype cut = line.lastIndexOf(QLatin1Char(' '), AWidth);
            // No blank, or only one at the very start, which would give an empty line: the cut is
            // made at the width, so "abcdefgh" at width 3 becomes "abc", "def" and "gh".
            if (cut <= 0) {
                out << line.left(AWidth);
                line = line.mid(AWidth);
                continue;
            }
            out << line.left(cut);
            line = line.mid(cut + 1);
        }
        out << line;
    }
    return out.join(QLatin1Char('\n'));
}
