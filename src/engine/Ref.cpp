// The registry behind safe references: a slot table with generations and a LIFO free list.
#include "engine/Ref.h"

#include <vector>

namespace engine {
namespace {

// Gives each tracked object a slot and that slot's current generation; a lookup succeeds only
// while both match. Slots are reused after destruction, and the generation tells the new occupant
// from the old.
struct SlotEntry {
    Tracked* target = nullptr;
    uint32_t generation = 1;
};

struct Table {
    std::vector<SlotEntry> slots;
    std::vector<uint32_t> freeSlots;
    int live = 0;
};

Table& TheTable() {
    // Built on first use, so objects tracked during static initialisation find it ready.
    static Table table;
    return table;
}

}  // namespace

Tracked::Tracked() {
    Table& t = TheTable();
    if (!t.freeSlots.empty()) {
        _slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        _slot = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[_slot].target = this;
    _generation = t.slots[_slot].generation;
    ++t.live;
}

Tracked::~Tracked() {
    Table& t = TheTable();
    SlotEntry& s = t.slots[_slot];
    s.target = nullptr;
    // If slot 3 had generation 1, its next object gets 2, and Lookup(3, 1) returns null.
    ++s.generation;
    t.freeSlots.push_back(_slot);
    --t.live;
}

namespace registry {

Tracked* Lookup(uint32_t slot, uint32_t generation) {
    Table& t = TheTable();
    if (slot >= t.slots.size()) return nullptr;
    const SlotEntry& s = t.slots[slot];
    return s.generation == generation ? s.target : nullptr;
}

int LiveCount() {
    return TheTable().live;
}

}  // namespace registry
}  // namespace engine
