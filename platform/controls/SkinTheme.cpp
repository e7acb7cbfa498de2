/*
 * Loads skin resources: pictures through Image::Load, skin.ini files read whole into memory and
 * parsed, and paths composed as root, folder and file.
 */
#include "platform/controls/SkinTheme.h"

#include <vector>

#include "platform/controls/Form.h"

namespace tavrin::controls {

Picture LoadPicture(const std::wstring& file) { return Image::Load(file); }

SkinIni LoadSkinIni(const std::wstring& file) {
    SkinIni ini;
    HANDLE f = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return ini;
    LARGE_INTEGER size{};
    // Only files from 1 byte up to just under 1 MiB are read; empty, larger or unsizeable files
    // leave ini empty, and the handle is closed in every case.
    if (GetFileSizeEx(f, &size) && size.QuadPart > 0 && size.QuadPart < (1 << 20)) {
        std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
        DWORD got = 0;
        if (ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) {
            // A short read parses only the bytes actually received.
            bytes.resize(got);
            ini.Parse(bytes);
        }
    }
    CloseHandle(f);
    return ini;
}

std::wstring SkinPath(const std::wstring& folder, const std::wstring& file, const std::wstring& root) {
    return JoinPath(JoinPath(root.empty() ? DefaultSkinRoot() : root, folder), file);
}

}  // namespace tavrin::controls
