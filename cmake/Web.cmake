# The browser (Debian's emscripten: cmake/toolchains/emscripten.cmake): the SDL family as static
# WebAssembly libraries from PULSEWAKE_DEPS_PREFIX (tools/deps/sdl-family.sh web), never from the
# system. Emscripten's own SDL "ports" (-sUSE_SDL=2, or a bare -lSDL2_mixer, which emcc turns into
# one) download from the internet and are never used.
#
# SDL's web audio needs two of emscripten's JavaScript helpers kept at link time; the prefix's
# SDL2::SDL2-static names them itself, so nothing here repeats that list.
#
# Without the family (no prefix given, none found) only the headless replay and soak are built,
# for Node.
include(${CMAKE_CURRENT_LIST_DIR}/SdlFamily.cmake)
pulsewake_use_deps_prefix()
if(pulsewake_have_deps_prefix)
  pulsewake_find_sdl_family(-static)
else()
  pulsewake_find_sdl_family(-static QUIET)
  if(TARGET sdl_family)
    # Found through CMAKE_PREFIX_PATH: name that prefix, where its licences are, all the same.
    get_filename_component(pulsewake_found_prefix "${SDL2_DIR}/../../.." ABSOLUTE)
    set(PULSEWAKE_DEPS_PREFIX "${pulsewake_found_prefix}" CACHE PATH
        "Prefix of the SDL family built for this target by tools/deps/sdl-family.sh" FORCE)
  else()
    message(STATUS "SDL2 for WebAssembly not found: building the headless replay only")
  endif()
endif()

set(PULSEWAKE_PLATFORM_DIRS web)

# Everything the page and the game call on each other is in one header: the modules' export lists
# are read from it, and every hook the game calls on the page must be named in it.
set(PULSEWAKE_PAGE_CONTRACT ${PROJECT_SOURCE_DIR}/src/platform/web/page_contract.h)

# Exports to the page the functions the contract declares under an "// exports:" line naming
# `target`; with MAIN also main(), for a page that starts the module through callMain. A function
# declared there and defined nowhere fails the link (emscripten's undefined exported symbol).
function(pulsewake_page_exports target)
  cmake_parse_arguments(arg "MAIN" "" "" ${ARGN})
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "pulsewake_page_exports(${target}): unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  # Line by line, its semicolons made commas first (a list's separator in CMake).
  file(READ ${PULSEWAKE_PAGE_CONTRACT} text)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(exports "")
  if(arg_MAIN)
    list(APPEND exports "'_main'")
  endif()
  set(modules "")
  set(heading OFF)
  foreach(line IN LISTS lines)
    if(line MATCHES "^// exports: (.+)$")
      string(REPLACE " " ";" modules "${CMAKE_MATCH_1}")
      set(heading ON)
    elseif(line MATCHES "^[ \t]*//")
    elseif(line MATCHES "(^|[ *])(pulsewake_[a-z0-9_]+)[ \t]*\\(")
      if(NOT heading)
        message(FATAL_ERROR "${PULSEWAKE_PAGE_CONTRACT}: ${CMAKE_MATCH_2} is declared before any "
                            "\"// exports:\" line, so no module exports it")
      endif()
      if(target IN_LIST modules)
        list(APPEND exports "'_${CMAKE_MATCH_2}'")
      endif()
    endif()
  endforeach()
  if(exports STREQUAL "")
    message(FATAL_ERROR "${PULSEWAKE_PAGE_CONTRACT} declares no export of ${target}")
  endif()
  list(JOIN exports "," exports)
  target_link_options(${target} PRIVATE "-sEXPORTED_FUNCTIONS=[${exports}]")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PULSEWAKE_PAGE_CONTRACT})
endfunction()

# Every Module.pulsewake... the game's JavaScript reaches for is named in the contract.
file(GLOB pulsewake_web_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/web/*.cpp)
file(READ ${PULSEWAKE_PAGE_CONTRACT} pulsewake_contract_text)
foreach(source ${pulsewake_web_sources})
  file(READ ${source} text)
  string(REGEX MATCHALL "Module\\.pulsewake[A-Za-z]*" uses "${text}")
  foreach(hook ${uses})
    string(FIND "${pulsewake_contract_text}" "${hook}" at)
    if(at EQUAL -1)
      file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
      message(FATAL_ERROR "${name} uses ${hook}, which src/platform/web/page_contract.h does not "
                          "name: say there what it carries")
    endif()
  endforeach()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PULSEWAKE_PAGE_CONTRACT}
             ${pulsewake_web_sources})

function(pulsewake_target_rules)
  # Under Node: the replay reads its recording from the real file system and ends with its status.
  target_link_options(pulsewake-replay PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
    -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1)
  target_link_options(pulsewake-soak PRIVATE -sENVIRONMENT=node -sEXIT_RUNTIME=1
    -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1)
  # The agreement figures under Node, for tests/web/web_agreement.sh.
  target_link_options(pulsewake-agree PRIVATE -sENVIRONMENT=node -sEXIT_RUNTIME=1
    -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1)
  # A shared run's proof for the page, in a Web Worker (web/share.js starts it for a #run= link):
  # the verifier's own check on the headless platform. One file, the wasm inside it, so the site
  # names it by its hash like the others.
  add_executable(pulsewake-prove ${PROJECT_SOURCE_DIR}/src/driver/prove_worker_main.cpp)
  target_link_libraries(pulsewake-prove PRIVATE pulsewake_driver)
  target_link_options(pulsewake-prove PRIVATE -sENVIRONMENT=worker -sSINGLE_FILE=1
    -sALLOW_MEMORY_GROWTH=1
    "-sEXPORTED_RUNTIME_METHODS=['ccall']" --post-js ${PROJECT_SOURCE_DIR}/web/prove-worker.js)
  pulsewake_page_exports(pulsewake-prove)
  set_property(TARGET pulsewake-prove APPEND PROPERTY LINK_DEPENDS
               ${PROJECT_SOURCE_DIR}/web/prove-worker.js)
  if(NOT TARGET pulsewake)
    return()
  endif()
  # The page's calls into shared runs: the browser's game alone has a page to make them.
  target_sources(pulsewake PRIVATE ${PROJECT_SOURCE_DIR}/src/share/page_exports.cpp)
  pulsewake_page_exports(pulsewake MAIN)
  # The page (web/index.html) fetches pulsewake.data itself, to show its progress and check it,
  # then starts the game on the player's first click: hence no run at load.
  # The link's own passes for size (-Oz, after the build type's -O3): 45 KB less wasm, no pass time
  # measured against it (bench/web_size.py, which also links at -O3 to compare). The code itself
  # stays compiled for speed.
  set(PULSEWAKE_WEB_LINK_OPTIMIZATION -Oz CACHE STRING "The game's link optimisation level on the web")
  target_link_options(pulsewake PRIVATE ${PULSEWAKE_WEB_LINK_OPTIMIZATION} -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINVOKE_RUN=0
    "-sEXPORTED_RUNTIME_METHODS=['callMain','ENV','ccall']"
    "--preload-file" "${PROJECT_SOURCE_DIR}/data@/data")
  set_property(TARGET pulsewake APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/data)

  # The benchmark's floor (bench/web_bench.py): the game's loop, clearing and presenting only.
  add_executable(pulsewake-web-bare ${PROJECT_SOURCE_DIR}/bench/web_floor.cpp)
  target_link_libraries(pulsewake-web-bare PRIVATE pulsewake_game platform_sdl)
  # It lays its canvas out by the game's own layout, at the size the game had.
  target_link_options(pulsewake-web-bare PRIVATE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1)
  pulsewake_page_exports(pulsewake-web-bare MAIN)

  # cmake --install: the static site (index.html, the game's files, licences), from the rules in
  # WebSite.cmake, which see the pulsewake target and PULSEWAKE_DEPS_PREFIX.
  include(${PROJECT_SOURCE_DIR}/cmake/WebSite.cmake OPTIONAL)
endfunction()
