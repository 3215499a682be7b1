#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

// A value one thread writes and others read whole, without a lock: a reader that overlaps
// a write reads again.

namespace midi::jack {

template <typename T>
class SeqBox {
    static_assert(std::is_trivially_copyable_v<T>);
    static constexpr size_t kWords = (sizeof(T) + 7) / 8;

public:
    // Holds T's defaults before the first write, not zeros T may not mean.
    SeqBox() { write(T{}); }

    void write(const T& value) {
        uint64_t words[kWords]{};
        std::memcpy(words, &value, sizeof value);
        const uint32_t sequence = sequence_.load(std::memory_order_relaxed);
        sequence_.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (size_t i = 0; i < kWords; ++i) words_[i].store(words[i], std::memory_order_relaxed);
        sequence_.store(sequence + 2, std::memory_order_release);
    }

    T read() const {
        uint64_t words[kWords];
        while (true) {
            const uint32_t before = sequence_.load(std::memory_order_acquire);
            for (size_t i = 0; i < kWords; ++i) words[i] = words_[i].load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (before % 2 == 0 && sequence_.load(std::memory_order_relaxed) == before) break;
        }
        T value;
        std::memcpy(&value, words, sizeof value);
        return value;
    }

private:
    std::atomic<uint32_t> sequence_{0};
    std::atomic<uint64_t> words_[kWords]{};
};

}  // namespace midi::jack
