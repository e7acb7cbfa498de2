#pragma once
// What the ledger and crash tests share: OLE for the process, the build's
// program folder as Windows sees it, a small ledger's size, and a scratch copy
// of the shipped database.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <filesystem>
#include <string>

#include "app/bench/LedgerPlan.h"

namespace tavrin::bench::testing_support {

class OleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
    void TearDown() override { OleUninitialize(); }
};

// A host path as Wine shows it (the host's root is drive Z:).
inline std::wstring WindowsPath(const char* host) {
    std::wstring p = std::filesystem::path(host).wstring();
    for (auto& c : p)
        if (c == L'/') c = L'\\';
    if (p.size() > 1 && p[0] == L'\\') p = L"Z:" + p;
    return p;
}

// The built program folder, with one trailing backslash.
inline std::wstring DistDir() {
    std::wstring p = WindowsPath(TAVRIN_DIST_DIR);
    if (p.back() != L'\\') p += L'\\';
    return p;
}

// A few hundred orders and movements: enough for every kind of row and total.
inline LedgerSize SmallLedger() {
    LedgerSize size;
    size.orders = 300;
    size.customers = 40;
    size.materials = 12;
    size.movements = 400;
    size.accounts = 3;
    size.windowRows = 20;
    size.markedCustomers = 10;
    return size;
}

// A copy of the shipped database in the temp folder, removed afterwards.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const wchar_t* name) {
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        path_ = std::wstring(tmp) + L"tavrin-" + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L".sh";
        copied_ = CopyFileW((DistDir() + L"..\\shipped\\print.sh").c_str(), path_.c_str(), FALSE) != FALSE;
    }
    ~ScratchDatabase() {
        DeleteFileW(path_.c_str());
        DeleteFileW((path_ + L"-journal").c_str());
    }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;
    const std::wstring& path() const { return path_; }
    bool copied() const { return copied_; }

private:
    std::wstring path_;
    bool copied_ = false;
};

}  // namespace tavrin::bench::testing_support
