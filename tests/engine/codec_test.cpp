// Round trips over generated values of every kind, and a table of hostile inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "polarune/engine/codec.h"

namespace polarune::engine {
namespace {

// Checks a shared method codec in both directions, from random values and from hand-written bytes.
// Each generated value goes through the bare value form and then the call, success and error
// envelopes, so a failure points to one layer. Fixed tables add values that plain equality cannot
// judge, malformed input, and two messages compared byte for byte. The byte tables spell out tags
// and sizes, so a change of layout has to change them too.
const StandardMethodCodec& codec = StandardMethodCodec::instance();

// Builds random values of every kind, nested up to `depth`, with sizes that cross the
// one-, two- and four-byte size encodings.
class ValueGenerator {
 public:
  explicit ValueGenerator(unsigned seed) : rng_(seed) {}

  Value next(int depth) {
    // At depth 0 only cases 0 to 6 can be drawn, the kinds without children, which ends the
    // recursion. Above that, 7 gives a list and 8 falls to the default, a map.
    const int kinds = depth > 0 ? 9 : 7;
    switch (pick(0, kinds - 1)) {
      case 0:
        return Value();
      case 1:
        return Value(pick(0, 1) == 1);
      case 2:
        return Value(static_cast<std::int32_t>(rng_()));
      case 3:
        return Value(static_cast<std::int64_t>((std::uint64_t{rng_()} << 32) | rng_()));
      case 4:
        // Stays finite because NaN would fail the round trip's equality check, and the range's
        // width must itself fit in a double.
        return Value(std::uniform_real_distribution<double>(-1e300, 1e300)(rng_));
      case 5: {
        std::string s(length(), '\0');
        // Any byte may occur, so strings hold NULs and invalid UTF-8 and have to survive as raw
        // bytes.
        for (char& c : s) c = static_cast<char>(pick(0, 255));
        return Value(std::move(s));
      }
      case 6: {
        ByteList b(length());
        for (auto& x : b) x = static_cast<std::uint8_t>(pick(0, 255));
        return Value(std::move(b));
      }
      case 7: {
        ValueList l(pick(0, 6));
        for (auto& x : l) x = next(depth - 1);
        return Value(std::move(l));
      }
      default: {
        ValueMap m;
        // A repeated key, such as the empty one, assigns over the earlier entry, so the map can be
        // smaller than the count drawn.
        for (int i = pick(0, 6); i > 0; --i) m[key()] = next(depth - 1);
        return Value(std::move(m));
      }
    }
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  std::string key() {
    std::string k(pick(0, 8), '\0');
    for (char& c : k) c = static_cast<char>(pick(0, 255));
    return k;
  }
  std::size_t length() {
    // 253 is the last size held in a single byte, as 254 and 255 introduce the longer forms;
    // 0xffff is the last two-byte size and 0x10000 needs four. One draw in four comes from here,
    // the others stay at 40 or below to keep nested values small.
    static const std::size_t sizes[] = {0, 1, 253, 254, 255, 0xffff, 0x10000};
    return pick(0, 3) == 0 ? sizes[pick(0, 6)] : static_cast<std::size_t>(pick(0, 40));
  }
  std::mt19937 rng_;
};

TEST(CodecTest, GeneratedValuesRoundTripThroughEveryEnvelope) {
  // The fixed seed repeats the same sequence on each run of a build, so the traced index is enough
  // to find a failing value again.
  ValueGenerator gen(20260101);
  for (int i = 0; i < 400; ++i) {
    const Value v = gen.next(4);
    SCOPED_TRACE(i);
    auto value = codec.decodeValue(codec.encodeValue(v));
    // Asserted, not expected, because the next line dereferences the result.
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, v);

    auto call = codec.decodeMethodCall(codec.encodeMethodCall({"m" + std::to_string(i), v}));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->method, "m" + std::to_string(i));
    EXPECT_EQ(call->arguments, v);

    auto ok = codec.decodeReply(codec.encodeSuccess(v));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->kind, MethodReply::Kind::Success);
    EXPECT_EQ(ok->value, v);

    auto err = codec.decodeReply(codec.encodeError("code", "message", v));
    ASSERT_TRUE(err);
    EXPECT_EQ(err->kind, MethodReply::Kind::Error);
    EXPECT_EQ(err->errorCode, "code");
    EXPECT_EQ(err->errorMessage, "message");
    EXPECT_EQ(err->errorDetails, v);
  }
  auto none = codec.decodeReply(codec.encodeNotImplemented());
  ASSERT_TRUE(none);
  EXPECT_EQ(none->kind, MethodReply::Kind::NotImplemented);
}

TEST(CodecTest, EdgeValuesKeepTheirKindAndBits) {
  // The string passes its length, 8, because construction from the literal alone would stop at the
  // NUL: six UTF-8 bytes, the NUL and the x.
  const std::vector<Value> values = {
      Value(std::numeric_limits<std::int32_t>::min()),
      Value(std::numeric_limits<std::int64_t>::max()),
      Value(std::int64_t{5}),  // stays 64-bit, does not shrink to int32
      Value(-0.0),
      Value(std::numeric_limits<double>::infinity()),
      Value(std::string("\xe6\xb8\xa9\xe5\xba\xa6\0x", 8)),  // UTF-8 with an embedded NUL
      Value(ValueMap{{"", Value()}, {"b", Value(ValueList{})}}),
  };
  for (const Value& v : values) {
    auto back = codec.decodeValue(codec.encodeValue(v));
    ASSERT_TRUE(back);
    // The index tells an int32 from an int64 of equal value. Comparing encoded bytes then catches
    // a lost sign on -0.0, which compares equal to 0.0.
    EXPECT_EQ(back->index(), v.index());
    EXPECT_EQ(codec.encodeValue(*back), codec.encodeValue(v));
  }
  // NaN is unequal to itself, so it is tested apart, and only for being a NaN, not for its payload
  // bits.
  auto nan = codec.decodeValue(codec.encodeValue(Value(std::nan(""))));
  ASSERT_TRUE(nan && nan->is<double>());
  EXPECT_TRUE(std::isnan(*nan->get<double>()));
}

Value nested(int levels) {
  Value v(1);
  // Wraps from the inside out, a map on even passes and a list on odd ones: nested(2) is a list
  // holding a map holding 1. The innermost number is not counted as a level.
  for (int i = 0; i < levels; ++i) v = (i % 2) ? Value(ValueList{v}) : Value(ValueMap{{"k", v}});
  return v;
}

TEST(CodecTest, HostileInputIsACleanDecodeError) {
  using B = Bytes;
  auto big = [](Bytes prefix, std::size_t pad) {
    prefix.resize(prefix.size() + pad, 0);
    return prefix;
  };
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Rows mostly break one rule each. The list count claims 0x40000000 elements with no bytes
  // behind it, so a decoder reserving room by the count would ask for over a billion. A repeated
  // map key is refused, not resolved in favour of either value.
  const std::vector<Case> values = {
      {"empty", {}},
      {"unknown tag", B{5}},
      {"tag past the known ones", B{200}},
      {"truncated int32", B{3, 1, 2, 3}},
      {"truncated int64", B{4, 1, 2, 3, 4, 5, 6, 7}},
      {"truncated double", B{6, 0, 0}},
      {"string longer than the buffer", B{7, 5, 'a', 'b'}},
      {"missing two-byte size", B{7, 254, 1}},
      {"missing four-byte size", B{8, 255, 1, 0}},
      {"four-byte size near 4 GiB", B{8, 255, 0xff, 0xff, 0xff, 0xff, 1, 2}},
      {"list count beyond the buffer", B{12, 255, 0, 0, 0, 0x40}},
      {"map count beyond the buffer", big(B{13, 254, 0xff, 0xff}, 1000)},
      {"list missing an element", B{12, 2, 0}},
      {"map key that is not a string", B{13, 1, 3, 1, 0, 0, 0, 0}},
      {"map missing its value", B{13, 1, 7, 1, 'k'}},
      {"duplicate map key", B{13, 2, 7, 1, 'k', 0, 7, 1, 'k', 1}},
      {"trailing bytes", B{0, 0}},
      {"too deep", codec.encodeValue(nested(StandardMethodCodec::kMaxDepth + 1))},
  };
  for (const auto& c : values) {
    // Declared inside the loop so that a message left by an earlier row cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(codec.decodeValue(c.bytes, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  // The deepest accepted nesting still decodes.
  EXPECT_TRUE(codec.decodeValue(codec.encodeValue(nested(StandardMethodCodec::kMaxDepth))));

  // A call is a string value followed by one argument value. The second row is a complete int32
  // and a null, so only the name's type is wrong.
  const std::vector<Case> calls = {
      {"empty call", {}},
      {"method name not a string", B{3, 0, 0, 0, 0, 0}},
      {"method name truncated", B{7, 9, 'c', 'm'}},
      {"arguments missing", B{7, 1, 'm'}},
      {"trailing bytes after arguments", B{7, 1, 'm', 0, 0}},
  };
  for (const auto& c : calls) EXPECT_FALSE(codec.decodeMethodCall(c.bytes)) << c.name;

  // The first byte selects success (0) or error (1); an error carries code, message and details in
  // that order. The last row has two empty strings, then an int32 with one of its four bytes.
  const std::vector<Case> replies = {
      {"unknown reply kind", B{2, 0}},
      {"success without value", B{0}},
      {"success with trailing bytes", B{0, 0, 0}},
      {"error without message", B{1, 7, 1, 'E'}},
      {"error code not a string", B{1, 0, 7, 0, 0}},
      {"error with truncated details", B{1, 7, 0, 7, 0, 3, 1}},
  };
  for (const auto& c : replies) EXPECT_FALSE(codec.decodeReply(c.bytes)) << c.name;
}

TEST(CodecTest, KnownMessagesHaveTheirCompactForm) {
  // "cmd" with its hex text: tag, size and bytes only.
  const Bytes cmd = codec.encodeMethodCall({"cmd", Value(ValueMap{{"hex", Value("84")}})});
  // Tag 7 is a string and 13 a map, each followed by its size. The text "84" stays two characters
  // and is not turned into one byte.
  EXPECT_EQ(cmd, (Bytes{7, 3, 'c', 'm', 'd', 13, 1, 7, 3, 'h', 'e', 'x', 7, 2, '8', '4'}));
  // The leading 0 marks success, 3 is the int32 tag, and -2 is 0xfffffffe written low byte first.
  EXPECT_EQ(codec.encodeSuccess(Value(std::int32_t{-2})), (Bytes{0, 3, 0xfe, 0xff, 0xff, 0xff}));
}

}  // namespace
}  // namespace polarune::engine
