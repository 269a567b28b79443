#pragma once

// The ini file shared by the maker's programs on one computer,
// "CorvellanSoftware.ini" in the maker's folder of the user's data folder: the
// install ID, the database server's address, port, file and administrator
// password, NAT port-mapping results and a one-time upgrade flag. Every property
// reads or writes the file at each access; nothing is cached. The file holds a
// secret and is created readable by its owner only.

#include "DateTimeCore.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class TCustomIniFile;

class TCSOptions {
public:
    // Over the file: every write goes to the file at once; a missing file reads as
    // empty and the first write creates it.
    TCSOptions();
    // Over a text of ini lines (a downloaded server-information text): writes
    // change only the memory and never reach a file.
    explicit TCSOptions(const QString& AContent);
    ~TCSOptions();
    TCSOptions(const TCSOptions&) = delete;
    TCSOptions& operator=(const TCSOptions&) = delete;

    // The singleton over the file.
    static TCSOptions* Sole(bool ACreate = true);

    // The database server's factory-default administrator password, the answer
    // while no other password is stored. Everything that needs it asks here.
    static QString FactorySYSDBAPassword();
    // The password text of the stored administrator password: its first 16 bytes
    // are the AES key. Files written by every earlier version depend on it.
    static QString SYSDBAPasswordKeyText();

    static constexpr int32_t DefaultDBPort = 3050;

    // Section "General".
    // The install ID: 32 lower-case hex digits, made and stored on first read.
    QString ID();
    void SetID(const QString& AValue);
    QString Email() const;
    void SetEmail(const QString& AValue);
    QString IP() const;
    void SetIP(const QString& AValue);
    QString LocalIP() const;
    void SetLocalIP(const QString& AValue);
    QString HostName() const;
    void SetHostName(const QString& AValue);
    int32_t DBPort() const;
    void SetDBPort(int32_t AValue);
    // DBPort + 1 when not stored.
    int32_t DBAuxPort() const;
    void SetDBAuxPort(int32_t AValue);
    QString DBFile() const;
    void SetDBFile(const QString& AValue);
    // The stored administrator password; the factory default when none is stored;
    // empty text when the stored value cannot be decrypted.
    QString SYSDBAPassword() const;
    void SetSYSDBAPassword(const QString& AValue);
    // The stored administrator password, without any default: no value when none
    // is stored or it cannot be decrypted. For callers that must not use the
    // factory default in place of a password someone set.
    std::optional<QString> StoredSYSDBAPassword() const;
    // True when a password is stored (whether or not it can be read).
    bool HasStoredSYSDBAPassword() const;
    bool FB21UpgradedToFB25Done() const;
    void SetFB21UpgradedToFB25Done(bool AValue);

    // Section "CSServer".
    QString CSServerEmail() const;
    void SetCSServerEmail(const QString& AValue);
    QString CSServerIP() const;
    void SetCSServerIP(const QString& AValue);
    QString CSServerLocalIP() const;
    void SetCSServerLocalIP(const QString& AValue);
    QString CSServerHostName() const;
    void SetCSServerHostName(const QString& AValue);
    int32_t CSServerDBPort() const;
    void SetCSServerDBPort(int32_t AValue);
    QString CSServerDBFile() const;
    void SetCSServerDBFile(const QString& AValue);
    // A date without time; the library's null date when not stored.
    TDateTime LastSyncIPDate() const;
    void SetLastSyncIPDate(TDateTime AValue);
    bool AllowRemoteAccess() const;
    void SetAllowRemoteAccess(bool AValue);

    // Section "NatMapping".
    bool NatMappingSuccess() const;
    void SetNatMappingSuccess(bool AValue);
    bool DeleteNatMappingSuccess() const;
    void SetDeleteNatMappingSuccess(bool AValue);
    QString NatMappingLocalIP() const;
    void SetNatMappingLocalIP(const QString& AValue);
    int32_t NatMappingDBPort() const;
    void SetNatMappingDBPort(int32_t AValue);
    int32_t NatMappingDBAuxPort() const;
    void SetNatMappingDBAuxPort(int32_t AValue);
    QString NatMappingRouterName() const;
    void SetNatMappingRouterName(const QString& AValue);
    QString NatMappingRouterLocation() const;
    void SetNatMappingRouterLocation(const QString& AValue);
    QString NatMappingRouterUSN() const;
    void SetNatMappingRouterUSN(const QString& AValue);
    QString NatMappingRouterIP() const;
    void SetNatMappingRouterIP(const QString& AValue);
    int32_t NatMappingRouterPort() const;
    void SetNatMappingRouterPort(int32_t AValue);
    QString NatMappingRouterURL() const;
    void SetNatMappingRouterURL(const QString& AValue);
    QString NatMappingURLBase() const;
    void SetNatMappingURLBase(const QString& AValue);
    QString NatMappingControlURL() const;
    void SetNatMappingControlURL(const QString& AValue);
    QString NatMappingServiceType() const;
    void SetNatMappingServiceType(const QString& AValue);

    // The hex encoding of text values: the legacy code-page bytes as upper-case hex
    // digits. A stored value is decoded only when it is non-empty, of even length
    // and all hex digits; anything else is answered as it is (older plain values).
    static QString DecodeHexValue(const QString& AStored);

private:
    QString ReadString(const QString& ASection, const QString& AKey) const;
    void WriteString(const QString& ASection, const QString& AKey, const QString& AValue);
    QString ReadHex(const QString& ASection, const QString& AKey) const;
    void WriteHex(const QString& ASection, const QString& AKey, const QString& AValue);
    int32_t ReadInteger(const QString& ASection, const QString& AKey, int32_t ADefault) const;
    void WriteInteger(const QString& ASection, const QString& AKey, int32_t AValue);
    bool ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const;
    void WriteBool(const QString& ASection, const QString& AKey, bool AValue);
    // Before the first write creates the file, makes it empty and private.
    void EnsurePrivateFile();

    std::unique_ptr<TCustomIniFile> FIniFile;
    bool FOnFile = false;
};
