// The process the crash test kills: opens the database as the program does
// and runs units of work (CrashWork) until it is killed, reporting on stdout
// each unit whose COMMIT has returned.
//   crash_worker <program folder> <database file> <seed>
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "app/bench/CrashWork.h"
#include "app/bench/LedgerWriter.h"

using namespace tavrin;

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: crash_worker <program folder> <database file> <seed>\n");
        return 2;
    }
    if (FAILED(OleInitialize(nullptr))) return 1;
    db::Ptr<IDataBuilder> builder;
    db::Ptr<IDataConnection> conn;
    std::wstring problem = bench::OpenLedger(argv[1], argv[2], builder, conn);
    if (!problem.empty()) {
        std::fwprintf(stderr, L"crash_worker: %ls\n", problem.c_str());
        return 1;
    }
    bench::CrashWork work(builder.Get(), conn.Get(), std::wcstoull(argv[3], nullptr, 10));
    std::printf("ready %lld\n", static_cast<long long>(bench::CrashWork::KeptUnits(builder.Get(), conn.Get())));
    std::fflush(stdout);
    for (;;) {
        bench::CrashOp op = work.NextOp();
        std::wstring error;
        if (!work.Run(op, error)) {
            std::fwprintf(stderr, L"crash_worker: %ls: %ls\n", bench::CrashOpName(op), error.c_str());
            return 1;
        }
        std::printf("kept %ls\n", bench::CrashOpName(op));
        std::fflush(stdout);
    }
}
