/*
 * Builds the list pages of the password kinds and registers them by kind. A page's constructor
 * adds its columns through the helpers of the shared base form: leading columns, the kind's own
 * fields, then trailing ones. Secret columns compute their text when drawn from FHidePassword, so
 * a changed option needs only a new value there and a repaint. The e-mail page also sorts its
 * columns into three bands, once in the constructor and again in AfterCreated. Each page class has
 * one static descriptor, which creates pages and whose address serves as the identity of the class
 * when pages are unregistered.
 */
#include "PasswordObjectViewFrms.h"

#include "FileOptions.h"
#include "GeneralFileOptions.h"
#include "PasswordKinds.h"
#include "PasswordUtils.h"
#include "qvCxGrid.h"
#include "qvCxGridExtender.h"
#include "qvUIUtils.h"

#include <QAbstractItemView>

namespace {

// Describes a page class to the registry: its name, its kind and how to make one. The concrete
// type is known only to Create, so the registry can build any page through the base interface.
template <class TPage> class TPasswordObjectViewFormClass : public TInfoViewFormClassInfo {
public:
    TPasswordObjectViewFormClass(const char* AClassName, TInfoClass AInfoClass)
        : FClassName(QString::fromLatin1(AClassName)), FInfoClass(AInfoClass)
    {
    }
    QString ClassName() const override { return FClassName; }
    TInfoClass GetInfoClass() const override { return FInfoClass; }
    TInfoViewBaseForm* Create(QWidget* AOwner) const override
    {
        TPage* page = TqvBaseForm::Create<TPage>(AOwner);
        page->EnsureCreated();
        // Runs last, when the constructor and EnsureCreated are done, so a page can still deal
        // with columns that were added after its own constructor.
        page->AfterCreated();
        return page;
    }

private:
    QString FClassName;
    TInfoClass FInfoClass;
};

QString PlainText(const QVariant& AValue)
{
    return AValue.isNull() ? QString() : AValue.toString();
}

} // namespace

// Answers true, meaning hide, whenever the setting can't be read: no options object, options not
// loaded yet, or no general section. Secrets are therefore shown only when a loaded file says that
// hiding is off. The all-fields panes use the same answer.
bool HidePasswordInViewOption()
{
    TFileOptions* options = TFileOptions::Sole(false);
    if (!options || !options->Loaded())
        return true;
    TGeneralFileOptions* general = options->GeneralFileOptionsObj();
    return !general || general->HidePasswordInView();
}

// ---- TPasswordObjectViewBaseForm

TPasswordObjectViewBaseForm::TPasswordObjectViewBaseForm(QWidget* AOwner)
    : TInfoViewBaseForm(AOwner), FHidePassword(HidePasswordInViewOption())
{
}

TPasswordObjectViewBaseForm::TPasswordObjectViewBaseForm(QWidget* AOwner, TqvGridViewKind AMainViewKind)
    : TInfoViewBaseForm(AOwner, AMainViewKind), FHidePassword(HidePasswordInViewOption())
{
}

void TPasswordObjectViewBaseForm::OptionsModified(TOptionsKinds AModifiedOptionsKinds)
{
    TInfoViewBaseForm::OptionsModified(AModifiedOptionsKinds);
    if (AModifiedOptionsKinds.Contains(TOptionsKind::okHidePassword)) {
        // Must precede the repaint, as the secret columns read this member while they draw.
        FHidePassword = HidePasswordInViewOption();
        RepaintList();
    }
}

void TPasswordObjectViewBaseForm::RepaintList()
{
    TqvGrid* grid = grdList();
    if (!grid)
        return;
    // Covers each view of the grid and not just the main one; a view that has no widget is passed
    // over.
    for (int i = 0; i < grid->ViewCount(); ++i)
        if (QAbstractItemView* widget = grid->ViewWidget(grid->Views(i)))
            widget->viewport()->update();
}

// Gives the first column bound to the field, ignoring case, or null when there is none, which
// callers have to check.
TqvGridItem* TPasswordObjectViewBaseForm::ColumnOfField(const QString& AFieldName) const
{
    TqvGridView* view = grdListMainView();
    for (int i = 0; i < view->ItemCount(); ++i)
        if (view->Items(i)->FieldName().compare(AFieldName, Qt::CaseInsensitive) == 0)
            return view->Items(i);
    return nullptr;
}

// Calls the virtual GetInfoClass for the icon, so it must be called from the constructor of the
// concrete page. From a base constructor the call would not reach the page's override, and the
// kind's image would not be found.
void TPasswordObjectViewBaseForm::AddLeadingColumns()
{
    TqvGridView* view = grdListMainView();
    TqvGridItem* icon = nullptr;
    {
        // The inner block ends this update before the icon column is set up and before AddColumn
        // opens an update of its own.
        TqvGridViewUpdate update(view);
        icon = view->CreateItem(view->Name() + QStringLiteral("Icon"), QStringLiteral("C_ID"));
    }
    icon->SetCaption(QString());
    icon->SetWidth(24);
    icon->SetEditing(false);
    icon->SetAllowSorting(false);
    icon->Properties().insert(QStringLiteral("ImageIndex"), GetInfoClass()->ImageIndex());
    // The column is bound to C_ID, so without this the record's id would be its display text
    // beside the picture.
    icon->OnGetDisplayText = [](const QVariant&) { return QString(); };
    TqvGridItem* attachment = AddColumn(QStringLiteral("C_AttachmentFlag"), QString(), 24);
    attachment->SetEditing(false);
    ShowAttachmentFlagAsPicture(attachment);
    AddColumn(QStringLiteral("C_Priority"), tr("Importance"), 70, false);
}

TqvGridItem* TPasswordObjectViewBaseForm::AddColumn(const QString& AFieldName, const QString& ACaption, int AWidth,
                                                    bool AVisible)
{
    TqvGridView* view = grdListMainView();
    TqvGridViewUpdate update(view);
    // The item's name is the view's name plus the field name, so adding a field twice to one view
    // would give two items the same name.
    TqvGridItem* item = view->CreateItem(view->Name() + AFieldName, AFieldName);
    item->SetCaption(ACaption);
    // wide enough for the caption in the program's font
    item->SetWidth(grdList()->ColumnWidthForCaption(ACaption, AWidth));
    item->SetVisible(AVisible);
    return item;
}

TqvGridItem* TPasswordObjectViewBaseForm::AddPasswordColumn(const QString& AFieldName, const QString& ACaption,
                                                            int AWidth)
{
    TqvGridItem* item = AddColumn(AFieldName, ACaption, AWidth);
    // Reads FHidePassword through the form at each draw instead of copying it, which lets
    // OptionsModified get by with a repaint. The column must not draw after the form is gone. A
    // null value is turned into empty text before masking.
    item->OnGetDisplayText = [this](const QVariant& AValue) {
        const QString text = PlainText(AValue);
        return FHidePassword ? TPasswordUtils::ConvertToPasswordString(text) : text;
    };
    return item;
}

TqvGridItem* TPasswordObjectViewBaseForm::AddCheckColumn(const QString& AFieldName, const QString& ACaption,
                                                         int AWidth)
{
    TqvGridItem* item = AddColumn(AFieldName, ACaption, AWidth);
    item->SetEditPropertiesClass(QStringLiteral("CheckBox"));
    // The box only shows the value; it can't be ticked in the list.
    item->SetEditing(false);
    return item;
}

void TPasswordObjectViewBaseForm::AddTrailingColumns()
{
    AddColumn(QStringLiteral("C_Categories"), tr("Categories"), 120, false);
    AddColumn(QStringLiteral("C_Creator"), tr("Creator"), 100, false);
}

// ---- The five pages

TPasswordViewForm::TPasswordViewForm(QWidget* AOwner) : TPasswordObjectViewBaseForm(AOwner)
{
    setObjectName(QStringLiteral("PasswordViewForm"));
    AddLeadingColumns();
    AddColumn(QStringLiteral("C_Title"), tr("Title"), 180);
    AddColumn(QStringLiteral("C_UserName"), tr("User Name"), 120);
    AddColumn(QStringLiteral("C_AccountID"), tr("Account ID"), 110);
    AddPasswordColumn(QStringLiteral("C_Password"), tr("Password"), 110);
    AddColumn(QStringLiteral("C_Location"), tr("Location"), 180);
    AddTrailingColumns();
}

TInfoClass TPasswordViewForm::GetInfoClass() const
{
    return TPassword::InfoClass();
}

// The descriptor is made on the first call and lives until the program ends, so its address can be
// kept by the registry. Each call returns the same pointer, which the comparison on unregistering
// depends on. The other pages do the same.
TInfoViewFormClass TPasswordViewForm::ClassType()
{
    static const TPasswordObjectViewFormClass<TPasswordViewForm> info("TPasswordViewForm", TPassword::InfoClass());
    return &info;
}

TSoftRegCodeViewForm::TSoftRegCodeViewForm(QWidget* AOwner) : TPasswordObjectViewBaseForm(AOwner)
{
    setObjectName(QStringLiteral("SoftRegCodeViewForm"));
    AddLeadingColumns();
    AddColumn(QStringLiteral("C_SoftwareName"), tr("Software Name"), 160);
    AddColumn(QStringLiteral("C_SoftwareVersion"), tr("Version"), 70);
    AddColumn(QStringLiteral("C_RegUserName"), tr("User Name"), 120);
    // the registration code is always shown
    AddColumn(QStringLiteral("C_RegCode"), tr("Registration Code"), 200);
    AddColumn(QStringLiteral("C_SoftwareURL"), tr("Software URL"), 180);
    AddTrailingColumns();
}

TInfoClass TSoftRegCodeViewForm::GetInfoClass() const
{
    return TSoftRegCode::InfoClass();
}

TInfoViewFormClass TSoftRegCodeViewForm::ClassType()
{
    static const TPasswordObjectViewFormClass<TSoftRegCodeViewForm> info("TSoftRegCodeViewForm",
                                                                         TSoftRegCode::InfoClass());
    return &info;
}

TEmailAccountViewForm::TEmailAccountViewForm(QWidget* AOwner)
    : TPasswordObjectViewBaseForm(AOwner, TqvGridViewKind::gvkBandedTable)
{
    setObjectName(QStringLiteral("EmailAccountViewForm"));
    AddLeadingColumns();
    AddColumn(QStringLiteral("C_EmailAddress"), tr("E-mail Address"), 180);
    AddColumn(QStringLiteral("C_WebmailURL"), tr("Webmail URL"), 160);
    AddTrailingColumns();
    AddColumn(QStringLiteral("C_IncomingHost"), tr("Host"), 130);
    AddColumn(QStringLiteral("C_IncomingPort"), tr("Port"), 50);
    AddColumn(QStringLiteral("C_IncomingUserName"), tr("User Name"), 110);
    AddPasswordColumn(QStringLiteral("C_IncomingPassword"), tr("Password"), 90);
    AddCheckColumn(QStringLiteral("C_IncomingUseSecurePasswordAuth"), tr("Use SPA"), 60);
    AddCheckColumn(QStringLiteral("C_IncomingRequireSSL"), tr("Require SSL"), 70);
    AddColumn(QStringLiteral("C_OutgoingHost"), tr("Host"), 130);
    AddColumn(QStringLiteral("C_OutgoingPort"), tr("Port"), 50);
    AddColumn(QStringLiteral("C_OutgoingAuthenticationType"), tr("Authentication Type"), 150);
    AddCheckColumn(QStringLiteral("C_OutgoingSameAsIncoming"), tr("Use Same Settings as The Incoming Server"), 90);
    AddColumn(QStringLiteral("C_OutgoingUserName"), tr("User Name"), 110);
    AddPasswordColumn(QStringLiteral("C_OutgoingPassword"), tr("Password"), 90);
    AddCheckColumn(QStringLiteral("C_OutgoingUseSecurePasswordAuth"), tr("Use SPA"), 60);
    AddCheckColumn(QStringLiteral("C_OutgoingRequireSSL"), tr("Require SSL"), 70);
    TqvGridView* view = grdListMainView();
    // The bands have to exist before their captions are set and before PlaceColumnsInBands hands
    // them to the columns.
    FGeneralBand = view->CreateBand(QString());
    FIncomingBand = view->CreateBand(QString());
    FOutgoingBand = view->CreateBand(QString());
    FGeneralBand->SetColIndex(0);
    FIncomingBand->SetColIndex(1);
    FOutgoingBand->SetColIndex(2);
    SetBandCaptions();
    PlaceColumnsInBands();
    FillAuthenticationTypeList();
    // Connected last, so that the band positions set above can't call KeepIconBandFirst while the
    // page is still being built.
    TUIUtils::ConnectGuarded(view, &TqvGridView::BandPosChanged, this, [this] { KeepIconBandFirst(); });
}

// Moves whichever band holds the icon column back to position 0 after bands have changed places.
// C_ID has neither server prefix, so this is at first the General band: if Incoming Server is
// moved to the front, General returns before it. The server bands can still swap with each other.
void TEmailAccountViewForm::KeepIconBandFirst()
{
    TqvGridView* view = grdListMainView();
    TqvGridItem* icon = view->GetItemByFieldName(QStringLiteral("C_ID"));
    if (icon && icon->Band())
        view->MoveBand(icon->Band(), 0);
}

void TEmailAccountViewForm::AfterCreated()
{
    // the columns the page adds for every kind (creator, own fields)
    PlaceColumnsInBands();
}

// Gives a band to each column that has none, by the start of its field name: C_IncomingPort goes
// to Incoming Server, C_OutgoingHost to Outgoing Server, and C_WebmailURL or an own field to
// General. Columns that already have a band are left alone, so a second run affects only newly
// added ones.
void TEmailAccountViewForm::PlaceColumnsInBands()
{
    TqvGridView* view = grdListMainView();
    TqvGridViewUpdate update(view);
    for (int i = 0; i < view->ItemCount(); ++i) {
        TqvGridItem* item = view->Items(i);
        if (item->Band())
            continue;
        const QString field = item->FieldName();
        if (field.startsWith(QLatin1String("C_Incoming"), Qt::CaseInsensitive))
            item->SetBand(FIncomingBand);
        else if (field.startsWith(QLatin1String("C_Outgoing"), Qt::CaseInsensitive))
            item->SetBand(FOutgoingBand);
        else
            item->SetBand(FGeneralBand);
    }
}

void TEmailAccountViewForm::SetBandCaptions()
{
    FGeneralBand->SetCaption(tr("General"));
    FIncomingBand->SetCaption(tr("Incoming Server"));
    FOutgoingBand->SetCaption(tr("Outgoing Server"));
}

TInfoClass TEmailAccountViewForm::GetInfoClass() const
{
    return TEmailAccount::InfoClass();
}

TInfoViewFormClass TEmailAccountViewForm::ClassType()
{
    static const TPasswordObjectViewFormClass<TEmailAccountViewForm> info("TEmailAccountViewForm",
                                                                          TEmailAccount::InfoClass());
    return &info;
}

void TEmailAccountViewForm::AppLanguageChanged()
{
    // The base form goes first; the band captions and the authentication names are then set again,
    // because both hold texts fetched earlier.
    TPasswordObjectViewBaseForm::AppLanguageChanged();
    SetBandCaptions();
    FillAuthenticationTypeList();
}

void TEmailAccountViewForm::FillAuthenticationTypeList()
{
    TqvGridItem* item = ColumnOfField(QStringLiteral("C_OutgoingAuthenticationType"));
    if (!item)
        return;
    TXoImageComboItems items;
    TPasswordUtils::FillEmailAccountOutgoingServerAuthenticationTypeList(items);
    // The lambda keeps its own copy of the list, since items ends with this method. The names are
    // thus fixed until the next call, which replaces the function. A stored number is matched
    // against the entries' values; null, or a number not in the list, shows as an empty cell.
    item->OnGetDisplayText = [items](const QVariant& AValue) -> QString {
        if (AValue.isNull())
            return QString();
        for (const TXoImageComboItem& entry : items.Items)
            if (entry.Value == AValue.toLongLong())
                return entry.Description;
        return QString();
    };
}

TFTPAccountViewForm::TFTPAccountViewForm(QWidget* AOwner) : TPasswordObjectViewBaseForm(AOwner)
{
    setObjectName(QStringLiteral("FTPAccountViewForm"));
    AddLeadingColumns();
    AddColumn(QStringLiteral("C_Name"), tr("Name"), 160);
    AddColumn(QStringLiteral("C_Host"), tr("Host"), 140);
    AddColumn(QStringLiteral("C_Port"), tr("Port"), 50);
    AddColumn(QStringLiteral("C_UserName"), tr("User Name"), 120);
    AddPasswordColumn(QStringLiteral("C_Password"), tr("Password"), 110);
    AddTrailingColumns();
}

TInfoClass TFTPAccountViewForm::GetInfoClass() const
{
    return TFTPAccount::InfoClass();
}

TInfoViewFormClass TFTPAccountViewForm::ClassType()
{
    static const TPasswordObjectViewFormClass<TFTPAccountViewForm> info("TFTPAccountViewForm",
                                                                        TFTPAccount::InfoClass());
    return &info;
}

TFavoriteURLViewForm::TFavoriteURLViewForm(QWidget* AOwner) : TPasswordObjectViewBaseForm(AOwner)
{
    setObjectName(QStringLiteral("FavoriteURLViewForm"));
    AddLeadingColumns();
    AddColumn(QStringLiteral("C_Title"), tr("Title"), 180);
    AddColumn(QStringLiteral("C_URL"), tr("URL"), 220);
    AddColumn(QStringLiteral("C_UserName"), tr("User Name"), 120);
    AddPasswordColumn(QStringLiteral("C_Password"), tr("Password"), 110);
    AddTrailingColumns();
}

TInfoClass TFavoriteURLViewForm::GetInfoClass() const
{
    return TFavoriteURL::InfoClass();
}

TInfoViewFormClass TFavoriteURLViewForm::ClassType()
{
    static const TPasswordObjectViewFormClass<TFavoriteURLViewForm> info("TFavoriteURLViewForm",
                                                                         TFavoriteURL::InfoClass());
    return &info;
}

namespace {

TInfoViewFormClass PasswordObjectPageClasses[5];

// Filled by both registering and unregistering, so neither depends on the other having run.
// Filling again is harmless, as ClassType returns the same pointers.
void FillPageClasses()
{
    PasswordObjectPageClasses[0] = TPasswordViewForm::ClassType();
    PasswordObjectPageClasses[1] = TSoftRegCodeViewForm::ClassType();
    PasswordObjectPageClasses[2] = TEmailAccountViewForm::ClassType();
    PasswordObjectPageClasses[3] = TFTPAccountViewForm::ClassType();
    PasswordObjectPageClasses[4] = TFavoriteURLViewForm::ClassType();
}

} // namespace

void RegisterPasswordObjectViewForms()
{
    FillPageClasses();
    for (TInfoViewFormClass page : PasswordObjectPageClasses)
        TInfoViewBaseForm::RegisterInfoViewForm(page);
}

void UnregisterPasswordObjectViewForms()
{
    FillPageClasses();
    // Removes a page only if it is still the one registered for its kind; a page that has replaced
    // it since stays registered.
    for (TInfoViewFormClass page : PasswordObjectPageClasses)
        if (TInfoViewBaseForm::GetInfoViewForm(page->GetInfoClass()) == page)
            TInfoViewBaseForm::UnRegisterInfoViewForm(page->GetInfoClass());
}

#include "moc_PasswordObjectViewFrms.cpp"
