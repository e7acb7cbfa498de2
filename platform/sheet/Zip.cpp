/*
 * Reads and writes zip archives held wholly in memory, for the workbook's parts. Archive::Read
 * finds the end record, walks the central directory and copies each part's compressed bytes into
 * an Entry, checking every offset against the directory's position. It refuses zip64, split
 * archives, encryption, and methods other than stored and deflate. Extract inflates an entry on
 * demand and checks its size and CRC. Put deflates content and replaces the entry of that name,
 * compared without ASCII case, or appends one; Write lays the entries out again in order with a
 * fresh directory.
 */
#include "platform/sheet/Zip.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace sheet::zip {
namespace {

constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kEndSig = 0x06054b50;
constexpr uint32_t kZip64LocatorSig = 0x07064b50;
// The end record is 22 bytes without its comment; the comment's length sits at offset 20.
constexpr size_t kEndSize = 22;
// Workbooks are small; anything far past this is damage or a decompression bomb.
constexpr uint32_t kMaxPartSize = 256u << 20;
constexpr size_t kMaxEntries = 20000;

// No bounds check here: callers must already have checked at + 2, or at + 4 for Get32, against the
// buffer.
uint16_t Get16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}
uint32_t Get32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(Get16(b, at)) | (static_cast<uint32_t>(Get16(b, at + 2)) << 16);
}
void Put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

// Part names are compared with ASCII letters folded to lower case, so xl/Workbook.xml and
// xl/workbook.xml name the same part; all other bytes must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

Status Damaged(const std::string& what) { return Status::Fail("文件已损坏或不是 xlsx 工作簿（" + what + "）"); }

// Raw deflate (negative window bits) at level 6, since zip entries carry no zlib header.
// deflateBound sizes the output so that one Z_FINISH call completes the stream.
Status Deflate(std::string_view in, std::string& out) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return Status::Fail("压缩失败");
    out.resize(deflateBound(&z, static_cast<uLong>(in.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? Status::Ok() : Status::Fail("压缩失败");
}

}  // namespace

uint32_t Crc32(std::string_view data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most uInt per call.
    while (!data.empty()) {
        uInt n = static_cast<uInt>(std::min<size_t>(data.size(), 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), n);
        data.remove_prefix(n);
    }
    return static_cast<uint32_t>(crc);
}

Status Archive::Read(std::string_view b) {
    entries_.clear();
    if (b.size() < kEndSize) return Damaged("太短");
    // The end record sits at the end, after a comment of at most 65535 bytes.
    size_t end = std::string_view::npos;
    // Searches backwards from the last place a 22-byte record fits, accepting a signature only
    // when its comment length reaches exactly to the end of the data. Example: a 1000-byte archive
    // without a comment has its end record at 978.
    size_t lowest = b.size() > kEndSize + 0xFFFF ? b.size() - kEndSize - 0xFFFF : 0;
    for (size_t at = b.size() - kEndSize + 1; at-- > lowest;) {
        if (Get32(b, at) == kEndSig && at + kEndSize + Get16(b, at + 20) == b.size()) {
            end = at;
            break;
        }
    }
    if (end == std::string_view::npos) return Damaged("找不到 zip 目录");
    // A zip64 locator is 20 bytes long and sits directly before the end record.
    if (end >= 20 && Get32(b, end - 20) == kZip64LocatorSig) return Status::Fail("不支持 zip64 格式的工作簿");
    if (Get16(b, end + 4) != 0 || Get16(b, end + 6) != 0) return Damaged("分卷 zip");
    uint16_t count = Get16(b, end + 10);
    if (Get16(b, end + 8) != count) return Damaged("目录项数不一致");
    uint32_t dirSize = Get32(b, end + 12), dirOffset = Get32(b, end + 16);
    if (dirOffset == 0xFFFFFFFFu || count == 0xFFFF) return Status::Fail("不支持 zip64 格式的工作簿");
    // The directory must lie wholly before the end record; the sum is taken in 64 bits so that
    // large values cannot wrap.
    if (static_cast<uint64_t>(dirOffset) + dirSize > end) return Damaged("目录越界");
    if (count > kMaxEntries) return Damaged("目录项过多");

    size_t at = dirOffset;
    for (uint16_t i = 0; i < count; ++i) {
        if (at + 46 > end || Get32(b, at) != kCentralSig) return Damaged("目录项无效");
        Entry e;
        e.flags = Get16(b, at + 8);
        e.method = Get16(b, at + 10);
        e.dosTime = Get16(b, at + 12);
        e.dosDate = Get16(b, at + 14);
        e.crc = Get32(b, at + 16);
        uint32_t csize = Get32(b, at + 20);
        e.size = Get32(b, at + 24);
        uint16_t nameLen = Get16(b, at + 28), extraLen = Get16(b, at + 30), commentLen = Get16(b, at + 32);
        uint32_t localOffset = Get32(b, at + 42);
        // Each directory record is 46 fixed bytes followed by its name, extra and comment fields,
        // and all of them must end before the end record.
        if (at + 46 + nameLen + extraLen + commentLen > end) return Damaged("目录项越界");
        e.name.assign(b.substr(at + 46, nameLen));
        at += 46 + size_t{nameLen} + extraLen + commentLen;

        if (csize == 0xFFFFFFFFu || e.size == 0xFFFFFFFFu || localOffset == 0xFFFFFFFFu)
            return Status::Fail("不支持 zip64 格式的工作簿");
        if (e.flags & 0x0041) return Status::Fail("不支持加密的工作簿");
        if (e.method != 0 && e.method != 8) return Status::Fail("不支持的压缩方式: " + e.name);
        if (e.name.empty()) return Damaged("空的部件名");
        if (e.size > kMaxPartSize) return Damaged("部件过大: " + e.name);
        // A stored entry's two sizes must agree, because Extract copies its bytes unchanged.
        if (e.method == 0 && csize != e.size) return Damaged("大小不一致: " + e.name);
        for (const Entry& other : entries_)
            if (SameName(other.name, e.name)) return Damaged("重复的部件: " + e.name);

        // A local header and its data must end before the directory starts. Data begins after the
        // 30-byte local header plus the local name and extra lengths at offsets 26 and 28, which
        // may differ from the directory's.
        if (static_cast<uint64_t>(localOffset) + 30 > dirOffset || Get32(b, localOffset) != kLocalSig)
            return Damaged("本地头无效: " + e.name);
        uint64_t data = uint64_t{localOffset} + 30 + Get16(b, localOffset + 26) + Get16(b, localOffset + 28);
        if (data + csize > dirOffset) return Damaged("数据越界: " + e.name);
        e.compressed.assign(b.substr(static_cast<size_t>(data), csize));
        entries_.push_back(std::move(e));
    }
    return Status::Ok();
}

const Entry* Archive::Find(std::string_view name) const {
    for (const Entry& e : entries_)
        if (SameName(e.name, name)) return &e;
    return nullptr;
}

Status Archive::Extract(const Entry& e, std::string& out) const {
    out.clear();
    if (e.method == 0) {
        out = e.compressed;
    } else {
        out.resize(e.size);
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return Status::Fail("解压失败");
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(e.compressed.data()));
        z.avail_in = static_cast<uInt>(e.compressed.size());
        // One spare byte: output past the declared size shows up as damage.
        std::string spare(1, '\0');
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        int rc = Z_OK;
        // When out is full, the next output goes to the single spare byte. Once that byte is used
        // the loop stops, total_out then exceeds size, and the entry counts as damaged. A stream
        // that ends exactly at size returns Z_STREAM_END first.
        while (rc == Z_OK) {
            if (z.avail_out == 0) {
                if (z.next_out == reinterpret_cast<Bytef*>(spare.data()) + 1) break;
                z.next_out = reinterpret_cast<Bytef*>(spare.data());
                z.avail_out = 1;
            }
            rc = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR with no input left means the compressed data ended before the stream
            // did.
            if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
        }
        bool complete = rc == Z_STREAM_END && z.total_out == e.size;
        inflateEnd(&z);
        if (!complete) {
            out.clear();
            return Damaged("无法解压: " + e.name);
        }
    }
    // Stored entries get the same size and CRC check as inflated ones.
    if (out.size() != e.size || Crc32(out) != e.crc) {
        out.clear();
        return Damaged("校验失败: " + e.name);
    }
    return Status::Ok();
}

Status Archive::Extract(std::string_view name, std::string& out) const {
    const Entry* e = Find(name);
    if (!e) return Damaged("缺少部件 " + std::string(name));
    return Extract(*e, out);
}

// Content is deflated before the search, so a failure leaves the archive unchanged. A replaced
// entry keeps its stored name spelling, time stamps and UTF-8 name flag. A new entry goes at the
// end, with the flag set when any name byte is 0x80 or above.
Status Archive::Put(std::string_view name, std::string_view content) {
    if (content.size() > kMaxPartSize) return Status::Fail("部件过大: " + std::string(name));
    Entry fresh;
    fresh.name = std::string(name);
    fresh.method = 8;
    fresh.size = static_cast<uint32_t>(content.size());
    fresh.crc = Crc32(content);
    // 1980-01-01 00:00, the earliest zip time: output does not depend on the clock.
    fresh.dosDate = (0 << 9) | (1 << 5) | 1;
    if (Status s = Deflate(content, fresh.compressed); !s) return s;
    for (Entry& e : entries_) {
        if (SameName(e.name, name)) {
            fresh.name = e.name;
            fresh.dosTime = e.dosTime;
            fresh.dosDate = e.dosDate;
            fresh.flags = e.flags & 0x0800;  // keep the UTF-8 name flag
            e = std::move(fresh);
            return Status::Ok();
        }
    }
    for (unsigned char c : fresh.name)
        if (c >= 0x80) fresh.flags |= 0x0800;
    entries_.push_back(std::move(fresh));
    return Status::Ok();
}

bool Archive::Remove(std::string_view name) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return SameName(e.name, name); });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

Status Archive::Write(std::string& out) const {
    out.clear();
    std::string directory;
    for (const Entry& e : entries_) {
        // Checks that this local header and its data still fit below 4 GiB before writing them,
        // because every offset is stored in 32 bits.
        if (out.size() > std::numeric_limits<uint32_t>::max() - e.compressed.size() - 30 - e.name.size())
            return Status::Fail("工作簿过大");
        if (e.name.size() > 0xFFFF) return Status::Fail("部件名过长");
        uint32_t offset = static_cast<uint32_t>(out.size());
        // Sizes go into the local header, so no data descriptor follows.
        uint16_t flags = e.flags & 0x0806;
        Put32(out, kLocalSig);
        Put16(out, 20);
        Put16(out, flags);
        Put16(out, e.method);
        Put16(out, e.dosTime);
        Put16(out, e.dosDate);
        Put32(out, e.crc);
        Put32(out, static_cast<uint32_t>(e.compressed.size()));
        Put32(out, e.size);
        Put16(out, static_cast<uint16_t>(e.name.size()));
        Put16(out, 0);
        out += e.name;
        out += e.compressed;

        Put32(directory, kCentralSig);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, flags);
        Put16(directory, e.method);
        Put16(directory, e.dosTime);
        Put16(directory, e.dosDate);
        Put32(directory, e.crc);
        Put32(directory, static_cast<uint32_t>(e.compressed.size()));
        Put32(directory, e.size);
        Put16(directory, static_cast<uint16_t>(e.name.size()));
        Put16(directory, 0);  // extra
        Put16(directory, 0);  // comment
        Put16(directory, 0);  // disk
        Put16(directory, 0);  // internal attributes
        Put32(directory, 0);  // external attributes
        Put32(directory, offset);
        directory += e.name;
    }
    // Read treats a count of 0xFFFF as zip64 and refuses it, so at most 0xFFFE entries are
    // written, keeping the output readable by Read.
    if (entries_.size() >= 0xFFFF || out.size() + directory.size() > std::numeric_limits<uint32_t>::max())
        return Status::Fail("工作簿过大");
    // The end record follows the directory: zero disk numbers, the entry count twice, the
    // directory's size and offset, and an empty comment.
    uint32_t dirOffset = static_cast<uint32_t>(out.size());
    out += directory;
    Put32(out, kEndSig);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint16_t>(entries_.size()));
    Put16(out, static_cast<uint16_t>(entries_.size()));
    Put32(out, static_cast<uint32_t>(directory.size()));
    Put32(out, dirOffset);
    Put16(out, 0);
    return Status::Ok();
}

}  // namespace sheet::zip
