#pragma once

// The HTML file of an export and of a printable report: the template file's
// fields "%title%", "%gridheader%" and "%gridcontent%" (every occurrence,
// letter case ignored) are replaced by the title, one table row of header
// cells and the body rows. Only the shown columns are written, with their
// widths as per cents of the shown total (the comment, which has no grid
// column, as wide as the widest other); texts are escaped, and the values of
// web-address fields become links when they name a web or mail address.

#include "ExportIntf.h"

class THtmlFileWriter : public IExportFileWriter {
public:
    THtmlFileWriter(const QString& AFileName, bool AIncludeComment, const QString& ATitle,
                    const QString& AHtmlTemplateFile);

    bool IsForReport() const override { return true; }
    void SetGridViewSetting(TGridViewSetting* AGridViewSetting) override { FGridViewSetting = AGridViewSetting; }
    // Keeps the fields and builds the header row.
    void SetFields(const TExportableFieldInfoDynArray& AFields) override;
    void WriteRecord(const QStringList& ATexts) override;
    // Fills the template and writes it as UTF-8 with a mark, replacing the file
    // whole or not at all. Raises EFOpenError for a template that cannot be
    // read and EFCreateError for a file that cannot be written.
    void SaveToFile() override;

    QString FileName() const { return FHtmlFile; }
    const QString& GridHeader() const { return FGridHeader; }
    const QStringList& GridContent() const { return FGridContent; }

    // The text of a cell: "&nbsp;" for the empty text, else "&", "<", ">"
    // as entities and CR LF as "<br>".
    static QString EscapeCell(const QString& AText);
    // The text as an attribute value in double quotes: the cell escapes plus
    // both quote characters.
    static QString EscapeAttribute(const QString& AText);
    // True for an address the report may link to: http, https, ftp or mailto.
    static bool IsLinkableAddress(const QString& AText);
    // True for the fields whose values are addresses: names ending with
    // "WebPage" or "URL", and "C_Location" (letter case ignored).
    static bool IsLinkField(const QString& AFieldName);
    // Fills the template's fields in one pass, so that a text put in never has
    // its own field names replaced.
    static QString FillTemplate(const QString& ATemplate, const QString& ATitle, const QString& AGridHeader,
                                const QString& AGridContent);

private:
    bool IsFieldShown(const TExportableFieldInfo& AField) const;

    QString FHtmlFile;
    QString FHtmlTemplateFile;
    QString FTitle;
    bool FIncludeComment;
    QString FGridHeader;
    QStringList FGridContent;
    TGridViewSetting* FGridViewSetting = nullptr;
    TExportableFieldInfoDynArray FFields;
    // The indexes of the shown fields, in order.
    QList<qsizetype> FShown;
};
