/*
 * Two dialogs that work on the spell checker: one steps through the unknown words of a running
 * check, the other edits the checker's options. The check dialog keeps no state of the check
 * itself: a button calls the checker, the checker moves on and emits CurrentWordChanged, and
 * Refresh then reads the new word, its context and its suggestions back from the checker. The
 * options dialog reads the options once when it is built and hands back a complete set on OK. Each
 * constructor registers its dialog for translation as a late step, once the controls exist, and
 * each destructor takes it out again.
 */
#include "qvSpellDialogs.h"
#include "qvUIUtils.h"

#include "qvSpellChecker.h"

#include "Exception.h"
#include "Format.h"
#include "XoMultiLang.h"
#include "qvMsgBoxUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* MakeButton(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* button = new QPushButton(ACaption, AParent);
    button->setObjectName(QLatin1String(AName));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in the edit would
    // press one of them. With this off, Enter there does not replace or ignore a word by accident.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// ---- TqvSpellDialogLocalizable

void TqvSpellDialogLocalizable::LocalizeDialog(QDialog* ADialog)
{
    TqvMultiLang* engine = TqvMultiLang::Sole();
    engine->RegisterLocalizable(ADialog);
    engine->Localize(ADialog, false);
    // Runs after Localize so that texts composed at run time are put in last. The call comes from
    // the dialogs' constructors, where a virtual call reaches the class being constructed, not one
    // derived from it.
    ApplyTexts();
}

void TqvSpellDialogLocalizable::UnRegisterDialog(QDialog* ADialog)
{
    // Unlike the plain Sole() used for registering, this call can give null, so a dialog destroyed
    // when there is no engine has nothing to unregister from.
    if (TqvMultiLang* engine = TqvMultiLang::Sole(false))
        engine->UnRegisterLocalizable(ADialog);
}

// ---- TqvSpellCheckDialog

TqvSpellCheckDialog::TqvSpellCheckDialog(TRVAddictSpell3* AChecker, QWidget* AParent)
    : QDialog(AParent, Qt::Dialog), FChecker(AChecker)
{
    // FChecker is used without a null test in the handlers below, so the checker has to exist for
    // as long as the dialog can take input.
    setObjectName(QStringLiteral("SpellCheckDialog"));
    setWindowTitle(QStringLiteral("Spelling"));
    setModal(false);
    setFont(AChecker->ControlFont());

    auto* layout = new QGridLayout(this);
    auto* lblNotFound = new QLabel(QStringLiteral("Not in dictionary:"), this);
    lblNotFound->setObjectName(QStringLiteral("lblNotFound"));
    FlblContext = new QLabel(this);
    FlblContext->setObjectName(QStringLiteral("lblContext"));
    // The format is fixed instead of detected from the content, because Refresh always supplies
    // HTML with escaped text.
    FlblContext->setTextFormat(Qt::RichText);
    FlblContext->setWordWrap(true);
    FlblContext->setFrameShape(QFrame::StyledPanel);
    FlblContext->setMinimumHeight(48);
    FlblContext->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FlblContext->setFont(AChecker->TextFont());
    auto* lblChangeTo = new QLabel(QStringLiteral("C&hange to:"), this);
    lblChangeTo->setObjectName(QStringLiteral("lblChangeTo"));
    FedtChangeTo = new QLineEdit(this);
    FedtChangeTo->setObjectName(QStringLiteral("edtChangeTo"));
    FedtChangeTo->setFont(AChecker->TextFont());
    lblChangeTo->setBuddy(FedtChangeTo);
    auto* lblSuggestions = new QLabel(QStringLiteral("Suggestio&ns:"), this);
    lblSuggestions->setObjectName(QStringLiteral("lblSuggestions"));
    FlbSuggestions = new QListWidget(this);
    FlbSuggestions->setObjectName(QStringLiteral("lbSuggestions"));
    FlbSuggestions->setFont(AChecker->TextFont());
    lblSuggestions->setBuddy(FlbSuggestions);

    // The Alt letters of the untranslated captions are all different: I, G, A, C, L, U and O here,
    // H and N on the two labels above. A new caption needs an unused letter, as a shared one no
    // longer presses its button directly.
    FbtnIgnore = MakeButton(this, "btnIgnore", QStringLiteral("&Ignore"));
    FbtnIgnoreAll = MakeButton(this, "btnIgnoreAll", QStringLiteral("I&gnore All"));
    FbtnAdd = MakeButton(this, "btnAdd", QStringLiteral("&Add"));
    FbtnChange = MakeButton(this, "btnChange", QStringLiteral("&Change"));
    FbtnChangeAll = MakeButton(this, "btnChangeAll", QStringLiteral("Change A&ll"));
    FbtnUndo = MakeButton(this, "btnUndo", QStringLiteral("&Undo"));
    FbtnOptions = MakeButton(this, "btnOptions", QStringLiteral("&Options..."));
    FbtnCancel = MakeButton(this, "btnCancel", QStringLiteral("Close"));

    layout->addWidget(lblNotFound, 0, 0, 1, 2);
    layout->addWidget(FlblContext, 1, 0, 2, 1);
    layout->addWidget(FbtnIgnore, 1, 1);
    layout->addWidget(FbtnIgnoreAll, 2, 1);
    layout->addWidget(lblChangeTo, 3, 0);
    layout->addWidget(FbtnAdd, 3, 1);
    layout->addWidget(FedtChangeTo, 4, 0);
    layout->addWidget(FbtnChange, 4, 1);
    layout->addWidget(lblSuggestions, 5, 0);
    layout->addWidget(FbtnChangeAll, 5, 1);
    // The list spans rows 6 to 9 beside Undo, Options and Close. Row 8 has no button, which sets
    // Close apart at the bottom.
    layout->addWidget(FlbSuggestions, 6, 0, 4, 1);
    layout->addWidget(FbtnUndo, 6, 1);
    layout->addWidget(FbtnOptions, 7, 1);
    layout->addWidget(FbtnCancel, 9, 1, Qt::AlignBottom);
    layout->setColumnStretch(0, 1);
    resize(460, 320);

    TUIUtils::ConnectGuarded(FlbSuggestions, &QListWidget::currentTextChanged, this, [this](const QString& AText) {
        // Without a current item, or with the disabled "no suggestions" row, the text is not a
        // replacement and must not overwrite what the edit holds.
        if (FlbSuggestions->currentItem() && (FlbSuggestions->currentItem()->flags() & Qt::ItemIsEnabled))
            FedtChangeTo->setText(AText);
    });
    // Selecting a row fills the edit through the handler above, so a double click takes the same
    // path as the Change button and reads the edit, not the item.
    TUIUtils::ConnectGuarded(FlbSuggestions, &QListWidget::itemDoubleClicked, this,
                             [this](QListWidgetItem*) { FChecker->Change(FedtChangeTo->text()); });
    TUIUtils::ConnectGuarded(FbtnIgnore, &QPushButton::clicked, this, [this] { FChecker->Ignore(); });
    TUIUtils::ConnectGuarded(FbtnIgnoreAll, &QPushButton::clicked, this, [this] { FChecker->IgnoreAll(); });
    TUIUtils::ConnectGuarded(FbtnAdd, &QPushButton::clicked, this, [this] { FChecker->Add(); });
    TUIUtils::ConnectGuarded(FbtnChange, &QPushButton::clicked, this,
                             [this] { FChecker->Change(FedtChangeTo->text()); });
    TUIUtils::ConnectGuarded(FbtnChangeAll, &QPushButton::clicked, this,
                             [this] { FChecker->ChangeAll(FedtChangeTo->text()); });
    TUIUtils::ConnectGuarded(FbtnUndo, &QPushButton::clicked, this, [this] { FChecker->Undo(); });
    TUIUtils::ConnectGuarded(FbtnOptions, &QPushButton::clicked, this, [this] {
        // Setup gives true only when the options were saved; after a cancel the display stays as
        // it is.
        if (FChecker->Setup(this))
            Refresh();
    });
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, &TqvSpellCheckDialog::reject);
    // The constructor does not call Refresh itself, so the word, context and suggestions stay
    // empty until this signal first arrives.
    TUIUtils::ConnectGuarded(FChecker, &TRVAddictSpell3::CurrentWordChanged, this, &TqvSpellCheckDialog::Refresh);
    LocalizeDialog(this);
    // Raised after LocalizeDialog, so the ApplyTexts call inside it runs before the flag is set.
    FMade = true;
}

TqvSpellCheckDialog::~TqvSpellCheckDialog()
{
    UnRegisterDialog(this);
}

void TqvSpellCheckDialog::Refresh()
{
    // Stays negative when the checker reports no word position, which clears the context below.
    int wordStart = -1;
    const QString context = FChecker->CurrentContext(wordStart);
    const QString word = FChecker->CurrentWord();
    if (wordStart >= 0) {
        FlblContext->setText(context.left(wordStart).toHtmlEscaped() + QStringLiteral("<b><font color=\"#c00000\">") +
                             word.toHtmlEscaped() + QStringLiteral("</font></b>") +
                             context.mid(wordStart + word.size()).toHtmlEscaped());
    } else {
        FlblContext->clear();
    }
    const QStringList suggestions = FChecker->CurrentSuggestions();
    FlbSuggestions->clear();
    if (suggestions.isEmpty()) {
        auto* none = new QListWidgetItem(TXoRSStore::Sole()->SpellNoSuggestions(), FlbSuggestions);
        // With no flags the row can be neither selected nor enabled, so the message cannot end up
        // in the edit. The edit gets the unknown word itself as a starting point for typing.
        none->setFlags(Qt::NoItemFlags);
        FedtChangeTo->setText(word);
    } else {
        FlbSuggestions->addItems(suggestions);
        FlbSuggestions->setCurrentRow(0);
        FedtChangeTo->setText(suggestions.first());
    }
    // A read-only control can still be checked: Ignore, Ignore All and Add stay enabled because
    // they do not replace text. Undo needs both a writable control and a recorded step.
    const bool canChange = FChecker->CanChange();
    FbtnChange->setEnabled(canChange);
    FbtnChangeAll->setEnabled(canChange);
    FbtnUndo->setEnabled(canChange && FChecker->CanUndo());
    FedtChangeTo->setEnabled(canChange);
}

// Close, Esc and the window's close button all arrive here. While this is the checker's open
// dialog, closing it means ending the check, so the checker is told and the dialog is not closed
// directly; otherwise a check would go on with no dialog to answer it.
void TqvSpellCheckDialog::reject()
{
    // the checker closes its own dialog when the check ends
    if (FChecker->CheckDialog() == this)
        FChecker->CancelCheck();
    else
        QDialog::reject();
}

// ---- TqvSpellOptionsDialog

TqvSpellOptionsDialog::TqvSpellOptionsDialog(TRVAddictSpell3* AChecker, QWidget* AParent)
    : QDialog(AParent), FChecker(AChecker)
{
    setObjectName(QStringLiteral("SpellOptionsDialog"));
    setWindowTitle(QStringLiteral("Spelling Options"));
    setFont(AChecker->ControlFont());
    const TSpellOptions options = AChecker->Options();

    auto* layout = new QVBoxLayout(this);
    auto* lblDictionary = new QLabel(QStringLiteral("&Dictionary:"), this);
    lblDictionary->setObjectName(QStringLiteral("lblDictionary"));
    FcbDictionary = new QComboBox(this);
    FcbDictionary->setObjectName(QStringLiteral("cbDictionary"));
    lblDictionary->setBuddy(FcbDictionary);
    const QStringList available = AChecker->AvailableDictionaries();
    // The name is stored twice, as text and as data. The text may be reworded by ApplyTexts, so
    // lookups and saving go by the data.
    for (const QString& name : available)
        FcbDictionary->addItem(name, name);
    const QString chosen = AChecker->ChosenDictionary();
    int index = FcbDictionary->findData(chosen);
    // A chosen dictionary that is not installed is still listed, so that pressing OK does not
    // silently switch to another. With de_DE and en_US available and fr_FR chosen, findData gives
    // -1, fr_FR is added as the third item and index becomes 2. With no chosen name the index
    // stays -1 and nothing is selected.
    if (index < 0 && !chosen.isEmpty()) {
        FcbDictionary->addItem(chosen, chosen);
        index = FcbDictionary->count() - 1;
    }
    FcbDictionary->setCurrentIndex(index);
    FlblFolders = new QLabel(this);
    FlblFolders->setObjectName(QStringLiteral("lblFolders"));
    FlblFolders->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto check = [this](const char* AName, const QString& ACaption, bool AValue) {
        auto* box = new QCheckBox(ACaption, this);
        box->setObjectName(QLatin1String(AName));
        box->setChecked(AValue);
        return box;
    };
    FchkIgnoreUpperCase = check("chkIgnoreUpperCase", QStringLiteral("Ignore words in &UPPERCASE"), options.IgnoreUpperCase);
    FchkIgnoreNumbers = check("chkIgnoreNumbers", QStringLiteral("Ignore words with &numbers"), options.IgnoreNumbers);
    FchkIgnoreInternet =
        check("chkIgnoreInternet", QStringLiteral("Ignore &Internet and e-mail addresses"), options.IgnoreInternet);
    FchkCountWords = check("chkCountWords", QStringLiteral("&Report the number of words checked"), options.CountWords);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("bbButtons"));
    FbtnOK = buttons->button(QDialogButtonBox::Ok);
    FbtnOK->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    TUIUtils::ConnectGuarded(buttons, &QDialogButtonBox::accepted, this, &TqvSpellOptionsDialog::accept);
    TUIUtils::ConnectGuarded(buttons, &QDialogButtonBox::rejected, this, &TqvSpellOptionsDialog::reject);

    layout->addWidget(lblDictionary);
    layout->addWidget(FcbDictionary);
    layout->addWidget(FlblFolders);
    layout->addWidget(FchkIgnoreUpperCase);
    layout->addWidget(FchkIgnoreNumbers);
    layout->addWidget(FchkIgnoreInternet);
    layout->addWidget(FchkCountWords);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // Has to follow the creation of the combo box and the folder label, since ApplyTexts uses
    // both.
    LocalizeDialog(this);
}

TqvSpellOptionsDialog::~TqvSpellOptionsDialog()
{
    UnRegisterDialog(this);
}

// Can be run again after a language change: the marked caption is built from the item's data, not
// from its present text, so the "not installed" wording is never wrapped around itself.
void TqvSpellOptionsDialog::ApplyTexts()
{
    const TXoRSStore* texts = TXoRSStore::Sole();
    const QStringList available = FChecker->AvailableDictionaries();
    for (int i = 0; i < FcbDictionary->count(); ++i) {
        const QString name = FcbDictionary->itemData(i).toString();
        if (!available.contains(name))
            FcbDictionary->setItemText(i, Format(texts->SpellDictionaryNotInstalledFmt(), name));
    }
    QStringList folders;
    // The folders are listed in the order in which dictionaries are looked up, the checker's own
    // folder first.
    if (!FChecker->DictionaryFolder().isEmpty())
        folders << FChecker->DictionaryFolder();
    folders << TRVAddictSpell3::SystemDictionaryFolders();
    FlblFolders->setText(texts->SpellDictionaryFolders() + QLatin1Char('\n') + folders.join(QLatin1Char('\n')));
}

void TqvSpellOptionsDialog::accept()
{
    // Starts from default values, not from the saved options, so an option added to TSpellOptions
    // must be copied here too or each OK would reset it.
    TSpellOptions options;
    // Stores the name shown, even if the saved options had left it empty and ChosenDictionary
    // derived it from the interface language. With nothing selected the data is invalid and the
    // name becomes empty, which again means the interface language's dictionary.
    options.Dictionary = FcbDictionary->currentData().toString();
    options.IgnoreUpperCase = FchkIgnoreUpperCase->isChecked();
    options.IgnoreNumbers = FchkIgnoreNumbers->isChecked();
    options.IgnoreInternet = FchkIgnoreInternet->isChecked();
    options.CountWords = FchkCountWords->isChecked();
    try {
        FChecker->SetOptions(options);
    } catch (const Exception& E) {
        // the settings file cannot be written: nothing is lost, the dialog stays
        TMsgBoxUtils::ShowError(E.Message(), this);
        return;
    }
    // Reached only once the options are stored, so an accepted result means that they were saved.
    QDialog::accept();
}

#include "moc_qvSpellDialogs.cpp"
