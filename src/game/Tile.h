// One cell of the map or of a piece: its kind, what it holds, its coordinates and how it is drawn.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/NavModifier.h"
#include "engine/Ref.h"
#include "engine/render/SortGroup.h"
#include "engine/render/SpriteRenderer.h"
#include "game/AgentData.h"
#include "game/TileType.h"

namespace skerry {

class Tile : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> BackRenderer;
    engine::Ref<engine::SpriteRenderer> IslandRenderer;
    engine::Ref<engine::SpriteRenderer> Shadow;
    engine::Ref<engine::SpriteRenderer> FogRenderer;  // may be unset
    engine::Ref<engine::NavModifier> NavModifier;
    engine::Vec2i Coordinates;
    TileType Type = TileType::empty;
    TileContents Contents = TileContents::empty;
    std::string SpriteNamePrefix;
    std::string SpriteNameSuffix;
    bool Unlocked = false;
    bool Explored = false;
    int Difficulty = 5;
    engine::Ref<engine::SceneObject> Chest;
    engine::Ref<engine::SceneObject> Boss;
    // The signpost of an exit island not yet reached (see Map::MarkExits).
    engine::Ref<engine::SceneObject> ExitMarker;
    engine::Ref<engine::SceneObject> DropPS;
    std::vector<engine::Ref<engine::SceneObject>> Skulls;
    engine::Ref<engine::SortGroup> _propsGroup;
    std::vector<engine::Ref<engine::SpriteRenderer>> _props;
    // The kind of enemy each shown skull becomes, by skull number.
    const std::vector<AgentType> _skullEnemies{AgentType::EnemyMelee1, AgentType::EnemyMelee1,
                                               AgentType::EnemyMelee1, AgentType::EnemyRange1,
                                               AgentType::EnemyRange1};

    // Applies coordinates, type and contents to the tile's visuals and walkability (the walkability takes
    // effect at the next navigation rebuild).
    void Setup(int x, int y, TileType type, TileContents content);
    // Draws the props again at random.
    void SetProps();
    // Marks the tile explored and lifts its fog, once.
    void RevealFoW();
    // Shows a template tile the way the game would (for the authoring command).
    void UpdateVisuals();
    // The island sprite's name at a stage ("_00" in the shop, "_01" on the map).
    std::string IslandSpriteName(const std::string& stage) const;
    // The stage of the island's plain white silhouette, the shape of its back layer and of a ghost.
    static constexpr const char* k_BackStage = "_back";
    // Gives the back layer the silhouette of the island `from` shows on the map (this tile's own, or a
    // dragged piece's cell over it), so neither land nor a ghost shows square corners.
    void ShapeBackLike(const Tile& from);
    // The number of skulls shown.
    int ShownSkulls() const;
    bool IsExit() const { return Contents == TileContents::exit_r || Contents == TileContents::exit_l; }

    // The drop of a tile that has just become land: it falls into place, shows its map sprite (light
    // blue for clone land, `mult`), raises its landing effect, and rebuilds the navigation of the map
    // it belongs to (its nearest parent with a Map) 0.3 s later so troops can walk on it.
    void Animate(bool mult);
    // Acts on what the tile holds, 2.5 s after its island was revealed, if the game controller lets it
    // (GameManager::MayAct): enemies appear or the boss wakes (a fight found), a chest opens or the exit
    // is reached. What follows for the game, the controller decides from the tile's report.
    void Reveal();
    // The placement (GameManager::Placements) whose land revealed this tile; set by the map's reveal.
    int32_t RevealedBy = 0;

    // Builds the standard tile under `o` (back layer, island with its shadow, props, chest, boss marker,
    // five skulls, landing effect, navigation modifier) and returns its Tile. Used by map and piece
    // templates.
    static Tile& BuildTemplate(engine::SceneObject& o);

private:
    // Swoops the camera to this tile (offset by ox, oz) at orthographic size `size`, and sends the squad
    // here.
    void FocusCamera(float ox, float oz, float size);
    // Draws the waiting boss on the lower half of this tile (its picture only; it stays where it is).
    void StandBossOnIsland();
    // Every listed troop to half its size, keeping the side it faces.
    static void ShrinkTroops();
};

}  // namespace skerry
