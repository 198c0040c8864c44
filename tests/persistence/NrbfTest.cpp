/*
 * Pins the NRBF reader and writer down to single bytes. Bytes assembles streams by hand, so
 * encode() can be compared with a known layout and decode() can be fed record shapes the writer
 * does not produce. sampleDocument() works from the other side: it builds a Document in memory
 * that is encoded and then decoded or cut short. Decoded members hold values that may only point
 * at another object, so the checks go through classAt(), arrayAt() and stringAt(). Bad input has
 * to come back as an error result, and where the cause matters a fragment of the error text is
 * matched.
 */
#include "persistence/Nrbf.h"

#include "persistence/IntSaveData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace amorelle::nrbf {
namespace {

// Builds expected streams byte by byte, in the format's own terms.
struct Bytes {
    std::string out;
    Bytes& u8(uint8_t value) {
        out.push_back(static_cast<char>(value));
        return *this;
    }
    Bytes& i32(int32_t value) {
        // Low byte first, so -2 goes out as FE FF FF FF. The value is made unsigned before the
        // shift so that negative numbers are split by their bit pattern alone.
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
        return *this;
    }
    // Length-prefixed string; the tests keep them under 128 bytes, so the prefix is one byte.
    Bytes& lps(const std::string& text) {
        // The cast keeps only the low eight bits, and from 128 on the format needs a second length
        // byte. The longest text passed in, the library name, takes 63 bytes.
        u8(static_cast<uint8_t>(text.size()));
        out += text;
        return *this;
    }
    // Seventeen bytes: record type 0, the root id, header id -1, then major version 1 and minor
    // version 0. Streams that need another version have to spell these fields out themselves.
    Bytes& header(int32_t rootId) { return u8(0).i32(rootId).i32(-1).i32(1).i32(0); }
};

TEST(Nrbf, IntRecordFileFollowsThePublishedLayout) {
    IntSaveData record;
    record.setData(-2);
    const std::string library = "Amorelle, Version=0.1.0.0, Culture=neutral, PublicKeyToken=null";
    const std::string expected = Bytes{}
                                     .header(1) // SerializedStreamHeader: root 1, no headers, 1.0
                                     .u8(12)
                                     .i32(2)
                                     .lps(library)       // BinaryLibrary 2
                                     .u8(5)              // ClassWithMembersAndTypes
                                     .i32(1)             //   object id
                                     .lps("IntSaveData") //   class name
                                     .i32(1)             //   member count
                                     .lps("datasave")    //   member names
                                     .u8(0)              //   BinaryType Primitive
                                     .u8(8)              //   PrimitiveType Int32
                                     .i32(2)             //   library id
                                     .i32(-2)            //   the member's value
                                     .u8(11)             // MessageEnd
                                     .out;
    // The whole string is compared, so the record order, the ids 1 for the object and 2 for the
    // library, and the absence of extra bytes are all fixed here. A change in how ids are handed
    // out fails this test even if the result could still be decoded.
    EXPECT_EQ(encode(record.toNrbf()), expected);
}

// A stream in shapes our own writer never makes: an object written inline, a second object reusing
// the first one's class metadata, a string referenced twice, a run of nulls and a boxed primitive.
TEST(Nrbf, ReadsStreamsWrittenOtherwise) {
    // Pair's four type bytes come first and their details follow: a Class entry adds a class name
    // and a library id, while StringArray and Object add nothing. The values then come in member
    // order. The second Point is just its own id 4, the metadata id 3 and the bare value -9,
    // because its member types are already known. The array's five slots are filled by a string, a
    // run of two nulls, a reference and a last null: 1 + 2 + 1 + 1.
    const std::string stream = Bytes{}
                                   .header(1)
                                   .u8(12)
                                   .i32(2)
                                   .lps("Game")
                                   .u8(5)
                                   .i32(1)
                                   .lps("Pair")
                                   .i32(4)
                                   .lps("first")
                                   .lps("second")
                                   .lps("names")
                                   .lps("boxed")
                                   .u8(4)
                                   .u8(4)
                                   .u8(6)
                                   .u8(2) // Class, Class, StringArray, Object
                                   .lps("Point")
                                   .i32(2)
                                   .lps("Point")
                                   .i32(2)
                                   .i32(2)
                                   // first: an inline Point
                                   .u8(5)
                                   .i32(3)
                                   .lps("Point")
                                   .i32(1)
                                   .lps("x")
                                   .u8(0)
                                   .u8(8)
                                   .i32(2)
                                   .i32(7)
                                   // second: another Point by reference to the first one's metadata
                                   .u8(1)
                                   .i32(4)
                                   .i32(3)
                                   .i32(-9)
                                   .u8(9)
                                   .i32(5) // names by reference
                                   .u8(8)
                                   .u8(11)
                                   .i32(0x3fc00000) // boxed Single 1.5
                                   .u8(17)
                                   .i32(5)
                                   .i32(5) // ArraySingleString of five
                                   .u8(6)
                                   .i32(6)
                                   .lps("anna")
                                   .u8(13)
                                   .u8(2) // two nulls
                                   .u8(9)
                                   .i32(6) // the same string again
                                   .u8(10) // one null
                                   .u8(11)
                                   .out;
    Result<Document> decoded = decode(stream);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    const ClassObject* root = decoded->root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->layout->name, "Pair");
    const ClassObject* first = decoded->classAt(*root->member("first"));
    const ClassObject* second = decoded->classAt(*root->member("second"));
    // Both pointers are dereferenced below, so the test has to stop here if either lookup found no
    // object.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(std::get<Primitive>(*first->member("x")).asInt32(), 7);
    EXPECT_EQ(second->layout->name, "Point");
    EXPECT_EQ(std::get<Primitive>(*second->member("x")).asInt32(), -9);
    EXPECT_EQ(std::get<Primitive>(*root->member("boxed")).asSingle(), 1.5f);
    const ArrayObject* names = decoded->arrayAt(*root->member("names"));
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->items.size(), 5u);
    std::vector<std::string> texts;
    for (const Value& item : names->items) {
        // The answer has two layers. An empty optional means the item is neither a string nor
        // null; a null pointer inside a filled optional means the item is a null. Only the second
        // is acceptable here, and it is turned into "<null>" for the comparison.
        const auto text = decoded->stringAt(item);
        ASSERT_TRUE(text.has_value());
        texts.push_back(*text ? **text : "<null>");
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"anna", "<null>", "<null>", "anna", "<null>"}));
}

// Builds a "Holder" root with a string array and a number. An empty optional becomes a Null item
// while an empty string becomes a real string object, so the two stay distinct in the document.
Document sampleDocument(const std::vector<std::optional<std::string>>& strings) {
    Document document;
    // The root's id is reserved first although the root is added last: its layout needs the
    // library id and its first member refers to the array id, so both must exist before it can be
    // built.
    document.rootId = document.newId();
    const int32_t library = document.newId();
    document.libraries.push_back({library, "Test"});
    const int32_t arrayId = document.newId();
    ArrayObject array{BinaryType::String, {}, {}};
    for (const auto& text : strings)
        array.items.push_back(text ? Value(document.addString(*text)) : Value(Null{}));
    document.add(arrayId, std::move(array));
    auto layout = std::make_shared<ClassLayout>(
        ClassLayout{"Holder", library, {"texts", "count"}, {{BinaryType::StringArray, {}, {}, 0}, {}}});
    // Values are matched to the layout's names by position, so the array reference has to come
    // before the number, as in "texts", "count".
    document.add(document.rootId, ClassObject{layout, {Reference{arrayId}, Primitive::int32(-70000)}});
    return document;
}

TEST(Nrbf, RoundTripsNullRunsAndLongStrings) {
    // The lengths cross the steps of the length prefix, which carries seven bits per byte: 200
    // takes two bytes (C8 01) and 20000 takes three (A0 9C 01). The Cyrillic word is 12 bytes for
    // 6 letters, so a prefix that counted letters would break the stream.
    std::vector<std::optional<std::string>> strings{std::string(200, 'a'), std::nullopt, "Привет"};
    strings.insert(strings.end(), 3, std::nullopt);
    strings.emplace_back(std::string(20000, 'z'));
    // 300 nulls do not fit the one-byte count of the short null-run record, which ends at 255.
    // With the runs of one and three above, this covers short and long runs.
    strings.insert(strings.end(), 300, std::nullopt);
    strings.emplace_back("");
    Result<Document> decoded = decode(encode(sampleDocument(strings)));
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    // -70000 does not fit in 16 bits, so a value cut short or stripped of its sign would show.
    EXPECT_EQ(std::get<Primitive>(*decoded->root()->member("count")).asInt32(), -70000);
    const ArrayObject* array = decoded->arrayAt(*decoded->root()->member("texts"));
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->items.size(), strings.size());
    for (size_t i = 0; i < strings.size(); ++i) {
        const auto text = decoded->stringAt(array->items[i]);
        ASSERT_TRUE(text.has_value());
        // The pointer is turned back into an optional so that a null and the empty last string
        // compare as different values.
        EXPECT_EQ(*text ? std::optional<std::string>(**text) : std::nullopt, strings[i]) << i;
    }
}

TEST(Nrbf, ExtremeObjectIdsRoundTrip) {
    for (const int32_t id : {INT32_MAX, INT32_MIN, 0}) {
        // The string needs an id of its own next to the root's. It is id + 1, except at INT32_MAX,
        // where adding would overflow and id - 1 is taken instead.
        const std::string stream = Bytes{}
                                       .header(id)
                                       .u8(4)
                                       .i32(id)
                                       .lps("C")
                                       .i32(1)
                                       .lps("m")
                                       .u8(1)
                                       .u8(6)
                                       .i32(id == INT32_MAX ? id - 1 : id + 1)
                                       .lps("x")
                                       .u8(11)
                                       .out;
        Result<Document> decoded = decode(stream);
        ASSERT_TRUE(decoded.ok()) << id << ": " << decoded.error();
        // Decoding alone would not exercise the writer, so the document is encoded again with the
        // extreme id still in it and read a second time.
        Result<Document> again = decode(encode(*decoded));
        ASSERT_TRUE(again.ok()) << id << ": " << again.error();
        EXPECT_EQ(**again->stringAt(*again->root()->member("m")), "x");
    }
}

TEST(Nrbf, EveryTruncationIsAnError) {
    // The two neighbouring nulls put a null run among the records being cut. The loop stops one
    // short of the full size, so the longest prefix lacks just the closing MessageEnd byte and
    // must still be refused.
    const std::string whole = encode(sampleDocument({"one", std::nullopt, std::nullopt, "two"}));
    for (size_t length = 0; length < whole.size(); ++length)
        EXPECT_FALSE(decode(whole.substr(0, length)).ok()) << length;
}

struct BadStream {
    // Becomes part of the test's name, which googletest limits to letters, digits and underscores.
    const char* name;
    std::string bytes;
    // A fragment to be found anywhere in the error text, so messages may carry more detail around
    // it.
    const char* reason;
};

class RejectsMalformed : public ::testing::TestWithParam<BadStream> {};

TEST_P(RejectsMalformed, WithAReason) {
    Result<Document> decoded = decode(GetParam().bytes);
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error().find(GetParam().reason), std::string::npos) << decoded.error();
}

// A valid stream that stops just before the member's four value bytes. The caller appends the
// value and the ending, which leaves the ending as the only thing wrong.
Bytes intRecordUpToValue() {
    return Bytes{}
        .header(1)
        .u8(12)
        .i32(2)
        .lps("L")
        .u8(5)
        .i32(1)
        .lps("IntSaveData")
        .i32(1)
        .lps("datasave")
        .u8(0)
        .u8(8)
        .i32(2);
}

// Apart from the first cases, the streams start well and break one rule. NullRunPastTheEnd puts a
// run of 3 into an array of 2. HugeArray claims 0x7fffffff Int32 values, about 8 GiB, and must be
// refused for its size, whereas ArrayLongerThanStream claims a modest 1000 and has to fail for
// lack of data. OverlongLength sets the continuation bit in five length bytes in a row, one more
// than a 32-bit length can use up.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectsMalformed,
    ::testing::Values(
        BadStream{"Empty", "", "ends early"},
        BadStream{"NoHeader", Bytes{}.u8(11).out, "does not start with a header"},
        BadStream{"OtherVersion", Bytes{}.u8(0).i32(1).i32(-1).i32(2).i32(0).u8(11).out, "version 2.0"},
        BadStream{"TrailingBytes", intRecordUpToValue().i32(5).u8(11).u8(0).out, "after the message end"},
        BadStream{"UnknownRecord", Bytes{}.header(1).u8(99).out, "unknown record type 99"},
        BadStream{"NoRoot", Bytes{}.header(1).u8(11).out, "root object"},
        BadStream{"MissingReference",
                  Bytes{}.header(1).u8(4).i32(1).lps("C").i32(1).lps("m").u8(2).u8(9).i32(42).u8(11).out,
                  "missing object 42"},
        BadStream{"RepeatedId", Bytes{}.header(1).u8(6).i32(1).lps("a").u8(6).i32(1).lps("b").u8(11).out,
                  "used twice"},
        BadStream{"LibraryBeforeItsRecord", Bytes{}.header(1).u8(5).i32(1).lps("C").i32(0).i32(7).u8(11).out,
                  "before its record"},
        BadStream{"HugeArray", Bytes{}.header(1).u8(15).i32(1).i32(0x7fffffff).u8(8).out, "too many values"},
        BadStream{"ArrayLongerThanStream", Bytes{}.header(1).u8(15).i32(1).i32(1000).u8(9).out, "ends early"},
        BadStream{"NullRunPastTheEnd", Bytes{}.header(1).u8(17).i32(1).i32(2).u8(13).u8(3).u8(11).out,
                  "past the end"},
        BadStream{"NegativeCount", Bytes{}.header(1).u8(17).i32(1).i32(-1).out, "negative count"},
        BadStream{"BadPrimitiveType", Bytes{}.header(1).u8(15).i32(1).i32(1).u8(18).out,
                  "unknown primitive type 18"},
        BadStream{"OverlongLength",
                  Bytes{}.header(1).u8(6).i32(1).u8(0xff).u8(0xff).u8(0xff).u8(0xff).u8(0xff).out,
                  "string length"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Nrbf, DeepNestingIsAnErrorNotACrash) {
    Bytes bytes;
    bytes.header(1);
    // Each Box opens inside the previous one's only member, giving 10000 open objects at once. The
    // ids differ so that the stream cannot fail as a repeated id instead.
    for (int i = 1; i <= 10000; ++i) bytes.u8(4).i32(i).lps("Box").i32(1).lps("inner").u8(2);
    // The innermost member is null and the message is closed properly, which leaves depth as the
    // only reason to refuse the stream.
    bytes.u8(10).u8(11);
    Result<Document> decoded = decode(bytes.out);
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error().find("nested too deeply"), std::string::npos);
}

} // namespace
} // namespace amorelle::nrbf
