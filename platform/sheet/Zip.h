#pragma once
// The zip container of a workbook, read from and written to memory.
// Parts that are not replaced keep their compressed bytes as they were read.
// Only what workbooks use is supported: stored and deflated entries, no
// encryption, no zip64, one disk.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sheet/Status.h"

namespace sheet::zip {

struct Entry {
    std::string name;
    uint16_t flags = 0;
    uint16_t method = 0;  // 0 stored, 8 deflated
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    uint32_t crc = 0;
    uint32_t size = 0;         // uncompressed
    std::string compressed;    // the entry's data as stored in the archive
};

class Archive {
public:
    // Reads a whole archive; any inconsistency is a failure.
    Status Read(std::string_view bytes);
    // Names compare without regard to ASCII letter case, as package part names do.
    const Entry* Find(std::string_view name) const;
    // Uncompressed content of an entry, checked against its size and CRC.
    Status Extract(const Entry& entry, std::string& out) const;
    Status Extract(std::string_view name, std::string& out) const;
    // Replaces an entry's content (compressed anew) or appends a new entry.
    Status Put(std::string_view name, std::string_view content);
    bool Remove(std::string_view name);
    Status Write(std::string& out) const;

    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

uint32_t Crc32(std::string_view data);

}  // namespace sheet::zip
