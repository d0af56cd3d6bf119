// Fuzzes sprite atlas indexes against the game's built atlas pictures: every loaded sprite lies inside
// its texture, with its pivot, pixels per unit and nine-slice border in range.
#include <map>

#include "FuzzSupport.h"
#include "engine/DataReader.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture.h"

namespace skerry_fuzz {

// Turns the input into a JSON index, loads an atlas from it and checks each sprite against the
// picture it was cut from. Text that does not parse, or an index that is refused, ends the run
// early, but only after the reason given has been checked. The picture source handed to the loader
// keeps its textures in a static map, so they carry over from one input to the next.
int FuzzAtlasIndex(const uint8_t* data, size_t size) {
    using engine::SpriteAtlas;
    using engine::Texture;
    // Each picture is decoded once: the harness fuzzes the index, not the PNG reader.
    static std::map<std::string, std::shared_ptr<const Texture>> s_textures;
    const SpriteAtlas::TextureSource textures = [](const std::string& name,
                                                   std::string& error) -> std::shared_ptr<const Texture> {
        if (auto it = s_textures.find(name); it != s_textures.end()) return it->second;
        const std::filesystem::path file = AssetsRoot() / "Atlas" / name;
        std::error_code ec;
        // A slash is refused so that a fuzzed name cannot lead out of the Atlas folder. The
        // error_code overload makes a path the system cannot examine count as no file instead of
        // throwing.
        if (name.find('/') != std::string::npos || !std::filesystem::is_regular_file(file, ec)) {
            error = name + ": no such atlas picture";
            return nullptr;
        }
        auto texture = Texture::FromFile(file, error);
        // Only pictures that loaded are kept; a failed name is tried again next time and so sets
        // its error again.
        if (texture) s_textures[name] = texture;
        return texture;
    };
    std::string why;
    const nlohmann::json doc = engine::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size), why);
    if (doc.is_discarded()) {
        SKERRY_FUZZ_CHECK(!why.empty());
        return 0;
    }
    std::string error;
    auto atlas = SpriteAtlas::FromJson(doc, k_File, textures, error);
    if (!atlas) {
        SKERRY_FUZZ_CHECK(IsFileFieldReason(error));
        return 0;
    }
    SKERRY_FUZZ_CHECK(error.empty());
    const auto& texture = atlas->GetTexture();
    SKERRY_FUZZ_CHECK(texture != nullptr);
    // doc is const, so this lookup cannot add a missing key and needs "sprites" to be present; it
    // runs only once the index has loaded. Equal counts mean no entry was dropped or merged.
    SKERRY_FUZZ_CHECK(atlas->Count() == static_cast<int>(doc["sprites"].size()));
    for (const std::string& name : atlas->Names()) {
        auto sprite = atlas->Find(name);
        SKERRY_FUZZ_CHECK(sprite && sprite->Name() == name && sprite->GetTexture() == texture);
        const engine::IntRect r = sprite->Rect();
        SKERRY_FUZZ_CHECK(r.W >= 1 && r.H >= 1 && r.X >= 0 && r.Y >= 0);
        // The far edge may touch the texture's edge: in a 64-pixel-wide texture, X 60 with W 4
        // fits and X 61 does not.
        SKERRY_FUZZ_CHECK(r.X + r.W <= texture->Width() && r.Y + r.H <= texture->Height());
        const engine::Vec2 pivot = sprite->Pivot();
        SKERRY_FUZZ_CHECK(Within(pivot.x, -SpriteAtlas::k_MaxPivot, SpriteAtlas::k_MaxPivot) &&
                          Within(pivot.y, -SpriteAtlas::k_MaxPivot, SpriteAtlas::k_MaxPivot));
        SKERRY_FUZZ_CHECK(Within(sprite->PixelsPerUnit(), SpriteAtlas::k_MinPpu, SpriteAtlas::k_MaxPpu));
        const engine::Vec2 world = sprite->WorldSize();
        SKERRY_FUZZ_CHECK(std::isfinite(world.x) && std::isfinite(world.y) && world.x > 0 && world.y > 0);
        const engine::SpriteBorder b = sprite->Border();
        SKERRY_FUZZ_CHECK(b.Left >= 0 && b.Right >= 0 && b.Bottom >= 0 && b.Top >= 0);
        // Opposite borders may meet but not overlap: in a sprite 10 wide, 4 + 6 passes and 5 + 6
        // fails.
        SKERRY_FUZZ_CHECK(b.Left + b.Right <= r.W && b.Bottom + b.Top <= r.H);
    }
    return 0;
}

}  // namespace skerry_fuzz
