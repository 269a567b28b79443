/*
 * Builds the small dialogs of a rich text editor. Six of them are forms that only collect values:
 * each sets up its controls above a shared OK and Cancel row, and applying the values is left to
 * the code that reads them. The find and replace dialog instead works directly on the document of
 * the editor it is given. There the editor's selection carries the state from one click to the
 * next: FindNext selects a match, and Replace changes the selection only if it still matches, then
 * searches on.
 */
#include "qvRichViewDialogs.h"

#include "qvUIUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The range has to be set before the value: a new box covers 0 to 99 and would cut a starting
// value of 500 down to 99.
QSpinBox* SpinBox(QWidget* AParent, const char* AName, int AMin, int AMax, int AValue)
{
    auto* box = new QSpinBox(AParent);
    box->setObjectName(QString::fromLatin1(AName));
    box->setRange(AMin, AMax);
    box->setValue(AValue);
    return box;
}

// OK (default) and Cancel under a form layout.
QFormLayout* OkCancelLayout(QDialog* ADialog)
{
    // The empty form layout is placed above the buttons at once, so rows the caller adds later
    // still appear over them.
    auto* outer = new QVBoxLayout(ADialog);
    auto* form = new QFormLayout();
    outer->addLayout(form);
    auto* buttons = new QDialogButtonBox(ADialog);
    // The roles let the button box arrange the buttons as the platform does, and they decide which
    // of its two signals a click sends.
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
    TUIUtils::ConnectGuarded(buttons, &QDialogButtonBox::accepted, ADialog, &QDialog::accept);
    TUIUtils::ConnectGuarded(buttons, &QDialogButtonBox::rejected, ADialog, &QDialog::reject);
    outer->addWidget(buttons);
    return form;
}

} // namespace

// The minimum of 1 rules out a table without rows or columns; the largest answer is 100 by 100, or
// 10,000 cells.
TqvTableSizeForm::TqvTableSizeForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("TableSizeForm"));
    setWindowTitle(QStringLiteral("New Table"));
    QFormLayout* form = OkCancelLayout(this);
    FseRows = SpinBox(this, "seRows", 1, 100, 3);
    FseColumns = SpinBox(this, "seColumns", 1, 100, 3);
    form->addRow(QStringLiteral("Number of rows:"), FseRows);
    form->addRow(QStringLiteral("Number of columns:"), FseColumns);
}

// Accepting the form unchanged asks for one row and two columns.
TqvSplitCellsForm::TqvSplitCellsForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("SplitCellsForm"));
    setWindowTitle(QStringLiteral("Split Cells"));
    QFormLayout* form = OkCancelLayout(this);
    FseRows = SpinBox(this, "seRows", 1, 100, 1);
    FseColumns = SpinBox(this, "seColumns", 1, 100, 2);
    form->addRow(QStringLiteral("Number of rows:"), FseRows);
    form->addRow(QStringLiteral("Number of columns:"), FseColumns);
}

// Unlike the row and column counts, all three values may be 0.
TqvTablePropertiesForm::TqvTablePropertiesForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("TablePropertiesForm"));
    setWindowTitle(QStringLiteral("Table Properties"));
    QFormLayout* form = OkCancelLayout(this);
    FseBorder = SpinBox(this, "seBorder", 0, 20, 1);
    FsePadding = SpinBox(this, "sePadding", 0, 50, 0);
    FseSpacing = SpinBox(this, "seSpacing", 0, 50, 0);
    form->addRow(QStringLiteral("Border width:"), FseBorder);
    form->addRow(QStringLiteral("Cell padding:"), FsePadding);
    form->addRow(QStringLiteral("Cell spacing:"), FseSpacing);
}

// Only the first-line box goes below zero, which allows a hanging indent, where the first line
// starts to the left of the others.
TqvParagraphForm::TqvParagraphForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("ParagraphForm"));
    setWindowTitle(QStringLiteral("Paragraph"));
    QFormLayout* form = OkCancelLayout(this);
    FcbAlignment = new QComboBox(this);
    FcbAlignment->setObjectName(QStringLiteral("cbAlignment"));
    // The first item added to an empty box becomes the current one, so the form starts with Left.
    // Code that reads the choice by index depends on this order.
    FcbAlignment->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right"),
                            QStringLiteral("Justify")});
    FseLeft = SpinBox(this, "seLeft", 0, 2000, 0);
    FseRight = SpinBox(this, "seRight", 0, 2000, 0);
    FseFirst = SpinBox(this, "seFirst", -2000, 2000, 0);
    FseBefore = SpinBox(this, "seBefore", 0, 2000, 0);
    FseAfter = SpinBox(this, "seAfter", 0, 2000, 0);
    form->addRow(QStringLiteral("Alignment:"), FcbAlignment);
    form->addRow(QStringLiteral("Left indent:"), FseLeft);
    form->addRow(QStringLiteral("Right indent:"), FseRight);
    form->addRow(QStringLiteral("First line:"), FseFirst);
    form->addRow(QStringLiteral("Space before:"), FseBefore);
    form->addRow(QStringLiteral("Space after:"), FseAfter);
}

// Starts with None at index 0; the other styles follow as 1 to 3, and an index keeps its meaning
// only while this order stays.
TqvListForm::TqvListForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("ListForm"));
    setWindowTitle(QStringLiteral("Bullets and Numbering"));
    QFormLayout* form = OkCancelLayout(this);
    FcbStyle = new QComboBox(this);
    FcbStyle->setObjectName(QStringLiteral("cbStyle"));
    FcbStyle->addItems({QStringLiteral("None"), QStringLiteral("bullets"), QStringLiteral("numbers"),
                        QStringLiteral("bullets and numbers")});
    form->addRow(QStringLiteral("List:"), FcbStyle);
}

// OK closes the form with whatever the two boxes hold, empty text included.
TqvHyperlinkForm::TqvHyperlinkForm(QWidget* AOwner) : TqvBaseForm(AOwner)
{
    setObjectName(QStringLiteral("HyperlinkForm"));
    setWindowTitle(QStringLiteral("Hypertext Link"));
    QFormLayout* form = OkCancelLayout(this);
    FedtText = new QLineEdit(this);
    FedtText->setObjectName(QStringLiteral("edtText"));
    FedtTarget = new QLineEdit(this);
    FedtTarget->setObjectName(QStringLiteral("edtTarget"));
    form->addRow(QStringLiteral("Text:"), FedtText);
    form->addRow(QStringLiteral("Target:"), FedtTarget);
}

// One class serves both dialogs. Only with AReplace are the replacement box and its two buttons
// made, and Replace and ReplaceAll test that box before they do anything.
TqvFindReplaceDialog::TqvFindReplaceDialog(QTextEdit* AEditor, bool AReplace, QWidget* AOwner)
    : TqvBaseForm(AOwner), FEditor(AEditor)
{
    setObjectName(AReplace ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
    setWindowTitle(AReplace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    // The user can go on editing while the dialog is open, which is why each search reads the
    // editor's cursor afresh.
    setModal(false);
    auto* outer = new QHBoxLayout(this);
    auto* form = new QFormLayout();
    outer->addLayout(form);
    FedtFind = new QLineEdit(this);
    FedtFind->setObjectName(QStringLiteral("edtFind"));
    form->addRow(QStringLiteral("Find what:"), FedtFind);
    if (AReplace) {
        FedtReplace = new QLineEdit(this);
        FedtReplace->setObjectName(QStringLiteral("edtReplace"));
        form->addRow(QStringLiteral("Replace with:"), FedtReplace);
    }
    FchkCase = new QCheckBox(QStringLiteral("Match case"), this);
    FchkWholeWords = new QCheckBox(QStringLiteral("Match whole word only"), this);
    form->addRow(FchkCase);
    form->addRow(FchkWholeWords);
    auto* buttons = new QVBoxLayout();
    outer->addLayout(buttons);
    auto* next = new QPushButton(QStringLiteral("Find Next"), this);
    // Enter in the search box then runs the next search.
    next->setDefault(true);
    TUIUtils::ConnectGuarded(next, &QPushButton::clicked, this, [this] { FindNext(); });
    buttons->addWidget(next);
    if (AReplace) {
        auto* replace = new QPushButton(QStringLiteral("Replace"), this);
        TUIUtils::ConnectGuarded(replace, &QPushButton::clicked, this, [this] { Replace(); });
        buttons->addWidget(replace);
        auto* all = new QPushButton(QStringLiteral("Replace All"), this);
        TUIUtils::ConnectGuarded(all, &QPushButton::clicked, this, [this] { ReplaceAll(); });
        buttons->addWidget(all);
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    TUIUtils::ConnectGuarded(cancel, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(cancel);
    buttons->addStretch();
}

namespace {

// Without the backward flag, the searches that use these flags run forward.
QTextDocument::FindFlags Flags(const QCheckBox* ACase, const QCheckBox* AWhole)
{
    QTextDocument::FindFlags flags;
    if (ACase->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    if (AWhole->isChecked())
        flags |= QTextDocument::FindWholeWords;
    return flags;
}

} // namespace

// Searches from the cursor and, if nothing follows, once more from the start of the document. In
// "one two one" with the second "one" selected, the first search fails and the second selects the
// word at position 0. A sole match is therefore found again each time. False means the text is
// empty or occurs nowhere, and the selection stays as it was.
bool TqvFindReplaceDialog::FindNext()
{
    const QString text = FedtFind->text();
    if (text.isEmpty())
        return false;
    QTextDocument* document = FEditor->document();
    const auto flags = Flags(FchkCase, FchkWholeWords);
    // With a selection, the search begins at its end, so repeated calls move on from match to
    // match.
    QTextCursor found = document->find(text, FEditor->textCursor(), flags);
    if (found.isNull())
        found = document->find(text, 0, flags);
    if (found.isNull())
        return false;
    FEditor->setTextCursor(found);
    return true;
}

// Replaces the selection if it is a match, then selects the next one. When no match is selected
// yet, the first click only finds and the second replaces. The result tells whether another match
// was selected, not whether anything was replaced.
bool TqvFindReplaceDialog::Replace()
{
    // Read-only mode of QTextEdit stops the user's typing but not changes made through a cursor,
    // so it has to be tested here.
    if (!FedtReplace || FEditor->isReadOnly())
        return false;
    QTextCursor cursor = FEditor->textCursor();
    const Qt::CaseSensitivity sensitivity = FchkCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The whole selection must equal the search text: with "cat" searched, a selected "Cat" is
    // replaced only while Match case is off.
    if (cursor.hasSelection() && cursor.selectedText().compare(FedtFind->text(), sensitivity) == 0) {
        cursor.insertText(FedtReplace->text());
        // The cursor now stands behind the inserted text; handing it back makes FindNext continue
        // from there and not from the old selection.
        FEditor->setTextCursor(cursor);
    }
    return FindNext();
}

// Works through the whole document from position 0, wherever the editor's cursor is, and answers
// the number of replacements.
int TqvFindReplaceDialog::ReplaceAll()
{
    const QString text = FedtFind->text();
    if (!FedtReplace || text.isEmpty() || FEditor->isReadOnly())
        return 0;
    QTextDocument* document = FEditor->document();
    const auto flags = Flags(FchkCase, FchkWholeWords);
    // This cursor changes no text. Edit blocks belong to the document, so its block also takes in
    // the changes made through the found cursors, and one undo reverts them all.
    QTextCursor edit(document);
    edit.beginEditBlock();
    int count = 0;
    QTextCursor found = document->find(text, 0, flags);
    while (!found.isNull()) {
        found.insertText(FedtReplace->text());
        ++count;
        // Going on behind the inserted text keeps a replacement from being matched again, which
        // could otherwise loop forever. Replacing "a" with "aa" in "aba" first gives "aaba" and
        // continues at 2, then gives "aabaa" and ends with a count of 2.
        found = document->find(text, found.position(), flags);
    }
    edit.endEditBlock();
    return count;
}

#include "moc_qvRichViewDialogs.cpp"
