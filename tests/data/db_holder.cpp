// Holds a database open in another process for the locking tests:
//   kr_db_holder shared|exclusive PATH [SERVER]
// (with SERVER, the year of the file name PATH on that server database)
// prints "ready" (or "failed <number>") and keeps the file open until its
// standard input closes.
#include "database.h"
#include "failure.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    Database db;
    const Database::Mode mode =
        std::string(argv[1]) == "exclusive" ? Database::Mode::Exclusive : Database::Mode::Shared;
    const QString path = QString::fromLocal8Bit(argv[2]);
    try {
        if (argc > 3)
            db.openServer(ServerTarget::Parse(QString::fromLocal8Bit(argv[3])),
                          QFileInfo(path).completeBaseName().right(4).toInt(), mode);
        else
            db.open(path, mode);
    } catch (const Failure& f) {
        std::printf("failed %d\n", f.number());
        std::fflush(stdout);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
