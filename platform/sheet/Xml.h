#pragma once
// Just enough XML for workbook parts: a scanner that walks a document as
// tokens with their byte ranges (so untouched parts are copied byte for byte),
// attribute reading, and escaping. No DTDs: workbook parts never carry one,
// and refusing them keeps entity tricks out.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sheet/Status.h"

namespace sheet::xml {

enum class TokenKind { Text, StartTag, EndTag, EmptyTag, Comment, Instruction, CData };

struct Token {
    TokenKind kind = TokenKind::Text;
    size_t begin = 0;  // byte range of the whole token in the document
    size_t end = 0;
    std::string_view name;  // qualified element name, for tags
    std::string_view raw;   // the token's text
};

class Scanner {
public:
    explicit Scanner(std::string_view doc, size_t from = 0) : doc_(doc), pos_(from) {}
    // False at the end of the document or on damage (then error() is set).
    bool Next(Token& t);
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    size_t position() const { return pos_; }

private:
    bool Fail(const char* what);
    std::string_view doc_;
    size_t pos_ = 0;
    std::string error_;
};

struct Attribute {
    std::string name;   // qualified
    std::string value;  // unescaped
};

// Attributes of a start or empty tag's raw text.
Status ReadAttributes(std::string_view tagRaw, std::vector<Attribute>& out);
const Attribute* FindAttribute(const std::vector<Attribute>& attrs, std::string_view qname);

std::string_view LocalName(std::string_view qname);
std::string_view Prefix(std::string_view qname);
// "x:" for a prefixed name, "" otherwise: the prefix to give sibling elements.
std::string PrefixOf(std::string_view qname);

// Character data and attribute values, entities resolved.
Status Unescape(std::string_view raw, std::string& out);
// For text content ("&", "<", ">") or attribute values (also quotes, tab, newlines).
std::string Escape(std::string_view text, bool attribute);

// Writes "<name a="v" ...>" or "<name .../>".
std::string Tag(std::string_view name, const std::vector<Attribute>& attrs, bool empty);

// Checks that the document's tags nest properly and that it has one root.
Status CheckWellFormed(std::string_view doc);

}  // namespace sheet::xml
