#pragma once

// The record editors' pickers that the record lists open: the group picker
// that copies records into a group ("Select Group"), the groups picker
// ("Select Groups"), the categories picker ("Categories") and the related
// contacts picker ("Related Contacts").
//
// The pickers are windows of the record editors, a layer above the record
// views: the editors install them here (TInfoPickerForms::Set...) from their
// registration function. Until a picker is installed, asking for it raises
// EInvalidOperation, so a command never pretends that the user picked.

#include "InfoObject.h"

#include <memory>

class QObject;

// "Select Group": the user picks a group and the record (or the records) is
// copied into it; true when something was copied.
class ISelectFolderForm {
public:
    virtual ~ISelectFolderForm() = default;
    virtual bool ExecuteForCopyInfoTo(TInfoObject* AInfoObject, int32_t ADefaultFolderID, QObject* AOwner) = 0;
    virtual bool ExecuteForCopyInfoTo(TInfoClass AInfoClass, const TIntegerDynArray& AInfoIDs, QObject* AOwner,
                                      int32_t ADefaultFolderID) = 0;
};

// "Select Groups": the groups of a record (the object is changed, the caller
// saves it) or of stored records (the picker stores them); true when confirmed.
class ISelectFoldersForm {
public:
    virtual ~ISelectFoldersForm() = default;
    virtual bool Execute(TInfoObject* AInfoObject, QObject* AOwner) = 0;
    virtual bool Execute(TInfoClass AInfoClass, const TIntegerDynArray& AInfoIDs, QObject* AOwner) = 0;
};

// "Categories": the categories of one record, into the object; true when confirmed.
class ISelectCategoriesForm {
public:
    virtual ~ISelectCategoriesForm() = default;
    virtual bool Execute(TInfoObject* AInfoObject, QObject* AOwner) = 0;
};

// "Related Contacts": as the groups picker, for the related contacts.
class ISelectContactsForm {
public:
    virtual ~ISelectContactsForm() = default;
    virtual bool Execute(TInfoObject* AInfoObject) = 0;
    virtual bool Execute(TInfoClass AInfoClass, const TIntegerDynArray& AInfoIDs, QObject* AOwner) = 0;
};

class TInfoPickerForms {
public:
    TInfoPickerForms() = delete;

    // The installed pickers; EInvalidOperation when none is installed.
    static ISelectFolderForm& SelectFolderForm();
    static ISelectFoldersForm& SelectFoldersForm();
    static ISelectCategoriesForm& SelectCategoriesForm();
    static ISelectContactsForm& SelectContactsForm();

    // Install a picker (nullptr: none) and answer the one installed before.
    static std::shared_ptr<ISelectFolderForm> SetSelectFolderForm(std::shared_ptr<ISelectFolderForm> AForm);
    static std::shared_ptr<ISelectFoldersForm> SetSelectFoldersForm(std::shared_ptr<ISelectFoldersForm> AForm);
    static std::shared_ptr<ISelectCategoriesForm> SetSelectCategoriesForm(std::shared_ptr<ISelectCategoriesForm> AForm);
    static std::shared_ptr<ISelectContactsForm> SetSelectContactsForm(std::shared_ptr<ISelectContactsForm> AForm);
};
