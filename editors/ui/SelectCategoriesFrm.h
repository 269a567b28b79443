#pragma once

// The category dialogs. Categories are free words from one list that the data
// file keeps for all users (TGlobalFileOptions); a record stores its own as
// text joined with ", ".
// - TSelectCategoriesForm ("Categories"): the categories of one record,
//   changed in memory (its editor or list saves it);
// - TCategoryManagerForm ("Category List"): maintains the shared list;
// - TEditCategoryForm ("Edit Category"): renames one entry of it.
// A typed name is cleaned in both editing dialogs (CleanCategoryName).

#include "qvBaseFrm.h"
#include "qvTypes.h"

#include <QStringList>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class TInfoObject;

class TSelectCategoriesForm : public TqvBaseForm {
    Q_OBJECT
public:
    TSelectCategoriesForm(QWidget* AOwner, TInfoObject* AInfoObject);
    ~TSelectCategoriesForm() override;

    // The record's categories, into the record in memory; false (and no
    // dialog) when the user may not edit the record, or on Cancel.
    static bool Execute(TInfoObject* AInfoObject, QWidget* AOwner);

    // The ticked categories in list order.
    QStringList CheckedCategories() const;
    // Ticks or unticks the entry of that name (as a click does).
    void SetChecked(const QString& ACategory, bool AChecked);
    // After the category manager closed with OK: reads the shared list again.
    void SharedListChanged();

    QLabel* lblCategories() const { return FlblCategories; }
    QListWidget* lbCategories() const { return FlbCategories; }
    QLabel* lblSelectedCategories() const { return FlblSelectedCategories; }
    QPlainTextEdit* mmSelectedCategories() const { return FmmSelectedCategories; }
    QPushButton* btnCategoryManager() const { return FbtnCategoryManager; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

private:
    QListWidgetItem* AddCategory(const QString& ACategory, bool AChecked);
    QListWidgetItem* FindCategory(const QString& ACategory) const;
    void UpdateSelectedCategories();
    void CategoryManagerClicked();
    void OKClicked();

    TInfoObject* FInfoObject;
    TStringDynArray FCategoryArray;
    QLabel* FlblCategories;
    QListWidget* FlbCategories;
    QLabel* FlblSelectedCategories;
    QPlainTextEdit* FmmSelectedCategories;
    QPushButton* FbtnCategoryManager;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};

class TCategoryManagerForm : public TqvBaseForm {
    Q_OBJECT
public:
    explicit TCategoryManagerForm(QWidget* AOwner);
    ~TCategoryManagerForm() override;

    // True after OK (the shared list then written to the data file).
    static bool Execute(QWidget* AOwner);

    // The changes made in the dialog so far.
    const QStringList& Added() const { return FAdded; }
    const QStringList& Deleted() const { return FDeleted; }
    // The list box's entries in order.
    QStringList Categories() const;
    // The selected entry's name; empty when none.
    QString SelectedCategory() const;
    // Selects the entry of that name.
    void SelectCategory(const QString& ACategory);
    // Enables the actions as the dialog's state allows.
    void UpdateActions();

    QLabel* lblNewCategory() const { return FlblNewCategory; }
    QLineEdit* edtNewCategory() const { return FedtNewCategory; }
    QListWidget* lbCategories() const { return FlbCategories; }
    QAction* actAdd() const { return FactAdd; }
    QAction* actEdit() const { return FactEdit; }
    QAction* actDelete() const { return FactDelete; }
    QPushButton* btnAdd() const { return FbtnAdd; }
    QPushButton* btnEdit() const { return FbtnEdit; }
    QPushButton* btnDelete() const { return FbtnDelete; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

private:
    void AddExecute();
    void EditExecute();
    void DeleteExecute();
    void OKClicked();
    void RecordAdded(const QString& ACategory);
    void RecordDeleted(const QString& ACategory);
    int IndexOfCategory(const QString& ACategory) const;

    QStringList FAdded;
    QStringList FDeleted;
    QLabel* FlblNewCategory;
    QLineEdit* FedtNewCategory;
    QListWidget* FlbCategories;
    QAction* FactAdd;
    QAction* FactEdit;
    QAction* FactDelete;
    QPushButton* FbtnAdd;
    QPushButton* FbtnEdit;
    QPushButton* FbtnDelete;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};

class TEditCategoryForm : public TqvBaseForm {
    Q_OBJECT
public:
    TEditCategoryForm(QWidget* AOwner, const QString& AOldName);
    ~TEditCategoryForm() override;

    // True only when the name was changed; ACategory then holds the new,
    // cleaned name.
    static bool Execute(QString& ACategory, QWidget* AOwner);

    // The cleaned new name.
    QString NewName() const;

    QLabel* lblOldNameTitle() const { return FlblOldNameTitle; }
    QLabel* stOldName() const { return FstOldName; }
    QLabel* lblNewNameTitle() const { return FlblNewNameTitle; }
    QLineEdit* edtNewName() const { return FedtNewName; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

private:
    void OKClicked();

    QString FOldName;
    QLabel* FlblOldNameTitle;
    QLabel* FstOldName;
    QLabel* FlblNewNameTitle;
    QLineEdit* FedtNewName;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};

// A category name as typed, cleaned: control characters removed, leading
// and trailing blanks removed, every "," removed (a comma would break the
// stored lists), and the blanks a removed comma left at either end too.
QString CleanCategoryName(const QString& AText);
