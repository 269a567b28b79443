/*
 * Builds the detail panes of the password kinds and keeps their secret rows in step with the
 * option that hides passwords. Each pane's constructor adds its rows, and the order of the calls
 * is the order of the rows. The shared base class holds the option's last known state in
 * FHidePassword; secret rows read it through functions each time they are drawn or edited, so a
 * change needs only a repaint and an update of open editors. Registration ties each pane class to
 * its kind, and unregistration removes it only where it is still the registered one.
 */
#include "PasswordObjectAllFieldsFram.h"

#include "PasswordKinds.h"
#include "PasswordObjectViewFrms.h"
#include "PasswordUtils.h"

#include <QLineEdit>
#include <QTreeView>

namespace {

// An editor open on a row that may be masked takes the row's masking as it
// is now.
void RefreshMaskedEditors(TInfoAllFieldsFrame& AFrame)
{
    QTreeView* grid = AFrame.grdAllFields();
    TInfoFieldRowModel* model = AFrame.RowModel();
    if (!grid || !model)
        return;
    for (int i = 0; i < AFrame.Rows().Count(); ++i) {
        const TInfoFieldRow& row = AFrame.Rows().Row(i);
        // This tests whether the row has a masking function at all, while the call further down
        // asks for its present answer. Rows without one keep their editor's echo mode.
        if (!row.IsMasked)
            continue;
        // With no editor open in the cell indexWidget gives null, and the cast gives null for an
        // editor that is not a line edit; both are passed over. Changing the echo mode leaves the
        // typed text as it is.
        if (auto* line = qobject_cast<QLineEdit*>(grid->indexWidget(model->IndexOfRow(i, 1))))
            line->setEchoMode(row.IsMasked() ? QLineEdit::Password : QLineEdit::Normal);
    }
}

} // namespace

// A pane built before the file's options are loaded starts with secrets hidden and stays so until
// OptionsModified is told of okHidePassword.
TPasswordObjectAllFieldsFrame::TPasswordObjectAllFieldsFrame(QWidget* AOwner)
    : TInfoAllFieldsFrame(AOwner), FHidePassword(HidePasswordInViewOption())
{
}

void TPasswordObjectAllFieldsFrame::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    TInfoAllFieldsFrame::OptionsModified(AModifiedOptionsKinds);
    if (AModifiedOptionsKinds.Contains(TOptionsKind::okHidePassword)) {
        // Must be set before the editors are refreshed, because their rows' IsMasked reads this
        // member.
        FHidePassword = HidePasswordInViewOption();
        // the rows read the option when drawn: a repaint shows it, and a
        // cell editor left open keeps what was typed and follows it too (a
        // change signal of the values would put the stored value back into it)
        if (grdAllFields()) {
            RefreshMaskedEditors(*this);
            grdAllFields()->viewport()->update();
        }
    }
}

// Adds a text row whose functions read FHidePassword anew on each call. A stored "abcd" is drawn
// as "****" while hiding is on and as "abcd" while it is off. A missing model, a missing field or
// a null value counts as empty text.
int TPasswordObjectAllFieldsFrame::AddPasswordRow(const QString& AFieldName, const QString& ACaption)
{
    const int index = AddEditorRow(AFieldName, ACaption, TInfoFieldEditorKind::fekText);
    // Captures the index and looks the row up on each call, so that no reference to a row is held
    // while more rows are added. Rows may follow this one, but putting one in before it would make
    // the index point at another field.
    Rows().Row(index).GetDisplayText = [this, index]() -> QString {
        const TField* field = RowModel() ? RowModel()->FieldOf(Rows().Row(index)) : nullptr;
        const QString text = field && !field->IsNull() ? field->AsString() : QString();
        return FHidePassword ? TPasswordUtils::ConvertToPasswordString(text) : text;
    };
    Rows().Row(index).IsMasked = [this] { return FHidePassword; };
    return index;
}

// The e-mail pane calls this before it adds its server categories, so that these three rows stand
// under General there.
void TPasswordObjectAllFieldsFrame::AddTrailingRows()
{
    AddEditorRow(QStringLiteral("C_Priority"), tr("Importance"), TInfoFieldEditorKind::fekImageCombo);
    AddEditorRow(QStringLiteral("C_CreationTime"), tr("Creation Time"), TInfoFieldEditorKind::fekDateTime);
    AddEditorRow(QStringLiteral("C_LastModificationTime"), tr("Last Modification Time"),
                 TInfoFieldEditorKind::fekDateTime);
}

// ---- The five panes

TPasswordAllFieldsFrame::TPasswordAllFieldsFrame(QWidget* AOwner) : TPasswordObjectAllFieldsFrame(AOwner)
{
    setObjectName(QStringLiteral("PasswordAllFieldsFrame"));
    AddEditorRow(QStringLiteral("C_Title"), tr("Title"));
    AddEditorRow(QStringLiteral("C_UserName"), tr("User Name"));
    AddEditorRow(QStringLiteral("C_AccountID"), tr("Account ID"));
    AddPasswordRow(QStringLiteral("C_Password"), tr("Password"));
    AddEditorRow(QStringLiteral("C_Location"), tr("Location"));
    AddEditorRow(QStringLiteral("C_Categories"), tr("Categories"));
    AddTrailingRows();
}

// Static so that registration can learn the kind without building a pane; GetInfoClass gives the
// same answer for an instance.
TDomainClass TPasswordAllFieldsFrame::ClassGetInfoClass()
{
    return TPassword::ClassType();
}

TSoftRegCodeAllFieldsFrame::TSoftRegCodeAllFieldsFrame(QWidget* AOwner) : TPasswordObjectAllFieldsFrame(AOwner)
{
    setObjectName(QStringLiteral("SoftRegCodeAllFieldsFrame"));
    AddEditorRow(QStringLiteral("C_SoftwareName"), tr("Software Name"));
    AddEditorRow(QStringLiteral("C_SoftwareVersion"), tr("Version"));
    AddEditorRow(QStringLiteral("C_RegUserName"), tr("User Name"));
    // the registration code is always shown
    AddEditorRow(QStringLiteral("C_RegCode"), tr("Registration Code"));
    AddEditorRow(QStringLiteral("C_SoftwareURL"), tr("Software URL"));
    AddEditorRow(QStringLiteral("C_Categories"), tr("Categories"));
    AddTrailingRows();
}

TDomainClass TSoftRegCodeAllFieldsFrame::ClassGetInfoClass()
{
    return TSoftRegCode::ClassType();
}

TEmailAccountAllFieldsFrame::TEmailAccountAllFieldsFrame(QWidget* AOwner) : TPasswordObjectAllFieldsFrame(AOwner)
{
    setObjectName(QStringLiteral("EmailAccountAllFieldsFrame"));
    AddCategoryRow(QStringLiteral("grdAllFieldsGeneralCategory"), tr("General"));
    AddEditorRow(QStringLiteral("C_EmailAddress"), tr("E-mail Address"));
    AddEditorRow(QStringLiteral("C_WebmailURL"), tr("Webmail URL"));
    AddEditorRow(QStringLiteral("C_Categories"), tr("Categories"));
    AddTrailingRows();
    // The captions Host, Port, User Name and Password occur in both server groups; only the field
    // names, C_Incoming or C_Outgoing, tell the rows apart.
    AddCategoryRow(QStringLiteral("grdAllFieldsIncomingServerCategory"), tr("Incoming Server"));
    AddEditorRow(QStringLiteral("C_IncomingHost"), tr("Host"));
    AddEditorRow(QStringLiteral("C_IncomingPort"), tr("Port"), TInfoFieldEditorKind::fekNumber);
    AddEditorRow(QStringLiteral("C_IncomingUserName"), tr("User Name"));
    AddPasswordRow(QStringLiteral("C_IncomingPassword"), tr("Password"));
    AddEditorRow(QStringLiteral("C_IncomingUseSecurePasswordAuth"), tr("Use SPA"), TInfoFieldEditorKind::fekCheckBox);
    AddEditorRow(QStringLiteral("C_IncomingRequireSSL"), tr("Require SSL"), TInfoFieldEditorKind::fekCheckBox);
    AddCategoryRow(QStringLiteral("grdAllFieldsOutgoingServerCategory"), tr("Outgoing Server"));
    AddEditorRow(QStringLiteral("C_OutgoingHost"), tr("Host"));
    AddEditorRow(QStringLiteral("C_OutgoingPort"), tr("Port"), TInfoFieldEditorKind::fekNumber);
    AddEditorRow(QStringLiteral("C_OutgoingAuthenticationType"), tr("Authentication Type"),
                 TInfoFieldEditorKind::fekImageCombo);
    AddEditorRow(QStringLiteral("C_OutgoingSameAsIncoming"), tr("Use Same Settings as The Incoming Server"),
                 TInfoFieldEditorKind::fekCheckBox);
    AddEditorRow(QStringLiteral("C_OutgoingUserName"), tr("User Name"));
    AddPasswordRow(QStringLiteral("C_OutgoingPassword"), tr("Password"));
    AddEditorRow(QStringLiteral("C_OutgoingUseSecurePasswordAuth"), tr("Use SPA"), TInfoFieldEditorKind::fekCheckBox);
    AddEditorRow(QStringLiteral("C_OutgoingRequireSSL"), tr("Require SSL"), TInfoFieldEditorKind::fekCheckBox);
    // Has to come after the authentication row is added, since the row is looked up by name and
    // nothing is filled when it is not found.
    FillAuthenticationTypeRow();
}

TDomainClass TEmailAccountAllFieldsFrame::ClassGetInfoClass()
{
    return TEmailAccount::ClassType();
}

void TEmailAccountAllFieldsFrame::RefreshLocalizedItems()
{
    TPasswordObjectAllFieldsFrame::RefreshLocalizedItems();
    FillAuthenticationTypeRow();
}

void TEmailAccountAllFieldsFrame::FillAuthenticationTypeRow()
{
    // A row's name is the grid's object name followed by the field name, so a grid named "grid"
    // would give "gridC_OutgoingAuthenticationType".
    TInfoFieldRow* row = Rows().FindRow(grdAllFields()->objectName() + QStringLiteral("C_OutgoingAuthenticationType"));
    if (!row)
        return;
    TPasswordUtils::FillEmailAccountOutgoingServerAuthenticationTypeList(row->ComboItems);
    if (RowModel())
        RowModel()->ValuesChanged();
}

TFTPAccountAllFieldsFrame::TFTPAccountAllFieldsFrame(QWidget* AOwner) : TPasswordObjectAllFieldsFrame(AOwner)
{
    setObjectName(QStringLiteral("FTPAccountAllFieldsFrame"));
    AddEditorRow(QStringLiteral("C_Name"), tr("Name"));
    AddEditorRow(QStringLiteral("C_Host"), tr("Host"));
    AddEditorRow(QStringLiteral("C_Port"), tr("Port"), TInfoFieldEditorKind::fekNumber);
    AddEditorRow(QStringLiteral("C_UserName"), tr("User Name"));
    AddPasswordRow(QStringLiteral("C_Password"), tr("Password"));
    AddEditorRow(QStringLiteral("C_Categories"), tr("Categories"));
    AddTrailingRows();
}

TDomainClass TFTPAccountAllFieldsFrame::ClassGetInfoClass()
{
    return TFTPAccount::ClassType();
}

TFavoriteURLAllFieldsFrame::TFavoriteURLAllFieldsFrame(QWidget* AOwner) : TPasswordObjectAllFieldsFrame(AOwner)
{
    setObjectName(QStringLiteral("FavoriteURLAllFieldsFrame"));
    AddEditorRow(QStringLiteral("C_Title"), tr("Title"));
    AddEditorRow(QStringLiteral("C_URL"), tr("URL"));
    AddEditorRow(QStringLiteral("C_UserName"), tr("User Name"));
    AddPasswordRow(QStringLiteral("C_Password"), tr("Password"));
    AddEditorRow(QStringLiteral("C_Categories"), tr("Categories"));
    AddTrailingRows();
}

TDomainClass TFavoriteURLAllFieldsFrame::ClassGetInfoClass()
{
    return TFavoriteURL::ClassType();
}

namespace {

template <class TFrame> void RegisterFrame()
{
    TInfoDetailsFrame::RegisterInfoDetailsFrame(TFrame::ClassGetInfoClass(), TInfoDetailsFrameClassOf<TFrame>::Class());
}

// Compares the registered class with this pane's own before removing it. If another frame has
// since been registered for the kind, that one stays.
template <class TFrame> void UnregisterFrame()
{
    if (TInfoDetailsFrame::GetInfoDetailsFrameClass(TFrame::ClassGetInfoClass()) ==
        TInfoDetailsFrameClassOf<TFrame>::Class())
        TInfoDetailsFrame::UnRegisterInfoDetailsFrame(TFrame::ClassGetInfoClass());
}

} // namespace

void RegisterPasswordObjectAllFieldsFrames()
{
    RegisterFrame<TPasswordAllFieldsFrame>();
    RegisterFrame<TSoftRegCodeAllFieldsFrame>();
    RegisterFrame<TEmailAccountAllFieldsFrame>();
    RegisterFrame<TFTPAccountAllFieldsFrame>();
    RegisterFrame<TFavoriteURLAllFieldsFrame>();
}

void UnregisterPasswordObjectAllFieldsFrames()
{
    UnregisterFrame<TFavoriteURLAllFieldsFrame>();
    UnregisterFrame<TFTPAccountAllFieldsFrame>();
    UnregisterFrame<TEmailAccountAllFieldsFrame>();
    UnregisterFrame<TSoftRegCodeAllFieldsFrame>();
    UnregisterFrame<TPasswordAllFieldsFrame>();
}

#include "moc_PasswordObjectAllFieldsFram.cpp"
