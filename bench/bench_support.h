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

// Starts a new measure of peak memory (the kernel's high-water mark of this
// process); PeakSinceResetKb then reads it. Falls back to the process's peak.
inline void ResetPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}
inline long PeakSinceResetKb() {
    long kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
        std::fclose(f);
    }
    return kb > 0 ? kb : PeakKb();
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
