/*
 * Walks an XML document token by token and provides the helpers built on that walk: attribute
 * reading, entity unescaping, escaping, tag writing and a well-formedness check. Scanner::Next
 * only splits the text at markup boundaries, recording each token's byte range and element name.
 * ReadAttributes and Unescape parse a token's raw text only when asked. Once the scanner fails,
 * error_ stays set and every later Next returns false, so callers tell the end from damage by
 * failed(). CheckWellFormed combines all three to check nesting, a single root, entities and
 * attributes.
 */
#include "platform/sheet/Xml.h"

#include "platform/sheet/Utf.h"

namespace sheet::xml {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Any byte that is not white space or a markup delimiter counts as a name byte, so prefixed names
// with ':' and UTF-8 names pass through whole.
bool IsNameChar(char c) {
    return !(IsSpace(c) || c == '/' || c == '>' || c == '<' || c == '=' || c == '"' || c == '\'' || c == '&');
}

}  // namespace

bool Scanner::Fail(const char* what) {
    error_ = std::string("XML 已损坏（") + what + "）";
    return false;
}

bool Scanner::Next(Token& t) {
    if (!error_.empty() || pos_ >= doc_.size()) return false;
    t = Token{};
    t.begin = pos_;
    auto finish = [&](size_t end, TokenKind kind) {
        t.kind = kind;
        t.end = end;
        t.raw = doc_.substr(t.begin, end - t.begin);
        pos_ = end;
        return true;
    };
    auto until = [&](std::string_view close, TokenKind kind, const char* what) {
        size_t at = doc_.find(close, pos_);
        if (at == std::string_view::npos) return Fail(what);
        return finish(at + close.size(), kind);
    };
    // Text runs to the next '<', or to the end of the document when there is none. It is never
    // empty, because the current byte is not '<'.
    if (doc_[pos_] != '<') {
        size_t at = doc_.find('<', pos_);
        return finish(at == std::string_view::npos ? doc_.size() : at, TokenKind::Text);
    }
    std::string_view rest = doc_.substr(pos_);
    if (rest.substr(0, 4) == "<!--") return until("-->", TokenKind::Comment, "注释未结束");
    if (rest.substr(0, 9) == "<![CDATA[") return until("]]>", TokenKind::CData, "CDATA 未结束");
    if (rest.substr(0, 2) == "<?") return until("?>", TokenKind::Instruction, "处理指令未结束");
    // Any other '<!' form, a DOCTYPE included, is refused here, so no entity declaration ever
    // reaches Unescape.
    if (rest.substr(0, 2) == "<!") return Fail("不接受 DTD");
    bool closing = rest.substr(0, 2) == "</";
    size_t nameStart = pos_ + (closing ? 2 : 1);
    size_t nameEnd = nameStart;
    while (nameEnd < doc_.size() && IsNameChar(doc_[nameEnd])) ++nameEnd;
    if (nameEnd == nameStart) return Fail("元素名为空");
    t.name = doc_.substr(nameStart, nameEnd - nameStart);
    // Find the closing ">" outside quoted attribute values.
    char quote = 0;
    // Scans from the end of the name for '>', skipping quoted values. Example: <c r="A1"/> gives
    // the name c, and the '/' just before '>' makes it an EmptyTag.
    for (size_t i = nameEnd; i < doc_.size(); ++i) {
        char c = doc_[i];
        if (quote) {
            if (c == quote) quote = 0;
            else if (c == '<') return Fail("属性值中有 <");
        } else if (c == '"' || c == '\'') {
            if (closing) return Fail("结束标记有属性");
            quote = c;
        } else if (c == '<') {
            return Fail("标记未结束");
        } else if (c == '>') {
            if (closing) return finish(i + 1, TokenKind::EndTag);
            return finish(i + 1, doc_[i - 1] == '/' ? TokenKind::EmptyTag : TokenKind::StartTag);
        }
    }
    return Fail("标记未结束");
}

Status ReadAttributes(std::string_view raw, std::vector<Attribute>& out) {
    out.clear();
    // Starts at 1 to step over '<' and then skips the name, so raw must be the text of a start or
    // empty tag. The loop stops at '>' or at the '/' of an empty tag.
    size_t i = 1;
    while (i < raw.size() && IsNameChar(raw[i])) ++i;  // element name
    for (;;) {
        while (i < raw.size() && IsSpace(raw[i])) ++i;
        if (i >= raw.size() || raw[i] == '>' || raw[i] == '/') break;
        size_t nameStart = i;
        while (i < raw.size() && IsNameChar(raw[i])) ++i;
        if (i == nameStart) return Status::Fail("XML 已损坏（属性名无效）");
        Attribute a;
        a.name.assign(raw.substr(nameStart, i - nameStart));
        while (i < raw.size() && IsSpace(raw[i])) ++i;
        if (i >= raw.size() || raw[i] != '=') return Status::Fail("XML 已损坏（属性缺少 =）");
        ++i;
        while (i < raw.size() && IsSpace(raw[i])) ++i;
        if (i >= raw.size() || (raw[i] != '"' && raw[i] != '\'')) return Status::Fail("XML 已损坏（属性值缺少引号）");
        char quote = raw[i++];
        size_t valueEnd = raw.find(quote, i);
        if (valueEnd == std::string_view::npos) return Status::Fail("XML 已损坏（属性值未结束）");
        std::string value;
        if (Status s = Unescape(raw.substr(i, valueEnd - i), value); !s) return s;
        // Attribute value normalisation: white space characters read as blanks.
        for (char& c : value)
            if (c == '\t' || c == '\n' || c == '\r') c = ' ';
        a.value = std::move(value);
        // Duplicates are compared by qualified name, so a:x and b:x are both accepted on one tag.
        for (const Attribute& other : out)
            if (other.name == a.name) return Status::Fail("XML 已损坏（重复的属性）");
        out.push_back(std::move(a));
        i = valueEnd + 1;
    }
    return Status::Ok();
}

const Attribute* FindAttribute(const std::vector<Attribute>& attrs, std::string_view qname) {
    for (const Attribute& a : attrs)
        if (a.name == qname) return &a;
    return nullptr;
}

std::string_view LocalName(std::string_view qname) {
    size_t colon = qname.find(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

std::string_view Prefix(std::string_view qname) {
    size_t colon = qname.find(':');
    return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
}

std::string PrefixOf(std::string_view qname) {
    std::string_view p = Prefix(qname);
    return p.empty() ? std::string() : std::string(p) + ":";
}

Status Unescape(std::string_view raw, std::string& out) {
    out.clear();
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size();) {
        char c = raw[i];
        if (c != '&') {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t semi = raw.find(';', i);
        // Entities whose '&' and ';' are more than 12 bytes apart are refused without a lookup. So
        // is '&#;', which falls through to the unknown-entity case.
        if (semi == std::string_view::npos || semi - i > 12) return Status::Fail("XML 已损坏（实体无效）");
        std::string_view ent = raw.substr(i + 1, semi - i - 1);
        if (ent == "amp") out.push_back('&');
        else if (ent == "lt") out.push_back('<');
        else if (ent == "gt") out.push_back('>');
        else if (ent == "quot") out.push_back('"');
        else if (ent == "apos") out.push_back('\'');
        else if (ent.size() >= 2 && ent[0] == '#') {
            // Example: &#x41; has the hex digits 41, so cp goes 4, then 0x41. The limit check
            // after each digit keeps a long run of digits from overflowing cp. A surrogate value
            // is written as U+FFFD by AppendUtf8.
            bool hex = ent[1] == 'x';
            std::string_view digits = ent.substr(hex ? 2 : 1);
            if (digits.empty()) return Status::Fail("XML 已损坏（字符引用无效）");
            char32_t cp = 0;
            for (char d : digits) {
                int v;
                if (d >= '0' && d <= '9') v = d - '0';
                else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
                else return Status::Fail("XML 已损坏（字符引用无效）");
                cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(v);
                if (cp > 0x10FFFF) return Status::Fail("XML 已损坏（字符引用无效）");
            }
            AppendUtf8(out, cp);
        } else {
            return Status::Fail("XML 已损坏（未知实体）");
        }
        i = semi + 1;
    }
    return Status::Ok();
}

// Text mode escapes '>' too. '\r' is written as a reference in both modes, so a reader's line-end
// handling does not turn it into '\n'. Tab and newline are references only in attribute mode,
// where ReadAttributes would turn literal ones into blanks. Apostrophes stay literal because Tag
// always quotes with '"'.
std::string Escape(std::string_view text, bool attribute) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '\t': out += attribute ? "&#9;" : "\t"; break;
        case '\n': out += attribute ? "&#10;" : "\n"; break;
        case '\r': out += "&#13;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// Names are written as given; only values are escaped, in attribute mode.
std::string Tag(std::string_view name, const std::vector<Attribute>& attrs, bool empty) {
    std::string out = "<";
    out += name;
    for (const Attribute& a : attrs) {
        out += ' ';
        out += a.name;
        out += "=\"";
        out += Escape(a.value, true);
        out += '"';
    }
    out += empty ? "/>" : ">";
    return out;
}

// open holds views into doc of the element names still open, and roots counts tags met while that
// stack is empty. A second top-level element, or non-blank text outside the root, fails the
// document.
Status CheckWellFormed(std::string_view doc) {
    Scanner scan(doc);
    Token t;
    std::vector<std::string_view> open;
    std::vector<Attribute> attrs;
    std::string text;
    int roots = 0;
    while (scan.Next(t)) {
        switch (t.kind) {
        case TokenKind::StartTag:
        case TokenKind::EmptyTag:
            if (Status s = ReadAttributes(t.raw, attrs); !s) return s;
            if (open.empty()) ++roots;
            if (t.kind == TokenKind::StartTag) open.push_back(t.name);
            break;
        case TokenKind::EndTag:
            if (open.empty() || open.back() != t.name) return Status::Fail("XML 已损坏（标记不配对）");
            open.pop_back();
            break;
        case TokenKind::Text:
            // Text is unescaped only to check its entities, then falls through to the outside-root
            // check on the raw bytes. Comments and processing instructions are allowed anywhere.
            if (Status s = Unescape(t.raw, text); !s) return s;
            [[fallthrough]];
        case TokenKind::CData:
            if (open.empty() && t.raw.find_first_not_of(" \t\r\n") != std::string_view::npos)
                return Status::Fail("XML 已损坏（根元素外有文本）");
            break;
        default: break;
        }
    }
    // Next returns false both at the end and on damage, so the scanner's error is checked after
    // the loop.
    if (scan.failed()) return Status::Fail(scan.error());
    if (!open.empty() || roots != 1) return Status::Fail("XML 已损坏（根元素不完整）");
    return Status::Ok();
}

}  // namespace sheet::xml
