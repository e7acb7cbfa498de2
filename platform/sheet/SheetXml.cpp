/*
 * Parses one worksheet part into byte offsets and per-row, per-cell records, so that single cell
 * values can be read and overwritten while the rest of the XML is reproduced byte for byte. Load
 * scans doc_ once: it notes the dimension element, styled col ranges and the sheetData span, and
 * hands each row to ParseRow, which hands each cell to ParseCell; rows and cells both keep their
 * raw element text. SetText and SetNumber go through PrepareCell, which finds or inserts the row
 * and cell, refuses to overwrite the head of a multi-cell array or shared formula, marks the row
 * dirty and widens the written range. Serialize then copies doc_ around a rebuilt dimension and
 * sheetData, emitting dirty rows anew and the others as read, using the offsets Load recorded.
 */
#include "platform/sheet/SheetXml.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/sheet/Utf.h"

namespace sheet {
namespace {

using xml::Attribute;
using xml::LocalName;
using xml::Scanner;
using xml::Token;
using xml::TokenKind;

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "_xHHHH_" at text[i]?
bool IsEscapeSequence(std::string_view text, size_t i) {
    // The sequence is exactly seven characters, so i + 7 must not pass the end; for example
    // "_x0041_" has '_' at offsets 0 and 6 and hex digits at offsets 2 to 5.
    if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return false;
    for (size_t k = i + 2; k < i + 6; ++k)
        if (!IsHex(text[k])) return false;
    return true;
}

// Only the low 16 bits of cp are written, which is enough for the callers here: control
// characters, U+FFFE, U+FFFF and '_' itself.
void AppendEscapeSequence(std::string& out, char32_t cp) {
    static const char kHex[] = "0123456789ABCDEF";
    out += "_x";
    // Shifts of 12, 8, 4 and 0 give four uppercase digits, so '_' (0x5F) becomes "_x005F_".
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(cp >> shift) & 0xF]);
    out += '_';
}

Status Damaged(const std::string& what) { return Status::Fail("工作表已损坏（" + what + "）"); }

// Removes every attribute with that name, duplicates included, so a following insert leaves
// exactly one.
void RemoveAttribute(std::vector<Attribute>& attrs, std::string_view name) {
    attrs.erase(std::remove_if(attrs.begin(), attrs.end(), [&](const Attribute& a) { return a.name == name; }),
                attrs.end());
}

// Putting the attribute at the front makes a rewritten tag start with r, for example <c r="B2"
// s="3">, whatever order the attributes had when read.
void SetAttributeFirst(std::vector<Attribute>& attrs, std::string name, std::string value) {
    RemoveAttribute(attrs, name);
    attrs.insert(attrs.begin(), Attribute{std::move(name), std::move(value)});
}

// from_chars accepts neither a sign nor trailing characters, and it reports values above
// UINT32_MAX as out of range, so "12a", "-1", "+5", "" and "4294967296" all give nullopt.
std::optional<uint32_t> ParseUnsigned(std::string_view s) {
    uint32_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Only "1" and "true" count; a missing attribute (null) or any other value is false.
bool IsTrue(const Attribute* a) { return a && (a->value == "1" || a->value == "true"); }

// The parts of a cell's content that matter for reading and overwriting it.
struct CellContent {
    // hasValue is set even for an empty <v/>, in which case value stays empty.
    bool hasValue = false;
    std::string value;       // <v>, unescaped
    bool hasInline = false;
    std::string inlineText;  // <is> runs, unescaped, phonetic runs left out
    // Holds the attributes of the f element, which PrepareCell checks for t and ref.
    bool hasFormula = false;
    std::vector<Attribute> formulaAttrs;
};

// `inner` is the text between the cell's start and end tags. Only children at the top level of the
// cell set the has* flags. The `open` stack of local names decides which text belongs to the value
// and which to the inline string.
CellContent ReadContent(std::string_view inner) {
    CellContent c;
    Scanner scan(inner);
    Token t;
    std::vector<std::string_view> open;  // local names
    auto inside = [&](std::string_view name) { return std::find(open.begin(), open.end(), name) != open.end(); };
    while (scan.Next(t)) {
        switch (t.kind) {
        case TokenKind::StartTag:
        case TokenKind::EmptyTag: {
            std::string_view local = LocalName(t.name);
            if (open.empty()) {
                if (local == "v") c.hasValue = true;
                if (local == "is") c.hasInline = true;
                if (local == "f") {
                    c.hasFormula = true;
                    (void)xml::ReadAttributes(t.raw, c.formulaAttrs);
                }
            }
            // Empty tags are not pushed, because no end tag will come to pop them.
            if (t.kind == TokenKind::StartTag) open.push_back(local);
            break;
        }
        case TokenKind::EndTag:
            // A stray end tag cannot underflow the stack.
            if (!open.empty()) open.pop_back();
            break;
        case TokenKind::Text:
        case TokenKind::CData: {
            std::string text;
            // A CDATA token is "<![CDATA[" (9 characters) plus its content plus "]]>" (3
            // characters), so 12 characters are cut in all. Text whose unescaping fails is
            // dropped.
            if (t.kind == TokenKind::CData) text.assign(t.raw.substr(9, t.raw.size() - 12));
            else if (!xml::Unescape(t.raw, text)) break;
            // Text counts as the value only when v is the sole open element, for example not text
            // inside a child of v.
            if (open.size() == 1 && open[0] == "v") c.value += text;
            else if (!open.empty() && open[0] == "is" && open.back() == "t" && !inside("rPh")) c.inlineText += text;
            break;
        }
        default: break;
        }
    }
    return c;
}

}  // namespace

// A literal escape-shaped sequence has only its leading '_' escaped, and the rest is copied on the
// following passes. So "_x0041_" is written as "_x005F_x0041_", which DecodeCellText turns back
// into "_x0041_".
std::string EscapeCellText(std::string_view input) {
    std::string text = CleanUtf8(input);
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t pos = 0; pos < text.size();) {
        if (IsEscapeSequence(text, pos)) {
            // A literal "_x0041_" must not read back as "A".
            AppendEscapeSequence(out, '_');
            ++pos;
            continue;
        }
        size_t at = pos;
        char32_t cp = NextCodePoint(text, pos);
        switch (cp) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // Tab and newline pass through unchanged. Carriage return and the other code points below
        // 0x20 fall to the default branch and become "_x000D_" and the like.
        case '\t':
        case '\n': out.push_back(static_cast<char>(cp)); break;
        default:
            // Other code points are copied as their original UTF-8 bytes text[at, pos), which
            // NextCodePoint advanced past.
            if (cp < 0x20 || cp == 0xFFFE || cp == 0xFFFF) AppendEscapeSequence(out, cp);
            else out.append(text, at, pos - at);
        }
    }
    return out;
}

// IsEscapeSequence has already checked the four hex digits, so the base-16 from_chars cannot fail
// here. After i += 7, scanning goes on right after the closing '_'.
std::string DecodeCellText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (IsEscapeSequence(text, i)) {
            uint32_t cp = 0;
            std::from_chars(text.data() + i + 2, text.data() + i + 6, cp, 16);
            AppendUtf8(out, static_cast<char32_t>(cp));
            i += 7;
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

// With no format given, to_chars writes the shortest text that round-trips, such as "0.1" or
// "1e+21", which fits well within 40 bytes. SetNumber rejects infinities and NaN before calling
// this.
std::string NumberText(double value) {
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

// Assigning a fresh object first clears all offsets, rows and flags left by an earlier Load.
Status SheetDocument::Load(std::string xmlText) {
    *this = SheetDocument();
    doc_ = std::move(xmlText);
    if (Status s = xml::CheckWellFormed(doc_); !s) return s;
    Scanner scan(doc_);
    Token t;
    // depth rises only on start tags (at the end of the loop) and falls on end tags; empty tags
    // leave it unchanged.
    int depth = 0;
    // Remembers the most recent depth-1 element, so that col elements are recorded only inside
    // cols.
    std::string_view parent;  // element at depth 1 we are inside
    bool sawRoot = false;
    while (scan.Next(t)) {
        if (t.kind == TokenKind::EndTag) {
            --depth;
            continue;
        }
        if (t.kind != TokenKind::StartTag && t.kind != TokenKind::EmptyTag) continue;
        std::string_view local = LocalName(t.name);
        if (depth == 0) {
            if (local != "worksheet") return Damaged("根元素不是 worksheet");
            prefix_ = xml::PrefixOf(t.name);
            sawRoot = true;
        } else if (depth == 1) {
            parent = local;
            if (local == "dimension") {
                dimensionBegin_ = t.begin;
                dimensionEnd_ = t.end;
                dimensionName_.assign(t.name);
                // A dimension with content is rejected; Serialize replaces its recorded byte span
                // with an empty tag.
                if (t.kind == TokenKind::StartTag) return Damaged("dimension");
                if (Status s = xml::ReadAttributes(t.raw, dimensionAttrs_); !s) return s;
            } else if (local == "sheetData") {
                sheetDataName_.assign(t.name);
                sheetDataBegin_ = t.begin;
                if (Status s = xml::ReadAttributes(t.raw, sheetDataAttrs_); !s) return s;
                // With an empty sheetData there are no rows; Serialize later replaces the empty
                // tag with a start tag, the rows and an end tag.
                if (t.kind == TokenKind::EmptyTag) {
                    sheetDataEnd_ = t.end;
                    return Status::Ok();
                }
                // Continue on the same scanner: the rows follow directly.
                rows_.clear();
                // A row without an r attribute takes the previous row's index plus one; for
                // example rows r="3" then an unnumbered row give index 4.
                uint32_t previous = 0;
                for (;;) {
                    if (!scan.Next(t)) return Damaged(scan.failed() ? scan.error() : "sheetData 未结束");
                    // ParseRow consumes each row through its end tag, so the only end tag that can
                    // arrive here closes sheetData. Load returns at that point, so col elements
                    // after sheetData are never seen.
                    if (t.kind == TokenKind::EndTag) {
                        sheetDataEnd_ = t.end;
                        return Status::Ok();
                    }
                    if (t.kind != TokenKind::StartTag && t.kind != TokenKind::EmptyTag) continue;
                    if (LocalName(t.name) != "row") return Damaged("sheetData 中有未知元素");
                    Row row;
                    row.index = previous + 1;
                    if (Status s = ParseRow(row, scan, t); !s) return s;
                    previous = row.index;
                    rows_.push_back(std::move(row));
                }
            }
        } else if (depth == 2 && parent == "cols" && local == "col") {
            std::vector<Attribute> attrs;
            if (Status s = xml::ReadAttributes(t.raw, attrs); !s) return s;
            const Attribute* min = xml::FindAttribute(attrs, "min");
            const Attribute* max = xml::FindAttribute(attrs, "max");
            const Attribute* style = xml::FindAttribute(attrs, "style");
            if (min && max && style) {
                auto a = ParseUnsigned(min->value), b = ParseUnsigned(max->value), s = ParseUnsigned(style->value);
                if (a && b && s) columnStyles_.push_back({*a, *b, *s});
            }
        }
        if (t.kind == TokenKind::StartTag) ++depth;
    }
    // Reaching the end of the scan without a closed sheetData is always a failure.
    if (scan.failed()) return Damaged(scan.error());
    return Damaged(sawRoot ? "缺少 sheetData" : "没有根元素");
}

// ParseRow is entered with the row's start token and consumes tokens through the row's end tag. It
// leaves raw holding the row's exact bytes.
Status SheetDocument::ParseRow(Row& row, Scanner& scan, const Token& start) {
    row.qname.assign(start.name);
    if (Status s = xml::ReadAttributes(start.raw, row.attrs); !s) return s;
    if (const Attribute* r = xml::FindAttribute(row.attrs, "r")) {
        auto index = ParseUnsigned(r->value);
        if (!index || *index == 0 || *index > kMaxRow) return Damaged("行号无效");
        row.index = *index;
        row.hadRef = true;
    }
    // Also covers an implicit index, since previous + 1 can pass kMaxRow.
    if (row.index == 0 || row.index > kMaxRow) return Damaged("行号无效");
    if (start.kind == TokenKind::EmptyTag) {
        row.raw.assign(start.raw);
        return Status::Ok();
    }
    uint32_t previousCol = 0;
    Token t;
    while (scan.Next(t)) {
        if (t.kind == TokenKind::EndTag) {
            row.raw = doc_.substr(start.begin, t.end - start.begin);
            return Status::Ok();
        }
        if (t.kind != TokenKind::StartTag && t.kind != TokenKind::EmptyTag) continue;
        // Cells without r get the previous column plus one; cells with r must parse and name this
        // same row.
        if (LocalName(t.name) == "c") {
            Cell cell;
            cell.col = previousCol + 1;
            if (Status s = ParseCell(cell, scan, t); !s) return s;
            if (cell.hadRef) {
                // hadRef guarantees the r attribute exists, so the pointer is not null.
                auto ref = ParseCellRef(std::string_view(xml::FindAttribute(cell.attrs, "r")->value));
                if (!ref || ref->row != row.index) return Damaged("单元格地址与行不符");
                cell.col = ref->col;
            }
            if (cell.col > kMaxColumn) return Damaged("列号无效");
            previousCol = cell.col;
            row.cells.push_back(std::move(cell));
        } else if (t.kind == TokenKind::EmptyTag) {
            row.tail.append(t.raw);
        } else {
            // Keep any other child whole (extLst).
            size_t begin = t.begin;
            int depth = 1;
            // Skips the nested element as a whole, counting depth, so that its end tags do not
            // close the row.
            while (depth > 0 && scan.Next(t)) {
                if (t.kind == TokenKind::StartTag) ++depth;
                if (t.kind == TokenKind::EndTag) --depth;
            }
            // The scanner ran out inside the child, so the row is reported as damaged below.
            if (depth > 0) break;
            row.tail.append(doc_, begin, t.end - begin);
        }
    }
    return Damaged(scan.failed() ? scan.error() : "行未结束");
}

// Records the whole element in raw and the offsets of its content within raw, which ReadContent
// and Read later slice.
Status SheetDocument::ParseCell(Cell& cell, Scanner& scan, const Token& start) {
    cell.qname.assign(start.name);
    if (Status s = xml::ReadAttributes(start.raw, cell.attrs); !s) return s;
    cell.hadRef = xml::FindAttribute(cell.attrs, "r") != nullptr;
    if (start.kind == TokenKind::EmptyTag) {
        cell.raw.assign(start.raw);
        // For an empty element the content range is empty and sits at the end of raw.
        cell.innerBegin = cell.innerEnd = cell.raw.size();
        return Status::Ok();
    }
    int depth = 1;
    Token t;
    while (scan.Next(t)) {
        if (t.kind == TokenKind::StartTag || t.kind == TokenKind::EmptyTag) {
            // Only an f directly under the cell counts; hasFormulas_ is a sheet-wide flag.
            if (depth == 1 && LocalName(t.name) == "f") hasFormulas_ = true;
            if (t.kind == TokenKind::StartTag) ++depth;
        } else if (t.kind == TokenKind::EndTag && --depth == 0) {
            cell.raw = doc_.substr(start.begin, t.end - start.begin);
            // innerBegin is the start tag's length and innerEnd is where the end tag starts within
            // raw; for "<c><v>1</v></c>" that is 3 and 11.
            cell.innerBegin = start.raw.size();
            cell.innerEnd = t.begin - start.begin;
            return Status::Ok();
        }
    }
    return Damaged(scan.failed() ? scan.error() : "单元格未结束");
}

// Rows and cells stay sorted: a missing row is inserted before the first row with a larger index,
// and a missing cell before the first larger column. The returned pointer points into row.cells,
// so it is valid only until that row's vector changes.
Status SheetDocument::PrepareCell(CellRef ref, Cell*& out) {
    if (ref.col == 0 || ref.col > kMaxColumn || ref.row == 0 || ref.row > kMaxRow) return Status::Fail("单元格地址无效");
    auto rowIt = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.index == ref.row; });
    if (rowIt == rows_.end()) {
        rowIt = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.index > ref.row; });
        Row fresh;
        fresh.index = ref.row;
        fresh.qname = prefix_ + "row";
        fresh.attrs.push_back({"r", std::to_string(ref.row)});
        fresh.hadRef = true;
        rowIt = rows_.insert(rowIt, std::move(fresh));
    }
    Row& row = *rowIt;
    auto cellIt = std::find_if(row.cells.begin(), row.cells.end(), [&](const Cell& c) { return c.col == ref.col; });
    if (cellIt != row.cells.end()) {
        CellContent content = ReadContent(std::string_view(cellIt->raw).substr(
            cellIt->innerBegin, cellIt->innerEnd - cellIt->innerBegin));
        if (content.hasFormula) {
            const Attribute* type = xml::FindAttribute(content.formulaAttrs, "t");
            const Attribute* range = xml::FindAttribute(content.formulaAttrs, "ref");
            auto span = range ? ParseRange(range->value) : std::nullopt;
            // A ref that does not parse also counts as many cells. A single-cell ref such as "A1"
            // may be overwritten, while "A1:A3" may not.
            bool manyCells = range && (!span || !(span->first == span->last));
            if (type && (type->value == "array" || type->value == "shared") && manyCells)
                return Status::Fail("单元格 " + FormatCellRef(ref) + " 属于数组公式或共享公式的首格，不能覆盖");
            // Any other formula is dropped along with the old content.
            formulaRemoved_ = true;
        }
        // A new value replaces the formula and value metadata; the style stays.
        for (const char* gone : {"t", "cm", "vm"}) RemoveAttribute(cellIt->attrs, gone);
    } else {
        cellIt = std::find_if(row.cells.begin(), row.cells.end(), [&](const Cell& c) { return c.col > ref.col; });
        Cell fresh;
        fresh.col = ref.col;
        fresh.qname = prefix_ + "c";
        // A cell that did not exist takes the row's format, else the column's,
        // as typing into it would.
        std::optional<uint32_t> style;
        const Attribute* rowStyle = xml::FindAttribute(row.attrs, "s");
        // The row's s applies only when customFormat is "1" or "true". Otherwise the col ranges
        // are tried, and since the loop does not stop, a later overlapping range wins.
        if (rowStyle && IsTrue(xml::FindAttribute(row.attrs, "customFormat"))) style = ParseUnsigned(rowStyle->value);
        if (!style) {
            for (const ColumnStyle& c : columnStyles_)
                if (ref.col >= c.min && ref.col <= c.max) style = c.style;
        }
        // Style 0 is left out, since the cell then has no s attribute, as in a cell that does not
        // state one.
        if (style && *style != 0) fresh.attrs.push_back({"s", std::to_string(*style)});
        cellIt = row.cells.insert(cellIt, std::move(fresh));
    }
    SetAttributeFirst(cellIt->attrs, "r", FormatCellRef(ref));
    cellIt->hadRef = true;
    cellIt->written = true;
    row.dirty = true;
    modified_ = true;
    // written_ is the bounding box of every cell written; for example B2 then D1 give B1:D2.
    if (!written_) {
        written_ = CellRange{ref, ref};
    } else {
        written_->first.col = std::min(written_->first.col, ref.col);
        written_->first.row = std::min(written_->first.row, ref.row);
        written_->last.col = std::max(written_->last.col, ref.col);
        written_->last.row = std::max(written_->last.row, ref.row);
    }
    out = &*cellIt;
    return Status::Ok();
}

Status SheetDocument::SetText(CellRef ref, std::string_view utf8) {
    Cell* cell = nullptr;
    if (Status s = PrepareCell(ref, cell); !s) return s;
    // t goes only into the copy used for the written tag, after PrepareCell removed any earlier t
    // from the cell.
    std::vector<Attribute> attrs = cell->attrs;
    attrs.push_back({"t", "inlineStr"});
    const std::string p = xml::PrefixOf(cell->qname);
    // xml:space="preserve" keeps leading and trailing spaces of the text.
    std::string head = xml::Tag(cell->qname, attrs, false) + "<" + p + "is><" + p + "t xml:space=\"preserve\">";
    cell->raw = head + EscapeCellText(utf8) + "</" + p + "t></" + p + "is></" + cell->qname + ">";
    cell->innerBegin = xml::Tag(cell->qname, attrs, false).size();
    // Backs up over the end tag "</" + qname + ">", whose length is the qname's length plus 3; for
    // "c" that is 4 characters.
    cell->innerEnd = cell->raw.size() - cell->qname.size() - 3;
    return Status::Ok();
}

Status SheetDocument::SetNumber(CellRef ref, double value) {
    // The check comes before PrepareCell, so a rejected value leaves the sheet untouched.
    if (!std::isfinite(value)) return Status::Fail("数值无效（无穷大或非数）");
    Cell* cell = nullptr;
    if (Status s = PrepareCell(ref, cell); !s) return s;
    const std::string p = xml::PrefixOf(cell->qname);
    std::string head = xml::Tag(cell->qname, cell->attrs, false);
    // With no t attribute the cell reads back as a number, the default type.
    cell->raw = head + "<" + p + "v>" + NumberText(value) + "</" + p + "v></" + cell->qname + ">";
    cell->innerBegin = head.size();
    cell->innerEnd = cell->raw.size() - cell->qname.size() - 3;
    return Status::Ok();
}

// A missing row or cell gives the default CellValue: kind Empty, exists false. A cell element with
// no content gives exists true and kind Empty.
CellValue SheetDocument::Read(CellRef ref, std::optional<uint32_t>* sharedIndex) const {
    CellValue v;
    if (sharedIndex) sharedIndex->reset();
    auto rowIt = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.index == ref.row; });
    if (rowIt == rows_.end()) return v;
    auto cellIt = std::find_if(rowIt->cells.begin(), rowIt->cells.end(), [&](const Cell& c) { return c.col == ref.col; });
    if (cellIt == rowIt->cells.end()) return v;
    const Cell& cell = *cellIt;
    v.exists = true;
    if (const Attribute* s = xml::FindAttribute(cell.attrs, "s")) v.style = ParseUnsigned(s->value);
    CellContent c = ReadContent(std::string_view(cell.raw).substr(cell.innerBegin, cell.innerEnd - cell.innerBegin));
    v.hasFormula = c.hasFormula;
    const Attribute* typeAttr = xml::FindAttribute(cell.attrs, "t");
    std::string type = typeAttr ? typeAttr->value : "n";
    if (type == "inlineStr") {
        // An inlineStr cell without an is child stays Empty.
        if (c.hasInline) {
            v.kind = CellKind::Text;
            v.text = DecodeCellText(c.inlineText);
        }
    } else if (!c.hasValue) {
        // no value: the cell is only formatted
    } else if (type == "s") {
        v.kind = CellKind::Text;
        // The text is left empty here; only sharedIndex carries the parsed <v>, and it stays unset
        // when the caller passed null or the index does not parse.
        if (sharedIndex) *sharedIndex = ParseUnsigned(c.value);
    } else if (type == "str" || type == "d") {
        // Date cells ("d") come back as their stored text, not as a number.
        v.kind = CellKind::Text;
        v.text = DecodeCellText(c.value);
    } else if (type == "b") {
        v.kind = CellKind::Boolean;
        // Only "1" reads as true; any other stored value, "true" included, reads as FALSE.
        v.number = c.value == "1" ? 1 : 0;
        v.text = c.value == "1" ? "TRUE" : "FALSE";
    } else if (type == "e") {
        v.kind = CellKind::Error;
        v.text = c.value;
    } else {
        // Spaces are trimmed and a single leading '+' is dropped, because from_chars rejects both;
        // " +1.5 " reads as 1.5. A lone "+" or any unparsable text becomes the "#VALUE!" error.
        std::string_view s = c.value;
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        if (s.size() > 1 && s.front() == '+') s.remove_prefix(1);
        double d = 0;
        auto r = std::from_chars(s.data(), s.data() + s.size(), d);
        if (!s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size()) {
            v.kind = CellKind::Number;
            v.number = d;
        } else {
            v.kind = CellKind::Error;
            v.text = "#VALUE!";
        }
    }
    return v;
}

// Inserts r right after the element name: with qname "c", raw "<c s=\"1\">..." becomes "<c
// r=\"B3\" s=\"1\">...". This relies on raw starting with "<" + qname, which holds for every
// element as read.
std::string SheetDocument::CellXmlWithRef(const Cell& cell, uint32_t rowIndex) {
    if (cell.hadRef) return cell.raw;
    std::string ref = FormatCellRef({cell.col, rowIndex});
    return "<" + cell.qname + " r=\"" + ref + "\"" + cell.raw.substr(1 + cell.qname.size());
}

std::string SheetDocument::RowXml(const Row& row) const {
    // Rows not written to are emitted exactly as read, including their own cells without r.
    if (!row.dirty) return row.raw;
    std::vector<Attribute> attrs = row.attrs;
    SetAttributeFirst(attrs, "r", std::to_string(row.index));
    // spans only hints at the cells' extent; a stale one is worse than none.
    RemoveAttribute(attrs, "spans");
    // A row read as an empty element is rebuilt here as a start and end pair around its cells,
    // followed by the kept tail.
    std::string out = xml::Tag(row.qname, attrs, false);
    for (const Cell& c : row.cells) out += CellXmlWithRef(c, row.index);
    out += row.tail;
    out += "</" + row.qname + ">";
    return out;
}

std::string SheetDocument::Serialize() const {
    // Unmodified sheets round-trip byte for byte.
    if (!modified_) return doc_;
    std::string out;
    out.reserve(doc_.size() + 1024);
    size_t copied = 0;
    // The dimension is rewritten only when the part has one and a cell was written. Its ref
    // becomes the union of the old range and the written box; for example A1:C5 plus a write at E2
    // gives A1:E5.
    if (dimensionEnd_ > dimensionBegin_ && written_) {
        std::vector<Attribute> attrs = dimensionAttrs_;
        CellRange range = *written_;
        const Attribute* old = xml::FindAttribute(attrs, "ref");
        if (auto before = old ? ParseRange(old->value) : std::nullopt) {
            // Taking min and max over both old corners also copes with a reversed ref such as
            // "C5:A1".
            range.first.col = std::min({range.first.col, before->first.col, before->last.col});
            range.first.row = std::min({range.first.row, before->first.row, before->last.row});
            range.last.col = std::max({range.last.col, before->first.col, before->last.col});
            range.last.row = std::max({range.last.row, before->first.row, before->last.row});
        }
        RemoveAttribute(attrs, "ref");
        attrs.insert(attrs.begin(), Attribute{"ref", FormatRange(range)});
        out.append(doc_, 0, dimensionBegin_);
        out += xml::Tag(dimensionName_, attrs, true);
        copied = dimensionEnd_;
    }
    // Copies everything between the dimension (or the document start) and sheetData, then
    // everything after the recorded end of sheetData.
    out.append(doc_, copied, sheetDataBegin_ - copied);
    out += xml::Tag(sheetDataName_, sheetDataAttrs_, false);
    for (const Row& row : rows_) out += RowXml(row);
    out += "</" + sheetDataName_ + ">";
    out.append(doc_, sheetDataEnd_, std::string::npos);
    return out;
}

}  // namespace sheet
