# The web build (emscripten): the libraries scripts/web.sh built as static ones into the prefix it names,
# emscripten's own OpenAL over Web Audio, no fontconfig (the assets carry the font), and the assets of
# a native build.
set(SKERRY_WEB_ASSETS "" CACHE PATH "The staged assets the page carries (from a native build)")
if(NOT IS_DIRECTORY "${SKERRY_WEB_ASSETS}")
  message(FATAL_ERROR "SKERRY_WEB_ASSETS: \"${SKERRY_WEB_ASSETS}\" is not a folder of staged assets")
endif()

# Static builds install CMake packages but no pkg-config files; the native build's names stand for them.
find_package(SDL2_ttf CONFIG REQUIRED)
# SDL_image decodes PNG with its own stb decoder here; its package asks for libpng all the same.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image CONFIG REQUIRED)
add_library(PkgConfig::SDL2_TTF INTERFACE IMPORTED)
set_property(TARGET PkgConfig::SDL2_TTF PROPERTY INTERFACE_LINK_LIBRARIES SDL2_ttf::SDL2_ttf-static)
add_library(PkgConfig::SDL2_IMAGE INTERFACE IMPORTED)
set_property(TARGET PkgConfig::SDL2_IMAGE PROPERTY INTERFACE_LINK_LIBRARIES SDL2_image::SDL2_image-static)
# A static libsndfile needs its codecs (Vorbis, FLAC, Opus) linked too.
set_property(TARGET PkgConfig::SNDFILE APPEND PROPERTY INTERFACE_LINK_OPTIONS ${SNDFILE_STATIC_LDFLAGS})
add_library(PkgConfig::OPENAL INTERFACE IMPORTED)
set_property(TARGET PkgConfig::OPENAL PROPERTY INTERFACE_LINK_LIBRARIES openal)
add_library(PkgConfig::FONTCONFIG INTERFACE IMPORTED)

add_custom_target(skerry_assets)
