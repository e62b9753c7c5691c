// The reader of files of the earlier Windows editions, run by the program in a
// process of its own:   kr-jet-convert JET OUT
// Writes OUT, a file of the program's format, from JET. Prints "progress" as it
// goes, and "error <number> <description>" before ending with status 1 when the
// file cannot be converted. The older format's library writes its warnings to
// standard error.
#include "failure.h"
#include "legacy_convert.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stdout, "error %d usage: kr-jet-convert JET OUT\n", FailureNo::Generic);
        return 1;
    }
    try {
        ConvertJetHere(args[1], args[2], [] {
            std::fputs("progress\n", stdout);
            std::fflush(stdout);
        });
        return 0;
    } catch (const Failure& f) {
        std::fprintf(stdout, "error %d %s\n", f.number(),
                     f.description().simplified().toUtf8().constData());
    } catch (const std::exception& e) {
        std::fprintf(stdout, "error %d %s\n", FailureNo::Generic, e.what());
    }
    return 1;
}
