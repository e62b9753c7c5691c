#pragma once

// What the benchmarks share: peak memory, and the run on a PostgreSQL server.

#include "core_state.h"
#include "open_database.h"
#include "program_state.h"

#include <QString>

#include <sys/resource.h>

#include <cstdio>

// The process's peak resident memory in kilobytes.
inline long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // kilobytes on Linux
}

// Opens the program's year on the empty PostgreSQL database at address (the
// benchmarks' KR_BENCH_PG); false, after saying so, when it is not one.
inline bool OpenEmptyServer(ProgramState& state, const QString& address) {
    Core().ServerAddress = address;
    OpenDatabase();
    if (state.Db.isOpen() &&
        state.Db.scalar(QStringLiteral("SELECT count(*) FROM Company")).toInt() == 0)
        return true;
    std::fprintf(stderr, "KR_BENCH_PG must name an empty database the program can open.\n");
    return false;
}
