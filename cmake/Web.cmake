# The web build (emcmake cmake ... -DAMORELLE_WEB_DEPS=PREFIX): the game for the browser, linked with
# the libraries scripts/web-deps built for WebAssembly. Only the game itself is built; the server and
# the tools stay on the desktop.

if(NOT AMORELLE_WEB_DEPS)
    message(FATAL_ERROR "the web build needs -DAMORELLE_WEB_DEPS=PREFIX (what scripts/web-deps prints)")
endif()

# The game's workers stay threads in the browser (pthreads on shared memory); the routines throw and
# catch as on the desktop.
add_compile_options(-pthread -fexceptions)
add_link_options(-pthread -fexceptions)

# The libraries as one imported target under the name the desktop's pkg-config gives them.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE "${AMORELLE_WEB_DEPS}/include/SDL2"
                           "${AMORELLE_WEB_DEPS}/include" "${AMORELLE_WEB_DEPS}/include/freetype2")
foreach(lib SDL2_mixer SDL2_ttf SDL2_image SDL2 freetype png vorbis ogg z)
    target_link_libraries(PkgConfig::SDL2 INTERFACE "${AMORELLE_WEB_DEPS}/lib/lib${lib}.a")
endforeach()

# nlohmann's JSON is headers only: the host's copy serves, on its own so no other host header is seen.
file(COPY /usr/include/nlohmann DESTINATION "${CMAKE_BINARY_DIR}/host-headers")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${CMAKE_BINARY_DIR}/host-headers")
