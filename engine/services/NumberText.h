#pragma once
// Floating-point numbers to and from text, as std::to_chars / std::from_chars do in their plain
// forms: the shortest text that reads back as the same value (fixed or scientific, whichever is
// shorter, fixed on a tie), and strict parsing (no leading '+', spaces or hex). The browser build's
// standard library lacks the floating-point overloads, so there the fallback below does the work;
// elsewhere the library's own.
#include <charconv>

namespace engine {

std::to_chars_result format_number(char* first, char* last, double value);
std::to_chars_result format_number(char* first, char* last, float value);
// On failure `value` is left unchanged, as with std::from_chars.
std::from_chars_result parse_number(const char* first, const char* last, double& value);
std::from_chars_result parse_number(const char* first, const char* last, float& value);

namespace detail {
// The fallback, built everywhere so tests can hold it to the library's output.
std::to_chars_result fallback_format(char* first, char* last, double value);
std::to_chars_result fallback_format(char* first, char* last, float value);
std::from_chars_result fallback_parse(const char* first, const char* last, double& value);
std::from_chars_result fallback_parse(const char* first, const char* last, float& value);
}  // namespace detail

}  // namespace engine
