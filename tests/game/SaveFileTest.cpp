// The save record's binary form: the exact bytes we write, the other encodings we read, and files
// that are damaged or hostile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/SaveFile.h"

namespace zelk::test {
namespace {

// Bytes from hex digits; spaces are ignored.
std::string hex(std::string_view digits) {
    // Digits are paired into bytes: the first of a pair waits in `nibble`, the second completes
    // the byte. "b4" gives 11 * 16 + 4 = 180.
    std::string out;
    // -1 marks that no high digit is waiting. Zero could not serve, because it is a valid digit.
    int nibble = -1;
    for (char c : digits) {
        if (c == ' ' || c == '\n') continue;
        // Or-ing in 0x20 folds capital letters to small ones, so "B4" and "b4" give the same byte.
        // Other characters are not checked, so callers must pass hex digits, spaces and newlines
        // alone.
        int v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        if (nibble < 0) nibble = v;
        else {
            out.push_back(static_cast<char>(nibble * 16 + v));
            nibble = -1;
        }
    }
    // A digit without a partner is dropped silently, so literals need an even number of digits.
    return out;
}
// A length-prefixed text as the format writes it (one length byte for these short names).
std::string text(std::string_view s) { return std::string(1, static_cast<char>(s.size())) + std::string(s); }
// Lowest byte first: 180 becomes b4 00 00 00. The cast to unsigned comes before the shift so that
// a negative value shifts in zeros.
std::string i32(int32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(static_cast<uint32_t>(v) >> (8 * i)));
    return out;
}

// The reference record for both directions. Its values are repeated by hand in typical_bytes(),
// INTS_1_TO_5, INTS_LAST and ARRAYS, so a change here must be made there too.
SaveFile typical() {
    SaveFile s;
    s.versionOnSave = "0.1.0";
    s.lastFunnelNo = 1;
    s.highestLevel = 7;
    s.totalLevelsLoaded = 9;
    s.totalScore = 180;
    s.totalRescued = 2;
    s.alienSkinsUnlocked = {true};
    s.alienSkinsClaimed = {true};
    s.chosenAlienSkin = 0;
    s.gunSkinsUnlocked = {true, true, false};
    s.gunSkinsClaimed = {true, false, false};
    s.chosenGunSkin = 1;
    s.nextReward = 2;
    s.progressToNextReward = 5;
    s.alreadyRated = false;
    return s;
}

// The order matters: the type codes in TYPES and the member values in each hand-written record
// follow it position by position. An added name also needs a new count in member_names().
const char* const NAMES[] = {"versionOnSave",     "lastFunnelNo",     "highestLevel",    "totalLevelsLoaded",
                             "totalScore",        "totalRescued",     "alienSkinsUnlocked", "alienSkinsClaimed",
                             "chosenAlienSkin",   "gunSkinsUnlocked", "gunSkinsClaimed", "chosenGunSkin",
                             "nextReward",        "progressToNextReward", "alreadyRated"};

// One type byte and four integers, 17 bytes in all. The root id sits in bytes 1 to 4, and it tells
// the reader which object is the save, wherever that object stands in the stream.
std::string header(int32_t root = 1) { return hex("00") + i32(root) + hex("ffffffff 01000000 00000000"); }
// Class records name their library by this id, so the id must match the one that follows their
// type codes. The name is 59 bytes long and so still fits the single length byte that text()
// writes.
std::string library(int32_t id = 2) {
    return hex("0c") + i32(id) + text("Zelk, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
}
// The count comes first and must equal the number of entries in NAMES, because the reader takes
// exactly that many names before it expects type codes.
std::string member_names() {
    std::string out = i32(15);
    for (const char* n : NAMES) out += text(n);
    return out;
}
// Member types: string, five Int32, two Boolean arrays, Int32, two Boolean arrays, three Int32, Boolean.
const std::string TYPES = hex("01 00 00 00 00 00 07 07 00 07 07 00 00 00 00") +
                          hex("08 08 08 08 08 01 01 08 01 01 08 08 08 01");

// Written by hand from the format's record layouts, byte by byte.
std::string typical_bytes() {
    // Ids run in order of appearance: root 1, library 2, version string 3, arrays 4 to 7. The
    // string stands inline among the values, while the arrays are only referenced there (09 and an
    // id) and follow after the object. In an array record the id is followed by the length, the
    // element type 01 and one byte per flag, so {true, true, false} ends in 01 01 01 00.
    return header() + library() +
           hex("05 01000000") + text("SaveFile") + member_names() + TYPES + hex("02000000") +
           hex("06 03000000") + text("0.1.0") +
           hex("01000000 07000000 09000000 b4000000 02000000") +
           hex("09 04000000 09 05000000") + hex("00000000") + hex("09 06000000 09 07000000") +
           hex("01000000 02000000 05000000") + hex("00") +
           hex("0f 04000000 01000000 01 01") + hex("0f 05000000 01000000 01 01") +
           hex("0f 06000000 03000000 01 01 01 00") + hex("0f 07000000 03000000 01 01 00 00") + hex("0b");
}

// Compares the whole stream, so a change in member order, id numbering or record choice fails here
// even if decode_save would still accept the result.
TEST(SaveFileFormat, WritesTheSerializersExactBytes) {
    EXPECT_EQ(encode_save(typical()), typical_bytes());
}

// Uses values the typical record lacks: an absent string, a true flag, an empty array and a
// negative number.
TEST(SaveFileFormat, ReadsBackWhatItWrites) {
    SaveFile s = typical();
    s.versionOnSave.reset();  // a null record
    s.alreadyRated = true;
    s.alienSkinsClaimed.clear();
    s.totalScore = -5;
    std::string error;
    auto back = decode_save(encode_save(s), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, s);
    // The round trip alone would also pass if writer and reader shared the same mistake. Decoding
    // the hand-written bytes ties the reader to the format itself.
    EXPECT_EQ(*decode_save(typical_bytes()), typical());
}

// -- other encodings the format allows -----------------------------------------------------------

// The typical record with its member values replaced (`values`), followed by `after`.
std::string with_values(const std::string& values, const std::string& after, const std::string& before = "") {
    // `values` must hold all 15 member values in the order of NAMES. `after` is for records
    // outside the object, such as referenced arrays. The end record is added here, so callers must
    // not supply one.
    return header() + library() + before + hex("05 01000000") + text("SaveFile") + member_names() + TYPES +
           hex("02000000") + values + after + hex("0b");
}
// The integers from lastFunnelNo to totalRescued; b4 is the score of 180.
const std::string INTS_1_TO_5 = hex("01000000 07000000 09000000 b4000000 02000000");
// The values from chosenGunSkin to progressToNextReward, then the single byte of alreadyRated.
const std::string INTS_LAST = hex("01000000 02000000 05000000") + hex("00");
// The caller chooses how the version string is encoded. The arrays are references to ids 4 to 7,
// so the records passed as `after` must define these. The zero between the two pairs is
// chosenAlienSkin.
std::string refs_values(const std::string& version) {
    return version + INTS_1_TO_5 + hex("09 04000000 09 05000000 00000000 09 06000000 09 07000000") + INTS_LAST;
}
const std::string ARRAYS = hex("0f 04000000 01000000 01 01 0f 05000000 01000000 01 01") +
                           hex("0f 06000000 03000000 01 01 01 00 0f 07000000 03000000 01 01 00 00");

// Every case describes the same state in another way and must decode to typical(). Ids may be any
// numbers (64, c8, 12c and 190 are 100 to 400) and may be referenced before they are defined.
// Nulls in an object array count as false: one boxed true followed by a null run of 2 gives {true,
// false, false}.
TEST(SaveFileFormat, ReadsOtherEncodings) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::string version_inline = hex("06 03000000") + text("0.1.0");
    const Case cases[] = {
        {"a referenced string after the root",
         with_values(refs_values(hex("09 03000000")), ARRAYS + hex("06 03000000") + text("0.1.0"))},
        {"arrays in reverse order and with other ids",
         with_values(version_inline + INTS_1_TO_5 + hex("09 64000000 09 c8000000 00000000 09 2c010000 09 90010000") +
                         INTS_LAST,
                     hex("0f 90010000 03000000 01 01 00 00 0f 2c010000 03000000 01 01 01 00") +
                         hex("0f c8000000 01000000 01 01 0f 64000000 01000000 01 01"))},
        {"general arrays, one of them with an offset",
         with_values(refs_values(version_inline),
                     hex("07 04000000 00 01000000 01000000 00 01 01") + hex("07 05000000 03 01000000 01000000 00000000 00 01 01") +
                         hex("0f 06000000 03000000 01 01 01 00") + hex("0f 07000000 03000000 01 01 00 00"))},
        {"object arrays of boxed flags and null runs",
         with_values(refs_values(version_inline),
                     hex("10 04000000 01000000 08 01 01") + hex("10 05000000 01000000 08 01 01") +
                         hex("10 06000000 03000000 08 01 01 08 01 01 0a") +
                         hex("10 07000000 03000000 08 01 01 0d 02"))},
        {"an inline array as a member value",
         with_values(version_inline + INTS_1_TO_5 + hex("0f 04000000 01000000 01 01 09 05000000 00000000") +
                         hex("09 06000000 09 07000000") + INTS_LAST,
                     hex("0f 05000000 01000000 01 01 0f 06000000 03000000 01 01 01 00 0f 07000000 03000000 01 01 00 00"))},
        {"the library declared twice over, the root after another object",
         header(9) + library() + hex("0f 04000000 01000000 01 01") + library(5) + hex("05 09000000") + text("SaveFile") +
             member_names() + TYPES + hex("05000000") + refs_values(version_inline) +
             hex("0f 05000000 01000000 01 01 0f 06000000 03000000 01 01 01 00 0f 07000000 03000000 01 01 00 00") + hex("0b")},
    };
    for (const Case& c : cases) {
        std::string error;
        auto save = decode_save(c.bytes, &error);
        // Stops at the first case that fails to decode, since the next line dereferences the
        // result.
        ASSERT_TRUE(save) << c.what << ": " << error;
        EXPECT_EQ(*save, typical()) << c.what;
    }
}

// A record of type 01 carries only its own id and the id of an earlier object, whose names and
// types it borrows. The reader must therefore keep the metadata of each class record it has
// passed, even if that object is not the root.
TEST(SaveFileFormat, ReadsClassMetadataByReferenceAndUntypedMembers) {
    // A first SaveFile (id 1) gives the metadata; the root (id 8) reuses it.
    std::string first = encode_save(SaveFile{});
    // The new header keeps byte 0, puts root id 8 into bytes 1 to 4 and resumes at byte 5. Object
    // 1 stays in the stream with default values, so picking it instead of object 8 would fail the
    // comparison.
    first = first.substr(0, first.size() - 1);  // without its end record
    // The first record's arrays took ids 3 to 6; the root points at new ones.
    std::string bytes = first.substr(0, 1) + i32(8) + first.substr(5) + hex("01 08000000 01000000") + hex("06 0a000000") +
            text("0.1.0") + INTS_1_TO_5 + hex("09 14000000 09 15000000 00000000 09 16000000 09 17000000") + INTS_LAST +
            hex("0f 14000000 01000000 01 01 0f 15000000 01000000 01 01") +
            hex("0f 16000000 03000000 01 01 01 00 0f 17000000 03000000 01 01 00 00") + hex("0b");
    std::string error;
    auto save = decode_save(bytes, &error);
    ASSERT_TRUE(save) << error;
    EXPECT_EQ(*save, typical());

    // Untyped members: every value is a record of its own. Members we do not know are skipped.
    std::string untyped = header() + library() + hex("03 01000000") + text("SaveFile") + i32(3) + text("totalScore") +
                          text("somethingNew") + text("alreadyRated") + hex("02000000") + hex("08 08 2a000000") +
                          hex("08 06 0000000000000000") + hex("08 01 01") + hex("0b");
    // The unknown member holds an eight-byte number. The reader has to consume its full width, or
    // alreadyRated behind it would be read from the wrong place.
    save = decode_save(untyped, &error);
    ASSERT_TRUE(save) << error;
    EXPECT_EQ(save->totalScore, 42);
    EXPECT_TRUE(save->alreadyRated);
    EXPECT_TRUE(save->gunSkinsUnlocked.empty());  // missing arrays read as empty
}

// -- damaged and hostile files --------------------------------------------------------------------

TEST(SaveFileFormat, RejectsEveryTruncation) {
    // Cuts at every length from 0 to one byte short of the whole. The longest cut lacks only the
    // end record, so a complete object without that record must be refused as well.
    const std::string whole = typical_bytes();
    for (size_t n = 0; n < whole.size(); ++n) {
        std::string error;
        EXPECT_FALSE(decode_save(std::string_view(whole).substr(0, n), &error)) << "cut at " << n;
        EXPECT_FALSE(error.empty());
    }
}

// Each case breaks one rule and names part of the message it must cause. Counts and lengths such
// as ffffff7f (2147483647) have to be measured against the file size, not taken at their word. A
// second object with id 4 is an error even when it is an empty array.
TEST(SaveFileFormat, RejectsMalformedFiles) {
    const std::string version_inline = hex("06 03000000") + text("0.1.0");
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    std::string wrong_class = typical_bytes();
    // The replacement has the same length, so the length byte before the name stays right and only
    // the class name is wrong.
    wrong_class.replace(wrong_class.find("SaveFile"), 8, "SaveFilf");
    std::string bad_bool = typical_bytes();
    // The last byte is the end record; the one before it is the final flag of gunSkinsClaimed.
    bad_bool[bad_bool.size() - 2] = 2;
    const Case cases[] = {
        {"empty", "", "file ends early"},
        {"not a stream", "PNG\x89 hello", "no stream header"},
        {"another format version", hex("00 01000000 ffffffff 02000000 00000000 0b"), "format version 2.0"},
        {"an unknown record", header() + hex("63"), "unexpected record 99"},
        {"bytes after the end", typical_bytes() + "x", "bytes after the end record"},
        {"no root", header(3) + hex("0b"), "root object 3 is missing"},
        {"another class at the root", wrong_class, "not a SaveFile"},
        {"a huge member count", header() + library() + hex("05 01000000") + text("SaveFile") + hex("ffffff7f"),
         "member count larger than the file"},
        {"a negative array length", with_values(refs_values(version_inline), hex("0f 04000000 ffffffff 01")),
         "negative array length"},
        {"a huge array length", with_values(refs_values(version_inline), hex("0f 04000000 ffffff7f 01 01")),
         "array length larger than the file"},
        {"a huge string", header() + library() + hex("06 05000000 ffffffff0f"), "string longer than"},
        {"an endless length prefix", header() + library() + hex("06 05000000 ffffffffffff"), "string length too long"},
        {"a dangling reference", with_values(refs_values(version_inline), ""), "reference to missing object 4"},
        {"a duplicate id", with_values(refs_values(version_inline), ARRAYS + hex("0f 04000000 00000000 01")),
         "object id 4 used twice"},
        {"a string reusing the root's id", with_values(refs_values(hex("06 01000000") + text("x")), ARRAYS),
         "object id 1 used twice"},
        {"an undeclared library", header() + hex("05 01000000") + text("SaveFile") + member_names() + TYPES + hex("07000000"),
         "undeclared library 7"},
        {"metadata of an unknown object", header() + library() + hex("01 01000000 2a000000"),
         "class metadata of unknown object 42"},
        {"a nested object", with_values(hex("05 09000000"), ""), "holds a nested object"},
        {"an array of integers for flags", with_values(refs_values(version_inline), hex("0f 04000000 01000000 08 01000000")),
         "not flags"},
        {"a two-dimensional array", with_values(refs_values(version_inline), hex("07 04000000 02 02000000 01000000 01000000 00 01 01")),
         "one-dimensional"},
        {"a null run past the end", with_values(refs_values(version_inline), hex("10 04000000 01000000 0d 05")),
         "null run past the array's end"},
        {"a flag that is not 0 or 1", bad_bool, "boolean value 2"},
        {"a member of the wrong type", header() + library() + hex("03 01000000") + text("SaveFile") + i32(1) +
                                           text("totalScore") + hex("02000000 08 01 01 0b"),
         "totalScore is not a 32-bit integer"},
        {"a member given twice", header() + library() + hex("03 01000000") + text("SaveFile") + i32(2) +
                                     text("totalScore") + text("totalScore") + hex("02000000 08 08 01000000 08 08 02000000 0b"),
         "given twice"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(decode_save(c.bytes, &error)) << c.what;
        // Checking the text as well shows that the file was refused for the intended reason and
        // not for some earlier error.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
}  // namespace zelk::test
