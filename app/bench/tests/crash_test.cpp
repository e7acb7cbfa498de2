// Kills the whole writing process at many points while it saves new and
// edited orders, posts, edits and deletes movements, deletes orders with their
// rows and adds customers, all through the program's own stores, then reopens
// the database as the program does: the file must be whole, every unit of
// work must be there entirely or not at all (an order with exactly the rows
// its save wrote), the running totals must equal a recomputation, and every
// unit whose COMMIT had returned must have been kept.
// TAVRIN_CRASH_ROUNDS sets the number of kills (a short run by default).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "app/bench/CrashWork.h"
#include "app/bench/LedgerPlan.h"
#include "app/bench/LedgerWriter.h"
#include "app/bench/tests/LedgerTesting.h"

using namespace tavrin;
using namespace tavrin::bench;

namespace {

const auto* const kOle = ::testing::AddGlobalTestEnvironment(new testing_support::OleEnvironment);
using testing_support::DistDir;
using testing_support::WindowsPath;

// One run of the worker: started, left to work for `delayMs` after it said
// it was ready, then terminated. Returns what it reported.
struct WorkerRun {
    bool started = false;
    int64_t keptBefore = -1;
    int reported = 0;  // units whose COMMIT had returned
    std::string log;
};

WorkerRun KillAfter(const std::wstring& db, uint64_t seed, DWORD delayMs) {
    WorkerRun run;
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return run;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    // No backslash before a closing quote: it would escape the quote.
    std::wstring folder = DistDir();
    folder.pop_back();
    std::wstring cmd = L"\"" + WindowsPath(TAVRIN_CRASH_WORKER) + L"\" \"" + folder + L"\" \"" + db + L"\" " +
                       std::to_wstring(seed);
    BOOL ok = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
    CloseHandle(writeEnd);
    if (!ok) {
        CloseHandle(readEnd);
        return run;
    }
    auto readLine = [&](std::string& line) {
        line.clear();
        char c;
        DWORD n = 0;
        while (ReadFile(readEnd, &c, 1, &n, nullptr) && n == 1) {
            if (c == '\n') return true;
            line += c;
        }
        return !line.empty();
    };
    std::string line;
    if (readLine(line) && line.rfind("ready ", 0) == 0) {
        run.started = true;
        run.keptBefore = std::stoll(line.substr(6));
        Sleep(delayMs);
    }
    run.log += line + "\n";
    TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, 10000);
    // Whatever it wrote before it died is still in the pipe.
    while (readLine(line)) {
        run.log += line + "\n";
        if (line.rfind("kept ", 0) == 0) ++run.reported;
    }
    CloseHandle(readEnd);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return run;
}

TEST(CrashSafety, KilledWritersLoseNothingAndLeaveNothingHalfDone) {
    testing_support::ScratchDatabase scratch(L"crash");
    ASSERT_TRUE(scratch.copied());
    const std::wstring& file = scratch.path();
    db::Ptr<IDataBuilder> builder;
    {
        db::Ptr<IDataConnection> conn;
        ASSERT_EQ(OpenLedger(DistDir(), file, builder, conn), L"");
        ASSERT_EQ(WriteLedger(conn.Get(), LedgerPlan(testing_support::SmallLedger())), L"");
        conn->CloseDatabase();
    }

    int rounds = 12;
    if (const char* env = std::getenv("TAVRIN_CRASH_ROUNDS")) rounds = std::max(1, std::atoi(env));
    int64_t kept = 0, workedRounds = 0, totalReported = 0, hotJournals = 0;
    // A kill lands inside a write about half the time; a run whose kills all
    // missed the writes goes on (at most four times as long) until one lands.
    int r = 0;
    for (; r < rounds || (hotJournals == 0 && r < 4 * rounds); ++r) {
        // Kill points spread over the first few hundred milliseconds of work.
        const DWORD delay = 15 + static_cast<DWORD>((r * 97) % 360);
        WorkerRun run = KillAfter(file, 1000 + static_cast<uint64_t>(r), delay);
        SCOPED_TRACE(testing::Message() << "round " << r << ", killed after " << delay << " ms\n" << run.log);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.keptBefore, kept);

        // A journal left behind means the kill fell inside a write.
        const bool hot = GetFileAttributesW((file + L"-journal").c_str()) != INVALID_FILE_ATTRIBUTES;
        hotJournals += hot ? 1 : 0;
        db::Ptr<IDataConnection> conn;
        ASSERT_EQ(OpenLedger(DistDir(), file, builder, conn), L"");
        LedgerProblems problems = CheckLedger(builder.Get(), conn.Get());
        EXPECT_TRUE(problems.ok()) << problems.Text();
        const int64_t now = CrashWork::KeptUnits(builder.Get(), conn.Get());
        // Every reported commit was kept; at most the one under way when the
        // process died went in without being reported.
        EXPECT_GE(now, kept + run.reported);
        EXPECT_LE(now, kept + run.reported + 1);
        conn->CloseDatabase();
        workedRounds += now > kept ? 1 : 0;
        totalReported += run.reported;
        kept = now;
        if (HasFatalFailure() || HasNonfatalFailure()) break;
    }
    // The kills fell among real work, not before or after it.
    std::printf("%d kills, %lld units kept, %lld kills inside a write\n", r, static_cast<long long>(kept),
                static_cast<long long>(hotJournals));
    EXPECT_GE(hotJournals, 1);
    EXPECT_GE(workedRounds, rounds / 2);
    EXPECT_GT(totalReported, rounds);
    // The stores' own saves are among what was kept: orders and movements that carry a unit's number.
    db::Ptr<IDataConnection> conn;
    ASSERT_EQ(OpenLedger(DistDir(), file, builder, conn), L"");
    for (const wchar_t* table : {L"tbill", L"tcost"}) {
        auto rs = db::NewRecordset(builder.Get());
        ASSERT_TRUE(SUCCEEDED(db::Open(rs.Get(), std::wstring(L"select count(*) from ") + table + L" where s_memo like '%#%'",
                                       conn.Get(), {}, true)));
        EXPECT_GT(db::GetInt(rs.Get(), 0), 0) << table;
    }
    conn->CloseDatabase();
}

}  // namespace
