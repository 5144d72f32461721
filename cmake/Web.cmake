# The browser build (emcmake cmake ... -DCMAKE_PREFIX_PATH=<prefix of tools/deps/sdl-family.sh web>).
#
# SDL2 and its family are static WebAssembly libraries from that prefix. Emscripten's own SDL
# "ports" (-sUSE_SDL=2, or a bare -lSDL2_mixer, which emcc turns into one) download from the
# internet and are never used. Without the prefix only the headless replay is built.
find_package(SDL2 CONFIG QUIET)
find_package(SDL2_image CONFIG QUIET)
find_package(SDL2_mixer CONFIG QUIET)
find_package(SDL2_ttf CONFIG QUIET)
if(TARGET SDL2::SDL2-static AND TARGET SDL2_image::SDL2_image-static
   AND TARGET SDL2_mixer::SDL2_mixer-static AND TARGET SDL2_ttf::SDL2_ttf-static)
  set(PULSEWAKE_HAVE_SDL ON)
  # The same name the desktop build gets from pkg-config, so the targets below are shared.
  add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
  set_target_properties(PkgConfig::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES
    "SDL2_ttf::SDL2_ttf-static;SDL2_mixer::SDL2_mixer-static;SDL2_image::SDL2_image-static;SDL2::SDL2-static")
  if(TARGET SDL2::SDL2test)
    set(SDL2_TEST_LIBRARY SDL2::SDL2test)
  else()
    find_library(SDL2_TEST_LIBRARY NAMES SDL2_test REQUIRED)
  endif()
else()
  message(STATUS "SDL2 for WebAssembly not found: building the headless replay only")
endif()

function(pulsewake_web_targets)
  # Under Node: the replay reads its recording from the real file system and ends with its status.
  target_link_options(pulsewake-replay PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
    -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1)
  target_link_options(pulsewake-soak PRIVATE -sENVIRONMENT=node -sEXIT_RUNTIME=1
    -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1)
  if(NOT TARGET pulsewake)
    return()
  endif()
  # SDL's browser code calls two JavaScript helpers of emscripten's, which emcc links only when
  # asked (its own SDL port asks for them the same way). Named in a file: their names start with
  # '$', which CMake's link rules would double.
  target_link_options(platform_sdl INTERFACE
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/cmake/web-js-library-funcs.json")
  # The page (web/index.html) fetches pulsewake.data itself, to show its progress and check it,
  # then starts the game on the player's first click: hence no run at load.
  target_link_options(pulsewake PRIVATE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINVOKE_RUN=0
    "-sEXPORTED_RUNTIME_METHODS=['callMain','ENV']"
    "--preload-file" "${PROJECT_SOURCE_DIR}/data@/data")
  set_property(TARGET pulsewake APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/data)

  # The benchmark's floor (bench/web_bench.py): the game's loop, clearing and presenting only.
  add_executable(pulsewake-web-bare ${PROJECT_SOURCE_DIR}/bench/web_floor.cpp)
  target_link_libraries(pulsewake-web-bare PRIVATE pulsewake_game platform_sdl)
  target_link_options(pulsewake-web-bare PRIVATE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1)
endfunction()
