#pragma once

// Rich-text documents of records: import from ".rtf" and text files or from a
// text, export to ".rtf" or text, plain text and first paragraph, and the
// language of the rich-text dialogs.
//
// A record's document is a QTextDocument kept in its blob column as the
// document's HTML, pictures embedded as data URLs, behind the marker
// DocumentMarker() so that a reader knows the format; the column is compressed
// by the blob rule (TCompressedField). A column whose content is not in this
// format (documents of older versions) cannot be read: its record's plain-text
// column ("<column>PlainText") stands in for it.
//
// Text files without a byte-order mark are read as UTF-8 when they are valid
// UTF-8, else in the legacy code page; text export writes UTF-8 with a mark.
// These routines need a QGuiApplication (pictures and fonts), no window.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class QFont;
class QTextDocument;
class QTranslator;
class TDataSet;

// The language of the rich-text editor's dialogs (fonts, colours, paragraphs,
// printing): a language name and the Qt translation that serves it.
class TRVAControlPanel {
public:
    TRVAControlPanel();
    ~TRVAControlPanel();
    TRVAControlPanel(const TRVAControlPanel&) = delete;
    TRVAControlPanel& operator=(const TRVAControlPanel&) = delete;

    // "English (US)" until set.
    const QString& Language() const { return FLanguage; }
    // Stores the name and installs the Qt translation of the dialogs for it
    // (none for English), replacing the one installed before. Answers whether
    // a translation was found and installed.
    bool SetLanguage(const QString& ALanguage);
    // The base name of the Qt translation file for a language name
    // ("qtbase_de"); empty for English and names it does not know.
    static QString TranslationName(const QString& ALanguage);

private:
    QString FLanguage;
    std::unique_ptr<QTranslator> FTranslator;
};

class TRichViewUtils {
public:
    TRichViewUtils() = delete;

    // ---- The stored form
    static QByteArray DocumentMarker();
    // True when the bytes are a stored document of this format.
    static bool IsStoredDocument(const QByteArray& ABytes);
    // Marker and HTML (UTF-8), every picture the document shows embedded.
    static QByteArray SaveDocument(const QTextDocument& ADocument);
    // Replaces the document's content; false, leaving it empty, when the bytes
    // are not in the stored format.
    static bool LoadDocument(const QByteArray& ABytes, QTextDocument& ADocument);
    // A face picture in a document is the picture name "qvface:<index>", the
    // index into the shared face list, whose order never changes; it is stored
    // as that name, never embedded.
    static QString FaceImageName(int AIndex);
    // The index of a face picture name; -1 for any other name.
    static int FaceImageIndex(const QString& AName);

    // ---- Import
    // Clears the document and reads the file: RTF when the extension is
    // ".rtf" (any letter case), else text. File errors reach the caller
    // (EFOpenError), and so does RTF that is not RTF (ERtfError).
    static void ImportFromFile(const QString& AFile, QTextDocument& ADocument);
    // The file as a stored document in ADocumentBytes, which is replaced.
    static void ImportFromFile(const QString& AFile, QByteArray& ADocumentBytes, const QFont* ADefaultFont = nullptr);
    // Fills a record's rich-text column from a file or a text (the data set is
    // in insert or edit state): AFieldName gets the stored document (by the
    // compressed-blob rule); APlainTextFieldName, when it names a field, the
    // trimmed plain text, and then ABriefFieldName its first line; with a brief
    // field alone, the brief gets the first paragraph. Empty names and names of
    // missing fields are skipped. ADefaultFont is the document's font (the
    // system menu font when none is given).
    static void ImportFromFile(const QString& AFile, TDataSet& ADataSet, const QFont* ADefaultFont,
                               const QString& APlainTextFieldName, const QString& ABriefFieldName,
                               const QString& AFieldName);
    static void ImportFromText(const QString& AText, TDataSet& ADataSet, const QFont* ADefaultFont,
                               const QString& APlainTextFieldName, const QString& ABriefFieldName,
                               const QString& AFieldName);

    // ---- Export
    // RTF when the extension is ".rtf" (any letter case), else UTF-8 text with
    // a byte-order mark, lines wrapped at 80 characters. The file is replaced
    // whole or not at all; false when it could not be written.
    static bool ExportToFile(const QTextDocument& ADocument, const QString& AFileName);
    // The same for a record's column (an unreadable document exports its
    // plain-text column).
    static bool ExportToFile(const TDataSet& ADataSet, const QString& AFieldName, const QString& AFile);

    // ---- Text
    // The document as text (paragraphs separated by line feeds, no wrapping),
    // trimmed of surrounding white space when ATrim.
    static QString GetPlainText(const QTextDocument& ADocument, bool ATrim);
    // Empty for empty bytes and for bytes that are not a stored document.
    static QString GetPlainText(const QByteArray& ADocumentBytes, bool ATrim);
    // The untrimmed plain text of the document ADocumentBytes were written
    // from, as their writer knows it: the next GetPlainText of the same
    // bytes on this thread answers it without reading them again (a record
    // takes the plain text of a comment as it is written).
    static void NotePlainText(const QByteArray& ADocumentBytes, const QString& APlainText);
    // The plain text of a record's column; the plain-text column when the
    // document cannot be read; empty when neither exists.
    static QString GetPlainText(const TDataSet& ADataSet, const QString& AFieldName, bool ATrim);
    // The trimmed text up to the first line break.
    static QString GetFirstParagraph(const QTextDocument& ADocument);
    static QString GetFirstParagraph(const QByteArray& ADocumentBytes);

    // Loads a record's document into ADocument: the stored document, or, when
    // it cannot be read, the text of its plain-text column. False in that case.
    static bool LoadFieldDocument(const TDataSet& ADataSet, const QString& AFieldName, QTextDocument& ADocument);

    // ---- Language of the dialogs
    // The language name for a primary language and its sub-languages.
    static QString LanguageName(int32_t ALangID, const QList<int32_t>& ASubLangIDs);
    static void SetLanguage(TRVAControlPanel& APanel, int32_t ALangID, const QList<int32_t>& ASubLangIDs);

    // Breaks every line longer than AWidth characters after its last blank
    // within the width (within a word when it has none).
    static QString WrapLines(const QString& AText, int AWidth);
};
