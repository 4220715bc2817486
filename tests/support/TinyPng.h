#pragma once
// PNG files of any claimed header, for tests of the picture reader (checksums are left zero: the
// decoder does not read them).
#include <cstdint>
#include <string>

namespace engine::test {

inline std::string png(uint32_t width, uint32_t height, const std::string& data, bool with_data = true) {
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto chunk = [&](const char* type, const std::string& body) {
        return be32(static_cast<uint32_t>(body.size())) + type + body + be32(0);
    };
    std::string out = "\x89PNG\r\n\x1a\n";
    out += chunk("IHDR", be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5));
    if (with_data) out += chunk("IDAT", data);
    return out + chunk("IEND", "");
}

}  // namespace engine::test
