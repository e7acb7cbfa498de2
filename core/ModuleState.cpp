/*
 * Holds the state every window shares and a few services built on it. It keeps one ModuleState
 * reached through Module(), works out the folder skins are read under, and keeps a status-bar
 * writer that can be replaced. It also copies a resource out of the resource library into a file.
 * SetStatusText does nothing until SetStatusWriter has installed a writer.
 */
#include "core/ModuleState.h"

#include <utility>

#include "common/win/Win32.h"
#include "platform/controls/Form.h"

namespace tavrin::core {

ModuleState& Module() {
    // This is a function-local static, built on the first call, so every caller shares the one
    // instance and a value set through one caller is seen by all.
    static ModuleState state;
    return state;
}

std::wstring AppFolder() {
    std::wstring root = win::WithoutTrailingBackslash(Module().AppPath);
    // When stripping the backslash leaves nothing, the controls' default root is used instead.
    return root.empty() ? controls::DefaultSkinRoot() : root;
}

namespace {
StatusWriter& Writer() {
    static StatusWriter w;
    return w;
}
}  // namespace

void SetStatusWriter(StatusWriter writer) { Writer() = std::move(writer); }

std::wstring StatusPanelText(int16_t panel, const std::wstring& text) {
    // Panel 3 gets the text unchanged; panel 0 with "abc" gets five blanks followed by "abc".
    return panel == 3 ? text : L"     " + text;
}

void SetStatusText(int16_t panel, const std::wstring& text) {
    // With no writer installed the text is dropped. The mode argument is always 3.
    if (Writer()) Writer()(panel, 3, StatusPanelText(panel, text));
}

bool ExtractResFile(int16_t id, const std::wstring& type, const std::wstring& file) {
    const std::wstring lib = Module().AppPath + L"dll\\Res.DLL";
    // The library is loaded only as data and image resources, so none of its code runs.
    // FreeLibrary below releases it on every path past the null check.
    HMODULE mod = LoadLibraryExW(lib.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!mod) return false;
    bool ok = false;
    if (HRSRC res = FindResourceW(mod, MAKEINTRESOURCEW(static_cast<WORD>(id)), type.c_str())) {
        DWORD size = SizeofResource(mod, res);
        HGLOBAL h = LoadResource(mod, res);
        const void* bytes = h ? LockResource(h) : nullptr;
        if (bytes) {
            // Others may read the file while it is written, as the movie player does.
            HANDLE f = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (f != INVALID_HANDLE_VALUE) {
                DWORD written = 0;
                ok = WriteFile(f, bytes, size, &written, nullptr) && written == size;
                FlushFileBuffers(f);
                CloseHandle(f);
                // A failed or short write deletes the file. Because CREATE_ALWAYS replaced any
                // earlier file at that name, nothing of either file remains.
                if (!ok) DeleteFileW(file.c_str());
            }
        }
    }
    FreeLibrary(mod);
    return ok;
}

}  // namespace tavrin::core
