#!/usr/bin/env bash
# The game in a web page (WebAssembly), built from Debian's packages alone.
#   bash scripts/web.sh build            native build, then build/web/ (index.html, .js, .wasm, .data)
#   bash scripts/web.sh serve [PORT]     serves build/web/ on 127.0.0.1 and prints the address
#   bash scripts/web.sh run -- OPTIONS   runs the web build under node with the program's options, headless
#   bash scripts/web.sh test             checks the web build in node and in Chromium (after build)
# The libraries are built from Debian's own source packages with emscripten, once, under build/web-deps/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DEPS=$ROOT/build/web-deps
PREFIX=$DEPS/prefix
WEB=$ROOT/build/web
GAME_BUILD=$ROOT/build/web-cmake
NODE_TOOLS=$ROOT/build/web-node
JOBS=${SKERRY_WEB_JOBS:-$(nproc)}
# emcc's optimiser loads acorn from Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

die() {
    echo "web.sh: $*" >&2
    exit 1
}

# puppeteer-core drives Debian's Chromium; version 24 runs on Node.js 20 and downloads no browser.
need_puppeteer() {
    [ -f "$NODE_TOOLS/node_modules/puppeteer-core/package.json" ] && return 0
    echo "web.sh: installing puppeteer-core into $NODE_TOOLS"
    mkdir -p "$NODE_TOOLS"
    (cd "$NODE_TOOLS" && npm install --no-save --no-package-lock --no-audit --no-fund puppeteer-core@24 >&2) ||
        die "npm could not install puppeteer-core"
}

# Prints a deb-src entry for every enabled deb entry of the machine's own apt sources: the same
# addresses and suites, so the sources come from where the packages do.
derive_deb_src() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)Types:[^\n]*deb([ \n]|$)/ && !/Enabled: *no/ {
                 gsub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
    done
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list
    fi
}

# apt-get source needs deb-src entries; a machine without any gets them derived from its deb ones.
ensure_deb_src() {
    if grep -rqsE '^[[:space:]]*(Types:.*deb-src|deb-src[[:space:]])' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return 0
    fi
    local entries
    entries=$(derive_deb_src)
    [ -n "$entries" ] || die "no deb entries in the apt sources to derive deb-src entries from"
    echo "web.sh: adding deb-src entries beside the machine's deb entries"
    printf '%s\n' "$entries" | $SUDO tee /etc/apt/sources.list.d/skerry-deb-src.sources >/dev/null
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
}

# Unpacks Debian's source package $1 (with Debian's patches) under $DEPS/src; prints its folder.
fetch_source() {
    local pkg=$1 dir
    mkdir -p "$DEPS/src"
    dir=$(find "$DEPS/src" -mindepth 1 -maxdepth 1 -type d -name "$pkg-[0-9]*" -print -quit 2>/dev/null || true)
    if [ -z "$dir" ]; then
        ensure_deb_src
        (cd "$DEPS/src" && apt-get source -q "$pkg" >&2) || die "apt-get source $pkg failed"
        dir=$(find "$DEPS/src" -mindepth 1 -maxdepth 1 -type d -name "$pkg-[0-9]*" -print -quit)
    fi
    [ -n "$dir" ] || die "no unpacked source folder for $pkg under $DEPS/src"
    echo "$dir"
}

# True when library $1 was built with recipe $2 already.
built() {
    [ -f "$PREFIX/.built-$1" ] && [ "$(cat "$PREFIX/.built-$1")" = "$2" ]
}

# Notes that library $1 was built with recipe $2; the game's configure step must look again.
mark_built() {
    echo "$2" >"$PREFIX/.built-$1"
    touch "$PREFIX/.changed"
}

# Builds and installs one library with CMake under emscripten, unless this very recipe already did.
# $1: Debian source package, $2: its CMake project folder inside the source ("." for the top), rest: options.
cmake_library() {
    local pkg=$1 sub=$2
    shift 2
    local recipe="$*" src
    built "$pkg" "$recipe" && return 0
    src=$(fetch_source "$pkg")
    echo "web.sh: building $pkg for the web"
    rm -rf "$DEPS/build/$pkg"
    emcmake cmake -S "$src/$sub" -B "$DEPS/build/$pkg" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_POLICY_DEFAULT_CMP0077=NEW "$@" >"$DEPS/build-$pkg.log" 2>&1 ||
        die "configuring $pkg failed; see $DEPS/build-$pkg.log"
    cmake --build "$DEPS/build/$pkg" -j "$JOBS" >>"$DEPS/build-$pkg.log" 2>&1 ||
        die "building $pkg failed; see $DEPS/build-$pkg.log"
    cmake --install "$DEPS/build/$pkg" >>"$DEPS/build-$pkg.log" 2>&1 ||
        die "installing $pkg failed; see $DEPS/build-$pkg.log"
    mark_built "$pkg" "$recipe"
}

# Each recipe: the Debian source package, then its CMake options.
lib_libsdl2() { cmake_library libsdl2 . -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF; }
lib_freetype() {
    cmake_library freetype . -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
lib_libsdl2_ttf() { cmake_library libsdl2-ttf . -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF; }
# PNG only, through the stb decoder SDL_image carries: the game's pictures are all PNG.
lib_libsdl2_image() {
    cmake_library libsdl2-image . -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JPG=OFF \
        -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
        -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
        -DSDL2IMAGE_XV=OFF
}
# CMake cannot read a type's size out of emscripten's output; wasm32's sizes are given.
sizes() {
    local pair
    for pair in "$@"; do echo "-DHAVE_${pair%=*}=TRUE -D$pair"; done
}
# shellcheck disable=SC2046
lib_libogg() {
    cmake_library libogg . -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF $(sizes INT16_SIZE=2 UINT16_SIZE=2 \
        U_INT16_SIZE=2 INT32_SIZE=4 UINT32_SIZE=4 U_INT32_SIZE=4 INT64_SIZE=8 SHORT_SIZE=2 INT_SIZE=4 \
        LONG_SIZE=4 LONG_LONG_SIZE=8)
}
lib_libvorbis() { cmake_library libvorbis . -DBUILD_TESTING=OFF; }
lib_flac() {
    cmake_library flac . -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
        -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF
}
# This version's CMake files are incomplete; its configure script serves.
lib_opus() {
    local recipe="configure static" src
    built opus "$recipe" && return 0
    src=$(fetch_source opus)
    echo "web.sh: building opus for the web"
    (cd "$src" && emconfigure ./configure --host=wasm32-unknown-none --prefix="$PREFIX" --disable-shared --enable-static --disable-doc \
        --disable-extra-programs --disable-stack-protector --disable-rtcd --disable-intrinsics &&
        emmake make -j "$JOBS" && emmake make install) >"$DEPS/build-opus.log" 2>&1 ||
        die "building opus failed; see $DEPS/build-opus.log"
    mark_built opus "$recipe"
}
# The page's music is Vorbis; libsndfile takes Vorbis only together with FLAC and Opus.
# shellcheck disable=SC2046
lib_libsndfile() {
    cmake_library libsndfile . -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
        -DENABLE_CPACK=OFF -DENABLE_PACKAGE_CONFIG=ON -DINSTALL_PKGCONFIG_MODULE=ON -DENABLE_MPEG=OFF \
        -DENABLE_EXTERNAL_LIBS=ON -DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON -DCMAKE_DISABLE_FIND_PACKAGE_Speex=ON \
        $(sizes SIZEOF_INT64_T=8 SIZEOF_LONG=4 SIZEOF_LONG_LONG=8 SIZEOF_SSIZE_T=4 SIZEOF_WCHAR_T=4)
}
# This version has a Makefile of its own, no CMake.
lib_libdeflate() {
    local recipe="make static" src
    built libdeflate "$recipe" && return 0
    src=$(fetch_source libdeflate)
    echo "web.sh: building libdeflate for the web"
    (cd "$src" && emmake make -j "$JOBS" CC=emcc AR=emar DISABLE_SHARED=1 PREFIX="$PREFIX" \
        libdeflate.a && emmake make CC=emcc AR=emar DISABLE_SHARED=1 PREFIX="$PREFIX" install) \
        >"$DEPS/build-libdeflate.log" 2>&1 || die "building libdeflate failed; see $DEPS/build-libdeflate.log"
    mark_built libdeflate "$recipe"
}
lib_recastnavigation() {
    cmake_library recastnavigation . -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
        -DRECASTNAVIGATION_EXAMPLES=OFF
}
lib_nlohmann_json3() { cmake_library nlohmann-json3 . -DJSON_BuildTests=OFF -DJSON_Install=ON; }

# Runs the recipes named at once (their configure steps are slow and serial), failing if any fails.
in_parallel() {
    local pids=() failed=0 pid
    for recipe in "$@"; do
        "lib_$recipe" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
    [ $failed -eq 0 ] || die "a library did not build (see the logs in $DEPS)"
}

build_libraries() {
    mkdir -p "$PREFIX"
    export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig:$PREFIX/share/pkgconfig
    ensure_deb_src
    in_parallel libsdl2 freetype libogg opus libdeflate recastnavigation nlohmann_json3
    in_parallel libsdl2_ttf libsdl2_image libvorbis flac
    in_parallel libsndfile
}

# The assets the page carries: the native build's and the interface's font, without the contact sheet
# (never read by the game), the sounds in Vorbis.
# Rewritten only when they changed, so an unchanged build packs nothing again.
stage_assets() {
    local from=$ROOT/build/release/assets staged=$GAME_BUILD/assets.new
    [ -d "$from" ] || die "no native assets in $from (the native build makes them)"
    rm -rf "$staged"
    mkdir -p "$GAME_BUILD"
    cp -a "$from" "$staged"
    rm -f "$staged/Atlas/ContactSheet.png"
    # A page has no system fonts: the interface's font goes with the assets.
    local font
    font=$(dpkg -L fonts-dejavu-core 2>/dev/null | grep '/DejaVuSans-Bold\.ttf$' | head -n 1 || true)
    [ -f "$font" ] || die "no DejaVuSans-Bold.ttf (Debian's fonts-dejavu-core) to carry"
    mkdir -p "$staged/Fonts"
    cp "$font" "$staged/Fonts/"
    # Sounds as Ogg Vorbis (the game reads either): a tenth of the download of the WAVs.
    local wav
    for wav in "$staged"/Sounds/*.wav; do
        sndfile-convert -vorbis "$wav" "${wav%.wav}.ogg" >/dev/null || die "cannot make Vorbis of $wav"
        rm "$wav"
    done
    if [ -d "$GAME_BUILD/assets" ] && diff -rq "$staged" "$GAME_BUILD/assets" >/dev/null; then
        rm -rf "$staged"
    else
        rm -rf "$GAME_BUILD/assets"
        mv "$staged" "$GAME_BUILD/assets"
        touch "$GAME_BUILD/assets.stamp"
    fi
}

build_game() {
    export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig:$PREFIX/share/pkgconfig
    stage_assets
    # What the configure step found out about the libraries is stale once one is built again.
    if [ "$PREFIX/.changed" -nt "$GAME_BUILD/CMakeCache.txt" ]; then rm -f "$GAME_BUILD/CMakeCache.txt"; fi
    emcmake cmake -S "$ROOT" -B "$GAME_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKERRY_TESTS=OFF \
        -DSKERRY_BENCH=OFF -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
        -DSKERRY_WEB_ASSETS="$GAME_BUILD/assets" >"$GAME_BUILD/configure.log" 2>&1 ||
        die "configuring the web build failed; see $GAME_BUILD/configure.log"
    cmake --build "$GAME_BUILD" --target skerry -j "$JOBS"
    mkdir -p "$WEB"
    cp "$GAME_BUILD/skerry.js" "$GAME_BUILD/skerry.wasm" "$GAME_BUILD/skerry.data" src/app/web/index.html "$WEB/"
    echo "web.sh: built $WEB"
}

# The web build against the native one: the same report, byte for byte, for a timed run, a scripted
# one (a file read and a file written through node) and a whole bot game; then the page in Chromium.
web_tests() {
    local out=$ROOT/build/web-test passed=0 failed=0 name
    mkdir -p "$out"
    local -a cases=(
        "timed|--headless --seed 3 --seconds 30"
        "scripted|--headless --script tests/web/place.json"
        "bot game|--headless --autoplay --seed 12"
    )
    for c in "${cases[@]}"; do
        name=${c%%|*}
        read -r -a options <<<"${c#*|}"
        if build/release/skerry "${options[@]}" --out "$out/native.json" &&
            node --no-experimental-fetch "$WEB/skerry.js" "${options[@]}" --out build/web-test/web.json &&
            cmp "$out/native.json" "$out/web.json"; then
            echo "ok   the web build's report is the native one's ($name: ${c#*|})"
            passed=$((passed + 1))
        else
            echo "FAIL the web build's report is not the native one's ($name: ${c#*|})"
            failed=$((failed + 1))
        fi
    done
    echo "$passed passed, $failed failed"
    SKERRY_NODE_MODULES=$NODE_TOOLS/node_modules node tests/web/page.mjs "$WEB" "$out" ||
        failed=$((failed + 1))
    [ $failed -eq 0 ] || die "the web build's tests failed"
}

case "${1:-}" in
    build)
        bash scripts/deps.sh
        bash scripts/deps.sh web
        cmake --preset release >/dev/null
        cmake --build --preset release --target skerry skerry_assets
        build_libraries
        build_game
        ;;
    run)
        shift
        [ "${1:-}" = "--" ] && shift
        [ -f "$WEB/skerry.js" ] || die "no web build in $WEB; run: bash scripts/web.sh build"
        # Node 18 and later have a fetch of their own, which the loader would take for a browser's.
        exec node --no-experimental-fetch "$WEB/skerry.js" "$@"
        ;;
    test)
        [ -f "$WEB/skerry.js" ] || die "no web build in $WEB; run: bash scripts/web.sh build"
        bash scripts/deps.sh web
        need_puppeteer
        web_tests
        ;;
    serve)
        [ -f "$WEB/index.html" ] || die "no web build in $WEB; run: bash scripts/web.sh build"
        port=${2:-8080}
        echo "web.sh: serving $WEB at http://127.0.0.1:$port/ (Ctrl+C stops)"
        exec python3 -m http.server --bind 127.0.0.1 --directory "$WEB" "$port"
        ;;
    *)
        sed -n '2,7s/^# \{0,1\}//p' "$0" >&2
        exit 2
        ;;
esac
