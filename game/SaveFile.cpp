/*
 * Writes a SaveFile as a stream of tagged binary records and reads such a stream back. encode_save
 * emits one fixed layout: header, library, the root class with its member values, then the flag
 * arrays those members refer to by object id. decode_save accepts more layouts and works in two
 * phases, because a reference may stand before its object: Parser::parse collects objects and
 * class metadata, then build() finds the root, matches members by name and resolves the
 * references. MEMBER_NAMES, KINDS, int_member and flags_member share one member index and have to
 * change together. Malformed input is thrown as Failure and turned into an empty result in
 * decode_save.
 */
#include "game/SaveFile.h"

#include <array>
#include <cstring>
#include <map>
#include <variant>

namespace zelk {

// The position is the member index used by KINDS and the member lookups, and the order in which
// encode_save writes. The reader goes by name, so a file may order its members differently but has
// to spell them exactly like this.
const char* const SaveFile::MEMBER_NAMES[SaveFile::MEMBER_COUNT] = {
    "versionOnSave",     "lastFunnelNo",      "highestLevel",      "totalLevelsLoaded", "totalScore",
    "totalRescued",      "alienSkinsUnlocked", "alienSkinsClaimed", "chosenAlienSkin",  "gunSkinsUnlocked",
    "gunSkinsClaimed",   "chosenGunSkin",     "nextReward",        "progressToNextReward", "alreadyRated"};

namespace {

// Record kinds of the format.
enum Record : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

// Tells how a member or array element is stored. class_record refuses type bytes above
// BtPrimitiveArray, so that one has to remain the highest.
enum BinaryType : uint8_t {
    BtPrimitive = 0,
    BtString = 1,
    BtObject = 2,
    BtSystemClass = 3,
    BtClass = 4,
    BtObjectArray = 5,
    BtStringArray = 6,
    BtPrimitiveArray = 7,
};

// The numbers are part of the format; 4 is not assigned. PNull and PString have no raw value here:
// Reader::primitive refuses them.
enum Primitive : uint8_t {
    PBoolean = 1,
    PByte = 2,
    PChar = 3,
    PDecimal = 5,
    PDouble = 6,
    PInt16 = 7,
    PInt32 = 8,
    PInt64 = 9,
    PSByte = 10,
    PSingle = 11,
    PTimeSpan = 12,
    PDateTime = 13,
    PUInt16 = 14,
    PUInt32 = 15,
    PUInt64 = 16,
    PNull = 17,
    PString = 18,
};

// ---- writing -------------------------------------------------------------------------------------

struct Writer {
    std::string out;
    void u8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    void i32(int32_t v) {
        auto u = static_cast<uint32_t>(v);
        // Lowest byte first. The unsigned copy makes the shifts well defined for negative values:
        // 1 becomes 01 00 00 00 and -1 becomes FF FF FF FF.
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(u >> (8 * i)));
    }
    void str(std::string_view s) {  // length as 7-bit groups, then UTF-8
        auto n = static_cast<uint32_t>(s.size());
        do {
            // The low seven bits go first, and the top bit marks that more follow: a length of 300
            // is written as AC 02. The loop body runs at least once, so an empty string still gets
            // its one length byte.
            uint8_t b = n & 0x7f;
            n >>= 7;
            u8(n ? (b | 0x80) : b);
        } while (n);
        out.append(s);
    }
};

// Member kinds of the record, in member order.
enum class Kind { String, Int, Flags, Bool };
// Has to agree with the cases of int_member and flags_member: an index marked Int or Flags here
// without a case there would make the callers dereference null.
constexpr std::array<Kind, SaveFile::MEMBER_COUNT> KINDS = {
    Kind::String, Kind::Int, Kind::Int,   Kind::Int, Kind::Int, Kind::Int, Kind::Flags, Kind::Flags,
    Kind::Int,    Kind::Flags, Kind::Flags, Kind::Int, Kind::Int, Kind::Int, Kind::Bool};

// One template serves both directions: encode_save reads through a const save, build() writes
// through a mutable one. Other indexes give null, and the callers do not test for it, so call it
// only where KINDS says Int.
template <class S>  // SaveFile or const SaveFile
auto* int_member(S& s, int i) {
    using P = decltype(&s.lastFunnelNo);
    switch (i) {
        case 1: return &s.lastFunnelNo;
        case 2: return &s.highestLevel;
        case 3: return &s.totalLevelsLoaded;
        case 4: return &s.totalScore;
        case 5: return &s.totalRescued;
        case 8: return &s.chosenAlienSkin;
        case 11: return &s.chosenGunSkin;
        case 12: return &s.nextReward;
        case 13: return &s.progressToNextReward;
        default: return P{};
    }
}

// The counterpart of int_member for the flag arrays, under the same condition: KINDS has to say
// Flags for the index.
template <class S>
auto* flags_member(S& s, int i) {
    using P = decltype(&s.gunSkinsClaimed);
    switch (i) {
        case 6: return &s.alienSkinsUnlocked;
        case 7: return &s.alienSkinsClaimed;
        case 9: return &s.gunSkinsUnlocked;
        case 10: return &s.gunSkinsClaimed;
        default: return P{};
    }
}

}  // namespace

std::string encode_save(const SaveFile& save) {
    // Object ids as the serializer hands them out: 1 the root, 2 the library, then each string and
    // array in member order.
    Writer w;
    w.u8(SerializedStreamHeader);
    // The header names object 1 as the root, followed by a header id of -1 and format version 1.0,
    // the one version parse() accepts.
    w.i32(1);
    w.i32(-1);
    w.i32(1);
    w.i32(0);
    // The library has to be declared before the class that names it, or check_library refuses the
    // file when it is read back.
    w.u8(BinaryLibrary);
    w.i32(2);
    w.str(SaveFile::LIBRARY);
    w.u8(ClassWithMembersAndTypes);
    w.i32(1);
    w.str(SaveFile::CLASS);
    w.i32(SaveFile::MEMBER_COUNT);
    for (const char* name : SaveFile::MEMBER_NAMES) w.str(name);
    // All type bytes come first, then the extra type information in the same member order. Strings
    // need no extra byte, so the second loop writes nothing for them.
    for (Kind k : KINDS) w.u8(k == Kind::String ? BtString : k == Kind::Flags ? BtPrimitiveArray : BtPrimitive);
    for (Kind k : KINDS) {
        if (k == Kind::Int) w.u8(PInt32);
        if (k == Kind::Flags || k == Kind::Bool) w.u8(PBoolean);
    }
    // Closes the class description with the id of the library declared above; the member values
    // follow directly.
    w.i32(2);

    // Ids 1 and 2 are taken. With a version text the string gets 3 and the arrays 4 to 7; without
    // one no id is used up and the arrays get 3 to 6.
    int32_t next_id = 3;
    // Holds pointers into the caller's save, which stays alive for the whole call, so the flags
    // are not copied.
    std::vector<std::pair<int32_t, const std::vector<bool>*>> arrays;
    for (int i = 0; i < SaveFile::MEMBER_COUNT; ++i) {
        switch (KINDS[i]) {
            case Kind::String:
                if (save.versionOnSave) {
                    w.u8(BinaryObjectString);
                    w.i32(next_id++);
                    w.str(*save.versionOnSave);
                } else {
                    w.u8(ObjectNull);
                }
                break;
            // Members typed as primitive stand as bare values with no record byte before them; the
            // type list above tells the reader what to expect.
            case Kind::Int: w.i32(*int_member(save, i)); break;
            case Kind::Flags:
                w.u8(MemberReference);
                // The member holds just the id. The array itself follows after the last member
                // value, under this same id.
                w.i32(next_id);
                arrays.emplace_back(next_id++, flags_member(save, i));
                break;
            case Kind::Bool: w.u8(save.alreadyRated ? 1 : 0); break;
        }
    }
    for (const auto& [id, flags] : arrays) {
        w.u8(ArraySinglePrimitive);
        w.i32(id);
        w.i32(static_cast<int32_t>(flags->size()));
        w.u8(PBoolean);
        for (bool b : *flags) w.u8(b ? 1 : 0);
    }
    w.u8(MessageEnd);
    // A member of a local object is not moved on return by itself, so the move saves a copy of the
    // whole text.
    return std::move(w.out);
}

// ---- reading -------------------------------------------------------------------------------------

namespace {

// Largest accepted string in bytes, 1048576, applied even when the file does hold that many.
constexpr uint32_t MAX_STRING = 1u << 20;

// Carries the error text from the depth of the parser to decode_save, which catches it there.
struct Failure {
    std::string what;
};

// A cursor over the caller's bytes, which it does not own. Every read checks need() before it
// moves, so pos never passes the end and left() cannot wrap around.
struct Reader {
    std::string_view bytes;
    size_t pos = 0;

    size_t left() const { return bytes.size() - pos; }
    // Marked as not returning so that functions with a result can end in a call to it, as
    // primitive() and binary_array() do.
    [[noreturn]] void fail(const std::string& what) const {
        throw Failure{what + " at byte " + std::to_string(pos)};
    }
    void need(size_t n) const {
        // Compares with what is left instead of adding n to pos, so a huge n cannot overflow the
        // sum.
        if (left() < n) fail("file ends early");
    }
    uint8_t u8() {
        need(1);
        return static_cast<uint8_t>(bytes[pos++]);
    }
    uint8_t peek() const {
        need(1);
        return static_cast<uint8_t>(bytes[pos]);
    }
    uint64_t le(int n) {
        need(static_cast<size_t>(n));
        uint64_t v = 0;
        // The first byte is the lowest: 2C 01 00 00 reads as 44 + 256 = 300. The result has room
        // for n up to 8; n = 0 reads nothing and gives 0.
        for (int i = 0; i < n; ++i) v |= uint64_t(static_cast<uint8_t>(bytes[pos + i])) << (8 * i);
        pos += static_cast<size_t>(n);
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(static_cast<uint32_t>(le(4))); }
    // A count of items of at least `min_size` bytes each, checked against what is left.
    int32_t count(const char* what, size_t min_size) {
        int32_t n = i32();
        if (n < 0) fail(std::string("negative ") + what);
        // Multiplied in 64 bits so the product cannot overflow. Callers reserve memory by this
        // count, so a corrupt length has to fail here, before anything is allocated.
        if (static_cast<uint64_t>(n) * min_size > left()) fail(std::string(what) + " larger than the file");
        return n;
    }
    std::string str() {
        uint32_t n = 0;
        for (int shift = 0;; shift += 7) {
            // Allows five groups at most, with shifts 0 to 28, so a run of bytes with the top bit
            // set cannot go on without end. AC 02 gives 44 + (2 << 7) = 300.
            if (shift > 28) fail("string length too long");
            uint8_t b = u8();
            n |= uint32_t(b & 0x7f) << shift;
            if (!(b & 0x80)) break;
        }
        if (n > MAX_STRING) fail("string longer than " + std::to_string(MAX_STRING) + " bytes");
        // Needed before substr, which would quietly return a shorter string at the end of the
        // data.
        need(n);
        std::string s(bytes.substr(pos, n));
        pos += n;
        return s;
    }
    // A primitive value; only booleans and 32-bit integers are kept, the rest is skipped.
    std::variant<std::monostate, bool, int32_t> primitive(uint8_t type) {
        switch (type) {
            case PBoolean: {
                uint8_t b = u8();
                if (b > 1) fail("boolean value " + std::to_string(b));
                return b == 1;
            }
            case PInt32: return i32();
            case PByte:
            // A skipped value still has to use up its exact width, because the next one starts
            // right behind it. The empty result later fails in build() if the member is one that
            // SaveFile knows, and is ignored otherwise.
            case PSByte: le(1); return {};
            case PInt16:
            case PUInt16: le(2); return {};
            case PSingle:
            case PUInt32: le(4); return {};
            case PDouble:
            case PInt64:
            case PUInt64:
            case PTimeSpan:
            case PDateTime: le(8); return {};
            // Decimals are stored as text with a length prefix, so reading a string skips them.
            case PDecimal: str(); return {};
            case PChar: {  // one UTF-8 character
                uint8_t lead = u8();
                // The lead byte tells how many bytes follow: C3 means one, E2 two, F0 three. A
                // byte from 80 to BF cannot start a character and is refused.
                int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
                if (extra < 0) fail("bad character value");
                le(extra);
                return {};
            }
            default: fail("unknown primitive type " + std::to_string(type));
        }
    }
};

// The layout of one class, shared by all objects that refer to it. members and, when filled, types
// and primitive run in parallel by index.
struct ClassMeta {
    std::string name;
    std::vector<std::string> members;
    std::vector<uint8_t> types;      // empty: untyped (each value is a record)
    std::vector<uint8_t> primitive;  // per member, the primitive type where there is one
};

// Just an id: the object may come later in the file, so it is looked up in build() and not while
// reading.
struct Ref {
    int32_t id;
};
// Kept apart from the empty value: a null is valid for the text and the flag arrays, whereas the
// empty value stands for something read but not kept.
struct Null {};
using Flags = std::vector<bool>;
// A member value as read: nothing kept, a null, a primitive, a string, a reference, or flags inline.
using Value = std::variant<std::monostate, Null, bool, int32_t, std::string, Ref, Flags>;

struct Object {
    // For a class object this is an index into Parser::metas and not a pointer, so it stays valid
    // while that vector grows.
    std::variant<std::string, Flags, int /*class meta index*/, std::monostate> what;
    std::vector<Value> values;  // class members
};

struct Parser {
    Reader in;
    std::vector<ClassMeta> metas;
    std::map<int32_t, size_t> meta_by_object;  // object id -> its class metadata
    std::map<int32_t, Object> objects;
    std::map<int32_t, bool> libraries;

    void add_object(int32_t id, Object o) {
        if (id == 0) in.fail("object id 0");
        // emplace leaves an existing entry alone and reports it, so a second object with the same
        // id is an error and does not replace the first.
        if (!objects.emplace(id, std::move(o)).second) in.fail("object id " + std::to_string(id) + " used twice");
    }
    void library() {
        int32_t id = in.i32();
        // The library name is read only to get past it; the id alone is remembered.
        in.str();
        if (!libraries.emplace(id, true).second) in.fail("library id " + std::to_string(id) + " used twice");
    }
    void check_library(int32_t id) {
        if (!libraries.count(id)) in.fail("class of undeclared library " + std::to_string(id));
    }

    Flags primitive_flags(int32_t length, uint8_t type) {
        if (type != PBoolean) in.fail("array of primitive type " + std::to_string(type) + ", not flags");
        Flags f;
        f.reserve(static_cast<size_t>(length));
        for (int32_t i = 0; i < length; ++i) f.push_back(std::get<bool>(in.primitive(PBoolean)));
        return f;
    }
    // Elements of an object array: boolean values or nulls (false).
    Flags object_flags(int32_t length) {
        Flags f;
        f.reserve(static_cast<size_t>(length));
        // Counts by the size reached, because one record can add many elements at once. A null run
        // of 0 adds nothing but still uses up bytes, so the loop ends at the latest with the file.
        while (static_cast<int32_t>(f.size()) < length) {
            uint8_t r = in.u8();
            if (r == MemberPrimitiveTyped) {
                auto v = in.primitive(in.u8());
                if (!std::holds_alternative<bool>(v)) in.fail("array element is not a flag");
                f.push_back(std::get<bool>(v));
            } else if (r == ObjectNull || r == ObjectNullMultiple256 || r == ObjectNullMultiple) {
                // The three null records differ only in how the run length is stored: none for a
                // single null, one byte, or a 32-bit integer.
                int32_t n = r == ObjectNull ? 1 : r == ObjectNullMultiple256 ? in.u8() : in.i32();
                // Checked against the room left before inserting: with 3 of 5 elements read, a run
                // of 2 fits and a run of 3 fails.
                if (n < 0 || n > length - static_cast<int32_t>(f.size())) in.fail("null run past the array's end");
                f.insert(f.end(), static_cast<size_t>(n), false);
            } else {
                in.fail("array element record " + std::to_string(r) + " is not a flag");
            }
        }
        return f;
    }
    // Array records whose id is read already.
    Flags single_primitive() {
        // Each boolean takes one byte, so a length above the bytes left is refused before the
        // flags are reserved.
        int32_t length = in.count("array length", 1);
        return primitive_flags(length, in.u8());
    }
    Flags binary_array() {
        uint8_t shape = in.u8();
        int32_t rank = in.i32();
        // With one dimension there is exactly one length to read. Shape 3 carries one more number
        // after it, which is read and dropped.
        if (rank != 1 || (shape != 0 && shape != 3)) in.fail("only one-dimensional arrays hold flags");
        int32_t length = in.count("array length", 1);
        if (shape == 3) in.i32();  // lower bound
        uint8_t type = in.u8();
        // Primitive elements have one more byte naming their type before the data; object elements
        // start at once, each with a record byte of its own.
        if (type == BtPrimitive) return primitive_flags(length, in.u8());
        if (type == BtObject) return object_flags(length);
        in.fail("array element type " + std::to_string(type) + " holds no flags");
    }

    // One member value: a raw primitive when typed so, else a record.
    Value member(const ClassMeta& meta, size_t i) {
        // Untyped classes leave types empty, so their primitives come as MemberPrimitiveTyped
        // records and take the loop below.
        if (!meta.types.empty() && meta.types[i] == BtPrimitive) {
            auto v = in.primitive(meta.primitive[i]);
            if (auto* b = std::get_if<bool>(&v)) return *b;
            if (auto* n = std::get_if<int32_t>(&v)) return *n;
            return {};
        }
        // Loops only for library records, which may stand before the value without being one;
        // every other record returns or fails.
        for (;;) {
            uint8_t r = in.u8();
            switch (r) {
                case BinaryLibrary: library(); continue;
                case BinaryObjectString: {
                    int32_t id = in.i32();
                    std::string s = in.str();
                    // Stored under its id as well as returned, because a later member may refer to
                    // the same string. Arrays given in place are treated alike.
                    add_object(id, Object{s, {}});
                    return s;
                }
                // The id is not checked here, since the object it names may not have been read
                // yet.
                case MemberReference: return Ref{in.i32()};
                case ObjectNull: return Null{};
                case MemberPrimitiveTyped: {
                    auto v = in.primitive(in.u8());
                    if (auto* b = std::get_if<bool>(&v)) return *b;
                    if (auto* n = std::get_if<int32_t>(&v)) return *n;
                    return {};
                }
                case ArraySinglePrimitive: {
                    int32_t id = in.i32();
                    Flags f = single_primitive();
                    add_object(id, Object{f, {}});
                    return f;
                }
                case BinaryArray: {
                    int32_t id = in.i32();
                    Flags f = binary_array();
                    add_object(id, Object{f, {}});
                    return f;
                }
                // Refused with the member's name. So member() never starts another class, and
                // metas does not grow while class_values holds a reference into it.
                case ClassWithId:
                case SystemClassWithMembers:
                case ClassWithMembers:
                case SystemClassWithMembersAndTypes:
                case ClassWithMembersAndTypes:
                case ArraySingleObject:
                case ArraySingleString: in.fail("member " + meta.members[i] + " holds a nested object");
                default: in.fail("record " + std::to_string(r) + " where a member value belongs");
            }
        }
    }

    void class_values(int32_t id, size_t meta_index) {
        // Tested before the values are read, so a reused id does not overwrite a metadata entry.
        // add_object tests again at the end, as a string or array among the members may have taken
        // the id meanwhile.
        if (meta_by_object.count(id) || objects.count(id)) in.fail("object id " + std::to_string(id) + " used twice");
        meta_by_object[id] = meta_index;
        Object o{static_cast<int>(meta_index), {}};
        const ClassMeta& meta = metas[meta_index];
        o.values.reserve(meta.members.size());
        // Exactly one value is stored per member, even one that is not kept, because build() pairs
        // names and values by index.
        for (size_t i = 0; i < meta.members.size(); ++i) o.values.push_back(member(metas[meta_index], i));
        add_object(id, std::move(o));
    }

    // A class record of metadata of its own; `typed` and `system` by its kind.
    void class_record(bool typed, bool system) {
        int32_t id = in.i32();
        ClassMeta meta;
        meta.name = in.str();
        // Each member name takes at least its length byte, which bounds the count by the bytes
        // left.
        int32_t n = in.count("member count", 1);
        meta.members.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) meta.members.push_back(in.str());
        if (typed) {
            // There is one type byte per member, so their presence is checked before the two
            // vectors are sized.
            in.need(static_cast<size_t>(n));
            meta.types.resize(static_cast<size_t>(n));
            meta.primitive.assign(static_cast<size_t>(n), 0);
            for (int32_t i = 0; i < n; ++i) {
                meta.types[static_cast<size_t>(i)] = in.u8();
                if (meta.types[static_cast<size_t>(i)] > BtPrimitiveArray) in.fail("unknown member type");
            }
            // A second pass, because the extra information for the members starts only after the
            // last type byte. Names of classes are read just to move on to the next entry.
            for (int32_t i = 0; i < n; ++i) {
                switch (meta.types[static_cast<size_t>(i)]) {
                    case BtPrimitive:
                    case BtPrimitiveArray: meta.primitive[static_cast<size_t>(i)] = in.u8(); break;
                    case BtSystemClass: in.str(); break;
                    case BtClass: in.str(); in.i32(); break;
                    default: break;
                }
                if (meta.types[static_cast<size_t>(i)] == BtPrimitive) {
                    uint8_t p = meta.primitive[static_cast<size_t>(i)];
                    // Refuses types that have no raw value already here, where the error can name
                    // the member.
                    if (p == 0 || p == 4 || p >= PNull) in.fail("member " + meta.members[static_cast<size_t>(i)] + " of bad primitive type");
                }
            }
        }
        // The library id stands after the member description; system classes have none, and
        // reading one would shift everything behind it.
        if (!system) check_library(in.i32());
        // The metadata has to be in metas before class_values runs, which finds it by index.
        metas.push_back(std::move(meta));
        class_values(id, metas.size() - 1);
    }

    void parse(int32_t& root) {
        if (in.u8() != SerializedStreamHeader) in.fail("not a save file (no stream header)");
        root = in.i32();
        in.i32();  // header id
        int32_t major = in.i32(), minor = in.i32();
        if (major != 1 || minor != 0) in.fail("format version " + std::to_string(major) + "." + std::to_string(minor));
        for (;;) {
            // Only MessageEnd leaves the loop normally; a file cut off before it fails in the next
            // read.
            uint8_t r = in.u8();
            switch (r) {
                case MessageEnd:
                    // The end record has to be the last byte, so two joined files or trailing data
                    // are refused.
                    if (in.left()) in.fail("bytes after the end record");
                    return;
                case BinaryLibrary: library(); break;
                case ClassWithMembersAndTypes: class_record(true, false); break;
                case SystemClassWithMembersAndTypes: class_record(true, true); break;
                case ClassWithMembers: class_record(false, false); break;
                case SystemClassWithMembers: class_record(false, true); break;
                case ClassWithId: {
                    int32_t id = in.i32();
                    int32_t meta_id = in.i32();
                    // Any earlier object of the class will do as the source, because class_values
                    // registers the layout under the id of every object it reads.
                    auto it = meta_by_object.find(meta_id);
                    if (it == meta_by_object.end()) in.fail("class metadata of unknown object " + std::to_string(meta_id));
                    class_values(id, it->second);
                    break;
                }
                case BinaryObjectString: {
                    int32_t id = in.i32();
                    add_object(id, Object{in.str(), {}});
                    break;
                }
                case ArraySinglePrimitive: {
                    int32_t id = in.i32();
                    add_object(id, Object{single_primitive(), {}});
                    break;
                }
                case BinaryArray: {
                    int32_t id = in.i32();
                    add_object(id, Object{binary_array(), {}});
                    break;
                }
                case ArraySingleObject: {
                    int32_t id = in.i32();
                    int32_t length = in.count("array length", 1);
                    add_object(id, Object{object_flags(length), {}});
                    break;
                }
                default: in.fail("unexpected record " + std::to_string(r));
            }
        }
    }

    const Object& resolve(const Ref& ref) {
        auto it = objects.find(ref.id);
        // Thrown without a byte position: parsing is over by now, so the position would point to
        // the end of the file.
        if (it == objects.end()) throw Failure{"reference to missing object " + std::to_string(ref.id)};
        return it->second;
    }

    SaveFile build(int32_t root) {
        auto it = objects.find(root);
        // The root has to be a class object; a string or an array under the root id is refused
        // just like a missing one.
        if (it == objects.end() || !std::holds_alternative<int>(it->second.what))
            throw Failure{"the root object " + std::to_string(root) + " is missing"};
        const Object& o = it->second;
        const ClassMeta& meta = metas[static_cast<size_t>(std::get<int>(o.what))];
        if (meta.name != SaveFile::CLASS) throw Failure{"the root object is a " + meta.name + ", not a SaveFile"};
        // Members that the file does not give keep the values a new SaveFile has.
        SaveFile save;
        bool seen[SaveFile::MEMBER_COUNT] = {};
        for (size_t m = 0; m < meta.members.size(); ++m) {
            int i = 0;
            while (i < SaveFile::MEMBER_COUNT && meta.members[m] != SaveFile::MEMBER_NAMES[i]) ++i;
            // Members with unknown names are passed over, so a file with additional ones can still
            // be read.
            if (i == SaveFile::MEMBER_COUNT) continue;
            if (seen[i]) throw Failure{std::string("member ") + SaveFile::MEMBER_NAMES[i] + " given twice"};
            seen[i] = true;
            // A copy, so that a reference can be replaced by what it names without changing the
            // stored object. If that is a class, the value becomes empty and fails the kind check
            // below.
            Value v = o.values[m];
            if (auto* r = std::get_if<Ref>(&v)) {
                const Object& target = resolve(*r);
                if (auto* s = std::get_if<std::string>(&target.what)) v = *s;
                else if (auto* f = std::get_if<Flags>(&target.what)) v = *f;
                else v = std::monostate{};
            }
            auto wrong = [&](const char* expected) {
                return Failure{std::string("member ") + SaveFile::MEMBER_NAMES[i] + " is not " + expected};
            };
            switch (KINDS[static_cast<size_t>(i)]) {
                case Kind::String:
                    if (auto* s = std::get_if<std::string>(&v)) save.versionOnSave = *s;
                    else if (std::holds_alternative<Null>(v)) save.versionOnSave.reset();
                    else throw wrong("a text");
                    break;
                case Kind::Int:
                    if (auto* n = std::get_if<int32_t>(&v)) *int_member(save, i) = *n;
                    else throw wrong("a 32-bit integer");
                    break;
                case Kind::Flags:
                    // A null array is accepted and leaves the member as a new SaveFile has it; a
                    // null integer or boolean is an error.
                    if (auto* f = std::get_if<Flags>(&v)) *flags_member(save, i) = *f;
                    else if (!std::holds_alternative<Null>(v)) throw wrong("an array of flags");
                    break;
                case Kind::Bool:
                    if (auto* b = std::get_if<bool>(&v)) save.alreadyRated = *b;
                    else throw wrong("a flag");
                    break;
            }
        }
        // Every reference anywhere must name an object.
        for (const auto& [id, obj] : objects)
            for (const Value& v : obj.values)
                if (auto* r = std::get_if<Ref>(&v)) resolve(*r);
        return save;
    }
};

}  // namespace

std::optional<SaveFile> decode_save(std::string_view bytes, std::string* error) {
    Parser p{Reader{bytes}, {}, {}, {}, {}};
    try {
        int32_t root = 0;
        p.parse(root);
        return p.build(root);
    } catch (const Failure& f) {
        // The text is written on failure only, and a caller that does not need it may pass null.
        if (error) *error = f.what;
        return std::nullopt;
    }
}

}  // namespace zelk
