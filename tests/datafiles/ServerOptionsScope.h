#pragma once

// Points the program's server options at a test server for as long as it
// lives: the port is set, and the port and the administrator password that a
// connection may store are put back when it goes.

#include "qvCorvellanSoftwareOptions.h"

#include <QString>

#include <cstdint>

class TServerOptionsScope {
public:
    explicit TServerOptionsScope(int32_t APort)
        : FOldAdminPassword(TCSOptions::Sole()->SYSDBAPassword()), FOldPort(TCSOptions::Sole()->DBPort())
    {
        TCSOptions::Sole()->SetDBPort(APort);
    }
    ~TServerOptionsScope()
    {
        TCSOptions::Sole()->SetSYSDBAPassword(FOldAdminPassword);
        TCSOptions::Sole()->SetDBPort(FOldPort);
    }
    TServerOptionsScope(const TServerOptionsScope&) = delete;
    TServerOptionsScope& operator=(const TServerOptionsScope&) = delete;

private:
    QString FOldAdminPassword;
    int32_t FOldPort;
};
