#pragma once
// Little-endian byte writer and bounds-checked reader used by the codec. The reader never
// reads past its span: every read first checks what is left and fails cleanly.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace polarune::engine::detail {

class ByteWriter {
 public:
  // The buffer is kept at its full size and `pos_` marks the end of what was written, so a
  // write is one bounds check and a memcpy; take() trims it.
  explicit ByteWriter(std::size_t capacity = 128) : out_(capacity) {}

  std::vector<std::uint8_t> take() && {
    out_.resize(pos_);
    return std::move(out_);
  }

  void byte(std::uint8_t b) {
    if (pos_ == out_.size()) grow(1);
    out_[pos_++] = b;
  }
  void bytes(const void* data, std::size_t n) {
    if (n == 0) return;
    if (out_.size() - pos_ < n) grow(n);
    std::memcpy(out_.data() + pos_, data, n);
    pos_ += n;
  }
  template <class T>
  void little(T v) {
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(raw, raw + sizeof(T));
    bytes(raw, sizeof(T));
  }
  // Sizes take one byte below 254, otherwise a marker byte and 2 or 4 bytes.
  void size(std::size_t n) {
    if (n < 254) {
      byte(static_cast<std::uint8_t>(n));
    } else if (n <= 0xffff) {
      byte(254);
      little(static_cast<std::uint16_t>(n));
    } else {
      byte(255);
      little(static_cast<std::uint32_t>(n));
    }
  }

 private:
  void grow(std::size_t n) { out_.resize(std::max(out_.size() * 2, pos_ + n)); }

  std::vector<std::uint8_t> out_;
  std::size_t pos_ = 0;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> in) : in_(in) {}

  std::size_t left() const { return in_.size() - pos_; }
  bool atEnd() const { return pos_ == in_.size(); }

  bool byte(std::uint8_t& b) {
    if (left() < 1) return false;
    b = in_[pos_++];
    return true;
  }
  bool bytes(void* out, std::size_t n) {
    if (left() < n) return false;
    if (n > 0) std::memcpy(out, in_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  template <class T>
  bool little(T& v) {
    std::uint8_t raw[sizeof(T)];
    if (!bytes(raw, sizeof(T))) return false;
    if constexpr (std::endian::native == std::endian::big) std::reverse(raw, raw + sizeof(T));
    std::memcpy(&v, raw, sizeof(T));
    return true;
  }
  // Reads `tag` followed by a little-endian int32 when that is what comes next.
  bool taggedInt32(std::uint8_t tag, std::int32_t& v) {
    if (left() < 5 || in_[pos_] != tag) return false;
    ++pos_;
    return little(v);
  }
  bool size(std::size_t& n) {
    std::uint8_t first = 0;
    if (!byte(first)) return false;
    if (first < 254) {
      n = first;
      return true;
    }
    if (first == 254) {
      std::uint16_t v = 0;
      if (!little(v)) return false;
      n = v;
      return true;
    }
    std::uint32_t v = 0;
    if (!little(v)) return false;
    n = v;
    return true;
  }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
};

}  // namespace polarune::engine::detail
