/*
 * Copies blocks in and out of a circular buffer in up to two pieces, split where storage ends.
 * Append drops the oldest bytes to make room, while Pop refuses what it cannot fill whole.
 */
#include "wireless/engine/byte_ring.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orv {

void ByteRing::Allocate(int size) {
    storage_.reset(size > 0 ? new (std::nothrow) std::uint8_t[static_cast<size_t>(size)]()
                            : nullptr);
    // A failed allocation leaves size 0, which makes the block Append return at once.
    size_ = storage_ ? size : 0;
    read_ = write_ = 0;
}

void ByteRing::Release() {
    storage_.reset();
    size_ = read_ = write_ = 0;
}

void ByteRing::Append(const std::uint8_t* data, int n) {
    if (!data || n <= 0 || size_ == 0) return;
    while (n > size_ - 1) {  // pieces the ring can take in one step
        Append(data, size_ - 1);
        data += size_ - 1;
        n -= size_ - 1;
    }
    // Size 8, read 0, write 6, n 4: overflow is 6 + 4 - 7 = 3, so write wraps to 2 and read moves
    // to 3.
    const int overflow = std::max(0, Count() + n - (size_ - 1));
    const int first = std::min(n, size_ - write_);
    std::memcpy(storage_.get() + write_, data, static_cast<size_t>(first));
    std::memcpy(storage_.get(), data + first, static_cast<size_t>(n - first));
    write_ = (write_ + n) % size_;
    read_ = (read_ + overflow) % size_;
}

bool ByteRing::Pop(std::uint8_t* destination, int n) {
    if (n < 0 || Count() < n || !destination) return false;
    const int first = std::min(n, size_ - read_);
    std::memcpy(destination, storage_.get() + read_, static_cast<size_t>(first));
    std::memcpy(destination + first, storage_.get(), static_cast<size_t>(n - first));
    read_ = (read_ + n) % size_;
    return true;
}

}  // namespace orv
