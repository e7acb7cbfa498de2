/*
 * Turns a FindFirst condition text into a flat tree of Condition nodes and then tests rows against
 * it one at a time. Lexer cuts the text into tokens. ConditionParser reads all the tokens first
 * and then descends by precedence, with OR below AND below NOT, resolving each column name to an
 * index through the caller's Resolver and numbering placeholders as it goes. A node is appended to
 * Condition::nodes_ only after its children, so every child has a smaller index than its parent
 * and root_ is the last node made. Eval walks the tree with SQL's three-valued logic, and Matches
 * accepts a row only on a definite true.
 */
#include "platform/datalib/find_condition.h"

#include <cstdio>
#include <cstdlib>

namespace dl {

namespace {

// End is also what Next yields once the text is used up; Null, And, Or, Not, Is and LikeKw are
// keywords recognised without regard to ASCII case.
enum class Tok { End, Ident, Param, Number, String, Null, Op, LParen, RParen, And, Or, Not, Is, LikeKw };

struct Token {
    Tok type = Tok::End;
    std::string text;  // identifier name, operator, or the source text for messages
    Value value;       // Number / String
    int param = 0;     // Param: 1-based index, 0 for a plain '?'
};

// Bytes from 0x80 up count as identifier characters, so UTF-8 names pass whole without being
// decoded; digits and '$' may follow the first character but cannot start a name.
bool IsIdentStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '$'; }
bool IsDigitC(char c) { return c >= '0' && c <= '9'; }

class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}

    // Fills t with the next token and returns true, leaving t.type at End when only whitespace
    // remains; false means error holds a message. The checks run in a fixed order: brackets,
    // placeholders, quotes, numbers, words, then operators.
    bool Next(Token& t, std::string& error) {
        t = Token{};
        SkipSpace();
        if (i_ >= s_.size()) return true;
        std::size_t start = i_;
        char c = s_[i_];
        if (c == '(') { ++i_; t.type = Tok::LParen; t.text = "("; return true; }
        if (c == ')') { ++i_; t.type = Tok::RParen; t.text = ")"; return true; }
        if (c == '?') {
            ++i_;
            t.type = Tok::Param;
            std::size_t d = i_;
            while (i_ < s_.size() && IsDigitC(s_[i_])) ++i_;
            // A bare '?' keeps param 0 and is numbered later by the parser; '?NNN' must give 1 to
            // 999, so '?0' or '?1000' fails here.
            if (i_ > d) {
                t.param = std::atoi(std::string(s_.substr(d, i_ - d)).c_str());
                if (t.param < 1 || t.param > 999) return Fail(start, error);
            }
            t.text = std::string(s_.substr(start, i_ - start));
            return true;
        }
        if (c == '\'') return Quoted('\'', '\'', Tok::String, t, error);
        // Double quotes, backquotes and square brackets all quote a column name, which becomes an
        // Ident token holding the text without its quotes.
        if (c == '"') return Quoted('"', '"', Tok::Ident, t, error);
        if (c == '`') return Quoted('`', '`', Tok::Ident, t, error);
        if (c == '[') return Quoted('[', ']', Tok::Ident, t, error);
        // A number may start with '.' only when a digit follows, so a lone '.' still reaches the
        // operator table as the table.column separator. Digits and dots are taken together and an
        // exponent is optional; ParseNumber then judges the whole text, so '1.2.3' is scanned as
        // one token.
        if (IsDigitC(c) || (c == '.' && i_ + 1 < s_.size() && IsDigitC(s_[i_ + 1]))) {
            while (i_ < s_.size() && (IsDigitC(s_[i_]) || s_[i_] == '.')) ++i_;
            if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
                ++i_;
                if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
                while (i_ < s_.size() && IsDigitC(s_[i_])) ++i_;
            }
            t.text = std::string(s_.substr(start, i_ - start));
            if (!ParseNumber(t.text, t.value)) return Fail(start, error);
            t.type = Tok::Number;
            return true;
        }
        if (IsIdentStart(static_cast<unsigned char>(c))) {
            while (i_ < s_.size() && IsIdentChar(static_cast<unsigned char>(s_[i_]))) ++i_;
            t.text = std::string(s_.substr(start, i_ - start));
            // Keywords are matched lower-cased, so 'And', 'NULL' and 'Like' are all keywords, and
            // a column with such a name has to be quoted.
            std::string k = AsciiLower(t.text);
            t.type = k == "and" ? Tok::And : k == "or" ? Tok::Or : k == "not" ? Tok::Not
                   : k == "is" ? Tok::Is : k == "like" ? Tok::LikeKw : k == "null" ? Tok::Null : Tok::Ident;
            return true;
        }
        // Two-character operators are tried first so that '<=' is not read as '<' followed by '='.
        static const char* const ops[] = {"==", "<>", "!=", "<=", ">=", "=", "<", ">", "-", "."};
        for (const char* op : ops) {
            std::string_view o(op);
            if (s_.substr(i_, o.size()) == o) {
                i_ += o.size();
                t.type = Tok::Op;
                t.text = std::string(o);
                return true;
            }
        }
        return Fail(start, error);
    }

private:
    void SkipSpace() {
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') { ++i_; continue; }
            break;
        }
    }
    // When open and close are the same character, a doubled closer stands for one quote, e.g.
    // 'it''s' gives it's; for brackets the first ']' always ends the name. A string token keeps
    // its source text, quotes included, for messages. Reaching the end without the closer fails at
    // the opening quote.
    bool Quoted(char open, char close, Tok type, Token& t, std::string& error) {
        std::size_t start = i_;
        ++i_;
        std::string out;
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == close) {
                if (open == close && i_ < s_.size() && s_[i_] == close) { out += c; ++i_; continue; }
                t.type = type;
                if (type == Tok::String) { t.value = Value::Text(out); t.text = std::string(s_.substr(start, i_ - start)); }
                else t.text = out;
                return true;
            }
            out += c;
        }
        return Fail(start, error);
    }
    bool Fail(std::size_t at, std::string& error) {
        // The message quotes up to 12 characters from where the bad token starts.
        error = "unrecognized token in condition near \"" + std::string(s_.substr(at, 12)) + "\"";
        return false;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

}  // namespace

// Recursive-descent parser that writes straight into the Condition it was given; it depends on
// being a friend of Condition to append nodes and to set root_ and paramCount_.
class ConditionParser {
public:
    ConditionParser(Condition& c, const Condition::Resolver& r) : c_(c), resolve_(r) {}

    // The whole text is tokenized before parsing, so a lexical error anywhere fails before any
    // node is built. After the top-level expression, any token other than End, such as a stray
    // ')', is a syntax error.
    bool Parse(std::string_view text, std::string& error) {
        Lexer lx(text);
        for (;;) {
            Token t;
            if (!lx.Next(t, error)) return false;
            toks_.push_back(t);
            if (t.type == Tok::End) break;
        }
        int root = -1;
        if (!Or(root, error)) return false;
        if (Peek().type != Tok::End) return Syntax(error);
        c_.root_ = root;
        return true;
    }

private:
    const Token& Peek() const { return toks_[pos_]; }
    // Take never moves past the last token, which is End, so Peek stays valid however often the
    // parser takes at the end.
    Token Take() { return toks_[pos_ < toks_.size() - 1 ? pos_++ : pos_]; }
    bool Syntax(std::string& error) {
        const Token& t = Peek();
        // Running out of tokens gives 'incomplete condition', as for 'a ='; otherwise the message
        // quotes the token that could not be used.
        error = t.type == Tok::End ? std::string("incomplete condition")
                                   : "syntax error in condition near \"" + t.text + "\"";
        return false;
    }
    int Add(Condition::Node n) {
        c_.nodes_.push_back(std::move(n));
        return static_cast<int>(c_.nodes_.size()) - 1;
    }

    // The loop is left-associative: 'x or y or z' builds Or(Or(x,y),z). AND binds tighter because
    // each side of an OR is read by And.
    bool Or(int& out, std::string& error) {
        if (!And(out, error)) return false;
        while (Peek().type == Tok::Or) {
            Take();
            int rhs = -1;
            if (!And(rhs, error)) return false;
            Condition::Node n; n.type = Condition::Node::Or; n.a = out; n.b = rhs;
            out = Add(std::move(n));
        }
        return true;
    }
    bool And(int& out, std::string& error) {
        if (!Unary(out, error)) return false;
        while (Peek().type == Tok::And) {
            Take();
            int rhs = -1;
            if (!Unary(rhs, error)) return false;
            Condition::Node n; n.type = Condition::Node::And; n.a = out; n.b = rhs;
            out = Add(std::move(n));
        }
        return true;
    }
    // NOT applies to a single unary, so 'not a=1 and b=2' means (not a=1) and b=2. Any other
    // operand must be followed by a test, so a lone column with no test is a syntax error.
    bool Unary(int& out, std::string& error) {
        if (Peek().type == Tok::Not) {
            Take();
            int inner = -1;
            if (!Unary(inner, error)) return false;
            Condition::Node n; n.type = Condition::Node::Not; n.a = inner;
            out = Add(std::move(n));
            return true;
        }
        if (Peek().type == Tok::LParen) {
            Take();
            if (!Or(out, error)) return false;
            if (Peek().type != Tok::RParen) return Syntax(error);
            Take();
            return true;
        }
        Condition::Node n;
        if (!Operand(n.left, error)) return false;
        Tok t = Peek().type;
        if (t == Tok::Is) {
            Take();
            n.type = Condition::Node::IsNull;
            if (Peek().type == Tok::Not) { Take(); n.negate = true; }
            if (Peek().type != Tok::Null) return Syntax(error);
            Take();
        } else if (t == Tok::LikeKw || t == Tok::Not) {
            // After an operand, 'NOT' can only begin 'NOT LIKE'.
            if (t == Tok::Not) {
                Take();
                n.negate = true;
                if (Peek().type != Tok::LikeKw) return Syntax(error);
            }
            Take();
            n.type = Condition::Node::Like;
            if (!Operand(n.right, error)) return false;
        } else if (t == Tok::Op && Peek().text != "-" && Peek().text != ".") {
            // '-' and '.' are also lexed as operators, but they cannot start a comparison.
            n.type = Condition::Node::Compare;
            n.op = Take().text;
            if (!Operand(n.right, error)) return false;
        } else {
            return Syntax(error);
        }
        out = Add(std::move(n));
        return true;
    }
    // Fills o from the next token or tokens; literals are copied into the node, so Eval needs
    // nothing from the source text.
    bool Operand(Condition::Operand& o, std::string& error) {
        Token t = Peek();
        switch (t.type) {
        case Tok::Ident: {
            Take();
            std::string name = t.text;
            // table.column: the table part is not needed to find the column
            while (Peek().type == Tok::Op && Peek().text == ".") {
                Take();
                if (Peek().type != Tok::Ident) return Syntax(error);
                name = Take().text;
            }
            // Only the last name of 'a.b.c' is resolved, so a column is found by its own name
            // whatever table it is written against; a negative index from the resolver fails
            // compilation.
            int idx = resolve_(name);
            if (idx < 0) { error = "no such column: " + name; return false; }
            o.type = Condition::Operand::Column;
            o.index = idx;
            return true;
        }
        case Tok::Param:
            Take();
            o.type = Condition::Operand::Param;
            // A bare '?' takes the number after the highest seen so far, not after the last bare
            // one: in '?2 = a and ? = b' the bare '?' becomes 3. paramCount_ ends as the highest
            // number used.
            o.index = t.param ? t.param : c_.paramCount_ + 1;
            if (o.index > c_.paramCount_) c_.paramCount_ = o.index;
            return true;
        case Tok::Number:
        case Tok::String:
            Take();
            o.type = Condition::Operand::Literal;
            o.literal = t.value;
            return true;
        case Tok::Null:
            Take();
            o.type = Condition::Operand::Literal;
            o.literal = Value();
            return true;
        case Tok::Op:
            // A minus sign is accepted only directly before a number token and folds into a
            // negative literal; an Op token is always followed by at least End, so the look-ahead
            // stays inside toks_.
            if (t.text == "-" && toks_[pos_ + 1].type == Tok::Number) {
                Take();
                Token num = Take();
                o.type = Condition::Operand::Literal;
                o.literal = num.value.kind() == Kind::Integer ? Value::Integer(-num.value.integer())
                                                              : Value::Real(-num.value.real());
                return true;
            }
            return Syntax(error);
        default:
            return Syntax(error);
        }
    }

    Condition& c_;
    const Condition::Resolver& resolve_;
    std::vector<Token> toks_;
    std::size_t pos_ = 0;
};

// Each compile starts from an empty tree; on failure the tree is emptied again, so a half-built
// tree can never match.
bool Condition::Compile(std::string_view text, const Resolver& resolve, std::string& error) {
    nodes_.clear();
    root_ = -1;
    paramCount_ = 0;
    ConditionParser p(*this, resolve);
    if (!p.Parse(text, error)) {
        nodes_.clear();
        root_ = -1;
        return false;
    }
    return true;
}

// The result is a reference, so the NULL used for missing values is a function-local static rather
// than a temporary. A column beyond the row, or a placeholder beyond params, reads as NULL;
// placeholders are 1-based, so ?1 reads params[0].
const Value& Condition::Resolve(const Operand& o, const std::vector<Value>& row,
                                const std::vector<Value>& params) const {
    static const Value null;
    switch (o.type) {
    case Operand::Column:
        return o.index < static_cast<int>(row.size()) ? row[o.index] : null;
    case Operand::Param:
        return o.index - 1 < static_cast<int>(params.size()) ? params[o.index - 1] : null;
    case Operand::Literal:
        return o.literal;
    }
    return null;
}

// Three-valued: 1 true, 0 false, -1 unknown (NULL involved).
int Condition::Eval(int node, const std::vector<Value>& row, const std::vector<Value>& params) const {
    const Node& n = nodes_[node];
    switch (n.type) {
    // As in SQL, false wins over unknown: false AND unknown gives 0, while true AND unknown gives
    // -1. Both sides are always evaluated.
    case Node::And: {
        int a = Eval(n.a, row, params), b = Eval(n.b, row, params);
        if (a == 0 || b == 0) return 0;
        return (a < 0 || b < 0) ? -1 : 1;
    }
    case Node::Or: {
        int a = Eval(n.a, row, params), b = Eval(n.b, row, params);
        if (a == 1 || b == 1) return 1;
        return (a < 0 || b < 0) ? -1 : 0;
    }
    // NOT keeps unknown as unknown, so 'not a = ?' with a NULL value still does not match.
    case Node::Not: {
        int a = Eval(n.a, row, params);
        return a < 0 ? -1 : !a;
    }
    // IS NULL is never unknown; it yields 1 or 0, and negate flips the result.
    case Node::IsNull: {
        bool isNull = Resolve(n.left, row, params).isNull();
        return isNull != n.negate;
    }
    case Node::Like: {
        const Value& l = Resolve(n.left, row, params);
        const Value& r = Resolve(n.right, row, params);
        if (l.isNull() || r.isNull()) return -1;
        // A real prints with up to 15 significant digits and gets '.0' when it would otherwise
        // look like an integer, so 3.0 becomes '3.0' rather than '3'. Text holding '.', 'e', 'E'
        // or the 'n' of inf and nan is kept as printed. A blob is taken byte by byte.
        auto asText = [](const Value& v) -> std::string {
            if (v.kind() == Kind::Text) return v.text();
            if (v.kind() == Kind::Integer) return std::to_string(v.integer());
            if (v.kind() == Kind::Real) {
                char buf[40];
                std::snprintf(buf, sizeof buf, "%.15g", v.real());
                std::string s = buf;
                if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
                return s;
            }
            return std::string(v.blob().begin(), v.blob().end());
        };
        // The right operand's text is passed first and the left's second; negate turns the result
        // into NOT LIKE.
        return Like(asText(r), asText(l)) != n.negate;
    }
    case Node::Compare: {
        const Value& l = Resolve(n.left, row, params);
        const Value& r = Resolve(n.right, row, params);
        if (l.isNull() || r.isNull()) return -1;
        // Only the sign of dl::Compare is used; NULL operands have already given unknown above.
        int c = dl::Compare(l, r);
        const std::string& op = n.op;
        if (op == "=" || op == "==") return c == 0;
        if (op == "<>" || op == "!=") return c != 0;
        if (op == "<") return c < 0;
        if (op == "<=") return c <= 0;
        if (op == ">") return c > 0;
        if (op == ">=") return c >= 0;
        return 0;
    }
    }
    return 0;
}

// Unknown counts as no match, and a condition that was never compiled or failed to compile has
// root_ -1 and matches nothing.
bool Condition::Matches(const std::vector<Value>& row, const std::vector<Value>& params) const {
    return root_ >= 0 && Eval(root_, row, params) == 1;
}

}  // namespace dl
