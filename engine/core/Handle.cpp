/*
 * Hands out slots in a handle table and takes them back, so that a slot index together with its
 * generation names one object at a time.
 */
#include "engine/core/Handle.h"

namespace engine {

uint32_t HandleTable::add(Handleable* h) {
    if (!free_.empty()) {
        uint32_t i = free_.back();
        free_.pop_back();
        slots_[i].ptr = h;
        return i;
    }
    slots_.push_back({h, 1});
    return static_cast<uint32_t>(slots_.size() - 1);
}

void HandleTable::remove(uint32_t index) {
    Slot& s = slots_[index];
    s.ptr = nullptr;
    // A Ref that remembers generation 1 stops matching once the slot reads 2, even after add
    // reuses the slot.
    ++s.generation;
    free_.push_back(index);
}

Handleable::Handleable(HandleTable* table) : table_(table) {
    if (table_) {
        index_ = table_->add(this);
        generation_ = table_->generation(index_);
    }
}

void Handleable::bindHandle(HandleTable* table) {
    if (table_) return;
    table_ = table;
    index_ = table_->add(this);
    generation_ = table_->generation(index_);
}

Handleable::~Handleable() { releaseHandle(); }

void Handleable::releaseHandle() {
    // The match fails after an earlier release, so the destructor cannot put the same slot on the
    // free list twice.
    if (table_ && table_->get(index_, generation_) == this) table_->remove(index_);
}

}  // namespace engine
