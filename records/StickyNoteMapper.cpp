#include "StickyNoteMapper.h"

#include "StickyNote.h"
#include "XoDBFileBase.h"
#include "qvConnection.h"
#include "qvErrorReport.h"
#include "qvFIBConnection.h"

TqvConnectionBase& TStickyNoteMapper::Connection()
{
    TqvConnectionBase* conn = GetConn();
    if (!conn)
        throw EInvalidOperation(QStringLiteral("Desktop notes are stored in an open data file"));
    return *conn;
}

int32_t TStickyNoteMapper::LoginUserID()
{
    TXoDBFileBase* dbFile = TXoDBFileBase::Sole(false);
    if (!dbFile)
        throw EInvalidOperation(QStringLiteral("Desktop notes are stored in an open data file"));
    return dbFile->UserID();
}

void TStickyNoteMapper::InsertUserRow(TStickyNote* AStickyNote, int32_t AUserID)
{
    TqvConnectionBase& conn = Connection();
    if (auto* fib = dynamic_cast<TqvFIBConnection*>(&conn)) {
        fib->ExecuteBound(QStringLiteral("INSERT INTO V_UserStickyNote (C_ShowOnDesktop, C_Settings, C_FormBounds, "
                                         "C_StickyNoteID, C_UserID) VALUES (?,?,?,?,?)"),
                          {AStickyNote->ShowOnDesktop() ? 1 : 0, AStickyNote->Settings(), AStickyNote->FormBounds(),
                           AStickyNote->Key(), AUserID});
        return;
    }
    conn.ExecuteNonQuery(QStringLiteral("INSERT INTO V_UserStickyNote (C_ShowOnDesktop, C_Settings, C_FormBounds, "
                                        "C_StickyNoteID, C_UserID) VALUES (%1,%2,%3,%4,%5)")
                             .arg(conn.BoolToSQL(AStickyNote->ShowOnDesktop()), conn.StrToSQL(AStickyNote->Settings()),
                                  conn.StrToSQL(AStickyNote->FormBounds()), conn.IntToSQL(AStickyNote->Key()),
                                  conn.IntToSQL(AUserID)));
}

void TStickyNoteMapper::DoUpdate(TDomainObject* AObject)
{
    TInherited::DoUpdate(AObject);
    auto* note = dynamic_cast<TStickyNote*>(AObject);
    if (!note)
        throw EInvalidOperation(
            QStringLiteral("The desktop-note mapper was given a %1").arg(AObject->DomainClassType()->ClassName()));
    const int32_t userID = LoginUserID();
    TqvConnectionBase& conn = Connection();
    const int64_t touched = conn.ExecuteNonQuery(
        QStringLiteral("UPDATE V_UserStickyNote SET C_ShowOnDesktop = %1, C_Settings = %2, C_FormBounds = %3 WHERE "
                       "C_StickyNoteID = %4 AND C_UserID = %5")
            .arg(conn.BoolToSQL(note->ShowOnDesktop()), conn.StrToSQL(note->Settings()),
                 conn.StrToSQL(note->FormBounds()), conn.IntToSQL(note->Key()), conn.IntToSQL(userID)));
    if (touched == 0)
        InsertUserRow(note, userID);
}

bool TStickyNoteMapper::SaveFormBounds(TStickyNote* AStickyNote)
{
    try {
        const int32_t userID = LoginUserID();
        TqvConnectionBase& conn = Connection();
        TqvTransactionScope trans(conn);
        int64_t touched = 0;
        if (auto* fib = dynamic_cast<TqvFIBConnection*>(&conn)) {
            // Bound values: a window pass stores many places with the one
            // prepared statement the connection keeps.
            touched = fib->ExecuteBound(
                QStringLiteral("UPDATE V_UserStickyNote SET C_FormBounds = ? WHERE C_StickyNoteID = ? AND C_UserID = ?"),
                {AStickyNote->FormBounds(), AStickyNote->Key(), userID});
        } else {
            touched = conn.ExecuteNonQuery(
                QStringLiteral("UPDATE V_UserStickyNote SET C_FormBounds = %1 WHERE C_StickyNoteID = %2 AND C_UserID = %3")
                    .arg(conn.StrToSQL(AStickyNote->FormBounds()), conn.IntToSQL(AStickyNote->Key()),
                         conn.IntToSQL(userID)));
        }
        if (touched == 0)
            InsertUserRow(AStickyNote, userID);
        trans.Commit();
        // The stored size is the window's size from now on: a size given by
        // hand is kept when the text changes later.
        AStickyNote->StoreOldIsAutoSize();
        return true;
    } catch (...) {
        ReportHandledError(QStringLiteral("storing the window place of a desktop note"));
        return false;
    }
}

bool TStickyNoteMapper::ExecuteSaveFormBounds(TStickyNote* AStickyNote)
{
    IDataMapperSourcePtr source = GetDataMapper(AStickyNote->DomainClassType());
    auto* mapper = dynamic_cast<TStickyNoteMapper*>(source->DataMapper());
    if (!mapper)
        throw EInvalidOperation(QStringLiteral("The mapper of %1 does not store desktop windows")
                                    .arg(AStickyNote->DomainClassType()->ClassName()));
    return mapper->SaveFormBounds(AStickyNote);
}
