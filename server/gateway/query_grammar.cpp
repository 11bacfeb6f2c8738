/*
 * Turns the key and value pairs of a REST query string into a ParsedQuery, without consulting the
 * schema. parseQuery handles select and the column lists by their whole key, and files filters,
 * order and paging under the embed path that precedes the last dotted part of the key. Select
 * lists and and/or groups go through recursive descent parsers whose nested calls share one
 * cursor; the flat lists are cut at commas by splitTopLevel. Text that breaks the grammar leaves
 * through parseError as a 400, so a caller gets a complete result or an exception.
 */
#include "query_grammar.h"

#include "api_error.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace velmora::gateway {

namespace {

ApiError parseError(const std::string& message, const std::string& details) {
    return restError(400, "PGRST100", message, details);
}

// std::isspace is undefined for negative values, which a plain char can hold for bytes above 127,
// hence the cast.
bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Works on a copy of the text stripped of unquoted white space, so reported positions refer to
// that copy. Each reading method starts at pos_ and leaves it just behind what it consumed. count_
// and embeds_ run on across nested lists, which makes their limits apply to the whole select.
class SelectParser {
public:
    explicit SelectParser(const std::string& text) {
        // White space outside double quotes carries no meaning.
        bool quoted = false;
        for (const char c : text) {
            if (c == '"')
                quoted = !quoted;
            if (quoted || !isSpace(c))
                text_.push_back(c);
        }
    }

    std::vector<SelectItem> parse() {
        auto items = list(0);
        // list stops at the first character it cannot use, so leftovers are an error: "a)" ends at
        // position 1 of 2 and fails on the parenthesis. Empty text passes and gives no items.
        if (pos_ != text_.size())
            fail();
        return items;
    }

private:
    [[noreturn]] void fail() {
        throw parseError("\"failed to parse select parameter (" + text_ + ")\"",
                         "unexpected \"" + (pos_ < text_.size() ? text_.substr(pos_, 1) : "end") +
                             "\" at position " + std::to_string(pos_));
    }

    bool peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool peek2(const char* two) const { return text_.compare(pos_, 2, two) == 0; }

    // A quoted name is taken verbatim up to the next quote, with no escapes, and must not be
    // empty. An unquoted one ends at any character with a meaning in the grammar, including the
    // dot.
    std::string identifier() {
        if (peek('"')) {
            const size_t end = text_.find('"', pos_ + 1);
            if (end == std::string::npos || end == pos_ + 1)
                fail();
            std::string name = text_.substr(pos_ + 1, end - pos_ - 1);
            pos_ = end + 1;
            return name;
        }
        const size_t start = pos_;
        while (pos_ < text_.size() &&
               std::string_view(",():!\".").find(text_[pos_]) == std::string::npos)
            ++pos_;
        if (pos_ == start)
            fail();
        return text_.substr(start, pos_ - start);
    }

    // Returns an empty list at the end of the text or at ")", so "orders()" is an embed without
    // children. After a comma an item is required, so "a," fails in identifier.
    std::vector<SelectItem> list(int depth) {
        std::vector<SelectItem> items;
        if (pos_ >= text_.size() || peek(')'))
            return items;
        items.push_back(item(depth));
        while (peek(',')) {
            ++pos_;
            if (items.size() == kMaxSelectListItems)
                tooWide("a list selects more than " + std::to_string(kMaxSelectListItems) +
                        " columns and embeds");
            items.push_back(item(depth));
        }
        return items;
    }

    [[noreturn]] void tooWide(const std::string& details) {
        throw parseError("\"failed to parse select parameter\"", details);
    }

    // One colon ends an alias, two start a cast. In "total:amount::text" the first name becomes
    // the alias, amount the name and text the cast; in "amount::text" the "::" test keeps amount
    // from being taken for an alias.
    SelectItem item(int depth) {
        if (++count_ > kMaxSelectItems)
            tooWide("the select names more than " + std::to_string(kMaxSelectItems) +
                    " columns and embeds");
        SelectItem result;
        if (peek('*')) {
            ++pos_;
            result.kind = SelectItem::Kind::Star;
            return result;
        }
        std::string first = identifier();
        if (peek(':') && !peek2("::")) {
            ++pos_;
            result.alias = first;
            first = identifier();
        }
        result.name = first;
        if (peek2("::")) {
            pos_ += 2;
            result.cast = identifier();
            return result;
        }
        if (peek('!') || peek('(')) {
            if (++embeds_ > kMaxSelectEmbeds)
                tooWide("the select embeds more than " + std::to_string(kMaxSelectEmbeds) +
                        " tables");
            result.kind = SelectItem::Kind::Embed;
            // Marks may come in any order. "left" is the default and changes nothing, and of
            // several other hints the last one wins.
            while (peek('!')) {
                ++pos_;
                const std::string hint = identifier();
                if (hint == "inner")
                    result.inner = true;
                else if (hint != "left")
                    result.hint = hint;
            }
            if (!peek('('))
                fail();
            // Tested before recursing, which also bounds the call stack. The outermost list has
            // depth 0, so sixteen nested embeds pass and a seventeenth is refused.
            if (depth + 1 > kMaxEmbedDepth)
                throw parseError("\"failed to parse select parameter\"",
                                 "embeds nest deeper than " + std::to_string(kMaxEmbedDepth) +
                                     " levels");
            ++pos_;
            result.children = list(depth + 1);
            if (!peek(')'))
                fail();
            ++pos_;
        }
        return result;
    }

    std::string text_;
    size_t pos_ = 0;
    size_t count_ = 0; // items read so far, in every list
    size_t embeds_ = 0;
};

// ReadBuilder::conditionSql has a branch or a map entry for each of these and looks the plain ones
// up with at(), so a new operator must be added there too.
const std::set<std::string> kOperators = {"eq",   "neq",   "gt",    "gte",       "lt", "lte",
                                          "like", "ilike", "match", "imatch",    "is", "in",
                                          "cs",   "cd",    "ov",    "isdistinct"};

// Only text with a quote at both ends is changed. A backslash yields the character after it, so
// "a\"b" in quotes becomes a"b; one directly before the closing quote has nothing to escape and
// stays.
std::string unquote(const std::string& value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return value;
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size())
            ++i;
        out.push_back(value[i]);
    }
    return out;
}

// Splits at top-level commas, keeping parentheses and double-quoted text together.
std::vector<std::string> splitTopLevel(const std::string& text) {
    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Quotes and backslashes are kept in the part for unquote to resolve later. Copying an
            // escaped character along with its backslash stops \" from ending the quoted text.
            current.push_back(c);
            if (c == '\\' && i + 1 < text.size())
                current.push_back(text[++i]);
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"')
            quoted = true;
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        if (c == ',' && depth == 0) {
            parts.push_back(current);
            current.clear();
            continue;
        }
        current.push_back(c);
    }
    // Empty text gives no parts, but once a comma was seen the last part counts even when empty:
    // "a," gives "a" and "".
    if (!current.empty() || !parts.empty())
        parts.push_back(current);
    return parts;
}

// The outer parentheses go first, then each value is unquoted by itself: (1,"a,b") gives 1 and
// a,b. "()" gives an empty list.
std::vector<std::string> parseInList(const std::string& value) {
    if (value.size() < 2 || value.front() != '(' || value.back() != ')')
        throw parseError("\"failed to parse filter (in." + value + ")\"",
                         "the list of values must be enclosed in parentheses");
    std::vector<std::string> items;
    for (const auto& part : splitTopLevel(value.substr(1, value.size() - 2)))
        items.push_back(unquote(part));
    return items;
}

} // namespace

std::vector<SelectItem> parseSelect(const std::string& text) {
    return SelectParser(text).parse();
}

// For "not.gte.18" this sets negate, op gte and value 18. Only the first dot after the optional
// "not." splits, so "eq.1.5" keeps 1.5 whole.
Condition parseCondition(const std::string& column, const std::string& expression) {
    Condition condition;
    condition.column = column;
    std::string rest = expression;
    if (rest.rfind("not.", 0) == 0) {
        condition.negate = true;
        rest = rest.substr(4);
    }
    const size_t dot = rest.find('.');
    condition.op = rest.substr(0, dot);
    if (dot == std::string::npos || !kOperators.count(condition.op))
        throw parseError("\"failed to parse filter (" + expression + ")\"",
                         "unknown or missing operator");
    condition.value = rest.substr(dot + 1);
    if (condition.op == "in")
        condition.list = parseInList(condition.value);
    else
        condition.value = unquote(condition.value);
    // conditionSql finds the SQL for these words with at(), so no other word may get through here.
    if (condition.op == "is" && condition.value != "null" && condition.value != "not_null" &&
        condition.value != "true" && condition.value != "false" && condition.value != "unknown")
        throw parseError("\"failed to parse filter (" + expression + ")\"",
                         "is. accepts null, not_null, true, false or unknown");
    return condition;
}

namespace {

// Reads "(item,item,...)" where an item is [not.]and(...), [not.]or(...) or column.op.value, in
// one pass over the text: groups recurse on the same text, so nothing is copied per level.
class LogicParser {
public:
    explicit LogicParser(const std::string& text)
        : text_(text) {}

    // The outermost connective and negation come from the parameter's key, so the text itself
    // starts at the parenthesis.
    LogicTree parse(bool isOr, bool negate) {
        LogicTree tree = group(isOr, negate, 1);
        if (pos_ != text_.size())
            fail("unexpected text after the closing parenthesis");
        return tree;
    }

private:
    [[noreturn]] void fail(const std::string& details) const {
        throw parseError("\"failed to parse logic tree (" + text_ + ")\"", details);
    }

    bool startsWith(std::string_view prefix) const {
        return std::string_view(text_).substr(pos_, prefix.size()) == prefix;
    }

    // Expects the cursor on "(" and leaves it behind the matching ")". The outermost group has
    // depth 1. "()" is accepted as a tree without items, which logicSql renders as a constant.
    LogicTree group(bool isOr, bool negate, int depth) {
        if (depth > kMaxLogicDepth)
            fail("and/or groups nest deeper than " + std::to_string(kMaxLogicDepth) + " levels");
        if (pos_ >= text_.size() || text_[pos_] != '(')
            fail("the conditions must be enclosed in parentheses");
        ++pos_;
        LogicTree tree;
        tree.isOr = isOr;
        tree.negate = negate;
        if (pos_ < text_.size() && text_[pos_] == ')') {
            ++pos_;
            return tree;
        }
        while (true) {
            tree.items.push_back(item(depth));
            if (pos_ >= text_.size())
                fail("missing closing parenthesis");
            if (text_[pos_] == ')') {
                ++pos_;
                return tree;
            }
            ++pos_; // the comma
        }
    }

    LogicItem item(int depth) {
        bool negate = false;
        // The parenthesis in each prefix tells a group from a column of that name: "and.eq.1" is a
        // condition on column and. The cursor moves past the word only, since group expects to
        // find the "(" itself.
        if (startsWith("not.and(") || startsWith("not.or(")) {
            negate = true;
            pos_ += 4;
        }
        if (startsWith("and(")) {
            pos_ += 3;
            return group(false, negate, depth + 1);
        }
        if (startsWith("or(")) {
            pos_ += 2;
            return group(true, negate, depth + 1);
        }
        // A condition runs to the next comma or closing parenthesis outside quotes and lists.
        const size_t start = pos_;
        // In "id.in.(1,2),name.eq.x" the comma between 1 and 2 has nesting 1 and is kept, so the
        // condition ends at the second comma.
        int nesting = 0;
        bool quoted = false;
        for (; pos_ < text_.size(); ++pos_) {
            const char c = text_[pos_];
            if (quoted) {
                if (c == '\\')
                    ++pos_;
                else if (c == '"')
                    quoted = false;
            } else if (c == '"') {
                quoted = true;
            } else if (c == '(') {
                ++nesting;
            } else if (c == ')') {
                if (nesting == 0)
                    break;
                --nesting;
            } else if (c == ',' && nesting == 0) {
                break;
            }
        }
        // A backslash as the last character inside quotes moves the cursor one past the end; the
        // clamp keeps the following reads in range.
        pos_ = std::min(pos_, text_.size());
        const std::string condition = text_.substr(start, pos_ - start);
        const size_t dot = condition.find('.');
        if (dot == std::string::npos || dot == 0)
            fail("expected column.operator.value");
        return parseCondition(unquote(condition.substr(0, dot)), condition.substr(dot + 1));
    }

    // A reference, so the text must outlive the parser, as it does in parseLogicTree.
    const std::string& text_;
    size_t pos_ = 0;
};

} // namespace

LogicTree parseLogicTree(const std::string& text, bool isOr, bool negate) {
    return LogicParser(text).parse(isOr, negate);
}

// The rest of a term keeps its leading dot, so each modifier is read the same way:
// "created.desc.nullslast" gives column created and then ".desc.nullslast". When modifiers
// contradict each other, the later one wins.
std::vector<OrderTerm> parseOrder(const std::string& text) {
    std::vector<OrderTerm> terms;
    for (const auto& part : splitTopLevel(text)) {
        OrderTerm term;
        std::string rest = part;
        if (!rest.empty() && rest.front() == '"') {
            const size_t end = rest.find('"', 1);
            if (end == std::string::npos)
                throw parseError("\"failed to parse order (" + text + ")\"", "unclosed quote");
            term.column = rest.substr(1, end - 1);
            rest = rest.substr(end + 1);
        } else {
            const size_t dot = rest.find('.');
            term.column = rest.substr(0, dot);
            rest = dot == std::string::npos ? "" : rest.substr(dot);
        }
        size_t start = 0;
        while (start < rest.size()) {
            if (rest[start] != '.')
                throw parseError("\"failed to parse order (" + text + ")\"", "unexpected text");
            size_t end = rest.find('.', start + 1);
            if (end == std::string::npos)
                end = rest.size();
            const std::string modifier = rest.substr(start + 1, end - start - 1);
            if (modifier == "asc")
                term.descending = false;
            else if (modifier == "desc")
                term.descending = true;
            else if (modifier == "nullsfirst")
                term.nulls = OrderTerm::Nulls::First;
            else if (modifier == "nullslast")
                term.nulls = OrderTerm::Nulls::Last;
            else
                throw parseError("\"failed to parse order (" + text + ")\"",
                                 "unknown modifier \"" + modifier + "\"");
            start = end;
        }
        // Parentheses would name a column of an embed, which an order term does not support.
        if (term.column.empty() || term.column.find_first_of("()") != std::string::npos)
            throw parseError("\"failed to parse order (" + text + ")\"", "expected a column");
        terms.push_back(term);
    }
    return terms;
}

std::vector<std::string> parseColumnList(const std::string& text) {
    std::vector<std::string> columns;
    for (const auto& part : splitTopLevel(text)) {
        std::string name;
        for (const char c : part) {
            if (!isSpace(c))
                name.push_back(c);
        }
        name = unquote(name);
        if (name.empty())
            throw parseError("\"failed to parse columns parameter (" + text + ")\"", "empty name");
        columns.push_back(name);
    }
    return columns;
}

namespace {

// Eighteen digits always fit a long long, so stoll cannot overflow. Allowing digits only rules out
// signs.
long long parseCount(const std::string& key, const std::string& value) {
    if (value.empty() || value.size() > 18 ||
        value.find_first_not_of("0123456789") != std::string::npos)
        throw parseError("\"failed to parse " + key + " parameter (" + value + ")\"",
                         "expected a non-negative whole number");
    return std::stoll(value);
}

// "orders.items.limit" gives orders, items and limit. There is at least one part even for an empty
// key, so parseQuery may call back() on the result.
std::vector<std::string> splitPath(const std::string& key) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = key.find('.', start);
        parts.push_back(key.substr(start, dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return parts;
}

} // namespace

// Filters and logic trees for one level accumulate, while a repeated select, order, limit or
// offset replaces the earlier one.
ParsedQuery parseQuery(const std::vector<std::pair<std::string, std::string>>& query, bool forRpc) {
    ParsedQuery parsed;
    for (const auto& [key, value] : query) {
        // PostgreSQL text values cannot hold a NUL character.
        if (key.find('\0') != std::string::npos || value.find('\0') != std::string::npos)
            throw parseError("\"failed to parse the query string\"",
                             "NUL characters are not allowed");
        if (key == "select") {
            parsed.select = parseSelect(value);
            parsed.hasSelect = true;
            continue;
        }
        if (key == "on_conflict") {
            parsed.onConflict = parseColumnList(value);
            continue;
        }
        if (key == "columns") {
            parsed.columns = parseColumnList(value);
            parsed.hasColumns = true;
            continue;
        }
        // Skipped, or it would be read as a filter on a column named apikey.
        if (key == "apikey")
            continue;
        auto path = splitPath(key);
        const std::string last = path.back();
        path.pop_back();
        bool negate = false;
        // "orders.not.or" splits into path orders, not and last part or; dropping "not" leaves
        // orders as the level whose filters get the negated tree.
        if ((last == "or" || last == "and") && !path.empty() && path.back() == "not") {
            negate = true;
            path.pop_back();
        }
        if (last == "or" || last == "and") {
            parsed.levels[path].filters.items.push_back(
                parseLogicTree(value, last == "or", negate));
        } else if (last == "order") {
            parsed.levels[path].order = parseOrder(value);
        } else if (last == "limit") {
            parsed.levels[path].limit = parseCount(key, value);
        } else if (last == "offset") {
            // Any other key is a column filter: "orders.amount" with "gt.5" tests amount at level
            // orders. With forRpc such keys are passed over.
            parsed.levels[path].offset = parseCount(key, value);
        } else if (!forRpc) {
            parsed.levels[path].filters.items.push_back(parseCondition(last, value));
        }
    }
    return parsed;
}

} // namespace velmora::gateway
