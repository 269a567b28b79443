/*
 * Puts a field-group chooser above the grid that shows a record's fields. The constructor looks up
 * the grid frame registered for the record's domain class, creates it and then fills the chooser
 * from the groups that frame reports. Choosing a group is passed on to the grid frame, as is a
 * change of record. Without a registered frame the chooser stays empty and the calls do nothing.
 */
#include "EditInfoAllFieldsFram.h"
#include "qvUIUtils.h"

#include "InfoAllFieldsFram.h"
#include "InfoDetailsFram.h"
#include "StringList.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

TEditInfoAllFieldsFrame::TEditInfoAllFieldsFrame(QWidget* AOwner, TInfoObject* AInfoObject) : TqvBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("EditInfoAllFieldsFrame"));
    auto* pnlFieldRangeTypes = new QWidget(this);
    pnlFieldRangeTypes->setObjectName(QStringLiteral("pnlFieldRangeTypes"));
    FlblFieldRangeTypes = new QLabel(QStringLiteral("Fiel&d group:"), pnlFieldRangeTypes);
    FlblFieldRangeTypes->setObjectName(QStringLiteral("lblFieldRangeTypes"));
    FcboFieldRangeTypes = new QComboBox(pnlFieldRangeTypes);
    FcboFieldRangeTypes->setObjectName(QStringLiteral("cboFieldRangeTypes"));
    FlblFieldRangeTypes->setBuddy(FcboFieldRangeTypes);
    auto* panel = new QHBoxLayout(pnlFieldRangeTypes);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(FlblFieldRangeTypes);
    panel->addWidget(FcboFieldRangeTypes);
    panel->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlFieldRangeTypes);

    if (AInfoObject)
        if (TInfoDetailsFrameClass frameClass =
                TInfoAllFieldsFrame::GetInfoAllFieldsFrameClass(AInfoObject->InfoClassType()->DomainClass())) {
            TInfoDetailsFrame* frame = frameClass->Create(this);
            // The registered class may create a frame of another type; the cast then gives null
            // and the created frame is deleted, leaving the pane without a grid.
            FInfoAllFieldsFrame = qobject_cast<TInfoAllFieldsFrame*>(frame);
            if (!FInfoAllFieldsFrame) {
                delete frame;
            } else {
                FInfoAllFieldsFrame->setParent(this);
                layout->addWidget(FInfoAllFieldsFrame, 1);
                if (QTreeView* grid = FInfoAllFieldsFrame->grdAllFields())
                    grid->setFrameShape(QFrame::StyledPanel);
                FInfoAllFieldsFrame->SetInfoObject(AInfoObject);
                FInfoAllFieldsFrame->show();
            }
        }
    FillFieldRangeTypes();
    // Selects the group whose item data is 0, or nothing if there is none. This happens before the
    // signal is connected, so the first selection does not call SetShowFieldRange.
    FcboFieldRangeTypes->setCurrentIndex(FcboFieldRangeTypes->findData(0));
    TUIUtils::ConnectGuarded(FcboFieldRangeTypes, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (AIndex >= 0 && FInfoAllFieldsFrame)
            FInfoAllFieldsFrame->SetShowFieldRange(FcboFieldRangeTypes->itemData(AIndex).toInt());
    });
}

TEditInfoAllFieldsFrame* TEditInfoAllFieldsFrame::ShowEditInfoAllFieldsFrame(QWidget* AParent,
                                                                             TInfoObject* AInfoObject)
{
    QWidget* owner = AParent ? AParent->window() : nullptr;
    auto* frame = TqvBaseFrame::Create<TEditInfoAllFieldsFrame>(owner, AInfoObject);
    frame->setParent(nullptr);
    // owned by the editor until the editor gives it its tab as parent
    if (owner)
        TUIUtils::ConnectGuarded(owner, &QObject::destroyed, frame, [frame] {
            // A frame already placed on a tab has a parent that deletes it; only a frame that was
            // not placed is deleted here. The frame is also the connection's context, so the
            // connection ends if the frame goes first.
            if (!frame->parent())
                delete frame;
        });
    return frame;
}

void TEditInfoAllFieldsFrame::SetInfoObject(TInfoObject* AInfoObject)
{
    if (FInfoAllFieldsFrame)
        FInfoAllFieldsFrame->SetInfoObject(AInfoObject);
}

void TEditInfoAllFieldsFrame::FillFieldRangeTypes()
{
    TStringList ranges;
    if (FInfoAllFieldsFrame)
        FInfoAllFieldsFrame->GetShowInfoFieldRangeTypes(ranges);
    // clear() loses the selection, so the position is kept and set again after the refill, with
    // signals blocked so that the grid's range is not touched. The position carries over only
    // while the groups come in the same order. On the first call it is -1, and the constructor
    // then makes the selection.
    const int selected = FcboFieldRangeTypes->currentIndex();
    const QSignalBlocker blocker(FcboFieldRangeTypes);
    FcboFieldRangeTypes->clear();
    for (int i = 0; i < ranges.Count(); ++i)
        FcboFieldRangeTypes->addItem(ranges.Strings(i), static_cast<int>(ranges.Objects(i)));
    FcboFieldRangeTypes->setCurrentIndex(selected);
}

void TEditInfoAllFieldsFrame::AppLanguageChanged()
{
    // The group captions are fetched again in the new language while the chosen position stays.
    FillFieldRangeTypes();
}

#include "moc_EditInfoAllFieldsFram.cpp"
