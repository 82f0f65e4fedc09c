#pragma once
// A fixed-size circular byte buffer: the port's staging ring and the manager's assembly ring.
// Empty when read equals write, so it holds at most size - 1 bytes. Not thread-safe.
#include <cstdint>
#include <memory>

namespace orv {

class ByteRing {
  public:
    ByteRing() = default;
    explicit ByteRing(int size) { Allocate(size); }

    // Gives the ring fresh, empty storage of size bytes (replacing any it had).
    void Allocate(int size);
    // Gives the storage back; the ring is then empty with size 0.
    void Release();
    bool IsAllocated() const { return storage_ != nullptr; }

    int Size() const { return size_; }
    int ReadPos() const { return read_; }
    int WritePos() const { return write_; }
    std::uint8_t* Data() { return storage_.get(); }
    const std::uint8_t* Data() const { return storage_.get(); }

    int Count() const { return write_ >= read_ ? write_ - read_ : write_ - read_ + size_; }
    // Stores one byte; on a full ring the oldest byte is dropped. Never fails.
    void Append(std::uint8_t b) {
        storage_[static_cast<size_t>(write_)] = b;
        if (++write_ == size_) write_ = 0;
        if (write_ == read_ && ++read_ == size_) read_ = 0;
    }
    // Same result as Append of each byte in turn.
    void Append(const std::uint8_t* data, int n);
    // Copies n bytes out from the read position; fails and changes nothing when fewer are held.
    bool Pop(std::uint8_t* destination, int n);
    // The byte k places after the read position, with wrapping.
    std::uint8_t PeekAt(int k) const { return storage_[static_cast<size_t>((read_ + k) % size_)]; }
    // Drops n bytes from the read position (n <= Count()).
    void Skip(int n) { read_ = (read_ + n) % size_; }

  private:
    std::unique_ptr<std::uint8_t[]> storage_;
    int size_ = 0;
    int read_ = 0;
    int write_ = 0;
};

}  // namespace orv
