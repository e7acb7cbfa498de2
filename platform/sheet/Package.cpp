/*
 * Opens an xlsx package, edits its first worksheet and writes it back. Load follows the package
 * relationships to the workbook, then the workbook relationships to the shared strings and to the
 * first worksheet, and hands that worksheet's XML to sheet_. All parts stay in zip_, and the paths
 * found by Load are reused by the later calls, so Load must succeed first. Shared strings are read
 * only when a text cell is first read. Save puts the edited worksheet back, removes the
 * calculation chain when formulas were removed, and asks for a full recalculation on opening when
 * formulas remain.
 */
#include "platform/sheet/Package.h"

#include <algorithm>

#include "platform/sheet/Xml.h"

namespace sheet {
namespace {

using xml::Attribute;
using xml::LocalName;
using xml::Scanner;
using xml::Token;
using xml::TokenKind;

struct Relationship {
    std::string id, type, target;
    bool external = false;
};

// Every structural failure goes through this, with the missing or broken piece appended in
// parentheses.
Status Damaged(const std::string& what) { return Status::Fail("文件已损坏或不是 xlsx 工作簿（" + what + "）"); }

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool SameAsciiIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// A part fails when it is absent, cannot be extracted, or is not well-formed XML; the last message
// is prefixed with the part's path.
Status ReadPart(const zip::Archive& zip, const std::string& path, std::string& out) {
    if (!zip.Find(path)) return Damaged("缺少部件 " + path);
    if (Status s = zip.Extract(path, out); !s) return s;
    if (Status s = xml::CheckWellFormed(out); !s) return Status::Fail(path + ": " + s.message());
    return Status::Ok();
}

// Elements are matched by local name, so prefixed Relationship elements count too. Entries lacking
// Id, Type or Target are skipped rather than failing the load, and only TargetMode "External"
// marks a target outside the package.
Status ReadRelationships(const zip::Archive& zip, const std::string& path, std::vector<Relationship>& out) {
    out.clear();
    std::string doc;
    if (Status s = ReadPart(zip, path, doc); !s) return s;
    Scanner scan(doc);
    Token t;
    while (scan.Next(t)) {
        if ((t.kind != TokenKind::StartTag && t.kind != TokenKind::EmptyTag) || LocalName(t.name) != "Relationship")
            continue;
        std::vector<Attribute> attrs;
        if (Status s = xml::ReadAttributes(t.raw, attrs); !s) return s;
        const Attribute* id = xml::FindAttribute(attrs, "Id");
        const Attribute* type = xml::FindAttribute(attrs, "Type");
        const Attribute* target = xml::FindAttribute(attrs, "Target");
        const Attribute* mode = xml::FindAttribute(attrs, "TargetMode");
        if (!id || !type || !target) continue;
        out.push_back({id->value, type->value, target->value, mode && mode->value == "External"});
    }
    return Status::Ok();
}

// Removes every element (empty, or start to matching end) that `match` accepts.
template <class Match>
std::string RemoveElements(const std::string& doc, Match match, bool& removed) {
    // Copies the text between matched spans to the output. A matched start tag is followed to its
    // matching end by counting nested start and end tags, which an empty tag never affects.
    // Elements whose attributes fail to parse are kept.
    std::string out;
    Scanner scan(doc);
    Token t;
    size_t copied = 0;
    removed = false;
    while (scan.Next(t)) {
        if (t.kind != TokenKind::StartTag && t.kind != TokenKind::EmptyTag) continue;
        std::vector<Attribute> attrs;
        if (!xml::ReadAttributes(t.raw, attrs) || !match(LocalName(t.name), attrs)) continue;
        size_t begin = t.begin, end = t.end;
        if (t.kind == TokenKind::StartTag) {
            int depth = 1;
            while (depth > 0 && scan.Next(t)) {
                if (t.kind == TokenKind::StartTag) ++depth;
                if (t.kind == TokenKind::EndTag) --depth;
            }
            end = t.end;
        }
        out.append(doc, copied, begin - copied);
        copied = end;
        removed = true;
    }
    out.append(doc, copied, std::string::npos);
    return out;
}

}  // namespace

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and an empty part name gives
// "_rels/.rels", the package's own relationships.
std::string RelsPathOf(std::string_view part) {
    size_t slash = part.rfind('/');
    std::string_view dir = slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
    std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
    return std::string(dir) + "_rels/" + std::string(file) + ".rels";
}

// A relative target starts from the source's folder and an absolute one from the root; "." and
// empty pieces are dropped and ".." pops a folder. From "xl/workbook.xml", "worksheets/sheet1.xml"
// gives "xl/worksheets/sheet1.xml", and "/xl/a.xml" gives "xl/a.xml", with no leading slash, as
// zip entry names have. A ".." above the root gives an empty result.
std::string ResolveTarget(std::string_view source, std::string_view target) {
    std::vector<std::string> parts;
    if (target.empty()) return {};
    if (target.front() != '/') {
        size_t slash = source.rfind('/');
        std::string_view dir = slash == std::string_view::npos ? std::string_view() : source.substr(0, slash);
        size_t at = 0;
        while (at < dir.size()) {
            size_t next = dir.find('/', at);
            if (next == std::string_view::npos) next = dir.size();
            if (next > at) parts.emplace_back(dir.substr(at, next - at));
            at = next + 1;
        }
    }
    size_t at = 0;
    // Using <= also visits the piece after the last slash; a trailing slash leaves an empty piece,
    // which is skipped.
    while (at <= target.size()) {
        size_t next = target.find('/', at);
        if (next == std::string_view::npos) next = target.size();
        std::string_view piece = target.substr(at, next - at);
        if (piece == "..") {
            if (parts.empty()) return {};
            parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.emplace_back(piece);
        }
        at = next + 1;
    }
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

// The package is first reset to a fresh object, so a failed load leaves no paths or cached strings
// from an earlier one.
Status Package::Load(std::string_view bytes) {
    *this = Package();
    if (Status s = zip_.Read(bytes); !s) return s;
    if (!zip_.Find("[Content_Types].xml")) return Damaged("缺少 [Content_Types].xml");

    std::vector<Relationship> rels;
    if (Status s = ReadRelationships(zip_, "_rels/.rels", rels); !s) return s;
    // If several officeDocument relationships exist, the last one wins.
    for (const Relationship& r : rels)
        if (!r.external && EndsWith(r.type, "/officeDocument")) workbookPath_ = ResolveTarget("", r.target);
    if (workbookPath_.empty()) return Damaged("找不到工作簿部件");

    std::string workbook;
    if (Status s = ReadPart(zip_, workbookPath_, workbook); !s) return s;
    workbookRelsPath_ = RelsPathOf(workbookPath_);
    if (Status s = ReadRelationships(zip_, workbookRelsPath_, rels); !s) return s;
    for (const Relationship& r : rels)
        if (!r.external && EndsWith(r.type, "/sharedStrings")) sharedStringsPath_ = ResolveTarget(workbookPath_, r.target);

    // The first worksheet in the workbook's sheet order; chart sheets do not count.
    Scanner scan(workbook);
    Token t;
    // The loop stops once a worksheet is found. Each sheet entry is linked to its part by a
    // prefixed "id" attribute (the relationship id), and only a relationship whose type ends in
    // "/worksheet" is accepted.
    while (sheetPath_.empty() && scan.Next(t)) {
        if ((t.kind != TokenKind::StartTag && t.kind != TokenKind::EmptyTag) || LocalName(t.name) != "sheet") continue;
        std::vector<Attribute> attrs;
        if (Status s = xml::ReadAttributes(t.raw, attrs); !s) return s;
        const Attribute* id = nullptr;
        for (const Attribute& a : attrs)
            if (LocalName(a.name) == "id" && !xml::Prefix(a.name).empty()) id = &a;
        if (!id) continue;
        for (const Relationship& r : rels) {
            if (r.id == id->value && !r.external && EndsWith(r.type, "/worksheet")) {
                sheetPath_ = ResolveTarget(workbookPath_, r.target);
                if (const Attribute* name = xml::FindAttribute(attrs, "name")) sheetName_ = name->value;
            }
        }
    }
    if (sheetPath_.empty()) return Damaged("工作簿中没有工作表");
    std::string sheetXml;
    if (Status s = ReadPart(zip_, sheetPath_, sheetXml); !s) return s;
    if (Status s = sheet_.Load(std::move(sheetXml)); !s) return s;
    return Status::Ok();
}

Status Package::SetText(CellRef ref, std::string_view utf8) { return sheet_.SetText(ref, utf8); }
Status Package::SetNumber(CellRef ref, double value) { return sheet_.SetNumber(ref, value); }

// A bad address fails before the sheet is touched.
Status Package::SetText(std::string_view address, std::string_view utf8) {
    auto ref = ParseCellRef(address);
    if (!ref) return Status::Fail("单元格地址无效: " + std::string(address));
    return sheet_.SetText(*ref, utf8);
}

Status Package::SetNumber(std::string_view address, double value) {
    auto ref = ParseCellRef(address);
    if (!ref) return Status::Fail("单元格地址无效: " + std::string(address));
    return sheet_.SetNumber(*ref, value);
}

// The strings are cached in mutable members, so a const Read can fill them. A missing part leaves
// an empty table that still counts as loaded, while a read failure leaves the flag unset so the
// next read tries again.
Status Package::LoadSharedStrings() const {
    if (sharedLoaded_) return Status::Ok();
    shared_.clear();
    if (!sharedStringsPath_.empty() && zip_.Find(sharedStringsPath_)) {
        std::string doc;
        if (Status s = ReadPart(zip_, sharedStringsPath_, doc); !s) return s;
        Scanner scan(doc);
        Token t;
        std::vector<std::string_view> open;
        std::string current;
        while (scan.Next(t)) {
            switch (t.kind) {
            case TokenKind::StartTag:
                // The stack of open element names tells whether a text token lies inside a t
                // element and outside any rPh phonetic run, so rich-text runs are joined and
                // phonetic readings are left out.
                open.push_back(LocalName(t.name));
                if (open.back() == "si") current.clear();
                break;
            case TokenKind::EmptyTag:
                // An empty si still takes its index, keeping later strings aligned.
                if (LocalName(t.name) == "si") shared_.emplace_back();
                break;
            case TokenKind::EndTag:
                if (!open.empty() && open.back() == "si") shared_.push_back(DecodeCellText(current));
                if (!open.empty()) open.pop_back();
                break;
            case TokenKind::Text:
            case TokenKind::CData:
                if (!open.empty() && open.back() == "t" &&
                    std::find(open.begin(), open.end(), "rPh") == open.end()) {
                    std::string text;
                    // Strips the 9 characters of "<![CDATA[" and the 3 of "]]>", 12 in all; text
                    // that fails to unescape is dropped.
                    if (t.kind == TokenKind::CData) text.assign(t.raw.substr(9, t.raw.size() - 12));
                    else if (!xml::Unescape(t.raw, text)) break;
                    current += text;
                }
                break;
            default: break;
            }
        }
    }
    sharedLoaded_ = true;
    return Status::Ok();
}

CellValue Package::Read(CellRef ref) const {
    std::optional<uint32_t> index;
    CellValue v = sheet_.Read(ref, &index);
    // Only text cells that carry a shared-string index are looked up; inline text is returned as
    // the sheet gives it. An index past the table, or a table that fails to load, turns the cell
    // into the error value "#REF!".
    if (v.kind == CellKind::Text && index) {
        if (LoadSharedStrings() && *index < shared_.size()) {
            v.text = shared_[*index];
        } else {
            v.kind = CellKind::Error;
            v.text = "#REF!";
        }
    }
    return v;
}

Status Package::Read(std::string_view address, CellValue& out) const {
    auto ref = ParseCellRef(address);
    if (!ref) return Status::Fail("单元格地址无效: " + std::string(address));
    out = Read(*ref);
    return Status::Ok();
}

// Without a calcChain relationship nothing changes. Otherwise the relationship is removed from the
// workbook relationships, its Override entry from the content types, and then the part itself.
Status Package::DropCalcChain() {
    std::vector<Relationship> rels;
    if (Status s = ReadRelationships(zip_, workbookRelsPath_, rels); !s) return s;
    std::string chain;
    for (const Relationship& r : rels)
        if (!r.external && EndsWith(r.type, "/calcChain")) chain = ResolveTarget(workbookPath_, r.target);
    if (chain.empty()) return Status::Ok();

    std::string doc;
    bool removed = false;
    if (Status s = zip_.Extract(workbookRelsPath_, doc); !s) return s;
    doc = RemoveElements(doc, [](std::string_view local, const std::vector<Attribute>& a) {
        const Attribute* type = xml::FindAttribute(a, "Type");
        return local == "Relationship" && type && EndsWith(type->value, "/calcChain");
    }, removed);
    if (Status s = zip_.Put(workbookRelsPath_, doc); !s) return s;

    if (Status s = zip_.Extract("[Content_Types].xml", doc); !s) return s;
    const std::string partName = "/" + chain;
    doc = RemoveElements(doc, [&](std::string_view local, const std::vector<Attribute>& a) {
        const Attribute* name = xml::FindAttribute(a, "PartName");
        // Part names in the content types carry a leading slash, and they are compared without
        // regard to ASCII case.
        return local == "Override" && name && SameAsciiIgnoringCase(name->value, partName);
    }, removed);
    if (Status s = zip_.Put("[Content_Types].xml", doc); !s) return s;
    zip_.Remove(chain);
    return Status::Ok();
}

// Depth counts open elements, so depth 1 means a direct child of the root. An existing calcPr
// child is rewritten with fullCalcOnLoad="1", replacing any earlier value. Otherwise a new calcPr
// goes after the last of sheets, functionGroups, externalReferences or definedNames; if none is
// found the workbook is left as it is.
Status Package::RequestFullCalculation() {
    std::string doc;
    if (Status s = zip_.Extract(workbookPath_, doc); !s) return s;
    Scanner scan(doc);
    Token t;
    int depth = 0;
    std::string rootName;
    size_t insertAt = std::string::npos;
    while (scan.Next(t)) {
        if (t.kind == TokenKind::EndTag) {
            // An end tag lowers depth before the check, so depth 1 here means the element just
            // closed was a child of the root.
            --depth;
            std::string_view local = LocalName(t.name);
            if (depth == 1 && (local == "sheets" || local == "functionGroups" || local == "externalReferences" ||
                               local == "definedNames"))
                insertAt = t.end;
            continue;
        }
        if (t.kind != TokenKind::StartTag && t.kind != TokenKind::EmptyTag) continue;
        std::string_view local = LocalName(t.name);
        if (depth == 0) rootName.assign(t.name);
        if (depth == 1) {
            if (local == "calcPr") {
                std::vector<Attribute> attrs;
                if (Status s = xml::ReadAttributes(t.raw, attrs); !s) return s;
                attrs.erase(std::remove_if(attrs.begin(), attrs.end(),
                                           [](const Attribute& a) { return a.name == "fullCalcOnLoad"; }),
                            attrs.end());
                attrs.push_back({"fullCalcOnLoad", "1"});
                std::string tag = xml::Tag(t.name, attrs, t.kind == TokenKind::EmptyTag);
                return zip_.Put(workbookPath_, doc.substr(0, t.begin) + tag + doc.substr(t.end));
            }
            if (t.kind == TokenKind::EmptyTag &&
                (local == "sheets" || local == "functionGroups" || local == "externalReferences" ||
                 local == "definedNames"))
                insertAt = t.end;
        }
        if (t.kind == TokenKind::StartTag) ++depth;
    }
    if (insertAt == std::string::npos) return Status::Ok();
    // The root's prefix is reused so that the new element is in the same namespace as its
    // siblings.
    std::string tag = "<" + xml::PrefixOf(rootName) + "calcPr fullCalcOnLoad=\"1\"/>";
    return zip_.Put(workbookPath_, doc.substr(0, insertAt) + tag + doc.substr(insertAt));
}

Status Package::Save(std::string& bytes) {
    // An unmodified sheet leaves every part as it was loaded, and only the zip is written.
    if (sheet_.modified()) {
        if (Status s = zip_.Put(sheetPath_, sheet_.Serialize()); !s) return s;
        if (sheet_.formulaRemoved()) {
            if (Status s = DropCalcChain(); !s) return s;
        }
        // Formulas may read the cells just written: have them computed on opening.
        if (sheet_.hasFormulas()) {
            if (Status s = RequestFullCalculation(); !s) return s;
        }
    }
    return zip_.Write(bytes);
}

}  // namespace sheet
