/*
 * Opens and closes one attachment to the database and tells registered listeners about it. Connect
 * builds the parameters, attaches and then notifies; Disconnect notifies first, detaches next and
 * last drops the objects handed over for keeping. Code that needs the engine's interface goes
 * through Handle, which throws while nothing is attached.
 */
#include "qvFIBDatabase.h"

#include "qvDBUtils.h"
#include "qvErrorReport.h"

#include <algorithm>

TqvFIBDatabase::TqvFIBDatabase() = default;

TqvFIBDatabase::~TqvFIBDatabase()
{
    // Runs before the destroying notice, so listeners hear of the disconnect first, while the
    // attachment still exists.
    Disconnect();
    const std::vector<IqvFIBDatabaseListener*> listeners = FListeners;
    for (IqvFIBDatabaseListener* listener : listeners)
        listener->DatabaseDestroying(this);
}

QString TqvFIBDatabase::ServerName() const
{
    QString server;
    QString file;
    TDBUtils::ExtractDataSource(FDatabaseName, server, file);
    return server;
}

QString TqvFIBDatabase::DatabaseFile() const
{
    QString server;
    QString file;
    TDBUtils::ExtractDataSource(FDatabaseName, server, file);
    return file;
}

void TqvFIBDatabase::Connect()
{
    if (Connected())
        return;
    TFbParamBlock dpb(Firebird::IXpbBuilder::DPB);
    dpb.Tag(isc_dpb_utf8_filename);
    // The embedded engine trusts the user name and needs no password; a password
    // is sent only to a server.
    dpb.String(isc_dpb_user_name, FUserName.isEmpty() ? QStringLiteral("SYSDBA") : FUserName);
    if (!IsLocal() && !FConnectPassword.isEmpty())
        dpb.String(isc_dpb_password, FConnectPassword);
    if (FUTF8)
        dpb.String(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    dpb.Int(isc_dpb_sql_dialect, 3);
    FAttachment = TFbAttachment::Attach(FDatabaseName, dpb);
    // Reached only when the attach did not throw, and raised before the listeners run, so they
    // already see the new number.
    ++FGeneration;
    // The loop walks a copy because a listener may add or remove listeners during the call, which
    // would invalidate iterators into FListeners.
    const std::vector<IqvFIBDatabaseListener*> listeners = FListeners;
    for (IqvFIBDatabaseListener* listener : listeners)
        listener->DatabaseConnected(this);
}

void TqvFIBDatabase::Disconnect() noexcept
{
    if (FAttachment.Active()) {
        const std::vector<IqvFIBDatabaseListener*> listeners = FListeners;
        for (IqvFIBDatabaseListener* listener : listeners) {
            try {
                listener->DatabaseDisconnecting(this);
            } catch (...) {
                // Every listener hears of it, and the attachment ends whatever they do.
                ReportHandledError(QStringLiteral("disconnecting from the database"));
            }
        }
        FAttachment.DetachQuietly();
    }
    // Must follow the detach, since these objects were promised to outlive the attachment; it also
    // runs when none was active.
    FKeptAlive.clear();
}

Firebird::IAttachment* TqvFIBDatabase::Handle() const
{
    if (!FAttachment.Active())
        throw EInvalidOperation(QStringLiteral("The database is not open"));
    return FAttachment.Get();
}

TFbAttachment& TqvFIBDatabase::Attachment()
{
    // Called only for its check: it throws when the database is not open.
    Handle();
    return FAttachment;
}

void TqvFIBDatabase::AddListener(IqvFIBDatabaseListener* AListener)
{
    // A listener added twice is kept once, so it gets each notice once and one removal suffices.
    if (std::find(FListeners.begin(), FListeners.end(), AListener) == FListeners.end())
        FListeners.push_back(AListener);
}

void TqvFIBDatabase::RemoveListener(IqvFIBDatabaseListener* AListener)
{
    FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), AListener), FListeners.end());
}

void TqvFIBDatabase::KeepUntilDetached(std::shared_ptr<void> AObject)
{
    FKeptAlive.push_back(std::move(AObject));
}
