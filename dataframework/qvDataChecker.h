#pragma once

// The data checker of editors: runs a check procedure for a data editor (a form
// or frame that edits records); when the check raises a field-value exception
// of the data schema, the control that edits the offending field is focused
// with its text selected and the message is shown.
//
// The checker itself needs no widgets: what it asks of the user interface
// (searching an editor's control tree, focusing, message boxes, posting the
// value being typed) goes through IqvDataFrameworkUI, which the widget library
// installs (RegisterDataFrameworkUIUnits). Without it nothing is focused and
// messages go to the handled-error report.

#include "qvObjectList.h"
#include "qvProcTypes.h"
#include "SmallSet.h"

#include <QString>

#include <memory>

class QWidget;
class TCtrlFieldMap;

// How an editor's control of a field is found. The option values are bit n
// for ordinal n; an editor form answers 30 (every option but the first).
enum class TDataCheckOption {
    dcoMatchTableName, // table names must match in the map, and the data-field test is skipped
    dcoDataField,      // a data-aware control bound to a data source whose data field is the field
    dcoNameEquals,     // a control whose name is the field's name
    dcoNameContains,   // a control whose name contains the field's name
    dcoMapFirst        // the editor's own map is searched first
};
using TDataCheckOptions = TSmallSet<TDataCheckOption>;

// What an editor offers the checker.
class IDataEditor {
public:
    virtual ~IDataEditor() = default;
    virtual TDataCheckOptions GetCheckOptions() = 0;
    // The control whose children are searched (a form answers itself).
    virtual QWidget* GetEditorControl() = 0;
    // Adds the editor's own control-to-field pairs.
    virtual void FillCtrlFieldMap(TCtrlFieldMap& AMap) = 0;
    // The table of the map entries that name none.
    virtual QString GetDefaultTableName() = 0;
};

class TCtrlFieldMapItem : public TObject {
public:
    TCtrlFieldMapItem(QWidget* ACtrl, const QString& AFieldName, const QString& ATableName)
        : FCtrl(ACtrl), FFieldName(AFieldName), FTableName(ATableName)
    {
    }
    QWidget* Ctrl() const { return FCtrl; }
    const QString& FieldName() const { return FFieldName; }
    const QString& TableName() const { return FTableName; }

private:
    QWidget* FCtrl;
    QString FFieldName;
    QString FTableName;
};

// Control-to-field pairs of an editor; owns its items.
class TCtrlFieldMap : public TqvObjectList {
public:
    TCtrlFieldMap() : TqvObjectList(true) {}
    void Add(QWidget* ACtrl, const QString& AFieldName, const QString& ATableName = QString());
    TCtrlFieldMapItem* GetMapItem(int AIndex) const { return static_cast<TCtrlFieldMapItem*>(GetItem(AIndex)); }
    // The control of the first entry of the field (names compared without the
    // schema's field-name prefix and without regard to case). With
    // AMatchTableName the entry's table must also be ATableName, or the entry
    // names no table and ADefaultTableName is ATableName. nullptr when none.
    QWidget* FindCtrl(const QString& AFieldName, const QString& ATableName, bool AMatchTableName,
                      const QString& ADefaultTableName) const;
};

// What the data layer asks of the user interface.
class IqvDataFrameworkUI {
public:
    virtual ~IqvDataFrameworkUI() = default;
    // The first control of the tree below ARoot (ARoot included) that edits the
    // field, depth first: at each control the data-field test before its
    // children, the name tests after them. nullptr when none matches.
    virtual QWidget* FindControlInTree(QWidget* ARoot, const QString& AFieldName, TDataCheckOptions AOptions) = 0;
    // Makes the control current (its tab pages too), focuses it and selects its text.
    virtual void FocusAndSelectAll(QWidget* AControl) = 0;
    // An information box.
    virtual void ShowInfo(const QString& AMessage) = 0;
    // The value being typed in the focused control reaches its field.
    virtual void PostEditValueOfActiveControl() = 0;
};

class TqvDataFrameworkUI {
public:
    // The installed user interface; nullptr when none.
    static IqvDataFrameworkUI* Get();
    // Installs one (nullptr removes it) and answers the one installed before.
    static std::shared_ptr<IqvDataFrameworkUI> Set(std::shared_ptr<IqvDataFrameworkUI> AUI);
    // An information box; without a user interface the text is logged.
    static void ShowInfo(const QString& AMessage);
    static void PostEditValueOfActiveControl();
};

class TqvDataChecker {
public:
    // Run the procedure; on a failure focus the control of the bad field (when
    // an editor is given) and show the message. True when it ran without an
    // error. The silent abort and errors outside the program's exception
    // hierarchy pass on.
    static bool Check(const TProc& AProc, IDataEditor* AEditor);
    static bool Check(const TIntParaProc& AProc, int32_t AIntPara, IDataEditor* AEditor);
    static bool Check(const TObjParaProc& AProc, TObject* AObjPara, IDataEditor* AEditor);
    static bool Check(const TDomainObjParaProc& AProc, TObject* AObjPara, IDataEditor* AEditor);
    static bool Check(const TVarParaProc& AProc, const QVariant& AVarPara, IDataEditor* AEditor);
    // The same without a message box: the message is returned in AErrMsg.
    static bool Check(const TProc& AProc, IDataEditor* AEditor, QString& AErrMsg);
    // The core: runs the packed procedure, focuses, shows the message when asked.
    static bool Check(const TCallProcInfo& AProcInfo, IDataEditor* AEditor, bool AShowMessage, QString& AErrMsg);

    // The editor's control of a field: the editor's map first when the options
    // ask for it, else its control tree. nullptr when none.
    static QWidget* FindCtrl(IDataEditor& AEditor, const QString& AFieldName, const QString& ATableName);
    // A field or table name as the searches compare it: without the schema's
    // prefix, case folded.
    static QString ComparableFieldName(const QString& AFieldName);
};
