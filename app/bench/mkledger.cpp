// Writes ten years of a busy shop (LedgerPlan) into a copy of the shipped
// database, through the program's own data library loaded as the program
// loads it. Beside the database it leaves the facts the benchmark searches by.
//   mkledger <program folder> <shipped print.sh> <out.sh> <facts file>
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/bench/LedgerPlan.h"
#include "app/bench/LedgerWriter.h"
#include "common/win/Win32.h"

using namespace tavrin;

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: mkledger <program folder> <shipped print.sh> <out.sh> <facts file>\n");
        return 2;
    }
    if (FAILED(OleInitialize(nullptr))) return 1;
    const std::wstring out = argv[3], tmp = out + L".tmp";
    DeleteFileW(tmp.c_str());
    if (!CopyFileW(argv[2], tmp.c_str(), FALSE)) {
        std::fprintf(stderr, "mkledger: cannot copy the shipped database\n");
        return 1;
    }
    int code = 0;
    {
        db::Ptr<IDataBuilder> builder;
        db::Ptr<IDataConnection> conn;
        std::wstring problem = bench::OpenLedger(argv[1], tmp, builder, conn);
        if (!problem.empty()) {
            std::fwprintf(stderr, L"mkledger: %ls\n", problem.c_str());
            return 1;
        }
        const DWORD t0 = GetTickCount();
        bench::LedgerPlan plan;
        std::wstring error = bench::WriteLedger(conn.Get(), plan);
        if (!error.empty()) {
            std::fwprintf(stderr, L"mkledger: %ls\n", error.c_str());
            code = 1;
        } else {
            std::printf("mkledger: %zu orders (%ld rows), %zu customers, %zu materials, %zu movements, %zu accounts in %.1f s\n",
                        plan.Orders().size(), plan.ChildRows(), plan.Customers().size(), plan.Materials().size(),
                        plan.Movements().size(), plan.Accounts().size(), (GetTickCount() - t0) / 1000.0);
            HANDLE h = CreateFileW(argv[4], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            const std::string bytes = win::ToUtf8(plan.Facts().Text());
            DWORD written = 0;
            if (h == INVALID_HANDLE_VALUE || !WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
                code = 1;
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        }
        conn->CloseDatabase();
    }
    if (code == 0 && !MoveFileExW(tmp.c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING)) code = 1;
    if (code) DeleteFileW(tmp.c_str());
    OleUninitialize();
    return code;
}
