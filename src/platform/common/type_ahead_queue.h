// The BIOS type-ahead buffer as every machine keeps it: 16 slots of which 15 hold keys; a key
// typed into a full buffer is lost. Keys are scan code << 8 | character.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace gubbos::platform {

class TypeAheadQueue {
 public:
  static constexpr std::size_t kSlots = 16;
  static constexpr std::size_t kUsable = kSlots - 1;

  // False when the buffer was full and the key is lost.
  bool push(std::uint16_t key) {
    const std::size_t next = (tail_ + 1) % kSlots;
    if (next == head_) return false;
    keys_[tail_] = key;
    tail_ = next;
    return true;
  }
  bool empty() const { return head_ == tail_; }
  std::size_t size() const { return (tail_ + kSlots - head_) % kSlots; }
  std::uint16_t front() const { return keys_[head_]; }
  // 0 when the buffer is empty.
  std::uint16_t pop() {
    if (empty()) return 0;
    const std::uint16_t key = keys_[head_];
    head_ = (head_ + 1) % kSlots;
    return key;
  }
  void clear() { head_ = tail_; }
  // The key pushed last, while it is still in the buffer.
  std::uint16_t* last() { return empty() ? nullptr : &keys_[(tail_ + kSlots - 1) % kSlots]; }

 private:
  std::array<std::uint16_t, kSlots> keys_{};
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
};

}  // namespace gubbos::platform
