#pragma once

// The dialogs of the rich-text editing frame: table size, split cells, table
// properties, paragraph, bullets and numbering, hypertext link and find and
// replace.

#include "qvBaseFrm.h"

#include <QTextCursor>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QSpinBox;
class QTextEdit;

// "New Table": rows and columns, 1 to 100 each, 3 at start.
class TqvTableSizeForm : public TqvBaseForm {
    Q_OBJECT
public:
    explicit TqvTableSizeForm(QWidget* AOwner = nullptr);
    QSpinBox* seRows() const { return FseRows; }
    QSpinBox* seColumns() const { return FseColumns; }

private:
    QSpinBox* FseRows;
    QSpinBox* FseColumns;
};

// Two counts between 1 and 100 under a caption (split cells).
class TqvSplitCellsForm : public TqvBaseForm {
    Q_OBJECT
public:
    explicit TqvSplitCellsForm(QWidget* AOwner = nullptr);
    QSpinBox* seRows() const { return FseRows; }
    QSpinBox* seColumns() const { return FseColumns; }

private:
    QSpinBox* FseRows;
    QSpinBox* FseColumns;
};

// Border width, cell padding and cell spacing of a table.
class TqvTablePropertiesForm : public TqvBaseForm {
    Q_OBJECT
public:
    explicit TqvTablePropertiesForm(QWidget* AOwner = nullptr);
    QSpinBox* seBorder() const { return FseBorder; }
    QSpinBox* sePadding() const { return FsePadding; }
    QSpinBox* seSpacing() const { return FseSpacing; }

private:
    QSpinBox* FseBorder;
    QSpinBox* FsePadding;
    QSpinBox* FseSpacing;
};

// Alignment, indents and spacing of the selected paragraphs (pixels).
class TqvParagraphForm : public TqvBaseForm {
    Q_OBJECT
public:
    explicit TqvParagraphForm(QWidget* AOwner = nullptr);
    QComboBox* cbAlignment() const { return FcbAlignment; }
    QSpinBox* seLeft() const { return FseLeft; }
    QSpinBox* seRight() const { return FseRight; }
    QSpinBox* seFirst() const { return FseFirst; }
    QSpinBox* seBefore() const { return FseBefore; }
    QSpinBox* seAfter() const { return FseAfter; }

private:
    QComboBox* FcbAlignment;
    QSpinBox* FseLeft;
    QSpinBox* FseRight;
    QSpinBox* FseFirst;
    QSpinBox* FseBefore;
    QSpinBox* FseAfter;
};

// The list style of the selected paragraphs: none, bullets, numbers, bullets
// and numbers.
class TqvListForm : public TqvBaseForm {
    Q_OBJECT
public:
    explicit TqvListForm(QWidget* AOwner = nullptr);
    QComboBox* cbStyle() const { return FcbStyle; }

private:
    QComboBox* FcbStyle;
};

// The text and target of a link.
class TqvHyperlinkForm : public TqvBaseForm {
    Q_OBJECT
public:
    explicit TqvHyperlinkForm(QWidget* AOwner = nullptr);
    QLineEdit* edtText() const { return FedtText; }
    QLineEdit* edtTarget() const { return FedtTarget; }

private:
    QLineEdit* FedtText;
    QLineEdit* FedtTarget;
};

// Find (and replace) in a text control; not modal.
class TqvFindReplaceDialog : public TqvBaseForm {
    Q_OBJECT
public:
    TqvFindReplaceDialog(QTextEdit* AEditor, bool AReplace, QWidget* AOwner = nullptr);
    QLineEdit* edtFind() const { return FedtFind; }
    QLineEdit* edtReplace() const { return FedtReplace; }
    QCheckBox* chkCase() const { return FchkCase; }
    QCheckBox* chkWholeWords() const { return FchkWholeWords; }
    // Finds the next match after the caret (wrapping once); false when none.
    bool FindNext();
    // Replaces the selected match, then finds the next.
    bool Replace();
    // Replaces every match as one editing step; the count.
    int ReplaceAll();

private:
    QTextEdit* FEditor;
    QLineEdit* FedtFind;
    QLineEdit* FedtReplace = nullptr;
    QCheckBox* FchkCase;
    QCheckBox* FchkWholeWords;
};
