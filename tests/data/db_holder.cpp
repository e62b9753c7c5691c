// Holds a database open in another process for the locking tests:
//   kr_db_holder shared|exclusive PATH
// prints "ready" (or "failed <number>") and keeps the file open until its
// standard input closes.
#include "database.h"
#include "failure.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    Database db;
    try {
        db.open(QString::fromLocal8Bit(argv[2]), std::string(argv[1]) == "exclusive"
                                                     ? Database::Mode::Exclusive
                                                     : Database::Mode::Shared);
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
