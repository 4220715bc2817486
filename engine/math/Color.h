#pragma once
// Linear float RGBA, each channel nominally in [0, 1] (not clamped, so HDR values pass through).
// Equality (== / !=) is approximate: the squared difference over all four channels is below
// 1e-10, as for vectors.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/math/Scalar.h"

namespace engine {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 1, 0, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    static constexpr Color from_rgba8(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8,
                                      std::uint8_t a8 = 255) {
        return {r8 / 255.0f, g8 / 255.0f, b8 / 255.0f, a8 / 255.0f};
    }
    // "#RRGGBB" or "#RRGGBBAA", hex digits in either case; nullopt for anything else.
    static constexpr std::optional<Color> from_hex(std::string_view text);
};

// Arithmetic acts on all four channels, alpha included.
constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
constexpr Color operator*(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
constexpr Color operator*(float s, Color c) { return c * s; }

// t is clamped to [0, 1].
constexpr Color lerp_unclamped(Color x, Color y, float t) { return x + (y - x) * t; }
constexpr Color lerp(Color x, Color y, float t) { return lerp_unclamped(x, y, clamp01(t)); }

constexpr bool operator==(Color x, Color y) {
    const Color d = x - y;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
}
constexpr bool operator!=(Color x, Color y) { return !(x == y); }

constexpr std::optional<Color> Color::from_hex(std::string_view text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        std::uint8_t& byte = bytes[(i - 1) / 2];
        byte = static_cast<std::uint8_t>((i % 2 == 1 ? 0 : byte * 16) + digit);
    }
    return from_rgba8(bytes[0], bytes[1], bytes[2], bytes[3]);
}

}  // namespace engine
