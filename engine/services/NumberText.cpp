/*
 * Formats and parses floating-point numbers by one of two routes, fixed at compile time. Where the
 * standard library announces the conversions, the public functions hand over to it; otherwise they
 * go to the templates here, which build on printf and strtod. Formatting searches for the shortest
 * digits that read back, then lays them out in fixed or scientific form. Parsing finds the end of
 * the number by its own scan and only then converts that stretch.
 */
#include "engine/services/NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>
#include <system_error>

namespace engine {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define ZELK_LIBRARY_FLOAT_CHARS 1
#endif

namespace detail {

namespace {

// Converts straight to T: going through double for a float would round twice and could land on a
// neighbouring value.
template <class T>
T read_back(const char* text) {
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

// All or nothing: if the text does not fit, the buffer is untouched. No terminating zero is
// written.
std::to_chars_result put(char* first, char* last, const std::string& text) {
    if (last - first < static_cast<std::ptrdiff_t>(text.size())) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

template <class T>
std::to_chars_result format(char* first, char* last, T value) {
    std::string out;
    // signbit, not a comparison, so -0.0 keeps its sign and gives "-0".
    if (std::signbit(value)) out += '-';
    if (std::isnan(value)) return put(first, last, out + "nan");
    if (std::isinf(value)) return put(first, last, out + "inf");
    if (value == 0) return put(first, last, out + "0");
    const double magnitude = std::fabs(static_cast<double>(value));

    // The fewest significant digits that read back exactly: "d.ddde±XX" from printf.
    char sci[48];
    // 9 and 17 significant digits are enough to identify any float and double, so the search below
    // succeeds on its last pass at the latest; precision counts only the digits after the point,
    // hence one less.
    constexpr int kMaxDigits = std::is_same_v<T, float> ? 9 : 17;
    for (int precision = 0; precision < kMaxDigits; ++precision) {
        std::snprintf(sci, sizeof sci, "%.*e", precision, magnitude);
        if (read_back<T>(sci) == static_cast<T>(magnitude)) break;
    }
    // For 1234.5 the search ends at "1.2345e+03", which gives digits "12345" and exponent 3; the
    // fixed form then puts the point after exponent + 1 = 4 digits.
    std::string digits;
    const char* p = sci;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = static_cast<int>(digits.size());

    // Scientific as printf writes it: at least two exponent digits.
    std::string scientific = digits.substr(0, 1);
    if (n > 1) scientific += "." + digits.substr(1);
    char exp_text[16];
    std::snprintf(exp_text, sizeof exp_text, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    scientific += exp_text;

    std::string fixed;
    // 0.00025 has digits "25" and exponent -4, so three zeros follow the point.
    if (exponent < 0) {
        fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else if (exponent + 1 >= n) {
        // An integer: of the texts this long the nearest to the value is its exact integer.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", magnitude);
        fixed = whole;
    } else {
        fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." + digits.substr(static_cast<size_t>(exponent + 1));
    }
    // 10000 ties with "1e+04" at five characters and stays fixed; 100000 loses to "1e+05".
    return put(first, last, out + (fixed.size() <= scientific.size() ? fixed : scientific));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Setting bit 0x20 folds case, so word must be lower case. It tests a prefix only; what follows is
// the caller's concern.
bool matches_word(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p)
        if (p == last || (*p | 0x20) != *word) return false;
    return true;
}

template <class T>
std::from_chars_result parse(const char* first, const char* last, T& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    const char* end = nullptr;
    // The longer word goes first, as "inf" would match it too and leave "inity" unread.
    if (matches_word(p, last, "infinity")) {
        end = p + 8;
    } else if (matches_word(p, last, "inf") || matches_word(p, last, "nan")) {
        end = p + 3;
        // "nan(chars)" as strtod takes it.
        if (matches_word(p, last, "nan") && end != last && *end == '(') {
            const char* q = end + 1;
            while (q != last && (is_digit(*q) || std::isalpha(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
            if (q != last && *q == ')') end = q + 1;
        }
    } else {
        const char* q = p;
        bool any = false;
        while (q != last && is_digit(*q)) ++q, any = true;
        if (q != last && *q == '.') {
            ++q;
            while (q != last && is_digit(*q)) ++q, any = true;
        }
        if (!any) return {first, std::errc::invalid_argument};
        end = q;
        if (q != last && (*q == 'e' || *q == 'E')) {
            const char* r = q + 1;
            if (r != last && (*r == '+' || *r == '-')) ++r;
            // An exponent without digits is not part of the number: "1e+" gives 1 and leaves "e+".
            if (r != last && is_digit(*r)) {
                while (r != last && is_digit(*r)) ++r;
                end = r;
            }
        }
    }
    // strtod needs a terminated string, and the copy also stops it from taking more than the scan
    // allowed, such as the rest of "0x10".
    const std::string text(first, end);
    errno = 0;
    const T parsed = read_back<T>(text.c_str());
    // ERANGE may also come with a usable subnormal result, so only infinity and zero count as
    // failures; value then stays as it was.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {end, std::errc::result_out_of_range};
    value = parsed;
    return {end, std::errc()};
}

}  // namespace

std::to_chars_result fallback_format(char* first, char* last, double value) { return format(first, last, value); }
std::to_chars_result fallback_format(char* first, char* last, float value) { return format(first, last, value); }
std::from_chars_result fallback_parse(const char* first, const char* last, double& value) {
    return parse(first, last, value);
}
std::from_chars_result fallback_parse(const char* first, const char* last, float& value) {
    return parse(first, last, value);
}

}  // namespace detail

#ifdef ZELK_LIBRARY_FLOAT_CHARS
std::to_chars_result format_number(char* first, char* last, double value) { return std::to_chars(first, last, value); }
std::to_chars_result format_number(char* first, char* last, float value) { return std::to_chars(first, last, value); }
std::from_chars_result parse_number(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result parse_number(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
#else
std::to_chars_result format_number(char* first, char* last, double value) {
    return detail::fallback_format(first, last, value);
}
std::to_chars_result format_number(char* first, char* last, float value) {
    return detail::fallback_format(first, last, value);
}
std::from_chars_result parse_number(const char* first, const char* last, double& value) {
    return detail::fallback_parse(first, last, value);
}
std::from_chars_result parse_number(const char* first, const char* last, float& value) {
    return detail::fallback_parse(first, last, value);
}
#endif

}  // namespace engine
