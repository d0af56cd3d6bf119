// When the renderer draws, what it clears to, and the PNG pictures it writes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/ShaderParams.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InterfacePass.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRect.h"

namespace {

using namespace engine;
using skerry_test::InkBox;
using skerry_test::Near;
using skerry_test::RenderFixture;

// Checks when a renderer draws and which pixels result, by stepping the engine or drawing directly
// and then reading the target or a saved PNG. The tests of partial redraw run two renderers over
// one engine: one repaints only what changed, the other draws everything, and their targets must
// match in colour after each frame. Fresh replaces the engine, the target and `_renderer`, so
// scenes and renderer settings have to be made again after it. With the default camera a world
// unit is 100 pixels, so (1, 0, 2) appears at (370, 280).
class RendererTest : public RenderFixture {};

TEST_F(RendererTest, OffscreenDrawsOnlyFramesWithACaptureWaiting) {
    MakeCamera();
    Step(3);
    // With no capture asked for, three steps draw nothing.
    EXPECT_EQ(_renderer->RenderCount(), 0);
    auto file = _dir.Path() / "frame.png";
    _renderer->CaptureNextFrame(file);
    EXPECT_TRUE(_renderer->HasCaptureWaiting());
    Step();
    EXPECT_EQ(_renderer->RenderCount(), 1);
    EXPECT_FALSE(_renderer->HasCaptureWaiting());
    EXPECT_TRUE(_renderer->TakeErrors().empty());
    EXPECT_TRUE(std::filesystem::exists(file));
    Step();
    // One capture pays for one frame; the next step draws nothing again.
    EXPECT_EQ(_renderer->RenderCount(), 1);
    _renderer->SetDrawEveryFrame(true);
    Step(2);
    // Two more steps, now drawn each time, bring the count from 1 to 3.
    EXPECT_EQ(_renderer->RenderCount(), 3);
    EXPECT_TRUE(_renderer->TakeRendered());
    // Taking the flag clears it, so two drawn frames give one true and then false.
    EXPECT_FALSE(_renderer->TakeRendered());
}

TEST_F(RendererTest, CapturedPictureHoldsTheFrame) {
    MakeCamera().Background = {0, 1, 0, 1};
    AddSprite({1, 0, 2}, Solid(20, 10, k_Red));
    auto file = _dir.Path() / "frame.png";
    _renderer->CaptureNextFrame(file);
    Step();
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The loaded picture may have another pixel layout; after this its bytes run red, green, blue,
    // alpha, as `at` reads them.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(s->w, 540);
    EXPECT_EQ(s->h, 960);
    auto at = [&](int x, int y) {
        // Rows are stepped by the pitch, since a surface may have padding after each row.
        const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + 4 * x;
        return Rgba8{p[0], p[1], p[2], p[3]};
    };
    // The sprite covers 20 × 10 pixels around (370, 280), and (10, 10) is far from it, so it shows
    // the background.
    EXPECT_TRUE(Near(at(370, 280), k_Red));
    EXPECT_TRUE(Near(at(10, 10), k_Green));
    SDL_FreeSurface(s);
}

TEST_F(RendererTest, UnwritableCaptureIsReportedWithTheFileName) {
    MakeCamera();
    // The folder is never made, so the write must fail; the error has to carry the whole path, and
    // the frame itself still goes on.
    auto file = _dir.Path() / "no-such-folder" / "frame.png";
    _renderer->CaptureNextFrame(file);
    Step();
    auto errors = _renderer->TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(RendererTest, LettingUploadedPixelsGoDrawsTheSamePictureFlashesIncluded) {
    SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 20, 20, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(red, nullptr);
    SDL_FillRect(red, nullptr, SDL_MapRGBA(red->format, 255, 0, 0, 255));
    // The texture must come from a file, because pixels that were let go can only be decoded again
    // from there.
    auto file = _dir.Path() / "red.png";
    ASSERT_EQ(IMG_SavePNG(red, file.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(red);
    for (bool release : {false, true}) {
        SCOPED_TRACE(release ? "let go" : "kept");
        Fresh();
        std::string error;
        std::shared_ptr<const Texture> texture = Texture::FromFile(file, error);
        ASSERT_TRUE(texture) << error;
        auto sprite = std::make_shared<Sprite>("red", texture, IntRect{0, 0, 20, 20}, Vec2{0.5f, 0.5f}, 100);
        // This has to follow Fresh, which makes a new renderer, and come before the first Draw,
        // which uploads the texture.
        _renderer->SetReleaseUploadedPixels(release);
        MakeCamera();
        AddSprite({1, 0, 2}, sprite);
        Draw();
        EXPECT_TRUE(Near(Pixel(370, 280), k_Red));
        // Decoded tells whether the texture still holds its pixels in memory: after the upload it
        // does when they are kept and doesn't when they are let go.
        EXPECT_EQ(texture->Decoded(), !release);
        // The flash's white shape is made later, from pixels decoded again when they were let go.
        AddSprite({-1, 0, 2}, sprite).OwnMaterial().SetFloat(k_HitEffectBlend, 1);
        Draw();
        EXPECT_TRUE(Near(Pixel(370, 280), k_Red));
        EXPECT_TRUE(Near(Pixel(170, 280), {255, 255, 255, 255}));
        // Decoding again for the flash must not leave the pixels in memory: they are let go once
        // more.
        EXPECT_EQ(texture->Decoded(), !release);
    }
}

TEST_F(RendererTest, TurnedPicturesLandWhereTheirCommandPutsThem) {
    // A two-coloured picture turned by angles on either side, mirrored too: each half's colour shows
    // where the command maps the middle of that half.
    struct Case {
        float degrees;
        bool mirrored;
    };
    for (Case c : {Case{30, false}, Case{90, false}, Case{135, false}, Case{-60, false}, Case{50, true}}) {
        SCOPED_TRACE(std::to_string(c.degrees) + (c.mirrored ? " mirrored" : ""));
        Fresh();
        MakeCamera();
        SceneObject& o = AddSprite({0, 0, 0}, Split(120, 40, k_Red, k_Blue)).Object();
        o.SetLocalRotation(Quat::Euler({0, c.degrees, 0}));
        if (c.mirrored) o.SetLocalScale({-1, 1, 1});
        Draw();
        ASSERT_EQ(_renderer->LastCommands().size(), 1u);
        const DrawCommand& cmd = _renderer->LastCommands()[0];
        for (auto [u, colour] : {std::pair{0.2f, k_Red}, std::pair{0.8f, k_Blue}}) {
            Vec2 p = cmd.ToScreen.Apply({cmd.Rect.X + u * cmd.Rect.W, cmd.Rect.Y + 0.5f * cmd.Rect.H});
            EXPECT_TRUE(Near(Pixel(static_cast<int>(p.x), static_cast<int>(p.y)), colour, 8))
                << "at " << p.x << ", " << p.y;
        }
        // Nothing beyond the turned picture: its ink lies within the reach of its corners.
        InkBox ink = Ink();
        ASSERT_FALSE(ink.Empty());
        float reach = 0.5f * std::hypot(120.0f, 40.0f) + 2;
        EXPECT_GE(static_cast<float>(ink.X0), 270 - reach);
        EXPECT_LE(static_cast<float>(ink.X1), 270 + reach);
        EXPECT_GE(static_cast<float>(ink.Y0), 480 - reach);
        EXPECT_LE(static_cast<float>(ink.Y1), 480 + reach);
    }
}

TEST_F(RendererTest, AFleetingTurnedPictureLooksAsAKeptOneDoes) {
    // A particle's command (fleeting: a new size and angle every frame) turned, enlarged or shrunk,
    // against the same command kept: each half's colour where the command maps it, and nearly the
    // same pixels.
    struct Case {
        float degrees;
        float size;  // the picture's side on screen, pixels
    };
    for (Case c : {Case{30, 190}, Case{-75, 120}, Case{140, 20}}) {
        SCOPED_TRACE(std::to_string(c.degrees) + " at " + std::to_string(c.size));
        std::vector<Rgba8> pictures[2];
        DrawCommand cmd;
        for (bool fleeting : {false, true}) {
            Fresh();
            MakeCamera();
            auto sprite = Split(48, 48, k_Red, k_Blue);
            const float rad = c.degrees * k_DegToRad;
            const Vec2 ex{std::cos(rad) * c.size, std::sin(rad) * c.size};
            const Vec2 ey{-ex.y, ex.x};
            cmd = DrawCommand{};
            cmd.Tex = sprite->GetTexture();
            cmd.Source = sprite->Rect();
            cmd.Rect = {0, 0, 1, 1};
            cmd.ToScreen = {Vec2{270, 480} - (ex + ey) * 0.5f, ex, ey};
            cmd.Transient = fleeting;
            Renderer own(E(), _target->Sdl(), {[&](std::vector<DrawCommand>& out) { out.push_back(cmd); }});
            own.Render();
            for (int y = 330; y < 630; ++y)
                for (int x = 120; x < 420; ++x) pictures[fleeting ? 1 : 0].push_back(Pixel(x, y));
            if (c.size < 40) continue;
            for (auto [u, colour] : {std::pair{0.2f, k_Red}, std::pair{0.8f, k_Blue}}) {
                Vec2 p = cmd.ToScreen.Apply({u, 0.5f});
                EXPECT_TRUE(Near(Pixel(static_cast<int>(p.x), static_cast<int>(p.y)), colour, 8))
                    << (fleeting ? "fleeting" : "kept") << " at " << p.x << ", " << p.y;
            }
        }
        int inked = 0;
        int apart = 0;
        for (size_t i = 0; i < pictures[0].size(); ++i) {
            inked += !Near(pictures[0][i], k_Black, 0);
            apart += !Near(pictures[0][i], pictures[1][i], 48);
        }
        EXPECT_GT(inked, static_cast<int>(c.size * c.size / 2));
        // Only along the edges may the two samplings part by much: an enlarged fleeting picture is
        // turned before it is stretched, so its edges soften over the enlargement's pixels.
        const float enlarged = std::max(1.0f, c.size / 48);
        EXPECT_LT(apart, static_cast<int>(5 * c.size * enlarged));
    }
}

TEST_F(RendererTest, ARoundPictureTurnedIsDrawnAsItIsAndASquareOneTurns) {
    // A soft dot looks the same at any angle, so it is drawn unturned, pixel for pixel; a square is not.
    constexpr int k_Side = 32;
    std::vector<uint8_t> px(static_cast<size_t>(k_Side * k_Side * 4));
    for (int y = 0; y < k_Side; ++y)
        for (int x = 0; x < k_Side; ++x) {
            float r = std::hypot(static_cast<float>(x) + 0.5f - 16, static_cast<float>(y) + 0.5f - 16);
            uint8_t* p = &px[static_cast<size_t>((y * k_Side + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::clamp(255.0f * (14 - r) / 6, 0.0f, 255.0f));
        }
    auto dot = std::make_shared<Sprite>("dot", Texture::FromPixels(k_Side, k_Side, px),
                                        IntRect{0, 0, k_Side, k_Side}, Vec2{0.5f, 0.5f}, 50.0f);
    for (bool round : {true, false}) {
        SCOPED_TRACE(round ? "dot" : "square");
        auto sprite = round ? dot : Solid(32, 32, k_Red, {0.5f, 0.5f}, 50.0f);
        std::vector<Rgba8> pictures[2];
        for (float degrees : {0.0f, 37.0f}) {
            Fresh();
            MakeCamera();
            AddSprite({0, 0, 0}, sprite).Object().SetLocalRotation(Quat::Euler({0, degrees, 0}));
            Draw();
            auto& picture = pictures[degrees == 0 ? 0 : 1];
            for (int y = 380; y < 580; ++y)
                for (int x = 170; x < 370; ++x) picture.push_back(Pixel(x, y));
        }
        int differ = 0;
        for (size_t i = 0; i < pictures[0].size(); ++i) differ += !Near(pictures[0][i], pictures[1][i], 0);
        if (round)
            EXPECT_EQ(differ, 0);
        else
            EXPECT_GT(differ, 1000);
    }
}

TEST_F(RendererTest, NeighbouringSpritesMeetWithoutAHairlineAtALetterboxScale) {
    // Cells 33 pixels wide side by side, drawn at 1.4 and 1.3 times: no column of the sea between them.
    for (auto [w, h] : {std::pair{756, 1344}, std::pair{702, 1248}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        Fresh();
        MakeCamera().Background = {0, 0, 1, 1};
        // A cell of 33 pixels is 0.33 units wide, so centres 0.33 apart make the cells touch
        // exactly. At 1.4 times a cell is 46.2 pixels wide, so its edges fall between whole
        // columns, where a gap could show.
        for (int i = 0; i < 8; ++i)
            AddSprite({-1.3f + 0.33f * static_cast<float>(i), 0, 0}, Solid(33, 40, k_Red));
        std::string error;
        auto target = OffscreenTarget::Create(w, h, error);
        ASSERT_TRUE(target) << error;
        // This second renderer shares the engine but has its own target; the screen stays 540 ×
        // 960 and is scaled up to it.
        Renderer renderer(E(), target->Sdl(), {InterfaceDrawPass(E())});
        renderer.Render();
        const float scale = static_cast<float>(w) / 540.0f;
        // The cells are centred on world z = 0, which is row 480 before scaling.
        const int y = static_cast<int>(480 * scale);
        // From inside the first cell to inside the last.
        const int from = static_cast<int>((270 - 130 - 10) * scale);
        // Before scaling, the first centre is at 270 - 130 = 140 and the last is seven cells on,
        // at 140 + 231 = 371. The scan goes from 130 to 381, inside both end cells, so a blue
        // column can only be a seam.
        const int to = static_cast<int>((270 - 130 + 0.33f * 700 + 10) * scale);
        int seams = 0;
        for (int x = from; x <= to; ++x) seams += Near(target->PixelAt(x, y), k_Red) ? 0 : 1;
        EXPECT_EQ(seams, 0) << "columns " << from << " to " << to;
    }
}

TEST_F(RendererTest, ClearsToTheMainCamerasBackgroundOrBlack) {
    // There is no camera yet, so the target is cleared to black.
    Draw();
    EXPECT_TRUE(Near(Pixel(5, 5), k_Black));
    Camera& cam = MakeCamera();
    cam.Background = {0.2f, 0.4f, 0.6f, 1};
    Draw();
    // Each channel is scaled by 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153.
    EXPECT_TRUE(Near(Pixel(5, 5), {51, 102, 153, 255}));
}

TEST_F(RendererTest, DrawOrderIsTheSameEveryFrame) {
    MakeCamera();
    // The orders cycle through 0, 1 and 2 along the row, so sorting has to pull apart sprites that
    // were created next to each other. Seven of the twenty get order 0.
    for (int i = 0; i < 20; ++i) AddSprite({0.1f * static_cast<float>(i), 0, 0}, Solid(8, 8, k_Red), i % 3);
    Draw();
    std::vector<float> first;
    for (const auto& c : _renderer->LastCommands()) first.push_back(c.ToScreen.Origin.x);
    Draw();
    std::vector<float> second;
    for (const auto& c : _renderer->LastCommands()) second.push_back(c.ToScreen.Origin.x);
    // The positions are compared exactly: an unstable sort would show up as sprites of equal order
    // trading places.
    EXPECT_EQ(first, second);
    ASSERT_EQ(first.size(), 20u);
    // Order 0 first (scene order among them), then 1, then 2.
    EXPECT_LT(first[0], first[1]);
    // The origin is the sprite's left edge: an 8-pixel sprite centred at 270 starts at 266.
    EXPECT_NEAR(first[0], 266, 1e-3);
    // Index 7 is the first sprite of order 1, created second, at x = 0.1 and so 10 pixels further
    // right.
    EXPECT_NEAR(first[7], 266 + 10, 1e-3);
}

// A sea with a drifting crest under translucent, overlapping islands and a troop walking over them:
// a window's renderer draws again only around the two that move.
class PartialRedrawTest : public RendererTest {
public:  // the cases' functions reach in
    // `withCaption`: with a caption too, whose text runs far past its small rectangle, where the troop walks.
    void BuildScene(bool withCaption = false) {
        MakeCamera().Background = {0.1f, 0.3f, 0.8f, 1};
        // The scene is rebuilt after Fresh, when the old pointers lead to objects of an engine
        // that is gone.
        _islands.clear();
        _crest = &AddSprite({-1, 0, 0}, Solid(60, 20, {255, 255, 255, 200}), 1).Object();
        // Islands are 90 pixels wide but only 40 apart, so neighbours overlap. Every other one is
        // translucent, so a repainted place shows the right colour only if what lies beneath is
        // drawn again, in order.
        for (int i = 0; i < 8; ++i) {
            Rgba8 c{static_cast<uint8_t>(60 + 20 * i), 200, 40, static_cast<uint8_t>(i % 2 ? 255 : 120)};
            _islands.push_back(
                &AddSprite({-1.5f + 0.4f * static_cast<float>(i), 0, 0.3f * static_cast<float>(i % 3)},
                           Solid(90, 70, c), 5 + i));
        }
        // Order 30 puts the troop above the islands, which have orders 5 to 12.
        _troop = &AddSprite({0, 0, 1}, Split(30, 50, {250, 220, 0, 160}, k_Red), 30).Object();
        if (!withCaption) return;
        SceneObject& canvas = E().CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<UiRect>();
        SceneObject& caption = canvas.CreateChild("Caption");
        auto& r = caption.AddComponent<UiRect>();
        r.AnchorMin = r.AnchorMax = r.Pivot = {0, 0};
        r.SizeDelta = {10, 10};
        r.SetAnchoredPosition({250, 225});
        _label = &caption.AddComponent<Label>();
        _label->Text = "Island 12345";
        _label->Align = TextAlign::MiddleLeft;
        _label->Color = {1, 1, 1, 0.8f};
    }
    void Move(int frame) {
        // Each frame the crest goes 7 pixels right and the troop 5 pixels left, at the default
        // camera and an unscaled target. Positions are worked out from the frame number, so a call
        // with the same frame changes nothing.
        _crest->SetLocalPosition({-1.0f + 0.07f * static_cast<float>(frame), 0, 0.2f});
        _troop->SetLocalPosition({0.5f - 0.05f * static_cast<float>(frame), 0, 2.5f});
    }
    // Pixels of `a` and `b` that differ in some colour channel (the frame's own alpha is never seen).
    static int Differences(const OffscreenTarget& a, const OffscreenTarget& b) {
        int n = 0;
        // The size is taken from `a`, so both targets must have the same size.
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (Rgba8 p = a.PixelAt(x, y), q = b.PixelAt(x, y);
                    !Near({p.r, p.g, p.b, 255}, {q.r, q.g, q.b, 255}, 0))
                    ++n;
        return n;
    }
    // Draws the scene into `partial` over some frames and checks each against a whole redraw.
    void Compare(OffscreenTarget& partial, Renderer& renderer, OffscreenTarget& whole, int frames) {
        // This renderer has neither partial redraw nor drawing every frame switched on, so it
        // draws only when Render is called below.
        Renderer plain(E(), whole.Sdl(), {InterfaceDrawPass(E())});
        for (int frame = 0; frame < frames; ++frame) {
            // The change comes before Step, in which the renderer under test draws; the whole
            // redraw follows at once, so both show the same state. The caller must have switched
            // on drawing every frame, or `partial` would stay behind.
            if (_change) _change(frame);
            Step();
            plain.Render();
            // A failed assertion leaves Compare only; the calling test goes on with its own
            // checks.
            ASSERT_EQ(Differences(partial, whole), 0) << "frame " << frame;
        }
        (void)renderer;
    }

    // The engine owns these objects, so the pointers hold only until the next Fresh and are set
    // again by BuildScene.
    SceneObject* _crest = nullptr;
    SceneObject* _troop = nullptr;
    // Stays null unless the scene was built with a caption.
    Label* _label = nullptr;
    std::vector<SpriteRenderer*> _islands;
    // Run before each compared frame, and may be empty. The tests' functions capture locals and
    // scene objects by reference, so each case has to set its own before calling Compare.
    std::function<void(int)> _change;
};

TEST_F(PartialRedrawTest, PartlyRedrawnFramesMatchWholeOnesAtAnyTargetSize) {
    // The window's own size, and two letterboxed ones with a scale that is not a whole number.
    for (auto [w, h] : {std::pair{540, 960}, std::pair{700, 1100}, std::pair{1000, 900}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        Fresh();
        BuildScene();
        std::string error;
        auto partial = OffscreenTarget::Create(w, h, error);
        auto whole = OffscreenTarget::Create(w, h, error);
        ASSERT_TRUE(partial && whole) << error;
        Renderer renderer(E(), partial->Sdl(), {InterfaceDrawPass(E())});
        renderer.SetPartialRedraw(true);
        renderer.SetDrawEveryFrame(true);
        _change = [&](int frame) { Move(frame); };
        Compare(*partial, renderer, *whole, 6);
        // The first of the six frames has no earlier picture to build on and is drawn whole; the
        // other five are partial.
        EXPECT_EQ(renderer.FullRedraws(), 1);
        EXPECT_EQ(renderer.PartialRedraws(), 5);
        // The crest, the troop and the islands under them; never all of them.
        EXPECT_LT(renderer.CommandsDrawn(), 10);
        // At least the two movers must be drawn.
        EXPECT_GE(renderer.CommandsDrawn(), 2);
    }
}

TEST_F(PartialRedrawTest, StretchedPicturesCutByAChangedPlaceAreSampledAsInAWholeRedraw) {
    // A fine check, stretched by a scale that is not whole (filtered at every square's edge), as it is,
    // mirrored and turned; a crest moves across them, so clipped places cut them anywhere.
    constexpr int k_Side = 24;
    std::vector<uint8_t> px(static_cast<size_t>(k_Side * k_Side * 4));
    for (int y = 0; y < k_Side; ++y)
        for (int x = 0; x < k_Side; ++x) {
            uint8_t* p = &px[static_cast<size_t>((y * k_Side + x) * 4)];
            bool dark = (x / 3 + y / 3) % 2 == 0;
            p[0] = dark ? 20 : 240;
            p[1] = static_cast<uint8_t>(10 * x);
            p[2] = static_cast<uint8_t>(10 * y);
            p[3] = static_cast<uint8_t>(x % 5 == 0 ? 140 : 255);
        }
    auto check = std::make_shared<Sprite>("check", Texture::FromPixels(k_Side, k_Side, px),
                                          IntRect{0, 0, k_Side, k_Side}, Vec2{0.5f, 0.5f}, 9.3f);
    for (auto [w, h] : {std::pair{540, 960}, std::pair{700, 1100}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        Fresh();
        MakeCamera().Background = {0.1f, 0.3f, 0.8f, 1};
        AddSprite({-1.4f, 0, 0}, check, 1);
        AddSprite({1.4f, 0, 0}, check, 1).Object().SetLocalScale({-1, 1, 1});
        AddSprite({0, 0, 2.5f}, check, 1).Object().SetLocalRotation(Quat::Euler({0, 30, 0}));
        SceneObject& crest = AddSprite({-3, 0, 0}, Solid(30, 20, {255, 255, 255, 180}), 2).Object();
        std::string error;
        auto partial = OffscreenTarget::Create(w, h, error);
        auto whole = OffscreenTarget::Create(w, h, error);
        ASSERT_TRUE(partial && whole) << error;
        Renderer renderer(E(), partial->Sdl(), {InterfaceDrawPass(E())});
        renderer.SetPartialRedraw(true);
        renderer.SetDrawEveryFrame(true);
        _change = [&](int frame) {
            crest.SetLocalPosition(
                {-3.0f + 0.23f * static_cast<float>(frame), 0, 0.37f * static_cast<float>(frame % 7) - 1});
        };
        Compare(*partial, renderer, *whole, 24);
        EXPECT_GE(renderer.PartialRedraws(), 20);
    }
}

TEST_F(PartialRedrawTest, WhatChangesIsDrawnAgainWhereItWasAndWhereItIs) {
    struct Case {
        const char* name;
        std::function<void(PartialRedrawTest&, int)> change;
    };
    const Case cases[] = {
        {"an island changes colour",
         [](PartialRedrawTest& t, int f) {
             t._islands[3]->Color = {0.2f, 0.2f, f % 2 ? 1.0f : 0.5f, 0.7f};
         }},
        {"an island goes and comes back",
         [](PartialRedrawTest& t, int f) { t._islands[5]->Object().SetActive(f % 2 == 0); }},
        {"two overlapping islands swap places in the order",
         [](PartialRedrawTest& t, int f) { t._islands[2]->SortOrder = f % 2 ? 20 : 7; }},
        {"the troop moves over them and over the caption", [](PartialRedrawTest& t, int f) { t.Move(f); }},
        {"the caption's text grows and shrinks",
         [](PartialRedrawTest& t, int f) { t._label->Text = f % 2 ? "Island 1" : "Island 12345\nand more"; }},
        {"the camera turns the background",
         [](PartialRedrawTest& t, int f) {
             t._troop->GetEngine()->MainCamera()->Background = {0.1f, f % 2 ? 0.3f : 0.5f, 0.8f, 1};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        BuildScene(true);
        _renderer->SetPartialRedraw(true);
        _renderer->SetDrawEveryFrame(true);
        std::string error;
        auto whole = OffscreenTarget::Create(540, 960, error);
        ASSERT_TRUE(whole) << error;
        _change = [&](int frame) { c.change(*this, frame); };
        Compare(*_target, *_renderer, *whole, 5);
    }
}

TEST_F(PartialRedrawTest, AFrameThatChangedNothingIsNotDrawnAgain) {
    BuildScene();
    _renderer->SetPartialRedraw(true);
    _renderer->SetDrawEveryFrame(true);
    Move(0);
    Step();
    long renders = _renderer->RenderCount();
    EXPECT_TRUE(_renderer->TakeRendered());
    Step(3);
    EXPECT_EQ(_renderer->RenderCount(), renders);
    EXPECT_FALSE(_renderer->TakeRendered());
    // A camera that moves changes every command.
    E().MainCamera()->Object().SetLocalPosition({0.1f, 10, 0});
    Step();
    EXPECT_EQ(_renderer->RenderCount(), renders + 1);
    EXPECT_TRUE(_renderer->TakeRendered());
    EXPECT_EQ(_renderer->CommandsDrawn(), 10);
    // Render always puts the whole picture on the target, for a window that lost its contents (a
    // software target keeps its pixels otherwise, so only what changed is copied onto it).
    SDL_SetRenderDrawColor(_target->Sdl(), 0, 0, 0, 255);
    SDL_RenderClear(_target->Sdl());
    _renderer->Render();
    EXPECT_EQ(_renderer->RenderCount(), renders + 2);
    EXPECT_EQ(_renderer->CommandsDrawn(), 0);
    EXPECT_TRUE(Near(Pixel(5, 5), {26, 77, 204, 255}));
}

}  // namespace
