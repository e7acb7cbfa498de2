// The condition of DataRecordset.FindFirst, matched against loaded rows.
// Grammar (a small part of SQL's expression syntax, enough for the program's
// look-ups such as "id1=?" or "s_name = ? and n_type = 1"):
//   expr    := and { OR and }
//   and     := unary { AND unary }
//   unary   := NOT unary | '(' expr ')' | operand test
//   test    := cmp operand | [NOT] LIKE operand | IS [NOT] NULL
//   cmp     := = | == | <> | != | < | <= | > | >=
//   operand := column | ? | ?NNN | number | 'text' | NULL
// Columns are matched by name without regard to ASCII case. Values are compared
// as in value.h; anything compared with NULL is unknown and so does not match.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datalib/value.h"

namespace dl {

class Condition {
public:
    using Resolver = std::function<int(std::string_view name)>;  // column index or -1

    // Compiles text; on failure returns false and a message in error.
    bool Compile(std::string_view text, const Resolver& resolve, std::string& error);
    // params[i] is placeholder i+1; a placeholder without a value is NULL.
    bool Matches(const std::vector<Value>& row, const std::vector<Value>& params) const;
    int parameterCount() const { return paramCount_; }

private:
    struct Operand {
        enum Type { Column, Param, Literal } type = Literal;
        int index = 0;
        Value literal;
    };
    struct Node {
        enum Type { And, Or, Not, Compare, Like, IsNull } type = Compare;
        std::string op;        // Compare: the operator
        bool negate = false;   // Like / IsNull: NOT LIKE / IS NOT NULL
        int a = -1, b = -1;    // child nodes
        Operand left, right;
    };
    const Value& Resolve(const Operand& o, const std::vector<Value>& row,
                         const std::vector<Value>& params) const;
    int Eval(int node, const std::vector<Value>& row, const std::vector<Value>& params) const;

    friend class ConditionParser;
    std::vector<Node> nodes_;
    int root_ = -1;
    int paramCount_ = 0;
};

}  // namespace dl
