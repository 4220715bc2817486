/*
 * Holds the fallback number formatter and parser to the results of std::to_chars and
 * std::from_chars. Values from fixed tables and then random bit patterns go through both
 * formatters, and the two texts must match. A list of texts goes through both parsers, which must
 * agree on error code, stopping place and value. The last test joins both directions by formatting
 * floats and parsing them back. The random generators have fixed seeds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <system_error>

#include "engine/services/NumberText.h"

namespace engine::test {
namespace {

// The browser build formats numbers with the fallback; files it writes must read and diff the same
// as the desktop's, so the fallback is held to the library's output here.
template <class T>
std::string library_text(T v) {
    // Leaves ample room: a long result such as -1.7976931348623157e+308 takes 24 characters. No
    // terminating NUL is written, so the returned ptr gives the length.
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}
template <class T>
std::string fallback_text(T v) {
    char buf[64];
    const auto r = detail::fallback_format(buf, buf + sizeof buf, v);
    // EXPECT, because ASSERT returns without a value and so compiles only in void functions.
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

TEST(NumberText, FallbackWritesWhatTheLibraryWrites) {
    const double doubles[] = {0.0, -0.0, 1, -1, 0.1, 0.5, 1.5, 100, 123456, 1234567, 1e15, 1e16, 1e21, 1e22, 1e23,
                              0.001, 0.0001, 1e-5, 1.2345e-7, 5e-324, 2.2250738585072014e-308,
                              std::numeric_limits<double>::max(), 9007199254740993.0, 123456789012345680.0,
                              0.30000000000000004, 1.0 / 3, 2.0 / 3, 299792458, 6.02214076e23, -273.15,
                              std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (double v : doubles) EXPECT_EQ(fallback_text(v), library_text(v)) << library_text(v);
    // 16777217 is 2^24 + 1, which a float cannot hold; the literal becomes 16777216 and must print
    // as that.
    const float floats[] = {0.0f, -0.0f, 0.1f, 1.0f / 3, 16777216.0f, 16777217.0f, 123456789.0f, 3.4028235e38f,
                            1e-45f, 1.17549435e-38f, 1e10f, 1e-4f, 0.001f, 540.5f, -1200.25f, 1e7f, 12345678.0f,
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float v : floats) EXPECT_EQ(fallback_text(v), library_text(v)) << library_text(v);

    // Arbitrary bit patterns cover what a table misses: every exponent, odd mantissas.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // Takes bits 11 to 42, so the float's pattern is neither half of the double's.
        const uint32_t bits32 = static_cast<uint32_t>(bits >> 11);
        float f;
        std::memcpy(&f, &bits32, sizeof f);
        if (std::isfinite(d)) {
            // ASSERT ends the test at the first mismatch instead of printing thousands.
            ASSERT_EQ(fallback_text(d), library_text(d)) << library_text(d);
        }
        if (std::isfinite(f)) {
            ASSERT_EQ(fallback_text(f), library_text(f)) << library_text(f);
        }
    }
}

// "0.125" needs five characters and "0.5" three, so four separate the two outcomes.
TEST(NumberText, FallbackReportsATooSmallBuffer) {
    char buf[4];
    EXPECT_EQ(detail::fallback_format(buf, buf + sizeof buf, 0.125).ec, std::errc::value_too_large);
    EXPECT_EQ(detail::fallback_format(buf, buf + sizeof buf, 0.5).ec, std::errc());
}

TEST(NumberText, FallbackParsesWhatTheLibraryParses) {
    struct Case {
        const char* text;
    } cases[] = {{"0"}, {"-0"}, {"1.5"}, {".5"}, {"5."}, {"1e3"}, {"1E-3"}, {"1e"}, {"1e+"}, {"2.5e+2x"}, {"+1"},
                 {" 1"}, {""}, {"-"}, {"."}, {"abc"}, {"inf"}, {"-Infinity"}, {"nan"}, {"NaN(123)"}, {"infinit"},
                 {"0x1p3"}, {"1e400"}, {"-1e400"}, {"1e-400"}, {"4.9e-324"}, {"3.4028235e38"}, {"3.5e38"},
                 {"0.1000000000000000055511151231257827"}, {"123456789012345678901234567890"}};
    for (const Case& c : cases) {
        const char* first = c.text;
        const char* last = c.text + std::strlen(c.text);
        // Both start at 42 because from_chars leaves its target alone on failure: for "1e400" the
        // fallback must leave 42 too, not write infinity.
        double want_d = 42, got_d = 42;
        const auto want = std::from_chars(first, last, want_d);
        const auto got = detail::fallback_parse(first, last, got_d);
        EXPECT_EQ(got.ec, want.ec) << c.text;
        // Offsets print readably on failure. "1e" must stop at 1, since an exponent without digits
        // is not part of the number.
        EXPECT_EQ(got.ptr - first, want.ptr - first) << c.text;
        if (!std::isnan(want_d)) {
            EXPECT_EQ(got_d, want_d) << c.text;
        }

        // Float has its own range: "3.5e38" fits a double but is out of range here.
        float want_f = 42, got_f = 42;
        const auto want32 = std::from_chars(first, last, want_f);
        const auto got32 = detail::fallback_parse(first, last, got_f);
        EXPECT_EQ(got32.ec, want32.ec) << c.text;
        EXPECT_EQ(got32.ptr - first, want32.ptr - first) << c.text;
        if (!std::isnan(want_f)) {
            EXPECT_EQ(got_f, want_f) << c.text;
        }
    }
}

TEST(NumberText, WrittenNumbersReadBackExactly) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> any(-1e6f, 1e6f);
    for (int i = 0; i < 2000; ++i) {
        const float v = any(random);
        char buf[64];
        char* end = format_number(buf, buf + sizeof buf, v).ptr;
        float back = 0;
        // The parser gets the exact end of the text, as no NUL follows it.
        ASSERT_EQ(detail::fallback_parse(buf, end, back).ec, std::errc());
        ASSERT_EQ(back, v) << std::string(buf, end);
    }
}

}  // namespace
}  // namespace engine::test
