#pragma once
// A minimal TrueType font built in memory: glyph 0 empty, glyph 1 a square ('A'), glyph 2 a
// composite of glyph 1 ('B'). Tests damage one field of it at a time through the offsets kept here.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine::test {

struct TinyFont {
    std::vector<unsigned char> bytes;
    std::map<std::string, uint32_t> table;  // tag → offset of the table in bytes
    uint32_t directory = 12;                 // first table record

    void put16(uint32_t at, uint32_t v) {
        bytes[at] = static_cast<unsigned char>(v >> 8);
        bytes[at + 1] = static_cast<unsigned char>(v);
    }
    void put32(uint32_t at, uint32_t v) {
        put16(at, v >> 16);
        put16(at + 2, v & 0xFFFF);
    }
    // The table record of a tag, to damage its offset (+8) or length (+12).
    uint32_t record(const std::string& tag) const {
        uint32_t i = 0;
        for (const auto& [t, offset] : table) {
            if (t == tag) return directory + 16 * i;
            ++i;
        }
        return 0;
    }
    // Offset of glyph g's outline within the file.
    uint32_t glyph(int g) const { return table.at("glyf") + (g == 1 ? 0u : 34u); }

    TinyFont() {
        auto be16 = [](std::vector<unsigned char>& v, int x) {
            v.push_back(static_cast<unsigned char>((x >> 8) & 0xFF));
            v.push_back(static_cast<unsigned char>(x & 0xFF));
        };
        std::map<std::string, std::vector<unsigned char>> t;
        auto& cmap = t["cmap"];
        for (int x : {0, 1, 3, 1, 0, 12}) be16(cmap, x);  // one record: Windows Unicode at 12
        // format 4, 2 segments: 'A'..'B' → 1..2, then the closing 0xFFFF segment.
        for (int x : {4, 32, 0, 4, 4, 1, 0, 0x42, 0xFFFF, 0, 0x41, 0xFFFF, -64, 1, 0, 0}) be16(cmap, x);
        auto& glyf = t["glyf"];
        // glyph 1: one contour of 4 points on the curve, 34 bytes
        for (int x : {1, 100, 0, 600, 700, 3, 0}) be16(glyf, x);
        for (int i = 0; i < 4; ++i) glyf.push_back(0x01);
        for (int x : {100, 500, 0, -500}) be16(glyf, x);
        for (int x : {0, 0, 700, 0}) be16(glyf, x);
        // glyph 2: glyph 1 moved by (0, 0), word offsets, 18 bytes
        for (int x : {-1, 100, 0, 600, 700, 0x0003, 1, 0, 0}) be16(glyf, x);
        auto& head = t["head"];
        head.assign(54, 0);
        head[1] = 1;                        // version 1.0
        head[12] = 0x5F, head[13] = 0x0F, head[14] = 0x3C, head[15] = 0xF5;
        head[18] = 1000 >> 8, head[19] = 1000 & 0xFF;  // units per em; short glyph locations
        auto& hhea = t["hhea"];
        for (int x : {1, 0, 800, -200, 0}) be16(hhea, x);
        hhea.resize(34, 0);
        be16(hhea, 3);  // horizontal metrics for every glyph
        auto& hmtx = t["hmtx"];
        for (int x : {500, 0, 700, 100, 700, 100}) be16(hmtx, x);
        auto& loca = t["loca"];
        for (int x : {0, 0, 34 / 2, 52 / 2}) be16(loca, x);
        auto& maxp = t["maxp"];
        for (int x : {0, 0x5000, 3}) be16(maxp, x);

        const uint32_t count = static_cast<uint32_t>(t.size());
        bytes.assign(12 + 16 * count, 0);
        put32(0, 0x00010000);
        put16(4, count);
        uint32_t i = 0;
        for (auto& [tag, data] : t) {
            while (bytes.size() % 4) bytes.push_back(0);
            const uint32_t at = 12 + 16 * i++;
            for (int k = 0; k < 4; ++k) bytes[at + static_cast<uint32_t>(k)] = static_cast<unsigned char>(tag[static_cast<size_t>(k)]);
            table[tag] = static_cast<uint32_t>(bytes.size());
            put32(at + 8, static_cast<uint32_t>(bytes.size()));
            put32(at + 12, static_cast<uint32_t>(data.size()));
            bytes.insert(bytes.end(), data.begin(), data.end());
        }
    }
};

}  // namespace engine::test
