#pragma once
#include <atomic>

// Fields that the program and the engine's threads both touch: request flags, the position
// and the activity displays. Each access is one atomic load or store.

template <typename T>
T readShared(T& field) {
    return std::atomic_ref<T>(field).load(std::memory_order_acquire);
}

template <typename T>
void writeShared(T& field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_release);
}
