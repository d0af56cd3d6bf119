// Draws every sprite under an object as one unit at the group's sort order.
#pragma once

#include "engine/Component.h"

namespace engine {

// The group takes the place of its members in the world pass: it is ordered by its SortOrder against
// everything else (ties by scene order of the group's object), and within the group by each member's
// own sort order, then scene order. Groups nest. Only the first enabled group on an object counts.
class SortGroup : public Component {
public:
    static constexpr ComponentKind k_Kind = ComponentKind::SortGroup;
    using KindClass = SortGroup;
    SortGroup() { AddKind(k_Kind); }

    int SortOrder = 0;
};

}  // namespace engine
