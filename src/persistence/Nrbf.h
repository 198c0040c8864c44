#pragma once

#include "server/wire/Result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// The binary object-graph format our record files are written in: a stream header, library records,
// class records that carry their member names and types, the member values, and a message end.
// Written by hand from the published MS-NRBF layout; only what object graphs of plain records need.
namespace amorelle::nrbf {

enum class RecordType : uint8_t {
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

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
};

struct Null {};

// Points at another object of the document by its object id.
struct Reference {
    int32_t id = 0;
};

// A primitive value as its little-endian bits (a Char as its code point). Decimals, which the
// format writes as text, are the Decimal alternative of Value instead.
struct Primitive {
    PrimitiveType type = PrimitiveType::Int32;
    uint64_t bits = 0;

    static Primitive int32(int32_t value);
    static Primitive single(float value);

    std::optional<int32_t> asInt32() const {
        if (type != PrimitiveType::Int32) return std::nullopt;
        return static_cast<int32_t>(static_cast<uint32_t>(bits));
    }
    std::optional<float> asSingle() const {
        if (type != PrimitiveType::Single) return std::nullopt;
        // The compiler's own cast: the web build's libc++ is older than std::bit_cast.
        return __builtin_bit_cast(float, static_cast<uint32_t>(bits));
    }
};

// A Decimal's text lives in the document (Document::decimalText), so values stay plain bytes that
// copy and vanish for free: documents hold thousands of them and decimals are rare.
struct Decimal {
    uint32_t index = 0;
};

using Value = std::variant<Null, Primitive, Reference, Decimal>;

struct MemberType {
    BinaryType binaryType = BinaryType::Primitive;
    // For Primitive and PrimitiveArray members.
    PrimitiveType primitive = PrimitiveType::Int32;
    // For SystemClass and Class members.
    std::string className;
    // For Class members: the library the class lives in.
    int32_t libraryId = 0;
};

// What a class record says about its class; shared by every object of the class.
struct ClassLayout {
    std::string name;
    // 0 for a system class, which belongs to no library record.
    int32_t libraryId = 0;
    std::vector<std::string> memberNames;
    std::vector<MemberType> memberTypes;
};

struct ClassObject {
    std::shared_ptr<const ClassLayout> layout;
    std::vector<Value> values;

    // The value of a member by name, or null when the class has no such member.
    const Value* member(std::string_view name) const;
    const MemberType* memberType(std::string_view name) const;
};

struct ArrayObject {
    // Primitive, String or Object.
    BinaryType elementType = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::Int32;
    std::vector<Value> items;
};

struct Object {
    template <typename Body>
    Object(int32_t objectId, Body&& objectBody) : id(objectId), body(std::forward<Body>(objectBody)) {}
    Object(int32_t objectId, std::string_view text)
        : id(objectId), body(std::in_place_type<std::string>, text) {}

    int32_t id = 0;
    std::variant<ClassObject, ArrayObject, std::string> body;
};

struct Library {
    int32_t id = 0;
    std::string name;
};

// One decoded or to-be-encoded object graph. Object and library ids share one space.
class Document {
public:
    int32_t rootId = 1;
    std::vector<Library> libraries;

    // Ids are handed out from 1 upwards in the order asked for, so the root asks first.
    int32_t newId() { return nextId_++; }
    void reserve(size_t objects);
    void add(int32_t id, std::variant<ClassObject, ArrayObject, std::string> body);
    // Adds a string object and returns a reference to it.
    Reference addString(std::string_view text);
    void addString(int32_t id, std::string_view text);
    Decimal addDecimal(std::string text);
    const std::string& decimalText(Decimal decimal) const { return decimals_[decimal.index]; }

    const std::vector<Object>& objects() const { return objects_; }
    const Object* find(int32_t id) const {
        if (!indexed_) buildIndex();
        if (byId_.empty()) return findSparse(id);
        const int64_t slot = static_cast<int64_t>(id) - lowestId_;
        if (slot < 0 || slot >= static_cast<int64_t>(byId_.size())) return nullptr;
        const uint32_t position = byId_[static_cast<size_t>(slot)];
        return position == UINT32_MAX ? nullptr : &objects_[position];
    }
    const ClassObject* root() const;
    const ClassObject* classAt(const Value& value) const;
    const ArrayObject* arrayAt(const Value& value) const;
    // For a value that should be a string: nullopt when it is something else, a null pointer for a
    // null string, else the text.
    std::optional<const std::string*> stringAt(const Value& value) const {
        if (std::holds_alternative<Null>(value)) return nullptr;
        const auto* reference = std::get_if<Reference>(&value);
        const Object* object = reference ? find(reference->id) : nullptr;
        const auto* text = object ? std::get_if<std::string>(&object->body) : nullptr;
        if (!text) return std::nullopt;
        return text;
    }
    // An id given to two objects, which makes references ambiguous; the first such id.
    std::optional<int32_t> repeatedId() const;

private:
    void noteId(int32_t id);
    void buildIndex() const;
    const Object* findSparse(int32_t id) const;

    std::vector<Object> objects_;
    std::vector<std::string> decimals_;
    int32_t nextId_ = 1;

    // Lookups by id, built on the first lookup after a change. Our files number their objects densely,
    // so usually a table by id; sparse ids from elsewhere fall back to a sorted list.
    mutable bool indexed_ = false;
    mutable int32_t lowestId_ = 0;
    mutable std::vector<uint32_t> byId_;
    mutable std::vector<std::pair<int32_t, uint32_t>> sorted_;
    mutable std::optional<int32_t> repeatedId_;
};

// The whole stream: header, the objects reachable from the root, message end.
std::string encode(const Document& document);

// Decodes one stream. Anything malformed, truncated or beyond sane sizes is an error, never a crash.
Result<Document> decode(std::string_view bytes);

} // namespace amorelle::nrbf
