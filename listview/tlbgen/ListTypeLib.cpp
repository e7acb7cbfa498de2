// Writes TavrinListCtl's type library (run under Wine at build time). widl cannot give
// by-reference text arguments their defaults, so the shipped library is made here, from
// the member tables the control itself dispatches with.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cstdio>
#include <string>

#include "common/tlbgen/TypeLibWriter.h"
#include "listview/ListViewMembers.h"

using namespace tavrin::tlbgen;
using tavrin::listview::kListViewEvents;
using tavrin::listview::kListViewMembers;

namespace {

// Builds a GUID from its eleven parts in the order the GUID struct lays them out: one 32-bit
// field, two 16-bit fields, then eight bytes.
GUID G(unsigned long a, unsigned short b, unsigned short c, unsigned char d0, unsigned char d1, unsigned char d2,
       unsigned char d3, unsigned char d4, unsigned char d5, unsigned char d6, unsigned char d7) {
    return GUID{a, b, c, {d0, d1, d2, d3, d4, d5, d6, d7}};
}

// Gives the library, dual interface, event dispinterface and coclass each a fixed identifier and
// name. It copies every entry of kListViewMembers and kListViewEvents in table order, and that
// position becomes each function's index when WriteTypeLibrary adds them.
Library ListViewLibrary() {
    Library lib;
    lib.libId = G(0x46B90285, 0xFB60, 0x4FAE, 0xAA, 0xFD, 0xFF, 0x9B, 0xAA, 0x77, 0x4D, 0xF8);
    lib.libName = L"TavrinListViewProj";
    lib.major = 1;
    lib.minor = 0;
    lib.lcid = 0x409;
    lib.ifaceId = G(0x9F28A9E3, 0xF10C, 0x449F, 0xB2, 0xF9, 0xB1, 0xC0, 0x14, 0x73, 0xC2, 0x16);
    lib.ifaceName = L"_TavrinListView";
    lib.eventsId = G(0xF6AC9285, 0x301B, 0x4DD1, 0xB4, 0x82, 0x5C, 0x5B, 0x86, 0x30, 0x4F, 0x91);
    lib.eventsName = L"__TavrinListView";
    lib.clsid = G(0x18E772BE, 0xB902, 0x482D, 0x9D, 0xF7, 0x9B, 0x5D, 0xC0, 0x3C, 0xDB, 0x2E);
    lib.className = L"TavrinListView";
    lib.members.assign(std::begin(kListViewMembers), std::end(kListViewMembers));
    lib.events.assign(std::begin(kListViewEvents), std::end(kListViewEvents));
    return lib;
}

}  // namespace

// Takes exactly one argument, the output path. It exits with 2 on wrong usage, 1 when the library
// cannot be written, and 0 on success.
int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fwprintf(stderr, L"usage: %ls OUT.tlb\n", argv[0]);
        return 2;
    }
    CoInitialize(nullptr);
    // The library is written between CoInitialize and CoUninitialize, and uninitialisation runs
    // before the result is checked, so it happens on both the failure and success paths.
    HRESULT hr = WriteTypeLibrary(ListViewLibrary(), argv[1]);
    CoUninitialize();
    if (FAILED(hr)) {
        // The failing HRESULT is printed as eight hex digits.
        fwprintf(stderr, L"type library not written: 0x%08lx\n", static_cast<unsigned long>(hr));
        return 1;
    }
    return 0;
}
