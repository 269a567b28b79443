/*
 * Checks how forms made of Qt widgets are translated from a language file and how such a file is
 * generated from them. A test form holds a component of each supported kind, and a German text has
 * entries for it, some of which deliberately do not fit. The tests write a language file, load it
 * through the single TqvMultiLang object and then compare the texts on the widgets; the generator
 * test goes the other way and reads back what was written. A form is found in the file by its
 * section name, and its components by their object names.
 */
#include "../qvLanguageTestSupport.h"
#include "qvMultiLangWidgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Adds the language interface to any widget class, so that the same code serves as form and as
// frame. The kind and the section are fixed at construction, and the section decides where the
// texts of this widget and its components are looked up.
template <class TBase> class TLocalizableWidget : public TBase, public IqvLocalizable {
public:
    TLocalizableWidget(TqvLocalizableKind AKind, const QString& ASection, QWidget* AParent = nullptr)
        : TBase(AParent), FKind(AKind), FSection(ASection)
    {
    }
    TqvLocalizableKind LocalizableKind() const override { return FKind; }
    QString LangSectionName() const override { return FSection; }
    // The only state that translation leaves on the widget itself: true when its section was
    // found, false when it keeps its design texts. IsEnglishUI is simply the opposite.
    void SetHasLocalizedInfo(bool AValue) override { HasLocalizedInfo = AValue; }
    bool IsEnglishUI() const override { return !HasLocalizedInfo; }
    // A fixed resolution makes font sizes in pixels the same on every screen: 9 points at 96 per
    // inch are 9 * 96 / 72 = 12 pixels, the value one of the tests expects.
    int PixelsPerInch() const override { return 96; }
    // The general font is written into a copy of the widget's font, so it has to be set again to
    // take effect. The widget passes itself along because the font depends on its language state:
    // the tests expect 12 pixels for a translated form and 11 for an English one.
    void EndLocalize() override
    {
        QFont font = this->font();
        TqvMultiLang::Sole()->AssignGeneralFontTo(font, this);
        this->setFont(font);
    }

    bool HasLocalizedInfo = false;

private:
    TqvLocalizableKind FKind;
    QString FSection;
};

// The object name matters more than the C++ member: it is the key under which a component is
// looked up in the language file, so each name must match its entry there.
template <class T> T* Named(QWidget* AParent, const char* AName)
{
    auto* widget = new T(AParent);
    widget->setObjectName(QString::fromLatin1(AName));
    // Without a layout on the parent the widget is only parented, not placed. The form therefore
    // creates its layouts before it adds components to them.
    if (AParent->layout())
        AParent->layout()->addWidget(widget);
    return widget;
}

// A form with one component of each kind, as a designer would lay it out.
class TTestForm : public TLocalizableWidget<QWidget> {
public:
    // The form uses two names: TTestForm is its section in the language file, and the object name
    // TestForm is the key of its window title inside that section.
    TTestForm() : TLocalizableWidget(TqvLocalizableKind::Form, QStringLiteral("TTestForm"))
    {
        setObjectName(QStringLiteral("TestForm"));
        setWindowTitle(QStringLiteral("Test Form"));
        new QVBoxLayout(this);
        btnOK = Named<QPushButton>(this, "btnOK");
        btnOK->setText(QStringLiteral("OK"));
        btnOK->setToolTip(QStringLiteral("Close the dialog"));
        btnGo = Named<QPushButton>(this, "btnGo");
        btnGo->setText(QStringLiteral("Go"));
        lblName = Named<QLabel>(this, "lblName");
        lblName->setText(QStringLiteral("Name:"));
        // Has no text on purpose. The German file offers one for it, which must not appear, and
        // the generator must not write a key for it.
        lblEmpty = Named<QLabel>(this, "lblEmpty");
        edtName = Named<QLineEdit>(this, "edtName");
        edtName->setText(QStringLiteral("user data"));
        edtName->setToolTip(QStringLiteral("Your name"));
        memNotes = Named<QPlainTextEdit>(this, "memNotes");
        memNotes->setPlainText(QStringLiteral("memo data"));
        cbKind = Named<QComboBox>(this, "cbKind");
        cbKind->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        // The second entry is chosen so that a translation that rebuilt the list, and so fell back
        // to another entry, would be noticed.
        cbKind->setCurrentIndex(1);

        rgMode = Named<QGroupBox>(this, "rgMode");
        rgMode->setTitle(QStringLiteral("Mode"));
        // The radio buttons get no object names. Their texts belong to the group, as the lines of
        // the key rgMode.Items, and go by the order of the buttons.
        auto* modeLayout = new QVBoxLayout(rgMode);
        for (const char* text : {"One", "Two", "Three"}) {
            auto* button = new QRadioButton(QString::fromLatin1(text), rgMode);
            modeLayout->addWidget(button);
            modes << button;
        }
        modes[1]->setChecked(true);

        gbOptions = Named<QGroupBox>(this, "gbOptions");
        gbOptions->setTitle(QStringLiteral("Options"));
        new QVBoxLayout(gbOptions);
        chkAuto = Named<QCheckBox>(gbOptions, "chkAuto");
        chkAuto->setText(QStringLiteral("Automatic"));

        // A tree whose nodes share the single key tvFolders. In the order of the file they are
        // Root, Child1, Child2, Root2: each node before its children, and these before the next
        // root.
        tvFolders = Named<QTreeWidget>(this, "tvFolders");
        auto* root = new QTreeWidgetItem(tvFolders, {QStringLiteral("Root")});
        new QTreeWidgetItem(root, {QStringLiteral("Child1")});
        new QTreeWidgetItem(root, {QStringLiteral("Child2")});
        new QTreeWidgetItem(tvFolders, {QStringLiteral("Root2")});

        // The same widget class as the tree above but laid out as a list, with an undecorated root
        // and two headed columns. Its headings go by the key lvFiles and its cells by
        // lvFiles.Items.
        lvFiles = Named<QTreeWidget>(this, "lvFiles");
        lvFiles->setRootIsDecorated(false);
        lvFiles->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
        new QTreeWidgetItem(lvFiles, {QStringLiteral("a.txt"), QStringLiteral("1 KB")});
        new QTreeWidgetItem(lvFiles, {QStringLiteral("b.txt"), QStringLiteral("2 KB")});

        lbList = Named<QListWidget>(this, "lbList");
        lbList->addItems({QStringLiteral("x"), QStringLiteral("y")});

        tblGrid = Named<QTableWidget>(this, "tblGrid");
        // The size has to be set before the cells, as a table drops items outside its rows and
        // columns. The cell at row 1, column 1 is left without an item to show how a gap is
        // treated.
        tblGrid->setColumnCount(2);
        tblGrid->setRowCount(2);
        tblGrid->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
        tblGrid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("k1")));
        tblGrid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("v1")));
        tblGrid->setItem(1, 0, new QTableWidgetItem(QStringLiteral("k2"))); // no sub-item

        actSave = new QAction(QStringLiteral("&Save"), this);
        actSave->setObjectName(QStringLiteral("actSave"));
        actSave->setToolTip(QStringLiteral("Save the record"));
        // Gets no tooltip of its own. Qt then derives one from the action's text, so toolTip() is
        // not empty although there is no real hint to translate or to write out.
        actOpen = new QAction(QStringLiteral("&Open"), this);
        actOpen->setObjectName(QStringLiteral("actOpen"));
        btnSave = Named<QToolButton>(this, "btnSave");
        // From here on the button takes its text and tooltip from the action. A translation set on
        // the button itself would cut it loose from later changes of the action, so only actSave
        // has a usable entry.
        btnSave->setDefaultAction(actSave);

        tabs = Named<QTabWidget>(this, "pgcMain");
        // The page is created without a parent, and addTab takes it over. Its object name is the
        // key for the caption and hint of its tab, although Qt stores both in the tab widget and
        // not in the page.
        tsGeneral = new QWidget();
        tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
        tabs->addTab(tsGeneral, QStringLiteral("General"));
        tabs->setTabToolTip(0, QStringLiteral("General settings"));
        new QVBoxLayout(tsGeneral);
        btnOnPage = Named<QPushButton>(tsGeneral, "btnOnPage");
        btnOnPage->setText(QStringLiteral("On page"));

        mnuFile = new QMenu(QStringLiteral("&File"), this);
        mnuFile->setObjectName(QStringLiteral("mnuFile"));
        mnuFile->addAction(actOpen);

        // A frame nested in the form with a section of its own. What sits on it must be looked up
        // in TTestFrame, even if the form's section has a key of the same name.
        frame = new TLocalizableWidget<QWidget>(TqvLocalizableKind::Frame, QStringLiteral("TTestFrame"), this);
        frame->setObjectName(QStringLiteral("TestFrame1"));
        layout()->addWidget(frame);
        new QVBoxLayout(frame);
        btnFrame = Named<QPushButton>(frame, "btnFrame");
        btnFrame->setText(QStringLiteral("Frame button"));
    }

    // Set in the constructor and owned by the form through Qt's parent links, so they are valid
    // exactly as long as the form lives.
    QPushButton* btnOK;
    QPushButton* btnGo;
    QLabel* lblName;
    QLabel* lblEmpty;
    QLineEdit* edtName;
    QPlainTextEdit* memNotes;
    QComboBox* cbKind;
    QGroupBox* rgMode;
    QList<QRadioButton*> modes;
    QGroupBox* gbOptions;
    QCheckBox* chkAuto;
    QTreeWidget* tvFolders;
    QTreeWidget* lvFiles;
    QListWidget* lbList;
    QTableWidget* tblGrid;
    QAction* actSave;
    QAction* actOpen;
    QToolButton* btnSave;
    QTabWidget* tabs;
    QWidget* tsGeneral;
    QPushButton* btnOnPage;
    QMenu* mnuFile;
    TLocalizableWidget<QWidget>* frame;
    QPushButton* btnFrame;
};

// {CrLf} separates the lines of one entry. Many entries do not match the form on purpose: cbKind
// has two lines for three items, rgMode.Items four for three buttons, tvFolders three for four
// nodes. Others must have no effect at all: the texts of edtName, memNotes, lblEmpty and btnSave,
// the hint of actOpen, and btnFrame in the form's section. The umlauts make this a UTF-8 text, so
// it has to be converted with fromUtf8.
const char* const GermanForm = "[General]\r\nLanguageName=Deutsch\r\nLangID=07\r\nSubLangIDs=01\r\n"
                               "[TTestForm]\r\n"
                               "TestForm=Testformular\r\n"
                               "btnOK=Schließen\r\n"
                               "btnOK.Hint=Schließt den Dialog\r\n"
                               "btnGo=Los{CrLf}jetzt\r\n"
                               "lblName=Name (de):\r\n"
                               "lblEmpty=Nie\r\n"
                               "edtName=Benutzerdaten überschrieben\r\n"
                               "edtName.Hint=Ihr Name\r\n"
                               "memNotes=Notiz überschrieben\r\n"
                               "cbKind=Eins{CrLf}Zwei\r\n"
                               "rgMode=Modus\r\n"
                               "rgMode.Items=Ein{CrLf}Zwei{CrLf}Drei{CrLf}Vier\r\n"
                               "gbOptions=Optionen\r\n"
                               "chkAuto=Automatisch\r\n"
                               "tvFolders=Wurzel{CrLf}Kind1{CrLf}Kind2\r\n"
                               "lvFiles=Datei{CrLf}Größe\r\n"
                               "lvFiles.Items=A{CrLf}1 KB (de){CrLf}B\r\n"
                               "lbList.Items=X\r\n"
                               "tblGrid=Schlüssel{CrLf}Wert\r\n"
                               "tblGrid.Items=S1{CrLf}W1{CrLf}S2{CrLf}extra\r\n"
                               "actSave=&Speichern\r\n"
                               "actSave.Hint=Speichert den Eintrag\r\n"
                               "actOpen=Ö&ffnen\r\n"
                               "actOpen.Hint=no hint to replace\r\n"
                               "btnSave=IGNORED\r\n"
                               "tsGeneral=Allgemein\r\n"
                               "tsGeneral.Hint=Allgemeine Einstellungen\r\n"
                               "btnOnPage=Auf der Seite\r\n"
                               "mnuFile=&Datei\r\n"
                               "btnFrame=not from the form's section\r\n"
                               "[TTestFrame]\r\n"
                               "btnFrame=Rahmenknopf\r\n";

// Adds to the language fixture what widgets need: the rules that know the widget classes, and a
// menu font that does not depend on the desktop. The family Menu Sans need not be installed, as
// the tests only compare the name asked for and the pixel size worked out from its 9 points.
class TWidgetLanguageTest : public TLanguageTest {
protected:
    void SetUp() override
    {
        RegisterLanguageWidgetRules();
        TLanguageTest::SetUp();
        TqvMultiLang::SetSystemMenuFontProvider([] { return QFont(QStringLiteral("Menu Sans"), 9); });
    }
};

} // namespace

TEST_F(TWidgetLanguageTest, AFormIsTranslatedComponentByComponent)
{
    WriteLanguageFile(QStringLiteral("German.lng"), QString::fromUtf8(GermanForm));
    TTestForm form;
    // The signals are connected after the constructor has made its choices and before the
    // translation, so every count comes from the translation. Both have to stay at zero, or code
    // listening to the box would take a change of language for a choice by the user.
    int comboSignals = 0;
    QObject::connect(form.cbKind, &QComboBox::currentIndexChanged, [&] { ++comboSignals; });
    QObject::connect(form.cbKind, &QComboBox::currentTextChanged, [&] { ++comboSignals; });
    int radioSignals = 0;
    for (QRadioButton* button : form.modes)
        QObject::connect(button, &QRadioButton::toggled, [&] { ++radioSignals; });
    TqvMultiLang* lang = TqvMultiLang::Sole();
    // The form is not passed to the Localize call below: being registered is what makes a change
    // of language reach it. The later tests use the overload that takes one form.
    lang->RegisterLocalizable(&form);
    lang->Localize(QStringLiteral("German.lng"), true);

    EXPECT_TRUE(form.HasLocalizedInfo);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Testformular"));
    EXPECT_EQ(form.btnOK->text(), QStringLiteral("Schließen"));
    EXPECT_EQ(form.btnOK->toolTip(), QStringLiteral("Schließt den Dialog"));
    EXPECT_EQ(form.btnGo->text(), QStringLiteral("Los{CrLf}jetzt")); // single-line texts stand as they are
    EXPECT_EQ(form.lblName->text(), QStringLiteral("Name (de):"));
    EXPECT_EQ(form.lblEmpty->text(), QString()); // an empty text is not translated
    // Edits hold user data: their text stays, their hint is translated.
    EXPECT_EQ(form.edtName->text(), QStringLiteral("user data"));
    EXPECT_EQ(form.edtName->toolTip(), QStringLiteral("Ihr Name"));
    EXPECT_EQ(form.memNotes->toPlainText(), QStringLiteral("memo data"));
    // Fewer lines than items: only the first items change; the chosen item stays, silently.
    EXPECT_EQ(form.cbKind->itemText(0), QStringLiteral("Eins"));
    EXPECT_EQ(form.cbKind->itemText(1), QStringLiteral("Zwei"));
    EXPECT_EQ(form.cbKind->itemText(2), QStringLiteral("C"));
    EXPECT_EQ(form.cbKind->currentIndex(), 1);
    EXPECT_EQ(comboSignals, 0);
    // More lines than buttons: the rest is ignored.
    EXPECT_EQ(form.rgMode->title(), QStringLiteral("Modus"));
    EXPECT_EQ(form.modes[0]->text(), QStringLiteral("Ein"));
    EXPECT_EQ(form.modes[2]->text(), QStringLiteral("Drei"));
    EXPECT_TRUE(form.modes[1]->isChecked());
    EXPECT_EQ(radioSignals, 0);
    EXPECT_EQ(form.gbOptions->title(), QStringLiteral("Optionen"));
    EXPECT_EQ(form.chkAuto->text(), QStringLiteral("Automatisch"));
    // Tree nodes in depth-first order.
    EXPECT_EQ(form.tvFolders->topLevelItem(0)->text(0), QStringLiteral("Wurzel"));
    // The lines are Wurzel, Kind1 and Kind2, so the second child takes the third line. None is
    // left for the last root, which keeps its design text.
    EXPECT_EQ(form.tvFolders->topLevelItem(0)->child(1)->text(0), QStringLiteral("Kind2"));
    EXPECT_EQ(form.tvFolders->topLevelItem(1)->text(0), QStringLiteral("Root2"));
    // List rows: caption, then sub-items, until the lines run out.
    EXPECT_EQ(form.lvFiles->headerItem()->text(1), QStringLiteral("Größe"));
    // The three lines of lvFiles.Items fill both cells of the first row and the first cell of the
    // second. The remaining cell keeps 2 KB.
    EXPECT_EQ(form.lvFiles->topLevelItem(0)->text(0), QStringLiteral("A"));
    EXPECT_EQ(form.lvFiles->topLevelItem(0)->text(1), QStringLiteral("1 KB (de)"));
    EXPECT_EQ(form.lvFiles->topLevelItem(1)->text(0), QStringLiteral("B"));
    EXPECT_EQ(form.lvFiles->topLevelItem(1)->text(1), QStringLiteral("2 KB"));
    EXPECT_EQ(form.lbList->item(0)->text(), QStringLiteral("X"));
    EXPECT_EQ(form.lbList->item(1)->text(), QStringLiteral("y"));
    EXPECT_EQ(form.tblGrid->horizontalHeaderItem(0)->text(), QStringLiteral("Schlüssel"));
    // The lines S1, W1, S2 go to the three cells that have items. The fourth line, extra, would
    // belong to the empty cell and is dropped.
    EXPECT_EQ(form.tblGrid->item(0, 1)->text(), QStringLiteral("W1"));
    EXPECT_EQ(form.tblGrid->item(1, 0)->text(), QStringLiteral("S2"));
    EXPECT_EQ(form.tblGrid->item(1, 1), nullptr); // no sub-item is made
    // Actions; a button with an action keeps the action's texts.
    EXPECT_EQ(form.actSave->text(), QStringLiteral("&Speichern"));
    EXPECT_EQ(form.actSave->toolTip(), QStringLiteral("Speichert den Eintrag"));
    EXPECT_EQ(form.actOpen->text(), QStringLiteral("Ö&ffnen"));
    // The tooltip Qt derives from the action's text is not a hint, so the entry in the file finds
    // nothing to replace.
    EXPECT_NE(form.actOpen->toolTip(), QStringLiteral("no hint to replace"));
    // The ampersand is gone because a tool button shows its action's icon text, which Qt derives
    // from the text without the mnemonic mark.
    EXPECT_EQ(form.btnSave->text(), QStringLiteral("Speichern")); // the action's text
    // Tab pages, what sits on them, menus and frames.
    EXPECT_EQ(form.tabs->tabText(0), QStringLiteral("Allgemein"));
    EXPECT_EQ(form.tabs->tabToolTip(0), QStringLiteral("Allgemeine Einstellungen"));
    EXPECT_EQ(form.btnOnPage->text(), QStringLiteral("Auf der Seite"));
    EXPECT_EQ(form.mnuFile->title(), QStringLiteral("&Datei"));
    EXPECT_EQ(form.btnFrame->text(), QStringLiteral("Rahmenknopf"));
    // The frame keeps its own flag, set because the file has a section for it.
    EXPECT_TRUE(form.frame->HasLocalizedInfo);
    // Not the user's own language: the general font with the system family.
    EXPECT_EQ(form.font().family(), QStringLiteral("Menu Sans"));
    // The 9 points of the menu font at the form's 96 pixels per inch: 9 * 96 / 72 = 12.
    EXPECT_EQ(form.font().pixelSize(), 12);
}

TEST_F(TWidgetLanguageTest, AFormWithoutASectionKeepsItsTextsAndShowsEnglish)
{
    // The file is valid and has a btnOK entry, but in another form's section. Keys must not be
    // found across sections.
    WriteLanguageFile(QStringLiteral("German.lng"),
                      QStringLiteral("[General]\r\nLangID=07\r\n[TOther]\r\nbtnOK=X\r\n"));
    TqvMultiLang* lang = TqvMultiLang::Sole();
    // Loads the language before the form exists. The form is then translated by itself, as happens
    // to one that is opened later.
    lang->Localize(QStringLiteral("German.lng"), true);
    TTestForm form;
    lang->Localize(&form, false);
    EXPECT_FALSE(form.HasLocalizedInfo);
    EXPECT_TRUE(form.IsEnglishUI());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Test Form"));
    EXPECT_EQ(form.btnOK->text(), QStringLiteral("OK"));
    // The loaded language is German all the same: the font follows the form's own state, so a form
    // left in English gets the 11 pixels of the English font and not the 12 of a translated one.
    EXPECT_EQ(form.font().pixelSize(), 11); // the English font
}

TEST_F(TWidgetLanguageTest, TheGeneratorWritesWhatTheTranslationReadsBack)
{
    // Starts with nothing but the general section, so every key found later must come from the
    // generator.
    WriteLanguageFile(QStringLiteral("New.lng"), QStringLiteral("[General]\r\nLangID=07\r\n"));
    TqvMultiLang* lang = TqvMultiLang::Sole();
    // Makes New.lng the current language file. The generator is given only the form, and the
    // values are then read back from this language.
    lang->Localize(QStringLiteral("New.lng"), true);
    {
        // The form is gone before the checks begin, so the values cannot come from live widgets.
        TTestForm form;
        lang->GenerateLanguageFile(&form);
    }
    auto value = [&](const char* AKey) {
        return lang->GetSectionValue(QStringLiteral("TTestForm"), QString::fromLatin1(AKey), QStringLiteral("<none>"));
    };
    struct Case {
        const char* Key;
        const char* Expected;
    };
    const Case cases[] = {
        {"TestForm", "Test Form"},
        {"btnOK", "OK"},
        {"btnOK.Hint", "Close the dialog"},
        {"edtName", "<none>"},
        {"edtName.Hint", "Your name"},
        {"lblEmpty", "<none>"},
        {"cbKind", "A{CrLf}B{CrLf}C"},
        {"rgMode", "Mode"},
        {"rgMode.Items", "One{CrLf}Two{CrLf}Three"},
        {"tvFolders", "Root{CrLf}Child1{CrLf}Child2{CrLf}Root2"},
        {"lvFiles", "Name{CrLf}Size"},
        {"lvFiles.Items", "a.txt{CrLf}1 KB{CrLf}b.txt{CrLf}2 KB"},
        {"tblGrid.Items", "k1{CrLf}v1{CrLf}k2"},
        {"actSave", "&Save"},
        {"actSave.Hint", "Save the record"},
        {"actOpen", "&Open"},
        {"actOpen.Hint", "<none>"},
        {"btnSave", "<none>"},
        {"tsGeneral", "General"},
        {"tsGeneral.Hint", "General settings"},
        {"mnuFile", "&File"},
        {"btnFrame", "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(c.Key), QString::fromUtf8(c.Expected)) << c.Key;
    // The frame's button is written once, under the frame's own section, which is where
    // translation looks for it.
    EXPECT_EQ(lang->GetSectionValue(QStringLiteral("TTestFrame"), QStringLiteral("btnFrame"), QString()),
              QStringLiteral("Frame button"));

    // A new form translated from the generated section shows its design texts.
    TTestForm again;
    // The generated texts equal the design texts, so it is the flag below that proves the section
    // was read. The item checks then show that lines were written and read in the same order: 2 KB
    // is the fourth line of lvFiles.Items and belongs in the second row's second cell. One line
    // too many or too few would shift it.
    lang->Localize(&again, false);
    EXPECT_TRUE(again.HasLocalizedInfo);
    EXPECT_EQ(again.tvFolders->topLevelItem(0)->child(0)->text(0), QStringLiteral("Child1"));
    EXPECT_EQ(again.lvFiles->topLevelItem(1)->text(1), QStringLiteral("2 KB"));
    EXPECT_EQ(again.cbKind->itemText(2), QStringLiteral("C"));
    EXPECT_EQ(again.actOpen->text(), QStringLiteral("&Open"));
}

TEST_F(TWidgetLanguageTest, AViewOverAModelMarkedAsAListTakesItsColumnCaptionsAndKeepsItsRows)
{
    TLocalizableWidget<QWidget> form(TqvLocalizableKind::Form, QStringLiteral("TModelForm"));
    // Two views alike in class but not in treatment: only the first is marked as a list further
    // down, and the second shows that an unmarked view over a model is left alone in both
    // directions.
    auto* view = Named<QTreeView>(&form, "lvMapping");
    auto* unmarked = Named<QTreeView>(&form, "lvOther");
    // One row and two columns. The row stands for user data, which neither the generator nor the
    // translation may touch.
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Source"), QStringLiteral("Target")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("Name")));
    view->setModel(&model);
    QStandardItemModel other(0, 1);
    other.setHorizontalHeaderLabels({QStringLiteral("Other")});
    unmarked->setModel(&other);
    MarkAsLanguageListView(view);
    TqvMultiLang* lang = TqvMultiLang::Sole();

    WriteLanguageFile(QStringLiteral("New.lng"), QStringLiteral("[General]\r\nLangID=07\r\n"));
    lang->Localize(QStringLiteral("New.lng"), true);
    // For the marked view only the column captions are written, joined into one entry. The
    // unmarked view must not get a key at all.
    lang->GenerateLanguageFile(&form);
    EXPECT_EQ(lang->GetSectionValue(QStringLiteral("TModelForm"), QStringLiteral("lvMapping"), QString()),
              QStringLiteral("Source{CrLf}Target"));
    EXPECT_EQ(lang->GetSectionValue(QStringLiteral("TModelForm"), QStringLiteral("lvOther"), QStringLiteral("<none>")),
              QStringLiteral("<none>"));

    // Offers more than may be used: lines for the rows of the marked view and a caption for the
    // unmarked one. Both have to be ignored.
    WriteLanguageFile(QStringLiteral("German.lng"),
                      QStringLiteral("[General]\r\nLangID=07\r\n[TModelForm]\r\nlvMapping=Quelle{CrLf}Ziel\r\n"
                                     "lvMapping.Items=X{CrLf}Y\r\nlvOther=Andere\r\n"));
    // Replaces New.lng as the current file but does not reach this form, which was never
    // registered. The next call translates it explicitly.
    lang->Localize(QStringLiteral("German.lng"), true);
    lang->Localize(&form, false);
    // The captions are read from the model and not from the view, since that is where a view over
    // a model gets its headings. Any other view on the same model would show the translated
    // captions too.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Quelle"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Ziel"));
    EXPECT_EQ(model.item(0, 0)->text(), QStringLiteral("Name")) << "the rows hold data";
    EXPECT_EQ(other.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Other"));
}
