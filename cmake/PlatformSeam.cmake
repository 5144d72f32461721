# No file under src/platform/ includes a header of the game's own folders. The platform is what the
# game stands on: a platform file that reached back into the rules would tie a platform library to
# the game (the SDL platform library does not link it, so such a call only links by luck, and the
# headless twin would no longer be a stand-in for the machine alone).
#
# Checked when the build is configured (CMakeLists.txt includes this file and calls
# pulsewake_check_platform_includes), and again at build time by the target platform_seam, which
# runs this file as a script (-DPULSEWAKE_SOURCE_DIR=...) whenever a file under src/platform/
# changes, before a platform library compiles. Either way the offending files are named.

set(PULSEWAKE_GAME_FOLDERS app assets input scenes mission results share driver)

# Stops with an error naming every file under DIR/src/platform/ that includes a game header, and
# the include; does nothing when there is none.
function(pulsewake_check_platform_includes root)
  file(GLOB_RECURSE files "${root}/src/platform/*.h" "${root}/src/platform/*.hpp"
       "${root}/src/platform/*.c" "${root}/src/platform/*.cpp" "${root}/src/platform/*.inc")
  list(JOIN PULSEWAKE_GAME_FOLDERS "|" folders)
  # "app/x.h", and the same reached by a path up out of src/platform/ ("../../app/x.h") or from the
  # top ("src/app/x.h").
  set(game_header "^[ \t]*#[ \t]*include[ \t]*[\"<](\\.\\./)*(src/)?(${folders})/")
  set(offences "")
  foreach(file ${files})
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
    file(RELATIVE_PATH name "${root}" "${file}")
    foreach(line ${includes})
      if(line MATCHES "${game_header}")
        string(STRIP "${line}" line)
        list(APPEND offences "${name}: ${line}")
      endif()
    endforeach()
  endforeach()
  if(offences)
    list(JOIN offences "\n  " named)
    list(JOIN PULSEWAKE_GAME_FOLDERS "/, " listed)
    message(FATAL_ERROR "A file under src/platform/ includes a header of the game:\n  ${named}\n"
      "The platform sees src/platform/ only (the game's folders are ${listed}/): hand it what "
      "it needs through platform/platform.h, or move the code that needs the game out of "
      "src/platform/.")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT PULSEWAKE_SOURCE_DIR)
    message(FATAL_ERROR "run as: cmake -DPULSEWAKE_SOURCE_DIR=<source tree> -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  pulsewake_check_platform_includes("${PULSEWAKE_SOURCE_DIR}")
endif()
