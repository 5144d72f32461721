# WebAssembly with Debian's emscripten (package emscripten): its own toolchain file, the one emcmake
# would pass. emcc's link step runs node, which finds the acorn module emcc needs only with
# NODE_PATH=/usr/share/nodejs (the web presets set it for configure and build).
set(PULSEWAKE_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where Debian's emscripten lives")
if(NOT EXISTS ${PULSEWAKE_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
  message(FATAL_ERROR "No emscripten in ${PULSEWAKE_EMSCRIPTEN_ROOT}: apt-get install emscripten "
                      "(bash tools/install-deps.sh web)")
endif()
include(${PULSEWAKE_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
