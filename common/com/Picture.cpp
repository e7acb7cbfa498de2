/*
 * Loads an OLE picture by copying bytes, from memory or from a whole file, into a movable global
 * block. The block is wrapped in a stream that owns it, and the stream is handed to
 * OleLoadPicture. The unique_ptr deleters free the block and close the file on every early return.
 */
#include "common/com/Picture.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace tavrin::com {

namespace {

// Sizes of 1 << 30 (1 GB) or more are refused, which also keeps the size within LONG for
// OleLoadPicture and DWORD for ReadFile.
constexpr size_t kLargest = size_t(1) << 30;

struct FreeGlobal {
    void operator()(HGLOBAL h) const { GlobalFree(h); }
};
using GlobalBlock = std::unique_ptr<std::remove_pointer_t<HGLOBAL>, FreeGlobal>;

struct CloseFile {
    void operator()(HANDLE h) const { CloseHandle(h); }
};
using FileHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, CloseFile>;

// The block locked for the span of a fill.
class Locked {
public:
    explicit Locked(HGLOBAL h) : h_(h), p_(GlobalLock(h)) {}
    ~Locked() {
        // GlobalLock can fail and give null; the block is unlocked only when the lock took.
        if (p_) GlobalUnlock(h_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    void* get() const { return p_; }

private:
    HGLOBAL h_;
    void* p_;
};

// The picture in a filled block; the stream takes the block over and frees it with itself.
ComPtr<IPicture> FromBlock(GlobalBlock block, size_t size) {
    ComPtr<IPicture> out;
    ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(block.get(), TRUE, stream.Put()))) return out;
    // The stream now frees the block when it goes, so the unique_ptr lets go of it to keep
    // GlobalFree from running twice. If stream creation fails, the unique_ptr still owns the block
    // and frees it.
    block.release();
    OleLoadPicture(stream.Get(), static_cast<LONG>(size), FALSE, IID_IPicture, out.PutVoid());
    return out;
}

}  // namespace

ComPtr<IPicture> LoadPicture(const void* bytes, size_t size) {
    if (!bytes || size == 0 || size >= kLargest) return {};
    GlobalBlock block(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!block) return {};
    {
        const Locked p(block.get());
        if (!p.get()) return {};
        std::memcpy(p.get(), bytes, size);
    }
    return FromBlock(std::move(block), size);
}

ComPtr<IPicture> LoadPictureFile(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    const FileHandle file(h);
    LARGE_INTEGER length{};
    // A failed size query, an empty file or one of kLargest bytes or more all give null.
    if (!GetFileSizeEx(h, &length) || length.QuadPart <= 0 || static_cast<uint64_t>(length.QuadPart) >= kLargest)
        return {};
    const auto size = static_cast<size_t>(length.QuadPart);
    GlobalBlock block(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!block) return {};
    {
        const Locked p(block.get());
        DWORD got = 0;
        // A short read (got != size) gives null. Locked unlocks first, then GlobalBlock frees the
        // block.
        if (!p.get() || !ReadFile(h, p.get(), static_cast<DWORD>(size), &got, nullptr) || got != size) return {};
    }
    return FromBlock(std::move(block), size);
}

}  // namespace tavrin::com
