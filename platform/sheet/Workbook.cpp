/*
 * Reads and writes whole files through the Win32 file API, and implements the Workbook and
 * Worksheet calls on top of Package. Each failure becomes a Status whose message carries the path
 * and the system's text. Workbook::Check and Fail copy that message into error_ and return false,
 * which is how the bool members report. A save runs Package::Save into bytes, then
 * WriteFileAtomically: temporary file in the target's folder, write, flush, close, read-only
 * check, rename. Discard removes the temporary file on each failure after it was created.
 */
#include "platform/sheet/Workbook.h"

#include <windows.h>

#include <algorithm>

#include "common/win/Win32.h"
#include "platform/sheet/Utf.h"

namespace sheet {
namespace {

// Files above 512 MiB are refused before any memory is sized for them.
constexpr LONGLONG kMaxFileSize = 512LL << 20;

// Owns one Win32 handle and treats both INVALID_HANDLE_VALUE and null as empty.
class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    // Reports whether CloseHandle succeeded and leaves the handle empty, so the destructor does
    // not close it a second time.
    bool Close() {
        bool ok = true;
        if (valid()) ok = CloseHandle(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE h_;
};

// The system's text for a failure, in the sheet's UTF-8.
std::string SystemMessage(DWORD code, const std::wstring& path) {
    return ToUtf8(tavrin::win::SystemReason(code, path));
}

Status FileFailure(const char* what, const std::wstring& path, DWORD code) {
    return Status::Fail(std::string(what) + ": " + ToUtf8(path) + "（" + SystemMessage(code, path) + "）");
}

}  // namespace

Status ReadWholeFile(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) return FileFailure("无法打开文件", path, GetLastError());
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return FileFailure("无法读取文件", path, GetLastError());
    if (size.QuadPart > kMaxFileSize) return Status::Fail("文件过大: " + ToUtf8(path));
    // Reads in pieces of at most 16 MiB, since ReadFile takes a DWORD count. A read that returns 0
    // bytes ends the loop early, and the final resize drops the unread tail of a file that shrank
    // after its size was taken.
    bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
        if (!ReadFile(file.get(), bytes.data() + done, want, &got, nullptr)) {
            bytes.clear();
            return FileFailure("无法读取文件", path, GetLastError());
        }
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return Status::Ok();
}

namespace {

// A function-local static, so a piece set by SetWritePiece applies to every later write in the
// process until it is replaced.
WritePiece& WritePieceInUse() {
    static WritePiece piece;
    return piece;
}

bool WriteOnePiece(HANDLE file, const char* data, unsigned long size, unsigned long* wrote) {
    if (const WritePiece& piece = WritePieceInUse()) return piece(file, data, size, wrote);
    DWORD done = 0;
    const bool ok = WriteFile(file, data, size, &done, nullptr) != 0;
    *wrote = done;
    return ok;
}

// Writes all of `bytes` into the temporary file and closes it. The handle is
// closed on every way out, before the caller may have to delete the file:
// it is opened without sharing, so no delete succeeds while it is open.
Status WriteTemporary(const wchar_t* temp, std::string_view bytes, const std::wstring& target) {
    // GetTempFileNameW with a unique number of 0 has already created the empty file, so it is
    // opened with TRUNCATE_EXISTING rather than created.
    Handle file(CreateFileW(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return FileFailure("无法写入文件", target, GetLastError());
    size_t done = 0;
    while (done < bytes.size()) {
        unsigned long wrote = 0;
        const auto want = static_cast<unsigned long>(std::min<size_t>(bytes.size() - done, 1u << 24));
        // A piece that reports 0 bytes written is treated as a failure; otherwise the loop would
        // never advance.
        if (!WriteOnePiece(file.get(), bytes.data() + done, want, &wrote) || wrote == 0)
            return FileFailure("无法写入文件", target, GetLastError());
        done += wrote;
    }
    // The data is flushed before the caller renames the file, so the target is not replaced by
    // contents that exist only in the cache.
    if (!FlushFileBuffers(file.get())) return FileFailure("无法写入文件", target, GetLastError());
    if (!file.Close()) return FileFailure("无法写入文件", target, GetLastError());
    return Status::Ok();
}

// Removes the temporary file of a save that failed. A virus scanner or an
// indexer may hold a new file for a moment, so it is tried a few times; one
// that stays is named in the failure, so that nothing is left unsaid.
Status Discard(const wchar_t* temp, const Status& why) {
    DWORD code = 0;
    // Waits 20, 40, 80, 160 and 320 ms between the five tries. A file that is already gone counts
    // as removed, and the original failure is returned unchanged.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (DeleteFileW(temp)) return why;
        code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) return why;
        Sleep(20u << attempt);
    }
    return Status::Fail(why.message() + "；临时文件未能删除: " + ToUtf8(temp) + "（" + SystemMessage(code, temp) + "）");
}

}  // namespace

void SetWritePiece(WritePiece piece) { WritePieceInUse() = std::move(piece); }

Status WriteFileAtomically(const std::wstring& path, std::string_view bytes) {
    DWORD fullLength = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (fullLength == 0) return FileFailure("文件路径无效", path, GetLastError());
    std::wstring full(fullLength, L'\0');
    fullLength = GetFullPathNameW(path.c_str(), fullLength, full.data(), nullptr);
    full.resize(fullLength);
    size_t slash = full.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return Status::Fail("文件路径无效: " + ToUtf8(path));
    std::wstring folder = full.substr(0, slash + 1);
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Status::Fail("导出文件夹不存在: " + ToUtf8(folder));

    // The temporary file lives in the target's folder so the final rename stays
    // on one volume and is a single step.
    wchar_t temp[MAX_PATH];
    if (!GetTempFileNameW(folder.c_str(), L"tvx", 0, temp)) return FileFailure("无法写入文件", full, GetLastError());
    if (Status written = WriteTemporary(temp, bytes, full); !written) return Discard(temp, written);
    // Not every system refuses to replace a file marked read-only (Wine's
    // rename does it without a word): the mark is the user's, and kept.
    const DWORD existing = GetFileAttributesW(full.c_str());
    // Checked only after the temporary file is complete, so a read-only target and a failed write
    // both leave the target as it was.
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY))
        return Discard(temp, FileFailure("无法保存文件（文件为只读）", full, ERROR_ACCESS_DENIED));
    if (!MoveFileExW(temp, full.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Discard(temp, FileFailure("无法保存文件（文件可能正被其他程序打开）", full, GetLastError()));
    return Status::Ok();
}

bool Workbook::Fail(std::wstring message) {
    error_ = std::move(message);
    return false;
}

bool Workbook::Check(const Status& s) {
    if (s) return true;
    return Fail(FromUtf8(s.message()));
}

// The workbook is built first so that its Package loads in place; on failure the unique_ptr frees
// it, and message holds the reason. path_ takes savePath, which is how OpenCopy reads the template
// but makes Save write to the target.
std::unique_ptr<Workbook> Workbook::Load(const std::wstring& readPath, const std::wstring& savePath,
                                         std::wstring& message) {
    std::unique_ptr<Workbook> book(new Workbook());
    std::string bytes;
    Status s = ReadWholeFile(readPath, bytes);
    if (s) s = book->package_.Load(bytes);
    if (!s) {
        message = FromUtf8(s.message());
        return nullptr;
    }
    book->path_ = savePath;
    book->open_ = true;
    return book;
}

std::unique_ptr<Workbook> Workbook::OpenCopy(const std::wstring& templatePath, const std::wstring& targetPath,
                                             std::wstring* error) {
    std::wstring message;
    auto book = Load(templatePath, targetPath, message);
    if (!book && error) *error = L"无法使用模板 " + templatePath + L": " + message;
    return book;
}

std::unique_ptr<Workbook> Workbook::Open(const std::wstring& path, std::wstring* error) {
    std::wstring message;
    auto book = Load(path, path, message);
    if (!book && error) *error = message;
    return book;
}

// The sheet is a member of the workbook, so the pointer lives as long as the Workbook object, even
// after Close; only its calls fail then.
Worksheet* Workbook::FirstSheet() {
    if (!open_) {
        Fail(L"工作簿已关闭");
        return nullptr;
    }
    return &sheet_;
}

// path_ changes only after the file is written, so a failed SaveAs leaves Save pointing at the
// last path that worked.
bool Workbook::SaveAs(const std::wstring& path) {
    if (!open_) return Fail(L"工作簿已关闭");
    std::string bytes;
    if (!Check(package_.Save(bytes))) return false;
    if (!Check(WriteFileAtomically(path, bytes))) return false;
    path_ = path;
    return true;
}

bool Workbook::Save() { return SaveAs(path_); }

void Workbook::Close() {
    package_ = Package();
    open_ = false;
}

bool Worksheet::SetCell(std::wstring_view address, std::wstring_view text) {
    if (!book_.open_) return book_.Fail(L"工作簿已关闭");
    auto ref = ParseCellRef(address);
    if (!ref) return book_.Fail(L"单元格地址无效: " + std::wstring(address));
    return book_.Check(book_.package_.SetText(*ref, ToUtf8(text)));
}

bool Worksheet::SetCell(std::wstring_view address, double number) {
    if (!book_.open_) return book_.Fail(L"工作簿已关闭");
    auto ref = ParseCellRef(address);
    if (!ref) return book_.Fail(L"单元格地址无效: " + std::wstring(address));
    return book_.Check(book_.package_.SetNumber(*ref, number));
}

// A bad address or a closed workbook yields an empty CellValue without touching LastError, as this
// member is const.
CellValue Worksheet::Cell(std::wstring_view address) const {
    auto ref = ParseCellRef(address);
    if (!ref || !book_.open_) return CellValue{};
    return book_.package_.Read(*ref);
}

std::wstring Worksheet::Text(std::wstring_view address) const {
    CellValue v = Cell(address);
    if (v.kind == CellKind::Number) return FromUtf8(NumberText(v.number));
    return FromUtf8(v.text);
}

std::wstring Worksheet::Name() const { return FromUtf8(book_.package_.firstSheetName()); }

}  // namespace sheet
