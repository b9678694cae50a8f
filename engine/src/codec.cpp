// Wire format of one value: a tag byte, then the payload.
//   0 null, 1 true, 2 false, 3 int32 (4 bytes LE), 4 int64 (8 bytes LE), 6 double (8 bytes LE),
//   7 string (size, UTF-8 bytes), 8 byte list (size, bytes), 12 list (size, values),
//   13 map (size, then key as a string value and value, per entry, keys ascending).
// Call envelope: method name as a string value, then the arguments value.
// Reply envelope: 0 + value (success); 1 + code string + message string + details value
// (error); no bytes at all (not implemented).
#include "polarune/engine/codec.h"

#include "byte_stream.h"

namespace polarune::engine {
namespace {

using detail::ByteReader;
using detail::ByteWriter;

enum Tag : std::uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kDouble = 6,
  kString = 7,
  kByteList = 8,
  kList = 12,
  kMap = 13,
};

enum ReplyTag : std::uint8_t { kReplySuccess = 0, kReplyError = 1 };

void writeString(ByteWriter& w, const std::string& s) {
  w.byte(kString);
  w.size(s.size());
  w.bytes(s.data(), s.size());
}

// A switch on the index rather than std::visit: visit's table of function pointers keeps
// the compiler from inlining the small cases, which dominate a frame's list of integers.
void writeValue(ByteWriter& w, const Value& value) {
  switch (value.index()) {
    case 0:
      w.byte(kNull);
      return;
    case 1:
      w.byte(*value.get<bool>() ? kTrue : kFalse);
      return;
    case 2:
      w.byte(kInt32);
      w.little(*value.get<std::int32_t>());
      return;
    case 3:
      w.byte(kInt64);
      w.little(*value.get<std::int64_t>());
      return;
    case 4:
      w.byte(kDouble);
      w.little(*value.get<double>());
      return;
    case 5:
      writeString(w, *value.get<std::string>());
      return;
    case 6: {
      const auto& bytes = *value.get<ByteList>();
      w.byte(kByteList);
      w.size(bytes.size());
      w.bytes(bytes.data(), bytes.size());
      return;
    }
    case 7: {
      const auto& list = *value.get<ValueList>();
      w.byte(kList);
      w.size(list.size());
      for (const Value& item : list) writeValue(w, item);
      return;
    }
    case 8: {
      const auto& map = *value.get<ValueMap>();
      w.byte(kMap);
      w.size(map.size());
      for (const auto& [key, item] : map) {
        writeString(w, key);
        writeValue(w, item);
      }
      return;
    }
  }
}
static_assert(std::variant_size_v<Value::variant> == 9, "writeValue handles every kind");

// Decoding stops at the first fault and records why; `error_` stays empty on success.
class Decoder {
 public:
  explicit Decoder(std::span<const std::uint8_t> bytes) : in_(bytes) {}

  bool value(Value& out, int depth = 0) {
    std::uint8_t tag = 0;
    if (!in_.byte(tag)) return fail("truncated: missing value tag");
    switch (tag) {
      case kNull:
        out.emplace<std::monostate>();
        return true;
      case kTrue:
      case kFalse:
        out.emplace<bool>(tag == kTrue);
        return true;
      case kInt32: {
        std::int32_t v = 0;
        if (!in_.little(v)) return fail("truncated int32");
        out.emplace<std::int32_t>(v);
        return true;
      }
      case kInt64: {
        std::int64_t v = 0;
        if (!in_.little(v)) return fail("truncated int64");
        out.emplace<std::int64_t>(v);
        return true;
      }
      case kDouble: {
        double v = 0;
        if (!in_.little(v)) return fail("truncated double");
        out.emplace<double>(v);
        return true;
      }
      case kString:
        return stringPayload(out.emplace<std::string>());
      case kByteList: {
        std::size_t n = 0;
        if (!sizeWithin(n, 1, "byte list")) return false;
        auto& bytes = out.emplace<ByteList>(n);
        in_.bytes(bytes.data(), n);
        return true;
      }
      case kList: {
        if (depth >= StandardMethodCodec::kMaxDepth) return fail("nesting too deep");
        std::size_t n = 0;
        // Every element takes at least its tag byte, which bounds the count by what is left.
        if (!sizeWithin(n, 1, "list")) return false;
        auto& list = out.emplace<ValueList>();
        list.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
          // Frames travel as lists of int32: those are read in place, without recursing.
          std::int32_t small = 0;
          if (in_.taggedInt32(kInt32, small)) {
            list.emplace_back(small);
          } else if (!value(list.emplace_back(), depth + 1)) {
            return false;
          }
        }
        return true;
      }
      case kMap: {
        if (depth >= StandardMethodCodec::kMaxDepth) return fail("nesting too deep");
        std::size_t n = 0;
        // A key takes at least two bytes (tag, size) and a value one.
        if (!sizeWithin(n, 3, "map")) return false;
        auto& map = out.emplace<ValueMap>();
        std::string key;
        for (std::size_t i = 0; i < n; ++i) {
          if (!string(key, "map key")) return false;
          auto [slot, added] = map.try_emplace(std::move(key));
          if (!added) return fail("duplicate map key");
          if (!value(slot->second, depth + 1)) return false;
        }
        return true;
      }
      default:
        return fail("unknown value tag " + std::to_string(tag));
    }
  }

  bool string(std::string& out, const char* what) {
    std::uint8_t tag = 0;
    if (!in_.byte(tag)) return fail(std::string("truncated: missing ") + what);
    if (tag != kString) return fail(std::string(what) + " is not a string");
    return stringPayload(out);
  }

  bool byte(std::uint8_t& b, const char* what) {
    if (!in_.byte(b)) return fail(std::string("truncated: missing ") + what);
    return true;
  }

  bool finish() {
    if (!in_.atEnd()) return fail(std::to_string(in_.left()) + " trailing bytes");
    return true;
  }
  bool atEnd() const { return in_.atEnd(); }
  const std::string& error() const { return error_; }

 private:
  bool fail(std::string why) {
    error_ = std::move(why);
    return false;
  }
  // Reads a count of items of at least `minItemBytes` each and rejects counts that the
  // remaining bytes cannot hold, before anything is allocated.
  bool sizeWithin(std::size_t& n, std::size_t minItemBytes, const char* what) {
    if (!in_.size(n)) return fail(std::string("truncated ") + what + " size");
    if (n > in_.left() / minItemBytes)
      return fail(std::string(what) + " size " + std::to_string(n) + " beyond the buffer");
    return true;
  }
  bool stringPayload(std::string& out) {
    std::size_t n = 0;
    if (!sizeWithin(n, 1, "string")) return false;
    out.resize(n);
    in_.bytes(out.data(), n);
    return true;
  }

  ByteReader in_;
  std::string error_;
};

template <class T>
std::optional<T> failed(const Decoder& d, std::string* error) {
  if (error) *error = d.error();
  return std::nullopt;
}

}  // namespace

const StandardMethodCodec& StandardMethodCodec::instance() {
  static const StandardMethodCodec codec;
  return codec;
}

Bytes StandardMethodCodec::encodeValue(const Value& value) const {
  ByteWriter w;
  writeValue(w, value);
  return std::move(w).take();
}

std::optional<Value> StandardMethodCodec::decodeValue(std::span<const std::uint8_t> bytes,
                                                      std::string* error) const {
  Decoder d(bytes);
  std::optional<Value> v(std::in_place);
  if (!d.value(*v) || !d.finish()) return failed<Value>(d, error);
  return v;
}

Bytes StandardMethodCodec::encodeMethodCall(const MethodCall& call) const {
  ByteWriter w;
  writeString(w, call.method);
  writeValue(w, call.arguments);
  return std::move(w).take();
}

std::optional<MethodCall> StandardMethodCodec::decodeMethodCall(std::span<const std::uint8_t> bytes,
                                                                std::string* error) const {
  Decoder d(bytes);
  std::optional<MethodCall> call(std::in_place);
  if (!d.string(call->method, "method name") || !d.value(call->arguments) || !d.finish())
    return failed<MethodCall>(d, error);
  return call;
}

Bytes StandardMethodCodec::encodeSuccess(const Value& value) const {
  ByteWriter w;
  w.byte(kReplySuccess);
  writeValue(w, value);
  return std::move(w).take();
}

Bytes StandardMethodCodec::encodeError(const std::string& code, const std::string& message,
                                       const Value& details) const {
  ByteWriter w;
  w.byte(kReplyError);
  writeString(w, code);
  writeString(w, message);
  writeValue(w, details);
  return std::move(w).take();
}

Bytes StandardMethodCodec::encodeNotImplemented() const { return {}; }

std::optional<MethodReply> StandardMethodCodec::decodeReply(std::span<const std::uint8_t> bytes,
                                                            std::string* error) const {
  Decoder d(bytes);
  if (d.atEnd()) return MethodReply::notImplemented();
  std::uint8_t kind = 0;
  d.byte(kind, "reply kind");
  MethodReply reply;
  if (kind == kReplySuccess) {
    reply.kind = MethodReply::Kind::Success;
    if (!d.value(reply.value) || !d.finish()) return failed<MethodReply>(d, error);
    return reply;
  }
  if (kind == kReplyError) {
    reply.kind = MethodReply::Kind::Error;
    if (!d.string(reply.errorCode, "error code") ||
        !d.string(reply.errorMessage, "error message") || !d.value(reply.errorDetails) ||
        !d.finish())
      return failed<MethodReply>(d, error);
    return reply;
  }
  if (error) *error = "unknown reply kind " + std::to_string(kind);
  return std::nullopt;
}

}  // namespace polarune::engine
