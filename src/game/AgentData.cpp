// The roster: the game's whole balance table.
#include "game/AgentData.h"

namespace skerry {

// Holds the figures of every troop kind in one table and looks kinds up in it. BuildRoster turns
// the rows into AgentData records, with ToString supplying their internal names, and Agents keeps
// the result for the rest of the program. Both Find forms search that list and return pointers
// into it. A live troop works on a copy from WithFullHealth, so the shared records never change.
const char* ToString(AgentType type) {
    switch (type) {
        case AgentType::PlayerMelee1:
            return "PlayerMelee1";
        case AgentType::PlayerMelee2:
            return "PlayerMelee2";
        case AgentType::PlayerRange1:
            return "PlayerRange1";
        case AgentType::PlayerRange2:
            return "PlayerRange2";
        case AgentType::EnemyMelee1:
            return "EnemyMelee1";
        case AgentType::EnemyMelee2:
            return "EnemyMelee2";
        case AgentType::EnemyRange1:
            return "EnemyRange1";
        case AgentType::EnemyRange2:
            return "EnemyRange2";
        case AgentType::EnemyBoss:
            return "EnemyBoss";
    }
    return "?";
}

AgentData AgentData::WithFullHealth() const {
    AgentData copy = *this;
    // Only the copy gets health, which also makes this callable on the constant roster records.
    copy.Health = TotalHealth;
    return copy;
}

namespace {

std::shared_ptr<const ProjectileSettings> Shot(ProjectileType type, float speed, float height, float scale,
                                               float lifeTime) {
    // Filled in here and then handed out as pointer to const, so copies of a record can share one
    // set of shot values without changing it.
    auto s = std::make_shared<ProjectileSettings>();
    s->Type = type;
    s->Speed = speed;
    s->Height = height;
    s->Scale = scale;
    s->LifeTime = lifeTime;
    return s;
}

std::vector<AgentData> BuildRoster() {
    // The rows below are filled by position, so the field order here must match them. Swapping two
    // numbers of the same type would still compile.
    struct Row {
        AgentType type;
        int32_t health, attack;
        float speed, range, area, cooldown, scale;
        int32_t level;
        std::shared_ptr<const ProjectileSettings> shot;
    };
    // The first row reads: 20 health, 10 attack, speed 1.0, range 0.6, no area, cooldown 1.0,
    // scale 1.0, level 0 and no shot. Two of its hits fell EnemyMelee1, which has 18 health.
    const Row rows[] = {
        {AgentType::PlayerMelee1, 20, 10, 1.0f, 0.6f, 0, 1.0f, 1.0f, 0, nullptr},
        {AgentType::PlayerMelee2, 50, 18, 1.0f, 0.6f, 0, 1.0f, 1.3f, 1, nullptr},
        {AgentType::PlayerRange1, 15, 8, 1.0f, 1.5f, 0, 1.0f, 0.8f, 0,
         Shot(ProjectileType::Arrow, 4.0f, 1.5f, 0.15f, 1.0f)},
        {AgentType::PlayerRange2, 30, 18, 1.0f, 1.5f, 0, 1.0f, 1.2f, 1,
         Shot(ProjectileType::Arrow, 4.0f, 1.5f, 0.2f, 1.0f)},
        {AgentType::EnemyMelee1, 18, 8, 1.0f, 0.6f, 0, 1.0f, 0.9f, 0, nullptr},
        {AgentType::EnemyMelee2, 36, 16, 1.0f, 0.6f, 0, 1.0f, 1.2f, 1, nullptr},
        {AgentType::EnemyRange1, 12, 12, 1.0f, 1.2f, 1.0f, 1.0f, 0.8f, 0,
         Shot(ProjectileType::Magic, 5.0f, 0, 0.15f, 1.0f)},
        {AgentType::EnemyRange2, 24, 18, 1.0f, 1.2f, 1.0f, 1.0f, 1.1f, 1,
         Shot(ProjectileType::Magic, 5.0f, 0, 0.2f, 1.0f)},
        {AgentType::EnemyBoss, 150, 30, 0.5f, 0.8f, 0, 1.0f, 3.0f, 0, nullptr},
    };
    std::vector<AgentData> roster;
    for (const Row& r : rows) {
        AgentData d;
        d.Type = r.type;
        d.InternalName = ToString(r.type);
        d.TotalHealth = r.health;
        d.Attack = r.attack;
        d.Speed = r.speed;
        d.AttackRange = r.range;
        d.Area = r.area;
        d.AttackCooldown = r.cooldown;
        d.Scale = r.scale;
        d.Level = r.level;
        d.ProjectileSettings = r.shot;
        roster.push_back(d);  // Health stays 0: roster records hold no live health
    }
    return roster;
}

}  // namespace

const std::vector<AgentData>& AgentData::Agents() {
    // Built on the first call and constant from then on, so pointers returned by Find stay valid
    // while troops come and go.
    static const std::vector<AgentData> s_agents = BuildRoster();
    return s_agents;
}

const AgentData* AgentData::Find(const std::function<bool(const AgentData&)>& condition) {
    // Returns the first match in table order, so a condition that fits several kinds gets the
    // earliest row.
    for (const AgentData& d : Agents())
        if (condition(d)) return &d;
    // Callers must be ready for null; LevelUp, for instance, then leaves the troop as it is.
    return nullptr;
}

const AgentData* AgentData::Find(AgentType type) {
    return Find([type](const AgentData& d) { return d.Type == type; });
}

}  // namespace skerry
