#include "json_body.h"

#include <algorithm>
#include <vector>

namespace velmora::gateway {

bool jsonDepthWithin(std::string_view text, size_t maxDepth) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

// JSON text never holds a NUL byte; the parser would take one for the end of the text and accept
// whatever follows it.
nlohmann::json parseJson(std::string_view text) {
    if (!jsonDepthWithin(text) || text.find('\0') != std::string_view::npos)
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, false);
}

namespace {

// Kept numbers travel inside the parsed value as binary values of this subtype, which JSON text
// never produces.
constexpr std::uint64_t kNumberSubtype = 0x4e;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether `text` is a number as JSON writes it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view text) {
    size_t i = 0;
    auto digits = [&] {
        const size_t start = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        return i > start;
    };
    if (i < text.size() && text[i] == '-')
        ++i;
    if (i < text.size() && text[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == text.size();
}

// Replaces every number the parser made (the position of a kept number, see below) by its text.
void restoreNumbers(nlohmann::json& value, const std::vector<std::string_view>& numbers) {
    if (value.is_number_unsigned()) {
        const std::string_view text = numbers.at(value.get<size_t>());
        value = nlohmann::json::binary(std::vector<std::uint8_t>(text.begin(), text.end()),
                                       kNumberSubtype);
    } else if (value.is_structured()) {
        for (auto& item : value)
            restoreNumbers(item, numbers);
    }
}

} // namespace

// Every number outside strings is written as its position in the text's list of numbers, the
// text is parsed as usual, and the positions are then replaced by the numbers' own text. A number
// JSON does not allow makes the whole text invalid, as it would for the parser.
nlohmann::json parseJsonKeepingNumbers(std::string_view text) {
    const auto invalid = nlohmann::json(nlohmann::json::value_t::discarded);
    if (!jsonDepthWithin(text) || text.find('\0') != std::string_view::npos)
        return invalid;
    std::vector<std::string_view> numbers;
    std::string positions;
    positions.reserve(text.size());
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            positions.push_back(c);
            if (c == '\\' && i + 1 < text.size())
                positions.push_back(text[++i]);
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c != '-' && !isDigit(c)) {
            inString = c == '"';
            positions.push_back(c);
            continue;
        }
        size_t end = i;
        while (end < text.size() && (isDigit(text[end]) || text[end] == '-' || text[end] == '+' ||
                                     text[end] == '.' || text[end] == 'e' || text[end] == 'E'))
            ++end;
        const std::string_view number = text.substr(i, end - i);
        if (!isJsonNumber(number))
            return invalid;
        positions += std::to_string(numbers.size());
        numbers.push_back(number);
        i = end - 1;
    }
    auto parsed = nlohmann::json::parse(positions, nullptr, false);
    if (!parsed.is_discarded())
        restoreNumbers(parsed, numbers);
    return parsed;
}

std::optional<std::string> numberText(const nlohmann::json& value) {
    if (!value.is_binary() || !value.get_binary().has_subtype() ||
        value.get_binary().subtype() != kNumberSubtype)
        return std::nullopt;
    const auto& bytes = value.get_binary();
    return std::string(bytes.begin(), bytes.end());
}

namespace {

void writeJson(const nlohmann::json& value, std::string& out) {
    if (const auto number = numberText(value)) {
        out += *number;
    } else if (value.is_object()) {
        out += '{';
        for (auto item = value.begin(); item != value.end(); ++item) {
            if (item != value.begin())
                out += ',';
            out += nlohmann::json(item.key()).dump();
            out += ':';
            writeJson(item.value(), out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        for (auto item = value.begin(); item != value.end(); ++item) {
            if (item != value.begin())
                out += ',';
            writeJson(*item, out);
        }
        out += ']';
    } else {
        out += value.dump();
    }
}

} // namespace

std::string dumpJson(const nlohmann::json& value) {
    std::string out;
    writeJson(value, out);
    return out;
}

namespace {

// Whether the database's numeric holds a number written as JSON writes it, by the database's own
// reading of numbers: an exponent below 2^30 - 1 either way, at most 16383 digits after the point
// as written (trailing zeros included) once the exponent is applied, and below 10^131072 (32768
// groups of four digits).
bool numericHolds(std::string_view number) {
    constexpr long long kMaxScale = 16383;
    constexpr long long kMaxLeadingPower = 131071;
    constexpr long long kMaxExponent = 1073741822;
    const size_t exponentAt = std::min(number.find_first_of("eE"), number.size());
    long long exponent = 0;
    if (exponentAt < number.size()) {
        size_t i = exponentAt + 1;
        const bool negative = number[i] == '-';
        if (number[i] == '-' || number[i] == '+')
            ++i;
        for (; i < number.size(); ++i)
            exponent = std::min(exponent * 10 + (number[i] - '0'), kMaxExponent + 1);
        if (negative)
            exponent = -exponent;
    }
    if (exponent > kMaxExponent || exponent < -kMaxExponent)
        return false;
    const std::string_view mantissa = number.substr(0, exponentAt);
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const auto fractionDigits =
        static_cast<long long>(point < mantissa.size() ? mantissa.size() - point - 1 : 0);
    if (fractionDigits - exponent > kMaxScale)
        return false;
    const size_t lead = mantissa.find_first_of("123456789");
    if (lead == std::string_view::npos)
        return true;
    const long long leadingPower = lead < point ? static_cast<long long>(point - lead) - 1
                                                : -static_cast<long long>(lead - point);
    return leadingPower + exponent <= kMaxLeadingPower;
}

// What in a parsed body the database cannot hold; None when it holds all of it.
BodyFault unstorable(const nlohmann::json& value) {
    if (value.is_string())
        return value.get_ref<const std::string&>().find('\0') == std::string::npos
                   ? BodyFault::None
                   : BodyFault::NulCharacter;
    if (const auto number = numberText(value))
        return numericHolds(*number) ? BodyFault::None : BodyFault::NumberOutOfRange;
    if (value.is_object()) {
        for (const auto& item : value.items()) {
            if (item.key().find('\0') != std::string::npos)
                return BodyFault::NulCharacter;
            if (const BodyFault fault = unstorable(item.value()); fault != BodyFault::None)
                return fault;
        }
    } else if (value.is_array()) {
        for (const auto& item : value) {
            if (const BodyFault fault = unstorable(item); fault != BodyFault::None)
                return fault;
        }
    }
    return BodyFault::None;
}

} // namespace

JsonBody readJsonBody(std::string_view text, BodyNumbers numbers) {
    JsonBody body{numbers == BodyNumbers::AsSent ? parseJsonKeepingNumbers(text) : parseJson(text)};
    body.fault = body.value.is_discarded() ? BodyFault::NotJson : unstorable(body.value);
    if (body.fault != BodyFault::None)
        body.value = nlohmann::json(nlohmann::json::value_t::discarded);
    return body;
}

} // namespace velmora::gateway
