#include "XoDataSchema.h"

#include "XoMultiLang.h"

TXoDataSchema::TXoDataSchema()
{
    SetTableNamePrefix(QStringLiteral("T_"));
    SetFieldNamePrefix(QStringLiteral("C_"));
    BuildTableDefs();
    TqvMultiLang::Sole()->RegisterAppLanguageChangedListener(this);
}

TXoDataSchema::~TXoDataSchema()
{
    if (TqvMultiLang* lang = TqvMultiLang::Sole(false))
        lang->UnRegisterAppLanguageChangedListener(this);
}

void TXoDataSchema::Register()
{
    TqvDataSchema::RegisterSoleClass<TXoDataSchema>();
}

void TXoDataSchema::AppLanguageChanged()
{
    BuildTableDefs();
}

void TXoDataSchema::BuildTableDefs()
{
    const TXoRSStore* texts = TXoRSStore::Sole();
    const TqvRSStore* libTexts = TqvRSStore::Sole();
    TableDefs().Clear();
    auto table = [this](const char* AName) {
        auto* def = new TqvTableDef(QString::fromLatin1(AName));
        TableDefs().Add(def);
        return def;
    };
    auto field = [](TqvTableDef* ATable, const char* AField, const QString& ADisplayName, TFieldType AType,
                    bool ARequired, int32_t ASize) {
        ATable->FieldDefs().Add(new TqvFieldDef(QString::fromLatin1(AField), ADisplayName, AType, ARequired, ASize));
    };

    // Groups go by their view, or by their table in a file written before it.
    for (const char* name : {"V_Folder", "T_Folder"}) {
        TqvTableDef* folder = table(name);
        field(folder, "C_InfoTypeID", QStringLiteral("C_InfoTypeID"), TFieldType::ftInteger, true, 0);
        field(folder, "C_ParentID", QStringLiteral("C_ParentID"), TFieldType::ftInteger, false, 0);
        field(folder, "C_Name", libTexts->Name(), TFieldType::ftString, true, 0);
    }

    // Changed occurrences go by their view, or by their table in a file
    // written before the view (TXoDBFileBase::PartRowsRelation).
    for (const char* name : {"V_Event", "V_EventItem", "T_EventItem"}) {
        TqvTableDef* event = table(name);
        field(event, "C_StartTime", texts->EventStartTime(), TFieldType::ftDateTime, true, 0);
        field(event, "C_EndTime", texts->EventEndTime(), TFieldType::ftDateTime, true, 0);
    }

    field(table("V_Password"), "C_Password", texts->PasswordFieldDisplayName(), TFieldType::ftString, false,
          MaxPasswordLength);
    field(table("V_SoftRegCode"), "C_RegCode", texts->RegCodeFieldDisplayName(), TFieldType::ftString, false,
          MaxPasswordLength);
    TqvTableDef* email = table("V_EmailAccount");
    field(email, "C_IncomingPassword", texts->IncomingPasswordFieldDisplayName(), TFieldType::ftString, false,
          MaxPasswordLength);
    field(email, "C_OutgoingPassword", texts->OutgoingPasswordFieldDisplayName(), TFieldType::ftString, false,
          MaxPasswordLength);
    field(table("V_FTPAccount"), "C_Password", texts->PasswordFieldDisplayName(), TFieldType::ftString, false,
          MaxPasswordLength);
    field(table("V_FavoriteURL"), "C_Password", texts->PasswordFieldDisplayName(), TFieldType::ftString, false,
          MaxPasswordLength);
}
