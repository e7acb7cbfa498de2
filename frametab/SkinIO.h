#pragma once
// The skin's file access on Windows: existence, reading, ANSI decoding and writing the
// built-in default skin from the library's resources into <library folder>\Temp.
#include <windows.h>
#include <string>

#include "frametab/core/Skin.h"

namespace tavrin::frametab {

class WinSkinFiles final : public SkinFiles {
public:
    WinSkinFiles(HMODULE module, std::wstring libraryFolder)
        : module_(module), folder_(std::move(libraryFolder)) {}
    bool FileExists(const std::wstring& path) override;
    std::optional<std::string> ReadFile(const std::wstring& path) override;
    std::wstring Decode(const std::string& bytes) override;
    bool WriteDefaultSkin() override;

private:
    HMODULE module_;
    std::wstring folder_;
};

// Folder of the library file itself (not of the host program), without a trailing separator.
std::wstring LibraryFolder();
bool PathExists(const std::wstring& path);
// Writes one resource of type "CUSTOM" to path, replacing (and shortening) any file there.
bool WriteResourceFile(HMODULE module, const char* name, const std::wstring& path);

}  // namespace tavrin::frametab
