#pragma once

// Small controls bound to one field of a data source's current row, for the
// note, diary and desktop-note editors: a line edit, a picture list of
// integer values, a check box and a plain-text memo. A choice goes into the
// field at once; typed text when the edit ends (the box is left, Return in
// the line, the window's commands post the edit values, the row posts), so
// that a letter typed and taken back writes nothing. The first change puts
// the row into edit state. A row change or a written field shows the value
// again.

#include "qvDateEdit.h"
#include "qvUIUtils.h"
#include "XoTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

class TDataSource;

class TNoteDBLineEdit : public QLineEdit, public IqvDataLinkOwner {
    Q_OBJECT
public:
    TNoteDBLineEdit(const QString& AFieldName, QWidget* AParent = nullptr);
    ~TNoteDBLineEdit() override;
    void SetDataSource(TDataSource* ASource);
    TDataLink* GetDataLink() override { return &FLink; }
    void UpdateRecord() override;

private:
    void DataChange();
    TqvFieldDataLink FLink;
    bool FLoading = false;
};

// The item's value is an integer stored in the field; a field value no item
// has selects nothing.
class TNoteDBImageComboBox : public QComboBox, public IqvDataLinkOwner {
    Q_OBJECT
public:
    TNoteDBImageComboBox(const QString& AFieldName, QWidget* AParent = nullptr);
    ~TNoteDBImageComboBox() override;
    void SetDataSource(TDataSource* ASource);
    // Fills the list (pictures from the shared small image list), keeping the
    // field's value selected.
    void SetItems(const TXoImageComboItems& AItems);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);
    TDataLink* GetDataLink() override { return &FLink; }
    void UpdateRecord() override {}
    // The list drops down wide enough for the whole names.
    void showPopup() override;

private:
    void DataChange();
    void Chosen(int AIndex);
    TqvFieldDataLink FLink;
    bool FLoading = false;
    bool FReadOnly = false;
};

class TNoteDBCheckBox : public QCheckBox, public IqvDataLinkOwner {
    Q_OBJECT
public:
    TNoteDBCheckBox(const QString& AFieldName, const QString& ACaption, QWidget* AParent = nullptr);
    ~TNoteDBCheckBox() override;
    void SetDataSource(TDataSource* ASource);
    TDataLink* GetDataLink() override { return &FLink; }
    void UpdateRecord() override {}

private:
    void DataChange();
    TqvFieldDataLink FLink;
    bool FLoading = false;
};

class TNoteDBMemo : public QPlainTextEdit, public IqvDataLinkOwner {
    Q_OBJECT
public:
    TNoteDBMemo(const QString& AFieldName, QWidget* AParent = nullptr);
    ~TNoteDBMemo() override;
    void SetDataSource(TDataSource* ASource);
    TDataLink* GetDataLink() override { return &FLink; }
    void UpdateRecord() override;

protected:
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    void DataChange();
    TqvFieldDataLink FLink;
    bool FLoading = false;
};

class QMenu;
class QWidget;

// The menu of an editor window's menu bar by its name ("siFile", "siView",
// "siTools"); nullptr when there is none.
QMenu* FindEditorMenu(QWidget* AForm, const QString& AName);
