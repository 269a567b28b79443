// Opens a database file through the program's Firebird connection, with the
// engine's lock folder given as the program gives it, and closes it again:
//
//     EngineOpenChild <database file> [--hold]
//
// Prints "opened" once the file is open; with --hold it then waits for a line
// on its input. Prints "closed" once the file is closed, and ends with 0; 1
// when the file does not open, 2 for wrong arguments.

#include "qvFIBConnection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 2 || (args.size() == 2 && args.at(1) != QLatin1String("--hold"))) {
        std::fprintf(stderr, "usage: %s <database file> [--hold]\n", argv[0]);
        return 2;
    }
    TqvFIBConnection conn;
    try {
        conn.Open(QFileInfo(args.at(0)).absoluteFilePath(), QStringLiteral("SYSDBA"), QString(), true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    std::printf("opened\n");
    std::fflush(stdout);
    if (args.size() == 2) {
        std::string line;
        std::getline(std::cin, line);
    }
    conn.Close();
    std::printf("closed\n");
    std::fflush(stdout);
    return 0;
}
