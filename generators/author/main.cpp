// Authoring commands for designers: "check" says whether a map can be played; "update-visuals" shows a map
// template as its tiles' authoring view with what each island holds; "balance" plays the bot on a map and
// pictures where pieces went and where games were lost; "setup-tiles" sets a piece template's cells up
// as placed land and shows them.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Balance.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InterfacePass.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRect.h"
#include "game/IslandRun.h"
#include "game/Map.h"
#include "game/MapRules.h"
#include "game/MapTemplate.h"
#include "game/Piece.h"
#include "game/PieceTemplate.h"
#include "util/Atlas.h"
#include "util/CustomColor.h"
#include "util/WinRate.h"

// Runs one of four designer commands against an engine that holds a single empty scene. main reads
// the arguments, creates the engine and hands over to Check, Balance, UpdateVisuals or SetupTiles,
// whose result becomes the exit status. The three commands that make a picture first fill the
// scene with objects and then call Draw, which renders what is there, so Draw has to come last.
// Balance also starts the skerry program once per game, reads back the reports and passes them to
// IslandsOf, TallyGame and BalanceTable. Captions line up with tiles only because PicturePoint and
// the camera share k_MapCentre and k_MapSize.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Returns 2 so that main can pass it straight on, which keeps a wrong command line apart from
// status 1, a command that failed.
int Usage() {
    std::fputs(
        "Usage: skerry_author check [MAP] [--assets DIR]\n"
        "  Says whether the map MAP (a map the assets hold, Map/Map_Start, or a map file's path) can be\n"
        "  played, naming the tile and the rule of every fault; with no MAP, the run (Map/Run) and every "
        "map\n"
        "  it lists. Exit status 0: playable; 1: it is not (or does not load).\n"
        "Usage: skerry_author update-visuals MAP OUT.png [--assets DIR]\n"
        "  Draws the map template MAP with \"Update Visuals\" applied to every tile and what each island\n"
        "  holds (skulls, chest, boss, exit), writes the picture to OUT.png and prints the template's grid.\n"
        "Usage: skerry_author balance MAP --games N [--think S] [--drag-frames F] [--seed S] [--jobs J]\n"
        "                             [--out OUT.png] [--assets DIR]\n"
        "  Plays N bot games of MAP (seeds S, S+1, ...; default 1) with the skerry program beside this one,\n"
        "  at the bot's headless pace or with a look of S seconds before each move (--think; its drags\n"
        "  then take 30 frames unless --drag-frames says), J at a time (default 4). Prints a table per\n"
        "  island (how often reached, games lost in its fight), the dead ends and the wins with their\n"
        "  95 % interval, and pictures the map to OUT.png (default balance.png): each cell tinted by how\n"
        "  often a piece covered it (the share in the cell) and each island with the games lost there.\n"
        "Usage: skerry_author setup-tiles PIECE OUT.png [--assets DIR]\n"
        "  Runs \"Setup Tiles\" on the piece template PIECE (for example Pieces/CornerLeftUp): every cell\n"
        "  gets its offset from the centre, land and no contents, and drops in as placed land. Prints each\n"
        "  cell's coordinates and draws the piece to OUT.png.\n",
        stderr);
    return 2;
}

// The link names the running executable, so the result does not depend on how the program was
// started. If it cannot be read the path is empty, and names joined to it become relative to the
// working directory.
fs::path ProgramDir() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

// The file of a map named as the game's --map takes it: a file's path, else an asset path.
fs::path MapFile(engine::Engine& e, const std::string& map, std::string& error) {
    // The error code overload keeps a failed lookup from throwing, so a name that is no file
    // simply falls through to the assets. A file that matches the name wins over an asset.
    std::error_code ec;
    if (fs::is_regular_file(map, ec)) return map;
    return e.GetAssets().Resolve(map, {".json"}, error);
}

// Loads `map` as the game would (refused if it breaks a rule), or null with the reason on stderr.
std::shared_ptr<skerry::MapTemplate> LoadMap(engine::Engine& e, const std::string& map) {
    std::string error;
    // When no file is found, `error` already holds the reason from MapFile, and the load is
    // skipped so that this message is the one printed.
    fs::path file = MapFile(e, map, error);
    std::shared_ptr<skerry::MapTemplate> t;
    // The template is named after the file without folder or extension: Map/Map_Start.json becomes
    // Map_Start.
    if (!file.empty()) t = skerry::MapTemplate::LoadFile(file, file.stem().string(), error);
    if (!t) std::fprintf(stderr, "skerry_author: %s\n", error.c_str());
    return t;
}

// Draws what the engine holds through a camera looking down at `centre`, `size` units to the top edge.
bool Draw(engine::Engine& e, engine::Vec3 centre, float size, const fs::path& out, std::string& error) {
    // The camera joins the active scene and stays there, so Draw is meant to run once per command,
    // after the objects to show have been made.
    engine::SceneObject& camObj = e.CreateObject("Camera");
    camObj.SetPosition({centre.x, 10, centre.z});
    auto& cam = camObj.AddComponent<engine::Camera>();
    cam.OrthographicSize = size;
    cam.Background = skerry::CustomColor::BackgroundColor;
    // The picture has the screen's default size, the same size PicturePoint counts with. If no
    // target can be made, the reason is left in `error` for the caller to print.
    auto target = engine::OffscreenTarget::Create(engine::Screen::k_DefaultWidth,
                                                  engine::Screen::k_DefaultHeight, error);
    if (!target) return false;
    engine::Renderer renderer(e, target->Sdl(), {engine::InterfaceDrawPass(e)});
    renderer.Render();
    return renderer.SavePng(out, error);
}

// The map view both pictures share: the camera's centre and size, and where a world point lands in
// the picture (pixels from the top-left corner).
constexpr engine::Vec3 k_MapCentre{0, 0, 0.6f};
// Half the height of the view in world units, so the picture spans 12.4 units from bottom to top.
constexpr float k_MapSize = 6.2f;
engine::Vec2 PicturePoint(engine::Vec3 world) {
    // Pixels per world unit. If the picture were 992 pixels high, this would be 992 / 12.4 = 80,
    // and a point one unit to the right of the centre would land 80 pixels to the right of the
    // middle.
    float ppu = engine::Screen::k_DefaultHeight / (2 * k_MapSize);
    // World z runs up the picture while pixel rows count downwards, so z is subtracted where x is
    // added.
    return {engine::Screen::k_DefaultWidth / 2.0f + (world.x - k_MapCentre.x) * ppu,
            engine::Screen::k_DefaultHeight / 2.0f - (world.z - k_MapCentre.z) * ppu};
}

engine::SceneObject& Canvas(engine::Engine& e) {
    // An existing root canvas is used again, so the captions of a picture all hang under one
    // object.
    if (engine::SceneObject* c = e.ActiveScene().FindRoot("Canvas")) return *c;
    engine::SceneObject& c = e.CreateObject("Canvas");
    c.AddComponent<engine::Canvas>();
    return c;
}

// A caption at a point of the picture.
void Caption(engine::Engine& e, engine::Vec2 at, const std::string& text, float size, engine::Rgba color,
             engine::Vec2 box = {90, 30}) {
    engine::SceneObject& o = Canvas(e).CreateChild("Caption");
    // `at` is in picture pixels, as PicturePoint returns them; the box only bounds the text.
    engine::AddFixedRect(o, {0, 0}, box, at);
    auto& label = o.AddComponent<engine::Label>();
    label.Text = text;
    label.FontSize = size;
    label.Color = color;
}

// The template built as the editor shows it: each tile set up (its skulls and chest shown), its
// authoring view, the boss's marker on its tile and a caption on the exit.
engine::SceneObject& BuildMarkedMap(engine::Engine& e, const skerry::MapTemplate& map, bool authoringView) {
    engine::SceneObject& root = e.Instantiate(*map.Template);
    for (skerry::Tile* tile : root.GetComponentsInChildren<skerry::Tile>()) {
        // Setup takes no difficulty, so the value has to be on the tile before the call. It is
        // read from the map and not left as the template has it, because Balance raises the
        // difficulties in the Tiles of its copy and not in the Template that is instantiated here.
        tile->Difficulty = map.At(tile->Coordinates.X, tile->Coordinates.Y).Difficulty;
        tile->Setup(tile->Coordinates.X, tile->Coordinates.Y, tile->Type, tile->Contents);
        if (authoringView) tile->UpdateVisuals();
        // Only hidden tiles get a marker, so a boss or an exit noted on another type of tile is
        // not shown.
        if (tile->Type != skerry::TileType::hidden) continue;
        // A tile need not have a marker object; one without it is passed over.
        if (tile->Contents == skerry::TileContents::boss)
            if (engine::SceneObject* marker = tile->Boss.Get()) marker->SetActive(true);
        // Each exit tile gets its own caption, so a left and a right half show two. The place is
        // right only in a picture drawn with k_MapCentre and k_MapSize.
        if (tile->Contents == skerry::TileContents::exit_l || tile->Contents == skerry::TileContents::exit_r)
            Caption(e, PicturePoint(skerry::TileCenter(tile->Coordinates)), "EXIT", 20, {1, 1, 1, 1});
    }
    return root;
}

int UpdateVisuals(engine::Engine& e, const std::string& mapPath, const fs::path& out) {
    auto map = LoadMap(e, mapPath);
    if (!map) return 1;
    BuildMarkedMap(e, *map, true);
    std::string error;
    // The picture is written before the grid is printed, so a grid on stdout means that OUT.png
    // was saved.
    if (!Draw(e, k_MapCentre, k_MapSize, out, error)) {
        std::fprintf(stderr, "skerry_author: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s (%s)\n%s", mapPath.c_str(), out.string().c_str(), map->Picture().c_str());
    return 0;
}

// Every rule the map at `map` breaks, one line each; true when it keeps them all and its draw list loads.
bool CheckOne(engine::Engine& e, const std::string& map) {
    // Reads the map with FormFromJson and not through LoadMap, which refuses a map that breaks a
    // rule. Here such a map has to load so that FindMapProblems can list all of its faults.
    std::string error, text;
    fs::path file = MapFile(e, map, error);
    std::shared_ptr<skerry::MapTemplate> t;
    if (!file.empty() && engine::Assets::ReadText(file, text, error))
        t = skerry::MapTemplate::FormFromJson(file.string(), text, error);
    // Either the file was not found, could not be read or does not have the form of a map. There
    // is nothing to test the rules on, so this one message is the whole result.
    if (!t) {
        std::printf("%s\n", error.c_str());
        return false;
    }
    std::vector<skerry::MapProblem> problems = skerry::FindMapProblems(*t);
    for (const skerry::MapProblem& p : problems)
        std::printf("%s: %s: %s\n", file.string().c_str(), p.Where().c_str(), p.Rule.c_str());
    bool ok = problems.empty();
    // The draw list is tried even when rules are broken, so one run shows both kinds of fault. The
    // template stores the name without its folder, and "Pieces/" is put in front here.
    if (!e.GetAssets().Load<skerry::DrawList>("Pieces/" + t->DrawList, error)) {
        std::printf("%s: drawList: %s\n", file.string().c_str(), error.c_str());
        ok = false;
    }
    if (ok) std::printf("%s: playable\n", map.c_str());
    return ok;
}

int Check(engine::Engine& e, const std::string& map) {
    // An empty name stands for the whole run; main passes it when MAP is left out.
    if (!map.empty()) return CheckOne(e, map) ? 0 : 1;
    std::string error;
    auto run = e.GetAssets().Load<skerry::IslandRun>(skerry::IslandRun::k_Path, error);
    if (!run) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    bool ok = true;
    // CheckOne stands before `&& ok` so that it is called for each map. The other way round, the
    // first bad map would stop the checks of those after it.
    for (const std::string& m : run->Maps()) ok = CheckOne(e, m) && ok;
    return ok ? 0 : 1;
}

// The settings of the balance command, filled in by main. Games stays 0 when --games is not given,
// and main then refuses the command. Think and DragFrames are optional because leaving them out
// means something: without DragFrames a drag takes 30 frames if Think is set, and otherwise the
// flag is not passed on. Game i, counted from 0, plays with Seed + i.
struct BalanceOptions {
    int Games = 0;
    std::optional<double> Think;
    std::optional<int> DragFrames;
    long long Seed = 1;
    int Jobs = 4;
    fs::path Out = "balance.png";
};

// Plays the games with the skerry program, `jobs` at a time, each writing its report into `dir`; the
// reports by seed, or none when one game could not be played (said on stderr).
std::optional<std::vector<nlohmann::json>> PlayGames(const std::string& map, const BalanceOptions& o,
                                                     const fs::path& assets, const fs::path& dir) {
    const std::string skerry = (ProgramDir() / "skerry").string();
    // Sized in advance so that game i has slot i, whatever order the games end in.
    std::vector<nlohmann::json> reports(static_cast<size_t>(o.Games));
    // Maps each running child's process id to the number of its game.
    std::map<pid_t, int> running;
    int next = 0;
    bool failed = false;
    auto reportOf = [&](int i) { return dir / ("game" + std::to_string(i) + ".json"); };
    // After a failure no new game starts, but the loop goes on collecting those still running.
    // Balance removes the report folder after this returns, and children left behind would still
    // be writing into it.
    while ((next < o.Games && !failed) || !running.empty()) {
        // Fills the free places up to Jobs. With 10 games and 4 jobs, games 0 to 3 start at once,
        // and game 4 starts when the first of them ends.
        while (next < o.Games && !failed && static_cast<int>(running.size()) < o.Jobs) {
            int i = next++;
            std::vector<std::string> args = {
                skerry, "--headless", "--autoplay",    "--seed", std::to_string(o.Seed + i), "--map",
                map,    "--assets",   assets.string(), "--out",  reportOf(i).string()};
            // to_string writes six decimals, so a look of 1.5 seconds is passed as 1.500000.
            if (o.Think) args.insert(args.end(), {"--think", std::to_string(*o.Think)});
            // An explicit --drag-frames wins. Otherwise --think brings 30 frames, and without
            // either the value is 0 and the flag is left out, which keeps the bot at its headless
            // pace.
            int frames = o.DragFrames.value_or(o.Think ? 30 : 0);
            if (frames > 0) args.insert(args.end(), {"--drag-frames", std::to_string(frames)});
            // These pointers lead into the strings of `args`, so nothing may be added to `args`
            // from here on. posix_spawn needs the null entry that closes the list.
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            pid_t pid = 0;
            // posix_spawn takes the path as given, without searching PATH, and reports failure
            // through a nonzero return value. The child inherits the environment, including the
            // sound driver setting main makes.
            if (posix_spawn(&pid, skerry.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
                std::fprintf(stderr, "skerry_author: cannot run %s\n", skerry.c_str());
                failed = true;
                // Leaves only the inner loop; games already running are still waited for below.
                break;
            }
            running[pid] = i;
        }
        // Happens when the very first start fails: there is no child to wait for.
        if (running.empty()) break;
        int status = 0;
        // Waits for whichever child ends first, so its place can be filled at once instead of
        // waiting for the oldest game.
        pid_t done = waitpid(-1, &status, 0);
        if (done < 0) break;
        auto it = running.find(done);
        // A child that is not one of the games is ignored.
        if (it == running.end()) continue;
        int i = it->second;
        running.erase(it);
        // Parsing runs with exceptions off, so a report that is absent or cut short becomes a
        // discarded value, which the test below treats like a failed game.
        std::ifstream in(reportOf(i));
        nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
        // A game counts only if it ended by itself with status 0 and left a readable report. The
        // message shows -1 for one that was ended by a signal.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.is_discarded()) {
            std::fprintf(stderr, "skerry_author: the game with seed %lld did not play (status %d)\n",
                         o.Seed + i, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            failed = true;
            continue;
        }
        reports[static_cast<size_t>(i)] = std::move(report);
    }
    // One failed game drops all the reports, so that a table is not drawn up from fewer games than
    // were asked for.
    if (failed) return std::nullopt;
    return reports;
}

// The balance picture: the map as the game shows it, each cell tinted blue by how often a piece covered
// it, with the share written in; each island with lost games marked in red with their count.
bool DrawBalance(engine::Engine& e, const std::string& map, const skerry::MapTemplate& t,
                 const std::vector<skerry_author::Island>& islands, const skerry_author::BalanceTally& tally,
                 const fs::path& out, std::string& error) {
    // The authoring view stays off, so the map appears as a player would see it, with the boss and
    // exit marked.
    BuildMarkedMap(e, t, false);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 6; ++x) {
            // The same row by row numbering that TallyGame uses to fill PlacedOn.
            int placed = tally.PlacedOn[static_cast<size_t>(y * 6 + x)];
            if (placed == 0) continue;
            // For 12 of 50 games the share is 0.24, which gives an opacity of 0.15 + 0.6 * 0.24 =
            // 0.294 and the caption 24%. The floor of 1 keeps the division defined when there were
            // no games.
            float share = static_cast<float>(placed) / static_cast<float>(std::max(1, tally.Games));
            engine::SceneObject& o = e.CreateObject("Placed");
            o.SetPosition(skerry::TileCenter({x, y}));
            auto& sprite = o.AddComponent<engine::SpriteRenderer>();
            sprite.SetSprite(skerry::Atlas::GetSprite("Game", "tile_back"));
            // Opacity starts at 0.15, so even a cell covered in a single game can be seen, and
            // ends at 0.75, so the map still shows through.
            sprite.Color = {0.1f, 0.35f, 1, 0.15f + 0.6f * share};
            sprite.SortOrder = 40;
            engine::Vec2 at = PicturePoint(skerry::TileCenter({x, y}));
            Caption(e, at, std::to_string(static_cast<int>(share * 100 + 0.5f)) + "%", 18, {1, 1, 1, 1});
        }
    for (size_t i = 0; i < islands.size(); ++i) {
        engine::Vec2 at = PicturePoint(skerry::TileCenter(islands[i].Cells.front()));
        // Same index and same letter as in BalanceTable, so a row of the table can be found in the
        // picture.
        std::string name(1, static_cast<char>('A' + i % 26));
        Caption(e, {at.x - 26, at.y - 26}, name, 16, {1, 1, 0.6f, 1}, {24, 24});
        // Only the island's first cell is tinted red, the one whose name the table gives under
        // "at".
        if (tally.LostAt[i] > 0) {
            engine::SceneObject& o = e.CreateObject("Lost");
            o.SetPosition(skerry::TileCenter(islands[i].Cells.front()));
            auto& sprite = o.AddComponent<engine::SpriteRenderer>();
            sprite.SetSprite(skerry::Atlas::GetSprite("Game", "tile_back"));
            // 5 losses in 50 games give 0.25 + 0.06 = 0.31. The float factor comes first, so the
            // division is not cut to a whole number.
            sprite.Color = {1, 0.1f, 0.1f, 0.25f + 0.6f * tally.LostAt[i] / std::max(1, tally.Games)};
            sprite.SortOrder = 41;
            Caption(e, {at.x, at.y + 24}, "lost " + std::to_string(tally.LostAt[i]), 17, {1, 0.85f, 0.85f, 1},
                    {100, 24});
        }
    }
    auto [low, high] = skerry::WilsonInterval(tally.Wins, tally.Games);
    char title[200];
    std::snprintf(title, sizeof title, "%s: won %d of %d (95 %% interval %.0f to %.0f %%)",
                  fs::path(map).stem().string().c_str(), tally.Wins, tally.Games, 100 * low, 100 * high);
    Caption(e, {270, 36}, title, 17, {1, 1, 1, 1}, {520, 30});
    // The picture shows only the sum over all reasons; the reasons themselves are in the table.
    int deadEnds = 0;
    for (const auto& [reason, n] : tally.DeadEnds) deadEnds += n;
    Caption(e, {270, 900}, "blue: share of games a piece covered the cell", 14, {1, 1, 1, 1}, {520, 24});
    Caption(e, {270, 924}, "red: games lost in the island's fight; dead ends: " + std::to_string(deadEnds),
            14, {1, 1, 1, 1}, {520, 24});
    // Has to use the centre and size that PicturePoint worked with, or the captions would drift
    // off their cells.
    return Draw(e, k_MapCentre, k_MapSize, out, error);
}

int Balance(engine::Engine& e, const std::string& mapArg, const BalanceOptions& o) {
    auto t = LoadMap(e, mapArg);
    if (!t) return 1;
    // The game takes a listed map by its name; any other by its file, played as drawn.
    std::string map = mapArg;
    std::string error;
    // A run that does not load is no error here: the map then counts as unlisted and is played
    // from its file.
    auto run = e.GetAssets().Load<skerry::IslandRun>(skerry::IslandRun::k_Path, error);
    std::optional<int32_t> listed = run ? run->FirstIslandOf(mapArg) : std::nullopt;
    // MapFile accepts both a path and an asset name, so an unlisted map reaches the game as an
    // absolute path in either case.
    if (!listed) map = fs::absolute(MapFile(e, mapArg, error)).string();
    // A listed map plays as at its first island: its enemies as strong as the run makes them there.
    if (listed) {
        // The raise goes into a copy that takes the place of `t`. IslandsOf and DrawBalance then
        // count and show the skulls the bot really met, not those written in the template.
        auto played = std::make_shared<skerry::MapTemplate>(*t);
        for (auto& tile : played->Tiles)
            if (tile.Contents == skerry::TileContents::enemies)
                tile.Difficulty = run->Difficulty(tile.Difficulty, run->At(*listed).Raise);
        t = played;
    }
    std::error_code ec;
    // The process id keeps the reports of two runs at the same time apart.
    fs::path dir = fs::temp_directory_path(ec) / ("skerry-balance-" + std::to_string(getpid()));
    fs::create_directories(dir, ec);
    auto reports = PlayGames(map, o, e.GetAssets().Root(), dir);
    // The reports are in memory by now, so the folder goes before the result is tested, and a
    // failed run clears it too.
    fs::remove_all(dir, ec);
    if (!reports) return 1;
    std::vector<skerry_author::Island> islands = skerry_author::IslandsOf(*t);
    skerry_author::BalanceTally tally;
    // The islands come from the same template that is passed here, which keeps the island numbers
    // in the tally in step with the table and the picture.
    for (const nlohmann::json& r : *reports) skerry_author::TallyGame(*t, islands, r, tally);
    // Printed before the picture is drawn, so the figures are not lost if the picture cannot be
    // written.
    std::printf("%s", skerry_author::BalanceTable(mapArg, islands, tally).c_str());
    if (!DrawBalance(e, mapArg, *t, islands, tally, o.Out, error)) {
        std::fprintf(stderr, "skerry_author: %s\n", error.c_str());
        return 1;
    }
    std::printf("  picture: %s\n", o.Out.string().c_str());
    return 0;
}

int SetupTiles(engine::Engine& e, const std::string& piecePath, const fs::path& out) {
    std::string error;
    auto piece = e.GetAssets().Load<skerry::PieceTemplate>(piecePath, error);
    if (!piece) {
        std::fprintf(stderr, "skerry_author: %s\n", error.c_str());
        return 1;
    }
    skerry::Piece& p = *e.Instantiate(*piece->Template).GetComponent<skerry::Piece>();
    e.Frame();  // the piece names its cells' sprites from its shape in its first frame
    p.SetupTiles();
    // The drop animation jumps to its end: the picture shows the cells as they lie once landed.
    for (skerry::Tile* t : p.Cells()) e.Tweens().KillAll(&t->Object(), true);
    std::printf("%s (%s)\n", piecePath.c_str(), out.string().c_str());
    for (const skerry::Tile* t : p.Cells())
        std::printf("  cell (%d, %d): %s, %s, sprite %s\n", t->Coordinates.X, t->Coordinates.Y,
                    skerry::ToString(t->Type), skerry::ToString(t->Contents),
                    t->IslandSpriteName("_01").c_str());
    // The mean of the cells' positions, each weighted by one over their number: cells at x = 0 and
    // x = 1 put the camera at 0.5. It is taken after the drop animations have been ended, so it
    // uses the landed positions.
    engine::Vec3 middle;
    for (const skerry::Tile* t : p.Cells())
        middle = middle + t->Object().Position() * (1.0f / p.Cells().size());
    // A size of 2.5 shows five units from bottom to top, centred on the piece and not on the map.
    if (!Draw(e, middle, 2.5f, out, error)) {
        std::fprintf(stderr, "skerry_author: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// A whole number from `min` to `max`, or false.
bool ReadNumber(const char* text, long long min, long long max, long long& out) {
    // Text without digits leaves `end` at the start, and "12x" leaves it at the x; both are
    // refused. A number too big for the type comes back as the type's limit and fails the range
    // test. `out` is written even when the result is false, so callers use it only after true.
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && out >= min && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    std::vector<std::string> positional;
    fs::path assets = ProgramDir() / "assets";
    BalanceOptions balance;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // A flag at the very end has no value, matches none of the branches that need one, and
        // ends in the usage text.
        bool hasValue = i + 1 < argc;
        long long n = 0;
        if (arg == "--assets" && hasValue) {
            assets = argv[++i];
        } else if (command == "balance" && arg == "--games" && hasValue &&
                   ReadNumber(argv[i + 1], 1, 100000, n)) {
            // ReadNumber only looked at the next argument, so it is skipped here, once it has
            // proved valid. A bad value leaves the flag unmatched and leads to the usage text.
            balance.Games = static_cast<int>(n);
            ++i;
        } else if (command == "balance" && arg == "--jobs" && hasValue && ReadNumber(argv[i + 1], 1, 64, n)) {
            // At least 1, since with 0 places PlayGames could not start a game.
            balance.Jobs = static_cast<int>(n);
            ++i;
        } else if (command == "balance" && arg == "--seed" && hasValue &&
                   ReadNumber(argv[i + 1], 0, 1LL << 50, n)) {
            // The upper limit of 2 to the power of 50 leaves ample room for Seed + i with up to
            // 100000 games.
            balance.Seed = n;
            ++i;
        } else if (command == "balance" && arg == "--drag-frames" && hasValue &&
                   ReadNumber(argv[i + 1], 1, 600, n)) {
            balance.DragFrames = static_cast<int>(n);
            ++i;
        } else if (command == "balance" && arg == "--think" && hasValue) {
            char* end = nullptr;
            double s = std::strtod(argv[++i], &end);
            // Written as a negated range so that "nan", which strtod accepts and which fails both
            // comparisons, is refused as well.
            if (end == argv[i] || *end != '\0' || !(s >= 0 && s <= 60)) return Usage();
            balance.Think = s;
        } else if (command == "balance" && arg == "--out" && hasValue) {
            balance.Out = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            // Catches unknown flags, flags with a missing or bad number, and balance flags given
            // to another command.
            return Usage();
        } else {
            positional.push_back(arg);
        }
    }
    // How many positional arguments a command must have. The test below allows at least one even
    // where none is needed, which is how check gets its optional MAP.
    size_t needed = command == "check" ? 0 : command == "balance" ? 1 : 2;
    bool known =
        command == "check" || command == "balance" || command == "update-visuals" || command == "setup-tiles";
    if (!known || positional.size() < needed || positional.size() > std::max<size_t>(needed, 1) ||
        (command == "balance" && balance.Games == 0))
        return Usage();

    // Nothing here makes a sound.
    setenv("ALSOFT_DRIVERS", "null", 0);
    engine::Engine::Options options;
    options.AssetsRoot = assets;
    // A folder of its own under the temporary directory, so the tool does not share a settings
    // folder with the game.
    options.SettingsDirectory = fs::temp_directory_path() / "skerry-author";
    engine::Engine e(options);
    // The scene's setup does nothing, so the pictures hold only what the commands themselves
    // create.
    e.RegisterScene("Author", [](engine::Engine&) {});
    e.LoadScene("Author");
    // Unknown commands were turned away above, so whatever passes the three tests is setup-tiles,
    // and both positional arguments are there for the commands that read them.
    if (command == "check") return Check(e, positional.empty() ? "" : positional[0]);
    if (command == "balance") return Balance(e, positional[0], balance);
    if (command == "update-visuals") return UpdateVisuals(e, positional[0], positional[1]);
    return SetupTiles(e, positional[0], positional[1]);
}
