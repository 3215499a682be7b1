#pragma once
#include <atomic>

// A field of the state block that the program and the engine's threads both touch outside
// the engine lock. Each access is one atomic operation; there is no conversion to or from T,
// so a plain read or write does not compile. Copying, as when a whole state block is reset,
// copies the value.
template <typename T>
class Shared {
    static_assert(std::atomic<T>::is_always_lock_free);

public:
    constexpr Shared() = default;
    Shared(const Shared& other) : value_(other.load()) {}
    Shared& operator=(const Shared& other) {
        store(other.load());
        return *this;
    }

    T load() const { return value_.load(std::memory_order_acquire); }
    void store(T value) { value_.store(value, std::memory_order_release); }
    T exchange(T value) { return value_.exchange(value, std::memory_order_acq_rel); }
    bool compareExchange(T& expected, T desired) {
        return value_.compare_exchange_strong(expected, desired, std::memory_order_acq_rel);
    }
    T fetchOr(T bits) { return value_.fetch_or(bits, std::memory_order_acq_rel); }
    T fetchAnd(T bits) { return value_.fetch_and(bits, std::memory_order_acq_rel); }
    T fetchAdd(T amount) { return value_.fetch_add(amount, std::memory_order_acq_rel); }

private:
    std::atomic<T> value_{};
};
