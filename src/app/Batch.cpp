// Batches of bot games: forking, collecting, the table and the JSON.
#include "app/Batch.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/OutputFile.h"
#include "engine/Report.h"
#include "managers/GameManager.h"
#include "util/WinRate.h"

namespace skerry_app {

namespace fs = std::filesystem;

namespace {

// To a whole number of `unit`s (0.01, 1e-4): divided by the units in one rather than multiplied by the
// unit, so the JSON shows 0.6627 and not 0.6627000000000001.
double Round(double v, double unit) {
    return std::round(v / unit) / std::round(1 / unit);
}

nlohmann::json TilesJson(const std::vector<engine::Vec2i>& tiles) {
    nlohmann::json out = nlohmann::json::array();
    for (engine::Vec2i t : tiles) out.push_back({t.X, t.Y});
    return out;
}

nlohmann::json PlacementsJson(const std::vector<GameResult::Placement>& placements) {
    nlohmann::json out = nlohmann::json::array();
    for (const GameResult::Placement& p : placements)
        out.push_back({{"slot", p.Slot}, {"tile", {p.Tile.X, p.Tile.Y}}});
    return out;
}

engine::Vec2i TileFromJson(const nlohmann::json& t) {
    return {t.at(0).get<int>(), t.at(1).get<int>()};
}

nlohmann::json ResultJson(const GameResult& r) {
    return {{"seed", r.Seed},
            {"result", !r.Error.empty() ? "error"
                       : !r.Ended       ? "stuck"
                       : r.Win          ? "win"
                                        : "loss"},
            {"win", r.Ended && r.Win},
            {"stuck", r.Error.empty() && !r.Ended},
            {"seconds", r.Seconds},
            {"pieces", r.Pieces},
            {"coins", r.Coins},
            {"troops", r.Troops},
            {"lostAt", TilesJson(r.LostAt)},
            {"deadEnds", r.DeadEnds},
            {"placements", PlacementsJson(r.Placements)}};
}

GameResult ResultFromJson(const nlohmann::json& j) {
    GameResult r;
    r.Seed = j.at("seed").get<uint64_t>();
    r.Ended = j.at("ended").get<bool>();
    r.Win = j.at("win").get<bool>();
    r.Seconds = j.at("seconds").get<double>();
    r.Pieces = j.at("pieces").get<int>();
    r.Coins = j.at("coins").get<int>();
    r.Troops = j.at("troops").get<int>();
    r.Error = j.at("error").get<std::string>();
    r.Messages = j.at("messages").get<std::string>();
    for (const auto& t : j.at("lostAt")) r.LostAt.push_back(TileFromJson(t));
    r.DeadEnds = j.at("deadEnds").get<std::vector<std::string>>();
    for (const auto& p : j.at("placements"))
        r.Placements.push_back({p.at("slot").get<std::string>(), TileFromJson(p.at("tile"))});
    return r;
}

// The signal that interrupts a batch, 0 until one comes.
volatile sig_atomic_t s_interrupted = 0;
void OnInterrupt(int signal) {
    s_interrupted = signal;
}

// A folder of a game's own, made by the parent so that it can remove it when it stops the game; empty
// with `error` set when it cannot be made.
std::string MakeGameFolder(std::string& error) {
    std::string pattern = (fs::temp_directory_path() / "skerry-bot-XXXXXX").string();
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back('\0');
    if (mkdtemp(dir.data())) return dir.data();
    error = std::string("cannot make a folder for the game's messages: ") + std::strerror(errno);
    return "";
}

// The child's side: plays one game and writes its result as one line of JSON to `fd`. `dir` is the
// game's folder (empty: `dirError` says why there is none).
[[noreturn]] void PlayChild(const CommandLine& options, uint64_t seed, int fd, const std::string& dir,
                            const std::string& dirError) {
    GameResult r;
    r.Seed = seed;
    // Headless games keep their settings in memory, so no game reads or writes the player's or another
    // game's; the folder of the game's own holds what it says on stderr.
    if (dir.empty()) {
        r.Error = dirError;
    } else {
        // What the game says on stderr is kept with its result, so the parent can say each thing once
        // instead of once a game, and the progress bar stays whole.
        std::string log = (fs::path(dir) / "stderr.txt").string();
        std::fflush(stderr);
        if (FILE* f = std::freopen(log.c_str(), "w", stderr)) std::setvbuf(f, nullptr, _IONBF, 0);
        CommandLine game = options;
        game.Seed = seed;
        game.Games.reset();
        game.Jobs.reset();
        game.Out.clear();
        {
            Runner runner(game);
            r = runner.PlayOneGame();
        }
#if defined(__SANITIZE_ADDRESS__)
        // The game ends in _exit, which skips the leak check at exit: run it here, while its report still
        // goes to the game's messages, and fail the game on a leak.
        if (__lsan_do_recoverable_leak_check() != 0 && r.Error.empty())
            r.Error = "LeakSanitizer found leaks (its report is among the games' messages)";
#endif
        std::ifstream in(log, std::ios::binary);
        r.Messages.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    nlohmann::json j = {{"seed", r.Seed},         {"ended", r.Ended},
                        {"win", r.Win},           {"seconds", r.Seconds},
                        {"pieces", r.Pieces},     {"coins", r.Coins},
                        {"troops", r.Troops},     {"error", r.Error},
                        {"messages", r.Messages}, {"lostAt", TilesJson(r.LostAt)},
                        {"deadEnds", r.DeadEnds}, {"placements", PlacementsJson(r.Placements)}};
    std::string line = j.dump() + "\n";
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    close(fd);
    std::fflush(nullptr);
    _exit(0);
}

void ShowProgress(int done, int total) {
    constexpr int k_Width = 30;
    int filled = total > 0 ? done * k_Width / total : k_Width;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(k_Width, '.');
    std::fprintf(stderr, "\r[%s] %d/%d games", bar.c_str(), done, total);
    std::fflush(stderr);
}

}  // namespace

nlohmann::json BatchSummary(const std::vector<GameResult>& sorted, const std::string& map,
                            const BotPace& pace) {
    int wins = 0;
    int losses = 0;
    int errors = 0;
    double pieces = 0;
    double coins = 0;
    double troops = 0;
    std::vector<double> times;
    nlohmann::json stuck = nlohmann::json::array();
    for (const GameResult& r : sorted) {
        pieces += r.Pieces;
        coins += r.Coins;
        troops += r.Troops;
        if (!r.Error.empty()) {
            ++errors;
        } else if (!r.Ended) {
            stuck.push_back(r.Seed);
        } else {
            (r.Win ? wins : losses)++;
            times.push_back(r.Seconds);
        }
    }
    std::sort(times.begin(), times.end());
    double median = 0;
    if (!times.empty())
        median = times.size() % 2 ? times[times.size() / 2]
                                  : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    double n = sorted.empty() ? 1 : static_cast<double>(sorted.size());
    const std::array<double, 2> interval = skerry::WilsonInterval(wins, static_cast<int>(sorted.size()));
    nlohmann::json summary = {
        {"map", map},
        {"think", engine::ReportTime(pace.ThinkSeconds)},
        {"dragFrames", pace.DragFrames},
        {"games", sorted.size()},
        {"firstSeed", sorted.empty() ? 0 : sorted.front().Seed},
        {"wins", wins},
        {"losses", losses},
        {"stuck", stuck.size()},
        {"errors", errors},
        {"winRate", Round(wins / n, 1e-4)},
        {"winRateInterval", {Round(interval[0], 1e-4), Round(interval[1], 1e-4)}},
        // Over the games that ended; a stuck game has no length.
        {"medianSeconds", engine::ReportTime(median)},
        {"longestSeconds", engine::ReportTime(times.empty() ? 0 : times.back())},
        {"pieces", Round(pieces / n, 0.01)},
        {"coins", Round(coins / n, 0.01)},
        {"troops", Round(troops / n, 0.01)},
        {"stuckSeeds", stuck},
    };
    return {{"summary", summary}};
}

bool WriteBatchJson(const std::vector<GameResult>& sorted, const nlohmann::json& batch,
                    const engine::ByteSink& sink, std::string& error) {
    // A day of games is a million of them: printed a piece at a time, never as one tree of them all.
    auto games = [&sorted](const engine::ByteSink& out, std::string& why) {
        constexpr size_t k_Piece = 1 << 16;
        std::string text;
        for (size_t i = 0; i < sorted.size(); ++i) {
            engine::AppendTopLevelElement(text, ResultJson(sorted[i]), i == 0);
            if (text.size() < k_Piece && i + 1 < sorted.size()) continue;
            if (!out(text)) {
                why = "it could not be written";
                return false;
            }
            text.clear();
        }
        return true;
    };
    return engine::WriteWithTopLevelArray(batch, "games", sorted.empty(), games, sink, error);
}

std::string BatchTable(const nlohmann::json& batch) {
    const nlohmann::json& s = batch["summary"];
    auto num = [](const char* format, double v) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, format, v);
        return std::string(buffer);
    };
    uint64_t first = s["firstSeed"].get<uint64_t>();
    uint64_t last = first + s["games"].get<uint64_t>() - (s["games"].get<uint64_t>() > 0 ? 1 : 0);
    std::string out = s["map"].get<std::string>() + ", seeds " + std::to_string(first) + " to " +
                      std::to_string(last) + "\n";
    auto row = [&out](const std::string& name, const std::string& value) {
        std::string line = "  " + name;
        line.resize(22, ' ');
        out += line + value + "\n";
    };
    row("bot's pace", num("%g s to think, ", s["think"].get<double>()) +
                          std::to_string(s["dragFrames"].get<int>()) + "-frame drags");
    row("games", std::to_string(s["games"].get<int>()));
    row("wins", std::to_string(s["wins"].get<int>()));
    row("losses", std::to_string(s["losses"].get<int>()));
    row("stuck", std::to_string(s["stuck"].get<int>()));
    if (s["errors"].get<int>() > 0) row("failed to run", std::to_string(s["errors"].get<int>()));
    row("win rate", num("%.1f %%", s["winRate"].get<double>() * 100));
    row("95 % interval", num("%.1f", s["winRateInterval"][0].get<double>() * 100) + " to " +
                             num("%.1f %%", s["winRateInterval"][1].get<double>() * 100));
    row("median game time", num("%.1f s", s["medianSeconds"].get<double>()));
    row("longest game time", num("%.1f s", s["longestSeconds"].get<double>()));
    row("pieces placed", num("%.2f a game", s["pieces"].get<double>()));
    row("coins earned", num("%.2f a game", s["coins"].get<double>()));
    row("troops at the end", num("%.2f a game", s["troops"].get<double>()));
    if (!s["stuckSeeds"].empty()) {
        std::string seeds;
        for (const auto& seed : s["stuckSeeds"])
            seeds += (seeds.empty() ? "" : ", ") + std::to_string(seed.get<uint64_t>());
        row("stuck seeds", seeds);
    }
    return out;
}

int RunBatch(const CommandLine& options) {
    const int games = options.Games.value_or(1);
    const uint64_t firstSeed = options.Seed.value_or(1);
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    int maxJobs = cores > 0 ? static_cast<int>(cores) : 1;
    int jobs = std::min({options.Jobs.value_or(maxJobs), maxJobs, games});
    bool progress = isatty(STDERR_FILENO) != 0;
    auto started = std::chrono::steady_clock::now();

    std::fflush(nullptr);  // nothing buffered is written twice by the children
    struct Running {
        uint64_t Seed;
        int Fd;            // the read end of its pipe
        std::string Text;  // what came down it so far
        std::string Dir;   // the game's folder
    };
    std::map<pid_t, Running> running;
    // SIGINT and SIGTERM stop the batch, games and all: they are held back except while waiting for the
    // games (ppoll lets them in), so one cannot slip in between a check and the wait.
    s_interrupted = 0;
    struct sigaction onStop = {};
    onStop.sa_handler = OnInterrupt;
    sigemptyset(&onStop.sa_mask);
    struct sigaction oldInt = {};
    struct sigaction oldTerm = {};
    // A signal the batch was started with ignored (a background job of a script) stays ignored.
    sigaction(SIGINT, nullptr, &oldInt);
    sigaction(SIGTERM, nullptr, &oldTerm);
    if (oldInt.sa_handler != SIG_IGN) sigaction(SIGINT, &onStop, nullptr);
    if (oldTerm.sa_handler != SIG_IGN) sigaction(SIGTERM, &onStop, nullptr);
    sigset_t stopSignals;
    sigset_t waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    const sigset_t startMask = waitMask;
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    auto restoreSignals = [&] {
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGTERM, &oldTerm, nullptr);
        sigprocmask(SIG_SETMASK, &startMask, nullptr);
    };
    // Ends every running game and waits for it, so none plays on after the batch has gone.
    auto stopGames = [&] {
        for (auto& [pid, g] : running) kill(pid, SIGKILL);
        for (auto& [pid, g] : running) {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            close(g.Fd);
            std::error_code ec;
            if (!g.Dir.empty()) fs::remove_all(g.Dir, ec);
        }
        running.clear();
    };
    auto cannotStart = [&](uint64_t seed) {
        std::fprintf(stderr, "skerry: --games: cannot start game %llu: %s\n",
                     static_cast<unsigned long long>(seed), std::strerror(errno));
        stopGames();
        restoreSignals();
        return 1;
    };
    std::vector<GameResult> results;
    std::map<std::string, std::pair<uint64_t, size_t>> firstSaid;  // line: seed and place of its first saying
    int next = 0;
    bool failed = false;
    while (next < games || !running.empty()) {
        while (next < games && static_cast<int>(running.size()) < jobs) {
            uint64_t seed = firstSeed + static_cast<uint64_t>(next++);
            int fds[2];
            if (pipe(fds) != 0) return cannotStart(seed);
            std::string dirError;
            std::string dir = MakeGameFolder(dirError);
            pid_t pid = fork();
            if (pid < 0) {
                const int forkErrno = errno;
                std::error_code ec;
                if (!dir.empty()) fs::remove_all(dir, ec);
                close(fds[0]);
                close(fds[1]);
                errno = forkErrno;
                return cannotStart(seed);
            }
            if (pid == 0) {
                // A game takes the signals a batch catches as the batch was started to.
                sigaction(SIGINT, &oldInt, nullptr);
                sigaction(SIGTERM, &oldTerm, nullptr);
                sigprocmask(SIG_SETMASK, &startMask, nullptr);
                close(fds[0]);
                for (auto& [otherPid, other] : running) close(other.Fd);
                PlayChild(options, seed, fds[1], dir, dirError);
            }
            close(fds[1]);
            running[pid] = {seed, fds[0], {}, dir};
        }
        // Every game's pipe is read as it fills: a game that says more than a pipe holds must not wait to
        // write while this waits for it to end. A closed pipe is a game that has ended.
        std::vector<pollfd> watched;
        std::vector<pid_t> pids;
        for (auto& [pid, g] : running) {
            watched.push_back({g.Fd, POLLIN, 0});
            pids.push_back(pid);
        }
        if (!s_interrupted && ppoll(watched.data(), watched.size(), nullptr, &waitMask) < 0 && errno != EINTR)
            break;
        if (s_interrupted) {
            const int caught = s_interrupted;
            const size_t stopped = running.size();
            stopGames();
            restoreSignals();
            if (progress) std::fputs("\r\033[K", stderr);
            std::fprintf(
                stderr,
                "skerry: --games: interrupted by %s after %zu of %d games; %zu running were stopped\n",
                caught == SIGINT ? "SIGINT" : "SIGTERM", results.size(), games, stopped);
            return 128 + caught;
        }
        pid_t pid = -1;
        for (size_t i = 0; i < watched.size() && pid < 0; ++i) {
            if (watched[i].revents == 0) continue;
            Running& g = running[pids[i]];
            char buffer[4096];
            ssize_t n = read(g.Fd, buffer, sizeof buffer);
            if (n > 0) g.Text.append(buffer, static_cast<size_t>(n));
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) pid = pids[i];
        }
        if (pid < 0) continue;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        const uint64_t seed = running[pid].Seed;
        const std::string text = std::move(running[pid].Text);
        close(running[pid].Fd);
        std::error_code ec;
        if (!running[pid].Dir.empty())
            fs::remove_all(running[pid].Dir, ec);  // the game's own, if it died first
        running.erase(pid);
        GameResult r;
        r.Seed = seed;
        try {
            r = ResultFromJson(nlohmann::json::parse(text));
        } catch (const nlohmann::json::exception&) {
            r.Error = WIFSIGNALED(status)
                          ? "the game's process died of signal " + std::to_string(WTERMSIG(status))
                          : "the game's process gave no result (exit status " +
                                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        }
        if (!r.Error.empty()) {
            failed = true;
            if (progress) std::fputs("\r\033[K", stderr);
            std::fprintf(stderr, "skerry: --games: game with seed %llu: %s\n",
                         static_cast<unsigned long long>(seed), r.Error.c_str());
        }
        // Only the first game to say a line is remembered: a line every game says is one line to keep,
        // not one a game.
        size_t start = 0;
        for (size_t index = 0; start < r.Messages.size(); ++index) {
            size_t end = r.Messages.find('\n', start);
            if (end == std::string::npos) end = r.Messages.size();
            std::string line = r.Messages.substr(start, end - start);
            start = end + 1;
            if (line.empty()) continue;
            auto [it, added] = firstSaid.try_emplace(std::move(line), r.Seed, index);
            if (!added && std::pair(r.Seed, index) < it->second) it->second = {r.Seed, index};
        }
        r.Messages.clear();
        r.Messages.shrink_to_fit();
        results.push_back(r);
        if (progress) ShowProgress(static_cast<int>(results.size()), games);
    }
    restoreSignals();
    if (progress) std::fputs("\r\033[K", stderr);
    // Each line the games printed, once, in the order of the first game (by seed) that printed it.
    std::vector<std::pair<std::pair<uint64_t, size_t>, const std::string*>> order;
    for (const auto& [line, at] : firstSaid) order.push_back({at, &line});
    std::sort(order.begin(), order.end());
    for (const auto& [at, line] : order)
        std::fprintf(stderr, "%s (first said by the game with seed %llu)\n", line->c_str(),
                     static_cast<unsigned long long>(at.first));
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::string map = Runner::MapLabel(options);
    std::stable_sort(results.begin(), results.end(),
                     [](const GameResult& a, const GameResult& b) { return a.Seed < b.Seed; });
    nlohmann::json batch = BatchSummary(results, map, BotPaceOf(options));
    std::fputs(BatchTable(batch).c_str(), stdout);
    if (std::string error; !engine::FlushStandardOutput(error)) {
        std::fprintf(stderr, "skerry: --games: %s\n", error.c_str());
        failed = true;
    }
    std::fprintf(stderr, "%d games in %.1f s with %d jobs: %.1f games a second\n", games, wall, jobs,
                 wall > 0 ? games / wall : 0.0);
    if (!options.Out.empty()) {
        std::string error;
        auto produce = [&](const engine::ByteSink& sink, std::string& why) {
            return WriteBatchJson(results, batch, sink, why);
        };
        if (!engine::WriteOutputFile(options.Out, produce, error)) {
            std::fprintf(stderr, "skerry: --out: %s\n", error.c_str());
            return 1;
        }
    }
    return failed ? 1 : 0;
}

}  // namespace skerry_app
