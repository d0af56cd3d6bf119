// Sprites in software-rendered frames: placement, mirroring, draw order, sort groups and effects.
#include <gtest/gtest.h>

#include "engine/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/SortGroup.h"

namespace {

using namespace engine;
using skerry_test::InkBox;
using skerry_test::Near;
using skerry_test::RenderFixture;

class SpriteRendererTest : public RenderFixture {};

TEST_F(SpriteRendererTest, SpriteLandsWhereCameraMapsItsWorldPoint) {
    struct Case {
        const char* name;
        Vec3 camera;
        float ortho;
        Vec3 position;
        Vec3 scale;
        int w, h;
        Vec2 pivot;
        InkBox expected;
    };
    // 100 px per unit at ortho 4.8; 50 at 9.6. World (x, z) → screen (270 + 100 (x − cx), 480 − 100 (z −
    // cz)).
    const Case cases[] = {
        {"centre pivot at origin",
         {0, 10, 0},
         4.8f,
         {0, 0, 0},
         {1, 1, 1},
         20,
         10,
         {0.5f, 0.5f},
         {260, 475, 279, 484}},
        {"off centre", {0, 10, 0}, 4.8f, {1, 0, 2}, {1, 1, 1}, 20, 10, {0.5f, 0.5f}, {360, 275, 379, 284}},
        {"height is ignored",
         {0, 10, 0},
         4.8f,
         {1, 3, 2},
         {1, 1, 1},
         20,
         10,
         {0.5f, 0.5f},
         {360, 275, 379, 284}},
        {"bottom-left pivot", {0, 10, 0}, 4.8f, {0, 0, 0}, {1, 1, 1}, 20, 10, {0, 0}, {270, 470, 289, 479}},
        {"scaled twice", {0, 10, 0}, 4.8f, {0, 0, 0}, {2, 2, 2}, 20, 10, {0.5f, 0.5f}, {250, 470, 289, 489}},
        {"camera moved", {-1, 10, 1}, 4.8f, {0, 0, 0}, {1, 1, 1}, 20, 10, {0.5f, 0.5f}, {360, 575, 379, 584}},
        {"zoomed out", {0, 10, 0}, 9.6f, {2, 0, 0}, {1, 1, 1}, 20, 20, {0.5f, 0.5f}, {365, 475, 374, 484}},
    };
    for (const Case& c : cases) {
        Fresh();
        MakeCamera(c.camera, c.ortho);
        AddSprite(c.position, Solid(c.w, c.h, k_Red, c.pivot)).Object().SetLocalScale(c.scale);
        Draw();
        InkBox box = Ink();
        EXPECT_EQ(box.X0, c.expected.X0) << c.name;
        EXPECT_EQ(box.Y0, c.expected.Y0) << c.name;
        EXPECT_EQ(box.X1, c.expected.X1) << c.name;
        EXPECT_EQ(box.Y1, c.expected.Y1) << c.name;
        EXPECT_TRUE(Near(Pixel((box.X0 + box.X1) / 2, (box.Y0 + box.Y1) / 2), k_Red)) << c.name;
    }
}

TEST_F(SpriteRendererTest, ChildFollowsParentAndTurnsWithIt) {
    MakeCamera();
    SceneObject& parent = E().CreateObject("parent");
    parent.SetLocalPosition({1, 0, 0});
    // A quarter turn about the vertical axis turns the wide sprite upright on screen.
    parent.SetLocalRotation(Quat::Euler({0, 90, 0}));
    AddSprite({0, 0, 0}, Solid(40, 10, k_Red), 0, &parent);
    Draw();
    InkBox box = Ink();
    EXPECT_NEAR(box.X1 - box.X0 + 1, 10, 1);
    EXPECT_NEAR(box.Y1 - box.Y0 + 1, 40, 1);
    EXPECT_NEAR((box.X0 + box.X1) / 2.0, 370, 1);
    EXPECT_NEAR((box.Y0 + box.Y1) / 2.0, 480, 1);
}

TEST_F(SpriteRendererTest, FlipAndNegativeScaleMirrorAboutThePivot) {
    struct Case {
        bool flipX;
        float scaleX;
        bool mirrored;
    };
    const Case cases[] = {{false, 1, false}, {true, 1, true}, {false, -1, true}, {true, -1, false}};
    for (const Case& c : cases) {
        Fresh();
        MakeCamera();
        // Pivot at the sprite's left edge, so mirroring swings it to the other side of its point.
        auto sprite = Split(40, 20, k_Red, k_Blue);
        auto pivoted =
            std::make_shared<Sprite>("s", sprite->GetTexture(), sprite->Rect(), Vec2{0, 0.5f}, 100);
        SpriteRenderer& r = AddSprite({0, 0, 0}, pivoted);
        r.FlipX = c.flipX;
        r.Object().SetLocalScale({c.scaleX, 1, 1});
        Draw();
        InkBox box = Ink();
        if (c.mirrored) {
            EXPECT_EQ(box.X0, 230) << c.flipX << c.scaleX;
            EXPECT_EQ(box.X1, 269);
            EXPECT_TRUE(Near(Pixel(235, 480), k_Blue));
            EXPECT_TRUE(Near(Pixel(265, 480), k_Red));
        } else {
            EXPECT_EQ(box.X0, 270) << c.flipX << c.scaleX;
            EXPECT_EQ(box.X1, 309);
            EXPECT_TRUE(Near(Pixel(275, 480), k_Red));
            EXPECT_TRUE(Near(Pixel(305, 480), k_Blue));
        }
    }
}

TEST_F(SpriteRendererTest, HigherSortOrderWinsAndTiesGoToLaterInScene) {
    struct Case {
        int redOrder, blueOrder;
        engine::Rgba8 winner;
    };
    // Red is created first in every case.
    const Case cases[] = {{1, 0, k_Red}, {0, 1, k_Blue}, {0, 0, k_Blue}, {-5, -6, k_Red}};
    for (const Case& c : cases) {
        Fresh();
        MakeCamera();
        AddSprite({0, 0, 0}, Solid(20, 20, k_Red), c.redOrder);
        AddSprite({0, 0, 0}, Solid(20, 20, k_Blue), c.blueOrder);
        Draw();
        EXPECT_TRUE(Near(Pixel(270, 480), c.winner)) << c.redOrder << " vs " << c.blueOrder;
    }
}

TEST_F(SpriteRendererTest, SortGroupDrawsItsMembersAtTheGroupsOrder) {
    MakeCamera();
    // The group's member has the lowest order of all, yet the group's order puts it above the plain green
    // sprite; inside the group, members keep their own order (blue over red).
    SceneObject& group = E().CreateObject("group");
    group.AddComponent<SortGroup>().SortOrder = 5;
    AddSprite({0, 0, 0}, Solid(20, 20, k_Blue), -9, &group);
    AddSprite({0, 0, 0}, Solid(20, 20, k_Red), -10, &group);
    AddSprite({0.05f, 0, 0}, Solid(20, 20, k_Green), 4);
    Draw();
    EXPECT_TRUE(Near(Pixel(270, 480), k_Blue));
    EXPECT_TRUE(Near(Pixel(284, 480), k_Green));  // only the green sprite reaches here

    group.GetComponent<SortGroup>()->SortOrder = 3;
    Draw();
    EXPECT_TRUE(Near(Pixel(270, 480), k_Green));

    // A disabled group no longer counts: the members' own low orders put them under green.
    group.GetComponent<SortGroup>()->SortOrder = 10;
    group.GetComponent<SortGroup>()->SetEnabled(false);
    Draw();
    EXPECT_TRUE(Near(Pixel(270, 480), k_Green));
}

TEST_F(SpriteRendererTest, ColourMultipliesAndAlphaBlends) {
    MakeCamera().Background = {0, 0, 1, 1};
    SpriteRenderer& r = AddSprite({0, 0, 0}, Solid(20, 20, {255, 255, 255, 255}));
    r.Color = {1, 0.5f, 0, 0.5f};
    Draw();
    // Half of (255, 128, 0) over blue.
    EXPECT_TRUE(Near(Pixel(270, 480), {128, 64, 128, 255}, 3));
    r.SetEnabled(false);
    Draw();
    EXPECT_TRUE(Near(Pixel(270, 480), k_Blue));
}

TEST_F(SpriteRendererTest, HitEffectBlendsTowardsWhite) {
    struct Case {
        float blend;
        engine::Rgba8 expected;
    };
    const Case cases[] = {{0, {0, 0, 255, 255}}, {0.5f, {128, 128, 255, 255}}, {1, {255, 255, 255, 255}}};
    for (const Case& c : cases) {
        Fresh();
        MakeCamera();
        SpriteRenderer& r = AddSprite({0, 0, 0}, Solid(20, 20, k_Blue));
        auto params = std::make_shared<ShaderParams>();
        r.SetShaderParams(params);
        // Written after the set was handed over: the renderer reads it when it draws.
        params->SetFloat(k_HitEffectBlend, c.blend);
        Draw();
        EXPECT_TRUE(Near(Pixel(270, 480), c.expected, 3)) << c.blend;
        // The flash stays inside the sprite's shape.
        EXPECT_TRUE(Near(Pixel(300, 480), k_Black)) << c.blend;
    }
}

TEST_F(SpriteRendererTest, BrightnessAddsLightUpToWhite) {
    struct Case {
        float brightness;
        engine::Rgba8 expected;
    };
    const Case cases[] = {
        {0.25f, {64, 64, 255, 255}}, {0.5f, {128, 128, 255, 255}}, {1, {255, 255, 255, 255}}};
    for (const Case& c : cases) {
        Fresh();
        MakeCamera();
        SpriteRenderer& r = AddSprite({0, 0, 0}, Solid(20, 20, {0, 0, 255, 255}));
        r.OwnMaterial().SetFloat(k_Brightness, c.brightness);
        Draw();
        EXPECT_TRUE(Near(Pixel(270, 480), c.expected, 3)) << c.brightness;
    }
    // Adding light to a mid grey brightens every channel alike.
    Fresh();
    MakeCamera();
    AddSprite({0, 0, 0}, Solid(20, 20, {100, 100, 100, 255})).OwnMaterial().SetFloat(k_Brightness, 0.2f);
    Draw();
    EXPECT_TRUE(Near(Pixel(270, 480), {151, 151, 151, 255}, 3));
}

TEST_F(SpriteRendererTest, PrivateMaterialChangesOneRendererAndParametersOverrideIt) {
    MakeCamera();
    SpriteRenderer& a = AddSprite({-1, 0, 0}, Solid(20, 20, k_Blue));
    SpriteRenderer& b = AddSprite({1, 0, 0}, Solid(20, 20, k_Blue));
    a.OwnMaterial().SetFloat(k_HitEffectBlend, 1);
    EXPECT_EQ(b.GetMaterial(), Material::Default());
    EXPECT_EQ(Material::Default()->GetFloat(k_HitEffectBlend, -1), -1);
    // Handing a renderer a shared material and then asking for its own copies it again.
    auto shared = std::make_shared<Material>("shared");
    b.SetMaterial(shared);
    b.OwnMaterial().SetFloat(k_Brightness, 1);
    EXPECT_FALSE(shared->HasFloat(k_Brightness));
    b.SetMaterial(nullptr);
    Draw();
    EXPECT_TRUE(Near(Pixel(170, 480), {255, 255, 255, 255}, 3));
    EXPECT_TRUE(Near(Pixel(370, 480), k_Blue));

    // The per-object set wins over the material of the same renderer.
    auto params = std::make_shared<ShaderParams>();
    params->SetFloat(k_HitEffectBlend, 0);
    a.SetShaderParams(params);
    EXPECT_EQ(a.EffectiveFloat(k_HitEffectBlend), 0);
    Draw();
    EXPECT_TRUE(Near(Pixel(170, 480), k_Blue));

    // One set shared by a whole model reaches every sprite under it.
    SceneObject& model = E().CreateObject("model");
    SpriteRenderer& c = AddSprite({0, 0, 2}, Solid(20, 20, k_Blue), 0, &model);
    auto block = std::make_shared<ShaderParams>();
    SetShaderParamsInChildren(model, block);
    block->SetFloat(k_HitEffectBlend, 1);
    EXPECT_EQ(c.EffectiveFloat(k_HitEffectBlend), 1);
    Draw();
    EXPECT_TRUE(Near(Pixel(270, 280), {255, 255, 255, 255}, 3));
}

TEST_F(SpriteRendererTest, InactiveObjectsAndEmptySpritesDrawNothing) {
    MakeCamera();
    SpriteRenderer& r = AddSprite({0, 0, 0}, Solid(20, 20, k_Red));
    SceneObject& holder = E().CreateObject("holder");
    holder.SetActive(false);
    AddSprite({1, 0, 0}, Solid(20, 20, k_Red), 0, &holder);
    AddSprite({-1, 0, 0}, nullptr);
    Draw();
    InkBox box = Ink();
    EXPECT_EQ(box.X0, 260);
    EXPECT_EQ(box.X1, 279);
    r.Object().SetActive(false);
    Draw();
    EXPECT_TRUE(Ink().Empty());
}

}  // namespace
