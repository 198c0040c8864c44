/*
 * Turns an object graph into a .NET binary serialization stream and back. A Document holds objects
 * in a flat list, and values refer to them by id; lookups go through an index that is rebuilt
 * after the list has changed. The encoder walks the graph from the root with a queue, so objects
 * the root does not reach are left out. The decoder reads records recursively, adds nested objects
 * before their owner, and checks ids and references once the whole stream is read. Inside the
 * decoder errors are exceptions, which decode turns into a Result.
 */
#include "persistence/Nrbf.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <map>

namespace amorelle::nrbf {

// The cast to unsigned leaves the upper half of the bits zero: -1 is kept as 0xFFFFFFFF, and the
// encoder writes its low four bytes.
Primitive Primitive::int32(int32_t value) {
    return Primitive{PrimitiveType::Int32, static_cast<uint32_t>(value)};
}

// Keeps the bit pattern, not the numeric value, so 1.0f becomes 0x3F800000, and negative zero and
// NaN survive unchanged.
Primitive Primitive::single(float value) {
    return Primitive{PrimitiveType::Single, __builtin_bit_cast(uint32_t, value)};
}

// Values are stored in the order of the layout's names, so a name's position there is also its
// value's position. This needs as many values as names; an unknown name gives null.
const Value* ClassObject::member(std::string_view name) const {
    const auto& names = layout->memberNames;
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? nullptr : &values[static_cast<size_t>(found - names.begin())];
}

const MemberType* ClassObject::memberType(std::string_view name) const {
    const auto& names = layout->memberNames;
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? nullptr : &layout->memberTypes[static_cast<size_t>(found - names.begin())];
}

void Document::reserve(size_t objects) {
    objects_.reserve(objects);
}

// Keeps nextId_ above the ids in use: adding id 9 while it stands at 5 moves it to 10, and adding
// id 3 leaves it alone.
void Document::noteId(int32_t id) {
    // A decoded stream may use the highest id there is; new ids then simply stop growing past it.
    if (id >= nextId_ && id < INT32_MAX) nextId_ = id + 1;
}

// A repeated id is not refused here; repeatedId reports it later. Growing the list may move the
// objects, so pointers to them from earlier lookups must not be used after an add.
void Document::add(int32_t id, std::variant<ClassObject, ArrayObject, std::string> body) {
    objects_.emplace_back(id, std::move(body));
    noteId(id);
    indexed_ = false;
}

// Equal texts are not merged; each call makes a new object with a new id.
Reference Document::addString(std::string_view text) {
    const int32_t id = newId();
    addString(id, text);
    return Reference{id};
}

void Document::addString(int32_t id, std::string_view text) {
    objects_.emplace_back(id, text);
    noteId(id);
    indexed_ = false;
}

// The value holds just a position in decimals_, so a Decimal has meaning only together with the
// document that made it.
Decimal Document::addDecimal(std::string text) {
    decimals_.push_back(std::move(text));
    return Decimal{static_cast<uint32_t>(decimals_.size() - 1)};
}

// Chooses between two forms of index. Ids packed closely get a table with one slot per possible
// id; widely scattered ids get a sorted list of id and position, so that one huge id cannot force
// a huge table.
void Document::buildIndex() const {
    indexed_ = true;
    byId_.clear();
    sorted_.clear();
    repeatedId_.reset();
    // The dereference of the lowest and highest object below needs at least one object.
    if (objects_.empty()) return;
    const auto [lowest, highest] = std::minmax_element(
        objects_.begin(), objects_.end(), [](const Object& a, const Object& b) { return a.id < b.id; });
    lowestId_ = lowest->id;
    // Computed in 64 bits, because the distance between a very low negative id and a very high one
    // does not fit in 32.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(highest->id) - lowestId_) + 1;
    // With 10 objects the limit is 104: ids 1 to 100 span 100 and use the table, ids 1 to 1000 use
    // the sorted list.
    if (span <= 4 * objects_.size() + 64) {
        byId_.assign(static_cast<size_t>(span), UINT32_MAX);
        for (uint32_t i = 0; i < objects_.size(); ++i) {
            uint32_t& slot = byId_[static_cast<size_t>(objects_[i].id - lowestId_)];
            // The first object with an id keeps the slot; a later one is only noted as a repeat.
            if (slot != UINT32_MAX && !repeatedId_) repeatedId_ = objects_[i].id;
            if (slot == UINT32_MAX) slot = i;
        }
        return;
    }
    sorted_.reserve(objects_.size());
    for (uint32_t i = 0; i < objects_.size(); ++i) sorted_.emplace_back(objects_[i].id, i);
    // The sort is stable so that among equal ids the object added first stays in front, the one
    // findSparse returns and the table would keep.
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Sorting has put equal ids side by side, so comparing neighbours finds a repeat.
    const auto repeated = std::adjacent_find(sorted_.begin(), sorted_.end(),
                                             [](const auto& a, const auto& b) { return a.first == b.first; });
    if (repeated != sorted_.end()) repeatedId_ = repeated->first;
}

std::optional<int32_t> Document::repeatedId() const {
    if (!indexed_) buildIndex();
    return repeatedId_;
}

// Binary search in the sorted list. lower_bound stops at the first id not below the wanted one,
// which may be a larger id or the end, hence the second test.
const Object* Document::findSparse(int32_t id) const {
    const auto found =
        std::lower_bound(sorted_.begin(), sorted_.end(), id,
                         [](const auto& entry, int32_t wanted) { return entry.first < wanted; });
    if (found == sorted_.end() || found->first != id) return nullptr;
    return &objects_[found->second];
}

// Null when no object has the root id or when that object is an array or a string.
const ClassObject* Document::root() const {
    const Object* object = find(rootId);
    return object ? std::get_if<ClassObject>(&object->body) : nullptr;
}

// A value that is not a reference gives null, as does a reference to a missing object or to
// another kind of object. Callers can therefore pass on a value without testing it first.
const ClassObject* Document::classAt(const Value& value) const {
    const auto* reference = std::get_if<Reference>(&value);
    const Object* object = reference ? find(reference->id) : nullptr;
    return object ? std::get_if<ClassObject>(&object->body) : nullptr;
}

const ArrayObject* Document::arrayAt(const Value& value) const {
    const auto* reference = std::get_if<Reference>(&value);
    const Object* object = reference ? find(reference->id) : nullptr;
    return object ? std::get_if<ArrayObject>(&object->body) : nullptr;
}

namespace {

// Bytes of a fixed-size primitive; 0 for the two of variable length (Char and Decimal).
size_t primitiveSize(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte:
        return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16:
        return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single:
        return 4;
    case PrimitiveType::Double:
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime:
        return 8;
    case PrimitiveType::Char:
    case PrimitiveType::Decimal:
        return 0;
    }
    return 0;
}

// Covers the 15 enumerators of PrimitiveType; code 4 is a gap. The decoder asks this before
// casting a byte, so the enum does not hold a value without a case in primitiveSize.
bool isPrimitiveType(uint8_t code) {
    return code >= 1 && code <= 16 && code != 4;
}

// ---------------------------------------------------------------------------------------------
// Encoding

class Encoder {
public:
    // One flag per object, by its position in the list, so the document must not gain objects
    // while it is being encoded.
    explicit Encoder(const Document& document)
        : document_(document), claimed_(document.objects().size(), false) {}

    std::string run() {
        // A rough guess of the output size that saves regrowing the buffer; it sets no limit.
        out_.reserve(256 + 24 * document_.objects().size());
        byte(RecordType::SerializedStreamHeader);
        int32(document_.rootId);
        int32(-1); // header id: no remoting headers follow
        int32(1);  // major version
        int32(0);  // minor version
        // If the root id names no object, nothing is queued and the stream is just a header and an
        // end record.
        queueObject(document_.rootId);
        while (!queue_.empty()) {
            const Object* object = queue_.front();
            queue_.pop_front();
            // Writing an object may queue the objects it refers to, so the loop ends once
            // everything reachable has been written.
            writeObject(*object);
        }
        byte(RecordType::MessageEnd);
        // Moves the buffer out, so an Encoder is good for one run.
        return std::move(out_);
    }

private:
    void byte(uint8_t value) { out_.push_back(static_cast<char>(value)); }
    void byte(RecordType type) { byte(static_cast<uint8_t>(type)); }
    void byte(BinaryType type) { byte(static_cast<uint8_t>(type)); }
    void byte(PrimitiveType type) { byte(static_cast<uint8_t>(type)); }

    // Shifts instead of copying memory, so the result does not depend on the machine's byte order:
    // 0x01020304 in 4 bytes goes out as 04 03 02 01. The size must not exceed the 8-byte buffer.
    void littleEndian(uint64_t bits, size_t size) {
        char buffer[8];
        for (size_t i = 0; i < size; ++i) buffer[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
        out_.append(buffer, size);
    }
    void int32(int32_t value) { littleEndian(static_cast<uint32_t>(value), 4); }

    // Length prefix of 7 bits a byte, low bits first, the high bit saying that more follow.
    void lengthPrefixedString(std::string_view text) {
        uint32_t length = static_cast<uint32_t>(text.size());
        // 300 is 2 * 128 + 44, so it goes out as 0xAC (44 with the high bit) and 0x02. The test
        // stands at the end so that an empty string still writes its one zero byte.
        do {
            uint8_t part = length & 0x7F;
            length >>= 7;
            if (length) part |= 0x80;
            byte(part);
        } while (length);
        out_.append(text);
    }

    // A primitive member or element: its bits, or the text of a Decimal.
    void primitive(const Value& value) {
        // The value must be a Decimal or a Primitive; std::get throws for a null or a reference.
        if (const auto* decimal = std::get_if<Decimal>(&value))
            lengthPrefixedString(document_.decimalText(*decimal));
        else
            primitive(std::get<Primitive>(value));
    }

    void primitive(const Primitive& value) {
        switch (value.type) {
        case PrimitiveType::Char:
            // A Char holds a code point and takes one to four bytes, so it has no fixed size to
            // write.
            utf8(static_cast<uint32_t>(value.bits));
            return;
        default:
            littleEndian(value.bits, primitiveSize(value.type));
        }
    }

    // The lead byte tells the length and each further byte carries 6 bits: 0xE9 becomes C3 A9, and
    // 0x20AC becomes E2 82 AC.
    void utf8(uint32_t codePoint) {
        if (codePoint < 0x80) {
            byte(static_cast<uint8_t>(codePoint));
        } else if (codePoint < 0x800) {
            byte(static_cast<uint8_t>(0xC0 | (codePoint >> 6)));
            byte(static_cast<uint8_t>(0x80 | (codePoint & 0x3F)));
        } else if (codePoint < 0x10000) {
            byte(static_cast<uint8_t>(0xE0 | (codePoint >> 12)));
            byte(static_cast<uint8_t>(0x80 | ((codePoint >> 6) & 0x3F)));
            byte(static_cast<uint8_t>(0x80 | (codePoint & 0x3F)));
        } else {
            byte(static_cast<uint8_t>(0xF0 | ((codePoint >> 18) & 0x07)));
            byte(static_cast<uint8_t>(0x80 | ((codePoint >> 12) & 0x3F)));
            byte(static_cast<uint8_t>(0x80 | ((codePoint >> 6) & 0x3F)));
            byte(static_cast<uint8_t>(0x80 | (codePoint & 0x3F)));
        }
    }

    // Marks the object as handled; false when it already was (or does not exist).
    bool claim(const Object* object) {
        if (!object) return false;
        // The pointer must point into the document's own object list, since its distance from the
        // start is the index of the flag.
        const size_t position = static_cast<size_t>(object - document_.objects().data());
        if (claimed_[position]) return false;
        claimed_[position] = true;
        return true;
    }

    void queueObject(int32_t id) {
        const Object* object = document_.find(id);
        if (claim(object)) queue_.push_back(object);
    }

    // A library record goes out once, before the first record that names it.
    void library(int32_t id) {
        // Id 0 stands for no library.
        if (id == 0 ||
            std::find(writtenLibraries_.begin(), writtenLibraries_.end(), id) != writtenLibraries_.end())
            return;
        writtenLibraries_.push_back(id);
        const auto found = std::find_if(document_.libraries.begin(), document_.libraries.end(),
                                        [&](const Library& library) { return library.id == id; });
        byte(RecordType::BinaryLibrary);
        int32(id);
        // An id the document does not list still gets its record, with an empty name.
        lengthPrefixedString(found == document_.libraries.end() ? std::string_view{} : found->name);
    }

    // Strings go inline where first met, as a string record; everything else by reference.
    void valueRecord(const Value& value) {
        if (std::holds_alternative<Null>(value)) {
            byte(RecordType::ObjectNull);
            return;
        }
        // A primitive met here sits in a member or element without a fixed primitive type, so its
        // type code goes out in front of it.
        if (const auto* boxed = std::get_if<Primitive>(&value)) {
            byte(RecordType::MemberPrimitiveTyped);
            byte(boxed->type);
            primitive(*boxed);
            return;
        }
        if (std::holds_alternative<Decimal>(value)) {
            byte(RecordType::MemberPrimitiveTyped);
            byte(PrimitiveType::Decimal);
            primitive(value);
            return;
        }
        const int32_t id = std::get<Reference>(value).id;
        const Object* target = document_.find(id);
        // The claim is tested last, so that only strings are claimed here. A string written before
        // fails the test and goes out as a plain reference below.
        if (target && std::holds_alternative<std::string>(target->body) && claim(target)) {
            stringRecord(*target);
            return;
        }
        byte(RecordType::MemberReference);
        int32(id);
        // Claiming before queueing writes an object once however many references lead to it, and
        // lets graphs with cycles end. The reference may come before the object's record; the
        // decoder checks references at the end.
        if (claim(target)) queue_.push_back(target);
    }

    void stringRecord(const Object& object) {
        byte(RecordType::BinaryObjectString);
        int32(object.id);
        lengthPrefixedString(std::get<std::string>(object.body));
    }

    void writeObject(const Object& object) {
        if (const auto* instance = std::get_if<ClassObject>(&object.body))
            writeClass(object.id, *instance);
        else if (const auto* array = std::get_if<ArrayObject>(&object.body))
            writeArray(object.id, *array);
        else
            stringRecord(object);
    }

    void writeClass(int32_t id, const ClassObject& instance) {
        const ClassLayout& layout = *instance.layout;
        // Library records must go out before the class record starts, both to keep them out of its
        // middle and because readLayout refuses a library it has not seen.
        library(layout.libraryId);
        for (const MemberType& type : layout.memberTypes)
            if (type.binaryType == BinaryType::Class) library(type.libraryId);
        // The record type tells the reader whether a library id follows the member types, so this
        // choice and the test of libraryId further down must agree.
        byte(layout.libraryId ? RecordType::ClassWithMembersAndTypes
                              : RecordType::SystemClassWithMembersAndTypes);
        int32(id);
        lengthPrefixedString(layout.name);
        // The order is fixed: all names, all type codes, then the extra data of the types that
        // have any, and readLayout reads it the same way. The layout is written in full for each
        // object, even when several share one.
        int32(static_cast<int32_t>(layout.memberNames.size()));
        for (const std::string& name : layout.memberNames) lengthPrefixedString(name);
        for (const MemberType& type : layout.memberTypes) byte(type.binaryType);
        for (const MemberType& type : layout.memberTypes) {
            switch (type.binaryType) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                byte(type.primitive);
                break;
            case BinaryType::SystemClass:
                lengthPrefixedString(type.className);
                break;
            case BinaryType::Class:
                lengthPrefixedString(type.className);
                int32(type.libraryId);
                break;
            default:
                break;
            }
        }
        if (layout.libraryId) int32(layout.libraryId);
        // Primitive members go out as bare bits because the layout already gave their type; the
        // other members carry a record type of their own. There must be no more values than member
        // types.
        for (size_t i = 0; i < instance.values.size(); ++i) {
            if (layout.memberTypes[i].binaryType == BinaryType::Primitive)
                primitive(instance.values[i]);
            else
                valueRecord(instance.values[i]);
        }
    }

    void writeArray(int32_t id, const ArrayObject& array) {
        // Element types other than primitives and strings share the object form.
        const RecordType type = array.elementType == BinaryType::Primitive ? RecordType::ArraySinglePrimitive
                                : array.elementType == BinaryType::String  ? RecordType::ArraySingleString
                                                                           : RecordType::ArraySingleObject;
        byte(type);
        int32(id);
        int32(static_cast<int32_t>(array.items.size()));
        if (type == RecordType::ArraySinglePrimitive) {
            byte(array.primitive);
            for (const Value& item : array.items) primitive(item);
            return;
        }
        for (size_t i = 0; i < array.items.size();) {
            if (!std::holds_alternative<Null>(array.items[i])) {
                valueRecord(array.items[i++]);
                continue;
            }
            // Counts the nulls in a row, which go out as one record: 1 as a plain null, 5 as the
            // short form with a one-byte count, 300 as the long form with a four-byte count.
            size_t run = 0;
            while (i + run < array.items.size() && std::holds_alternative<Null>(array.items[i + run])) ++run;
            // Moves past the whole run, so the loop goes on at the first element that is not null.
            i += run;
            if (run == 1) {
                byte(RecordType::ObjectNull);
            } else if (run < 256) {
                byte(RecordType::ObjectNullMultiple256);
                byte(static_cast<uint8_t>(run));
            } else {
                byte(RecordType::ObjectNullMultiple);
                int32(static_cast<int32_t>(run));
            }
        }
    }

    const Document& document_;
    std::string out_;
    // Objects claimed but not yet written; the pointers lead into the document's list.
    std::deque<const Object*> queue_;
    // Set when an object is queued or written in place, not when its record is finished.
    std::vector<bool> claimed_;
    std::vector<int32_t> writtenLibraries_;
};

} // namespace

std::string encode(const Document& document) {
    return Encoder(document).run();
}

// ---------------------------------------------------------------------------------------------
// Decoding

namespace {

// Thrown inside the decoder only and turned into an Error at its edge.
struct Malformed {
    // fail adds the byte position to this text, and decode passes it on as the error.
    std::string what;
};

// Inline records may nest (a class whose member is a class written in place); this bounds the
// recursion, and the element budget bounds what a tiny file can make us allocate.
constexpr int maxDepth = 32;
// The limit of 1,048,576 counts class members and array elements of the whole stream together, not
// of one array.
constexpr size_t maxElements = size_t{1} << 20;

} // namespace

// Reads the stream once from front to back. Each read method checks that its bytes are there,
// moves the position past them and throws on bad input, so callers need no error tests between
// reads.
class Decoder {
public:
    explicit Decoder(std::string_view bytes) : bytes_(bytes) {
        // Every object record takes at least six bytes; growing the list as we go costs more than
        // this guess.
        document_.reserve(std::min<size_t>(bytes.size() / 6, maxElements));
    }

    Document run() {
        if (recordType() != RecordType::SerializedStreamHeader)
            fail("the stream does not start with a header");
        document_.rootId = int32();
        // The value is not used, but its four bytes must be consumed to reach the version.
        int32(); // header id
        const int32_t major = int32();
        const int32_t minor = int32();
        if (major != 1 || minor != 0)
            fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        for (;;) {
            const RecordType type = recordType();
            if (type == RecordType::MessageEnd) break;
            if (type == RecordType::BinaryLibrary) {
                readLibrary();
                continue;
            }
            // Only libraries and whole objects may stand at the top level; nulls and references
            // belong inside an object.
            if (!readObjectRecord(type, 0))
                fail("unexpected record " + std::to_string(static_cast<int>(type)) + " at the top level");
        }
        if (position_ != bytes_.size()) fail("bytes after the message end");
        // Has to wait for the end, since a reference may point to an object that comes later in
        // the stream.
        checkReferences();
        // Lets users of a decoded document, such as the fromNrbf methods, dereference root()
        // without a test.
        if (!document_.root()) fail("the root object is missing or not a class");
        return std::move(document_);
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw Malformed{what + " (at byte " + std::to_string(position_) + ")"};
    }

    void need(size_t count) const {
        // Subtracts rather than adding count to the position, so a huge count cannot wrap around.
        // The position does not pass the end, so the difference is not negative.
        if (bytes_.size() - position_ < count) fail("the stream ends early");
    }

    uint8_t byte() {
        need(1);
        return static_cast<uint8_t>(bytes_[position_++]);
    }

    uint64_t littleEndian(size_t size) {
        need(size);
        uint64_t bits = 0;
        for (size_t i = 0; i < size; ++i)
            bits |= static_cast<uint64_t>(static_cast<uint8_t>(bytes_[position_ + i])) << (8 * i);
        position_ += size;
        return bits;
    }

    int32_t int32() { return static_cast<int32_t>(static_cast<uint32_t>(littleEndian(4))); }

    int32_t count() {
        const int32_t value = int32();
        // Refused here so that the later casts to size_t do not turn a negative number into a huge
        // one.
        if (value < 0) fail("negative count");
        return value;
    }

    RecordType recordType() {
        const uint8_t code = byte();
        // Tests the range alone. A code within it that is not handled is refused where the record
        // is used.
        if (code > static_cast<uint8_t>(RecordType::ArraySingleString))
            fail("unknown record type " + std::to_string(code));
        return static_cast<RecordType>(code);
    }

    // The text of a length-prefixed string, in place in the stream.
    std::string_view lengthPrefixedStringView() {
        uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            // Five bytes, with shifts 0 to 28, are the most a 32-bit length needs; a sixth is
            // refused. The bytes AC 02 give 44 + (2 << 7) = 300.
            if (shift > 28) fail("string length too long");
            const uint8_t part = byte();
            length |= static_cast<uint32_t>(part & 0x7F) << shift;
            if (!(part & 0x80)) break;
        }
        // The fifth byte can set the top bit, which would exceed the largest signed 32-bit length.
        if (length > static_cast<uint32_t>(INT32_MAX)) fail("string length out of range");
        need(length);
        // The view points into the input, so text that is kept must be copied.
        const std::string_view text = bytes_.substr(position_, length);
        position_ += length;
        return text;
    }

    std::string lengthPrefixedString() { return std::string(lengthPrefixedStringView()); }

    PrimitiveType primitiveType() {
        const uint8_t code = byte();
        if (!isPrimitiveType(code)) fail("unknown primitive type " + std::to_string(code));
        return static_cast<PrimitiveType>(code);
    }

    Value primitive(PrimitiveType type) {
        // The text goes into the document and the value keeps just its position there.
        if (type == PrimitiveType::Decimal) return document_.addDecimal(lengthPrefixedString());
        if (type == PrimitiveType::Char) return Primitive{type, utf8()};
        return Primitive{type, littleEndian(primitiveSize(type))};
    }

    uint32_t utf8() {
        const uint8_t lead = byte();
        // The high bits of the first byte tell how many bytes follow; a byte of the form 10xxxxxx
        // cannot start a character and gives -1.
        const int extra = lead < 0x80             ? 0
                          : (lead & 0xE0) == 0xC0 ? 1
                          : (lead & 0xF0) == 0xE0 ? 2
                          : (lead & 0xF8) == 0xF0 ? 3
                                                  : -1;
        if (extra < 0) fail("malformed character");
        // The mask removes the length bits from the first byte: 0x1F, 0x0F or 0x07 for one, two or
        // three further bytes. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        uint32_t codePoint = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int i = 0; i < extra; ++i) {
            const uint8_t next = byte();
            if ((next & 0xC0) != 0x80) fail("malformed character");
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        return codePoint;
    }

    void spend(size_t elements) {
        // Compares with what is left of the budget, so the sum cannot overflow.
        if (elements > maxElements - spent_) fail("too many values");
        spent_ += elements;
    }

    void readLibrary() {
        const int32_t id = int32();
        std::string name = lengthPrefixedString();
        // Classes refer to libraries by id, so a second declaration would make the id ambiguous.
        if (knownLibrary(id)) fail("library " + std::to_string(id) + " declared twice");
        document_.libraries.push_back(Library{id, std::move(name)});
    }

    bool knownLibrary(int32_t id) const {
        return std::any_of(document_.libraries.begin(), document_.libraries.end(),
                           [&](const Library& library) { return library.id == id; });
    }

    void addObject(int32_t id, std::variant<ClassObject, ArrayObject, std::string> body) {
        document_.add(id, std::move(body));
    }

    // Reads a record that makes an object (class, array, string); false when the record is another kind.
    bool readObjectRecord(RecordType type, int depth) {
        // Top-level records have depth 0 and each record nested in a value adds one, so depth 32
        // is still read and 33 fails.
        if (depth > maxDepth) fail("objects nested too deeply");
        switch (type) {
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes:
            readClass(type, depth);
            return true;
        case RecordType::BinaryObjectString: {
            const int32_t id = int32();
            // Passes the view on, so the text is copied once, straight into the document.
            document_.addString(id, lengthPrefixedStringView());
            return true;
        }
        case RecordType::ArraySinglePrimitive:
        case RecordType::ArraySingleObject:
        case RecordType::ArraySingleString:
        case RecordType::BinaryArray:
            readArray(type, depth);
            return true;
        default:
            // Only the type code has been consumed so far; the caller decides what the record
            // means or reports it.
            return false;
        }
    }

    std::shared_ptr<const ClassLayout> readLayout(bool withLibrary) {
        auto layout = std::make_shared<ClassLayout>();
        layout->name = lengthPrefixedString();
        const int32_t members = count();
        // Every member costs at least a name byte and a type byte, so the rest of the stream bounds it.
        need(static_cast<size_t>(members) * 2);
        // Charged before the vectors grow, so a large member count fails before memory is taken
        // for it.
        spend(static_cast<size_t>(members));
        layout->memberNames.reserve(static_cast<size_t>(members));
        for (int32_t i = 0; i < members; ++i) layout->memberNames.push_back(lengthPrefixedString());
        layout->memberTypes.resize(static_cast<size_t>(members));
        for (MemberType& type : layout->memberTypes) {
            const uint8_t code = byte();
            if (code > static_cast<uint8_t>(BinaryType::PrimitiveArray))
                fail("unknown member type " + std::to_string(code));
            type.binaryType = static_cast<BinaryType>(code);
        }
        // A second pass is needed because the extra data starts only after the type codes of all
        // members.
        for (MemberType& type : layout->memberTypes) readTypeInfo(type);
        if (withLibrary) {
            layout->libraryId = int32();
            if (!knownLibrary(layout->libraryId))
                fail("class names library " + std::to_string(layout->libraryId) + " before its record");
        }
        return layout;
    }

    // Reads the extra data that follows a type code, the counterpart of the switch in writeClass.
    // Types without any consume nothing.
    void readTypeInfo(MemberType& type) {
        switch (type.binaryType) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
            type.primitive = primitiveType();
            break;
        case BinaryType::SystemClass:
            type.className = lengthPrefixedString();
            break;
        case BinaryType::Class:
            type.className = lengthPrefixedString();
            type.libraryId = int32();
            break;
        default:
            break;
        }
    }

    void readClass(RecordType type, int depth) {
        const int32_t id = int32();
        std::shared_ptr<const ClassLayout> layout;
        if (type == RecordType::ClassWithId) {
            // The number read here is the id of an earlier object whose record carried the full
            // layout.
            const auto found = layouts_.find(int32());
            if (found == layouts_.end()) fail("class record refers to metadata that was not seen");
            layout = found->second;
            // Charged again for each object, because a few bytes that reuse a large layout still
            // allocate all of its values. The other branch is charged inside readLayout.
            spend(layout->memberNames.size());
        } else {
            layout = readLayout(type == RecordType::ClassWithMembersAndTypes);
            // Stored before the values are read, so that an object nested in this one can already
            // reuse the layout.
            layouts_[id] = layout;
        }
        ClassObject instance{layout, {}};
        instance.values.reserve(layout->memberTypes.size());
        // Primitive members have no record type in the stream, so only the layout tells how many
        // bytes to take.
        for (const MemberType& member : layout->memberTypes) {
            if (member.binaryType == BinaryType::Primitive)
                instance.values.emplace_back(primitive(member.primitive));
            else
                valueRecord(depth, false, instance.values.emplace_back());
        }
        // Added after its members, so objects written in place come before their owner.
        // valueRecord relies on this order.
        addObject(id, std::move(instance));
    }

    // Reads a value record into out, where it is stored in place (a value built elsewhere and copied
    // in costs a stall per element). Inside arrays a record may stand for a run of nulls instead: the
    // run's length is returned and out is left alone.
    size_t valueRecord(int depth, bool inArray, Value& out) {
        RecordType type = recordType();
        // A library may be declared just before the value that needs it, so such records are taken
        // in until the real value appears.
        while (type == RecordType::BinaryLibrary) {
            readLibrary();
            type = recordType();
        }
        switch (type) {
        case RecordType::ObjectNull:
            out = Null{};
            return 0;
        case RecordType::MemberReference:
            out = Reference{int32()};
            return 0;
        case RecordType::MemberPrimitiveTyped:
            out = primitive(primitiveType());
            return 0;
        case RecordType::ObjectNullMultiple256:
            // Outside an array a run makes no sense, as a member holds one value; the break then
            // leads to the error below.
            if (inArray) return byte();
            break;
        case RecordType::ObjectNullMultiple:
            if (inArray) return static_cast<size_t>(count());
            break;
        default:
            // Nested records add their objects first, so the object just read is the last one added.
            if (readObjectRecord(type, depth + 1)) {
                // An object written in place is kept as a reference to its id, so decoded values
                // look the same whether the object was nested or referred to.
                out = Reference{document_.objects().back().id};
                return 0;
            }
        }
        fail("unexpected record " + std::to_string(static_cast<int>(type)) + " in a value");
    }

    void readArray(RecordType type, int depth) {
        const int32_t id = int32();
        ArrayObject array;
        int32_t length = 0;
        if (type == RecordType::BinaryArray) {
            // The general array form is accepted only for shape code 0 and one dimension, and is
            // then reduced to the same three kinds as the short forms.
            const uint8_t shape = byte();
            const int32_t rank = count();
            if (shape != 0 || rank != 1) fail("only single-dimension arrays are supported");
            length = count();
            MemberType element;
            const uint8_t code = byte();
            if (code > static_cast<uint8_t>(BinaryType::PrimitiveArray))
                fail("unknown element type " + std::to_string(code));
            element.binaryType = static_cast<BinaryType>(code);
            // Has to run even for types whose details are dropped, or the class name would be read
            // as the first element.
            readTypeInfo(element);
            array.elementType = element.binaryType == BinaryType::Primitive ? BinaryType::Primitive
                                : element.binaryType == BinaryType::String  ? BinaryType::String
                                                                            : BinaryType::Object;
            array.primitive = element.primitive;
        } else {
            length = count();
            if (type == RecordType::ArraySinglePrimitive) {
                array.elementType = BinaryType::Primitive;
                array.primitive = primitiveType();
            } else {
                array.elementType =
                    type == RecordType::ArraySingleString ? BinaryType::String : BinaryType::Object;
            }
        }
        const size_t size = static_cast<size_t>(length);
        // Charged before anything is reserved, which also keeps the size multiplication below
        // small enough not to overflow.
        spend(size);
        if (array.elementType == BinaryType::Primitive) {
            // Each primitive takes at least one byte, so a length the stream cannot hold fails here.
            need(size * std::max<size_t>(1, primitiveSize(array.primitive)));
            array.items.reserve(size);
            const size_t width = primitiveSize(array.primitive);
            // Fixed-size elements take the direct path. Char and Decimal have width 0 and are read
            // one by one, as each has its own length.
            if (width)
                for (size_t i = 0; i < size; ++i)
                    array.items.emplace_back(Primitive{array.primitive, littleEndian(width)});
            else
                for (size_t i = 0; i < size; ++i) array.items.emplace_back(primitive(array.primitive));
        } else {
            // Null runs aside, each element takes at least a byte, so the stream bounds the guess.
            array.items.reserve(std::min(size, bytes_.size() - position_));
            while (array.items.size() < size) {
                // The new slot is filled directly. Nested reads do not touch this local array, so
                // the reference to the slot stays valid meanwhile.
                const size_t nulls = valueRecord(depth, true, array.items.emplace_back());
                if (!nulls) continue;
                // A run of nulls did not use the slot, so it is removed and the run added instead.
                // With length 5, one element read and a run of 3, the array shrinks back to 1, has
                // room for 4 and grows to 4.
                array.items.pop_back();
                if (nulls > size - array.items.size()) fail("null run past the end of the array");
                array.items.resize(array.items.size() + nulls, Null{});
            }
        }
        addObject(id, std::move(array));
    }

    void checkReferences() {
        // Repeats are checked first, because with two objects under one id a lookup would silently
        // pick the earlier one.
        if (const auto repeated = document_.repeatedId())
            fail("object id " + std::to_string(*repeated) + " used twice");
        auto check = [&](const Value& value) {
            if (const auto* reference = std::get_if<Reference>(&value);
                reference && !document_.find(reference->id))
                fail("reference to missing object " + std::to_string(reference->id));
        };
        // Members and elements are the places a reference can stand; strings hold none.
        for (const Object& object : document_.objects()) {
            if (const auto* instance = std::get_if<ClassObject>(&object.body))
                for (const Value& value : instance->values) check(value);
            else if (const auto* array = std::get_if<ArrayObject>(&object.body))
                for (const Value& value : array->items) check(value);
        }
    }

    std::string_view bytes_;
    // The next byte to read; it stays at or below the length of the input, which need relies on.
    size_t position_ = 0;
    size_t spent_ = 0;
    Document document_;
    // Layouts by the id of the object whose record first carried them. Objects share the layout by
    // pointer instead of copying it.
    std::map<int32_t, std::shared_ptr<const ClassLayout>> layouts_;
};

// The document owns copies of its texts, so the bytes may be freed after the call. Only Malformed
// becomes an Error; other exceptions, such as a failed allocation, pass through to the caller.
Result<Document> decode(std::string_view bytes) {
    try {
        return Decoder(bytes).run();
    } catch (const Malformed& malformed) {
        return Error{malformed.what};
    }
}

} // namespace amorelle::nrbf
