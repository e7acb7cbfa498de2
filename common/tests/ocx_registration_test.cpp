/*
 * Checks the built control libraries in the distribution folder against the identities in
 * kLibraries. Each .ocx must carry a type library with the expected library id, version, coclass,
 * default interface and event interface. regsvr32 must then write the registry entries through
 * which the class is created by its ProgID, and remove them again on /u. DistFile builds each
 * file's path, and the Ole fixture starts OLE around every test, which the type-library and
 * CoCreateInstance calls need.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <filesystem>
#include <string>

namespace {

// TAVRIN_DIST_DIR comes from the build. Slashes become backslashes, and a rooted path with no
// drive letter gets Z: in front, so LoadTypeLibEx and regsvr32 receive a full path.
std::wstring DistFile(const wchar_t* name) {
    std::wstring p = std::filesystem::path(TAVRIN_DIST_DIR).wstring();
    for (auto& c : p) if (c == L'/') c = L'\\';
    if (!p.empty() && p[0] == L'\\') p = L"Z:" + p;
    return p + L"\\" + name;
}

// Turns the table's braced GUID texts into GUIDs for IsEqualGUID.
GUID Guid(const wchar_t* text) {
    GUID g{};
    CLSIDFromString(text, &g);
    return g;
}

// The expected identity of one control library, checked both inside the file and in the registry
// after regsvr32.
struct Library {
    const wchar_t* file;
    const wchar_t* libId;
    const wchar_t* coclass;
    const wchar_t* clsid;
    const wchar_t* defaultIface;
    const wchar_t* eventIface;
    const wchar_t* progId;
    bool simpleFrame;  // a container of the controls placed on it
};

const Library kLibraries[] = {
    {L"TavrinFrmTab.ocx", L"{A5A4F4DB-E18D-42B0-BC63-B651007A858F}", L"TavrinFrameTab",
     L"{F0EEFC63-2DEE-4FBE-AC87-5D71CF580898}", L"{05188226-6A08-400C-ABDA-DF113093C2A2}",
     L"{25F02E6A-BD85-44C5-9527-18880B1D95A3}", L"TavrinFrameTabProject.TavrinFrameTab", true},
    {L"TavrinListCtl.ocx", L"{46B90285-FB60-4FAE-AAFD-FF9BAA774DF8}", L"TavrinListView",
     L"{18E772BE-B902-482D-9DF7-9B5DC03CDB2E}", L"{9F28A9E3-F10C-449F-B2F9-B1C01473C216}",
     L"{F6AC9285-301B-4DD1-B482-5C5B86304F91}", L"TavrinListViewProj.TavrinListView", false},
};

class Ole : public ::testing::Test {
protected:
    // An ASSERT in SetUp skips the test body when OLE cannot start.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
    void TearDown() override { OleUninitialize(); }
};

TEST_F(Ole, TypeLibrariesCarryTheirIdentity) {
    for (const auto& lib : kLibraries) {
        SCOPED_TRACE(testing::Message() << lib.file);
        ITypeLib* tl = nullptr;
        // REGKIND_NONE loads the type library from the .ocx without registering it, so this test
        // reads the file alone.
        ASSERT_EQ(LoadTypeLibEx(DistFile(lib.file).c_str(), REGKIND_NONE, &tl), S_OK);
        TLIBATTR* attr = nullptr;
        ASSERT_EQ(tl->GetLibAttr(&attr), S_OK);
        EXPECT_TRUE(IsEqualGUID(attr->guid, Guid(lib.libId)));
        EXPECT_EQ(attr->wMajorVerNum, 1);
        EXPECT_EQ(attr->wMinorVerNum, 0);
        EXPECT_EQ(attr->lcid, 0x409u);
        tl->ReleaseTLibAttr(attr);

        ITypeInfo* co = nullptr;
        ASSERT_EQ(tl->GetTypeInfoOfGuid(Guid(lib.clsid), &co), S_OK);
        BSTR name = nullptr;
        co->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
        EXPECT_STREQ(name, lib.coclass);
        SysFreeString(name);
        TYPEATTR* ta = nullptr;
        ASSERT_EQ(co->GetTypeAttr(&ta), S_OK);
        EXPECT_EQ(ta->typekind, TKIND_COCLASS);
        EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FCONTROL) << "flagged as a control";
        // Among the coclass's implemented types, the one flagged both default and source must be
        // the event interface. The one flagged default only must be the control's own interface.
        bool sawDefault = false, sawSource = false;
        for (UINT i = 0; i < ta->cImplTypes; ++i) {
            INT flags = 0;
            co->GetImplTypeFlags(i, &flags);
            HREFTYPE ref = 0;
            ITypeInfo* ti = nullptr;
            co->GetRefTypeOfImplType(i, &ref);
            ASSERT_EQ(co->GetRefTypeInfo(ref, &ti), S_OK);
            TYPEATTR* ia = nullptr;
            ti->GetTypeAttr(&ia);
            if ((flags & IMPLTYPEFLAG_FDEFAULT) && (flags & IMPLTYPEFLAG_FSOURCE)) {
                sawSource = IsEqualGUID(ia->guid, Guid(lib.eventIface));
            } else if (flags & IMPLTYPEFLAG_FDEFAULT) {
                sawDefault = IsEqualGUID(ia->guid, Guid(lib.defaultIface));
            }
            ti->ReleaseTypeAttr(ia);
            ti->Release();
        }
        EXPECT_TRUE(sawDefault);
        EXPECT_TRUE(sawSource);
        co->ReleaseTypeAttr(ta);
        co->Release();
        tl->Release();
    }
}

// Reads a REG_SZ value from HKEY_CLASSES_ROOT; a null value name reads the key's default value.
// Any failure, including a missing key, returns an empty string, which is how the checks after /u
// see that an entry is gone. The size is given in bytes, as RegGetValueW expects.
std::wstring RegValue(const std::wstring& key) {
    wchar_t buf[1024] = {};
    DWORD size = sizeof(buf);
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
        return {};
    return buf;
}

// regsvr32 as a user runs it, then the class is created through the registry alone.
DWORD RunRegsvr32(const std::wstring& args) {
    // /s keeps regsvr32 from showing a message box, so the result comes only from its exit code,
    // where 0 means success.
    std::wstring cmd = L"regsvr32.exe /s " + args;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // A process that cannot be started gives 0xFFFFFFFF, which fails the caller's check against 0.
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0xFFFFFFFF;
    // Bounded against a hang only: regsvr32 starts late on a busy machine.
    WaitForSingleObject(pi.hProcess, 300000);
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

TEST_F(Ole, Regsvr32RegistersAndUnregisters) {
    for (const auto& lib : kLibraries) {
        SCOPED_TRACE(testing::Message() << lib.file);
        const std::wstring file = DistFile(lib.file);
        const std::wstring clsidKey = std::wstring(L"CLSID\\") + lib.clsid;

        // The path is quoted because the distribution folder may contain spaces.
        ASSERT_EQ(RunRegsvr32(L"\"" + file + L"\""), 0u);
        // _wcsicmp compares without case, so the registered path may differ in letter case from
        // the built one.
        EXPECT_EQ(_wcsicmp(RegValue(clsidKey + L"\\InprocServer32").c_str(), file.c_str()), 0);
        EXPECT_EQ(RegValue(clsidKey + L"\\ProgID"), lib.progId);
        EXPECT_EQ(RegValue(std::wstring(lib.progId) + L"\\CLSID"), lib.clsid);
        // The type library must be registered under version 1.0 and the win64 platform key,
        // pointing at the same file.
        EXPECT_EQ(_wcsicmp(RegValue(std::wstring(L"TypeLib\\") + lib.libId + L"\\1.0\\409\\win64").c_str(), file.c_str()), 0);

        CLSID fromProgId{};
        // Creating the object through its ProgID exercises the whole registry chain from ProgID to
        // CLSID to InprocServer32, not just the single values read above.
        EXPECT_EQ(CLSIDFromProgID(lib.progId, &fromProgId), S_OK);
        IUnknown* obj = nullptr;
        EXPECT_EQ(CoCreateInstance(fromProgId, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&obj)),
                  S_OK);
        if (obj) {
            IDispatch* disp = nullptr;
            EXPECT_EQ(obj->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)), S_OK);
            if (disp) disp->Release();
            // A container that reads the registry first learns what the object reports.
            IOleObject* ole = nullptr;
            EXPECT_EQ(obj->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
            if (ole) {
                DWORD reported = 0;
                EXPECT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &reported), S_OK);
                // The registry stores the flags as a decimal string, so it must equal to_wstring
                // of what the object reports.
                EXPECT_EQ(RegValue(clsidKey + L"\\MiscStatus\\1"), std::to_wstring(reported));
                // Only a library whose table marks it as a simple frame may report
                // OLEMISC_SIMPLEFRAME.
                EXPECT_EQ((reported & OLEMISC_SIMPLEFRAME) != 0, lib.simpleFrame);
                ole->Release();
            }
            obj->Release();
        }
        // Asks COM to unload in-process servers that are no longer in use, now that every
        // reference taken above has been released.
        CoFreeUnusedLibraries();

        ASSERT_EQ(RunRegsvr32(L"/u \"" + file + L"\""), 0u);
        // After /u, each of these keys reads as empty.
        EXPECT_EQ(RegValue(clsidKey + L"\\InprocServer32"), L"");
        EXPECT_EQ(RegValue(std::wstring(lib.progId) + L"\\CLSID"), L"");
        EXPECT_EQ(RegValue(std::wstring(L"TypeLib\\") + lib.libId + L"\\1.0\\409\\win64"), L"");
    }
}

}  // namespace
