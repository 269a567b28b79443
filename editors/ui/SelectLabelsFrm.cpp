/*
 * Shows the labels of one kind in a multi-selection list and hands back the ids of the selected
 * ones. The constructor only builds the controls; FormShow reads the labels and is reached both
 * from Execute and from showEvent. Each item carries its label id in Qt::UserRole, from which
 * SelectedLabelIDs builds the answer. The caller's array is overwritten after OK alone.
 */
#include "SelectLabelsFrm.h"

#include "EventTaskLabelGatewayBase.h"
#include "qvConnection.h"
#include "qvUIUtils.h"

#include <QListWidget>
#include <QPushButton>

#include <memory>

TSelectLabelsForm::TSelectLabelsForm(QWidget* AOwner, TEventTaskLabelBaseClass ALabelClass,
                                     const TIntegerDynArray& ASelectedLabelIDs)
    : TqvBaseForm(AOwner), FLabelClass(ALabelClass), FSelectedLabelIDs(ASelectedLabelIDs)
{
    setObjectName(QStringLiteral("SelectLabelsForm"));
    setWindowTitle(QStringLiteral("Select Labels"));
    setFixedSize(287, 271);
    FlvLabels = new QListWidget(this);
    FlvLabels->setObjectName(QStringLiteral("lvLabels"));
    FlvLabels->setGeometry(16, 12, 253, 197);
    FlvLabels->setSelectionMode(QAbstractItemView::MultiSelection);
    FlvLabels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TUIUtils::KeepSelectionVisibleWhenInactive(FlvLabels);
    FbtnOK = new QPushButton(QStringLiteral("OK"), this);
    FbtnOK->setObjectName(QStringLiteral("btnOK"));
    FbtnOK->setGeometry(88, 228, 85, 25);
    FbtnOK->setDefault(true);
    FbtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FbtnCancel->setObjectName(QStringLiteral("btnCancel"));
    FbtnCancel->setGeometry(184, 228, 85, 25);
    TUIUtils::ConnectGuarded(FbtnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    TUIUtils::ConnectGuarded(FbtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TSelectLabelsForm::~TSelectLabelsForm() = default;

bool TSelectLabelsForm::Execute(TEventTaskLabelBaseClass ALabelClass, TIntegerDynArray& ASelectedLabelIDs,
                                QWidget* AOwner)
{
    std::unique_ptr<TSelectLabelsForm> form(
        TqvBaseForm::Create<TSelectLabelsForm>(TUIUtils::GetOwner(AOwner), ALabelClass, ASelectedLabelIDs));
    form->FormShow(); // also when a test answers the dialog instead of showing it
    if (form->ShowModal() != mrOk)
        return false;
    ASelectedLabelIDs = form->SelectedLabelIDs();
    return true;
}

void TSelectLabelsForm::showEvent(QShowEvent* AEvent)
{
    FormShow();
    TqvBaseForm::showEvent(AEvent);
}

void TSelectLabelsForm::FormShow()
{
    // The second call must not fill again: it would double the items. A kind without labels leaves
    // the list empty and is simply queried once more. Without a label class there is no table to
    // read.
    if (FlvLabels->count() > 0 || !FLabelClass)
        return;
    FlvLabels->setUpdatesEnabled(false);
    IDataSetSourcePtr rows = TEventTaskLabelGatewayBase::FindAllExcludeDeleted(
        FLabelClass->GetTableName(), TqvDataSetType::dstReader, QStringLiteral("C_ID"), QStringLiteral("C_Order"));
    TDataSet* dataSet = rows->DataSet();
    TField& idField = dataSet->FieldByName(QStringLiteral("C_ID"));
    TIntegerDynArray ids;
    // The ids are collected first and the labels made afterwards, so no label is loaded while the
    // reader is still being stepped through.
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        ids.append(idField.AsInteger());
    for (int32_t id : ids) {
        TDomainObjectPtr<> label = FLabelClass->DomainClass()->Create(id, false);
        auto* item = new QListWidgetItem(label->Name(), FlvLabels);
        item->setData(Qt::UserRole, id);
        // A given id that has no row here, such as that of a deleted label, gets no item and so
        // drops out of the answer. With 4 and 9 given and 9 deleted, pressing OK at once gives
        // back 4 alone.
        item->setSelected(FSelectedLabelIDs.contains(id));
    }
    FlvLabels->setUpdatesEnabled(true);
}

TIntegerDynArray TSelectLabelsForm::SelectedLabelIDs() const
{
    TIntegerDynArray result;
    for (int i = 0; i < FlvLabels->count(); ++i)
        if (FlvLabels->item(i)->isSelected())
            result.append(FlvLabels->item(i)->data(Qt::UserRole).toInt());
    return result;
}

#include "moc_SelectLabelsFrm.cpp"
