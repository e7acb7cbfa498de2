// Writes TavrinFrmTab's type library (run under Wine at build time). widl cannot give the
// by-reference text parameter Caption of SetBarCaption its default "", so the shipped
// library is made here, from the member tables the control itself dispatches with.
// The help strings are stored in the writer's ANSI code page: the build runs this in 936.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cstdio>
#include <string>

#include "common/tlbgen/TypeLibWriter.h"
#include "frametab/FrameTabMembers.h"

using namespace tavrin::tlbgen;
using tavrin::frametab::kFrameTabEvents;
using tavrin::frametab::kFrameTabMembers;

namespace {

Library FrameTabLibrary() {
    Library lib;
    lib.libId = {0xA5A4F4DB, 0xE18D, 0x42B0, {0xBC, 0x63, 0xB6, 0x51, 0x00, 0x7A, 0x85, 0x8F}};
    lib.libName = L"TavrinFrameTabProject";
    lib.major = 1;
    lib.minor = 0;
    lib.lcid = 0x409;
    lib.enums = {
        {L"FontPos", {0x4C1975E0, 0x0940, 0x415F, {0x90, 0xB6, 0xE8, 0x7A, 0x59, 0xD7, 0xF9, 0x1C}},
         {{L"AlignLeft", 0}, {L"AlignMiddle", 1}, {L"AlignRight", 2}}},
        {L"dTabBarPos", {0x744231D2, 0x8431, 0x453F, {0xB6, 0xCE, 0x0E, 0x9B, 0x04, 0xB2, 0xC5, 0x1C}},
         {{L"TabLeft", 0}, {L"TabMiddle", 1}, {L"TabRight", 2}, {L"TabCustom", -1}}},
        {L"dTabPos", {0xDE7C9E20, 0xFC58, 0x46F6, {0xBE, 0x6E, 0x7C, 0x8D, 0xE9, 0x68, 0x94, 0x32}},
         {{L"WindowLeft", 0}, {L"WindowRight", 1}, {L"Windowtop", 2}, {L"WindowBottom", 3}}},
    };
    lib.ifaceId = {0x05188226, 0x6A08, 0x400C, {0xAB, 0xDA, 0xDF, 0x11, 0x30, 0x93, 0xC2, 0xA2}};
    lib.ifaceName = L"_TavrinFrameTab";
    lib.ifaceFlags = TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION;
    lib.eventsId = {0x25F02E6A, 0xBD85, 0x44C5, {0x95, 0x27, 0x18, 0x88, 0x0B, 0x1D, 0x95, 0xA3}};
    lib.eventsName = L"__TavrinFrameTab";
    lib.eventsFlags = TYPEFLAG_FHIDDEN;
    lib.clsid = {0xF0EEFC63, 0x2DEE, 0x4FBE, {0xAC, 0x87, 0x5D, 0x71, 0xCF, 0x58, 0x08, 0x98}};
    lib.className = L"TavrinFrameTab";
    lib.retvalName = L"v";
    lib.members.assign(std::begin(kFrameTabMembers), std::end(kFrameTabMembers));
    lib.events.assign(std::begin(kFrameTabEvents), std::end(kFrameTabEvents));
    return lib;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tlbgen out.tlb\n");
        return 2;
    }
    HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr)) {
        std::fprintf(stderr, "tlbgen: CoInitialize failed: 0x%08lx\n", static_cast<unsigned long>(hr));
        return 1;
    }
    DeleteFileW(argv[1]);
    std::string failed;
    hr = WriteTypeLibrary(FrameTabLibrary(), argv[1], &failed);
    CoUninitialize();
    if (FAILED(hr)) {
        std::fprintf(stderr, "tlbgen: %s failed: 0x%08lx\n", failed.c_str(), static_cast<unsigned long>(hr));
        return 1;
    }
    return 0;
}
