// The nine troop kinds, their stat records (the roster) and what ranged troops' shots carry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skerry {

// Player kinds first, then enemy kinds; a first-level kind is followed by its second level.
enum class AgentType : int32_t {
    PlayerMelee1 = 0,
    PlayerMelee2 = 1,
    PlayerRange1 = 2,
    PlayerRange2 = 3,
    EnemyMelee1 = 4,
    EnemyMelee2 = 5,
    EnemyRange1 = 6,
    EnemyRange2 = 7,
    EnemyBoss = 8,
};

const char* ToString(AgentType type);

enum class ProjectileType : int32_t { Arrow = 0, Magic = 1 };

// How a ranged kind's shots fly. Never changed once the roster is built, so records share it.
class ProjectileSettings {
public:
    ProjectileType Type = ProjectileType::Arrow;
    float Speed = 0;
    float Height = 0;    // peak sideways bulge of the path; 0 flies straight
    float Scale = 0;     // uniform scale of the sprite
    float LifeTime = 0;  // flight time in seconds, whatever the distance
};

// What one troop's shots carry; copied whole into every projectile.
struct ProjectileInfo {
    ProjectileType Type = ProjectileType::Arrow;
    int32_t Attack = 0;
    float Area = 0;
    float Speed = 0;
    float Height = 0;
    float Scale = 0;
    float LifeTime = 0;
};

// A kind's stat record, and the private copy each troop works on.
// Copies keep every field as it stands (Health included); a troop takes its record through
// WithFullHealth.
class AgentData {
public:
    AgentType Type = AgentType::PlayerMelee1;
    std::string InternalName;
    int32_t TotalHealth = 0;
    int32_t Health = 0;
    int32_t Attack = 0;
    float Speed = 0;
    float AttackRange = 0;
    float Area = 0;
    float AttackCooldown = 0;
    float Scale = 0;
    int32_t Level = 0;
    std::shared_ptr<const skerry::ProjectileSettings> ProjectileSettings;

    // A copy whose Health is TotalHealth: the private record a troop starts with. Shares this
    // record's projectile settings.
    AgentData WithFullHealth() const;

    // The roster: one record per kind, in kind order; built on first use, never changed.
    static const std::vector<AgentData>& Agents();
    // The first roster record for which `condition` holds, or null.
    static const AgentData* Find(const std::function<bool(const AgentData&)>& condition);
    // The first roster record of kind `type`, or null.
    static const AgentData* Find(AgentType type);
};

}  // namespace skerry
