# The site (index.html and the files beside it), made by `cmake --install` of the browser build:
#   cmake --install build-web --prefix dist/web
# Every file but index.html is named by its contents (name.<first 10 hex of SHA-256>.ext), and
# index.html names exactly those: a server may keep them cached for good, and a page from one build
# never meets another build's files. The one other fixed name is service-worker.js, which keeps the
# build's files for play offline: the browser looks for each new build's worker under that name,
# and it is written here with the build's hashed names. `.pulsewake-site-files` lists the hashed
# files this install wrote, so that the next one removes those alone.
#
# Included from the browser build's targets; run again at install time with PULSEWAKE_SITE_INSTALL.
if(NOT PULSEWAKE_SITE_INSTALL)
  set(PULSEWAKE_SITE_URL "" CACHE STRING
      "Where the site is served from (https://.../), for the whole address of its link preview")
  # The libraries compiled into the wasm ship with their licences (from the dependency prefix).
  set(site_licenses "")
  if(IS_DIRECTORY "${PULSEWAKE_DEPS_PREFIX}/share/licenses")
    set(site_licenses "${PULSEWAKE_DEPS_PREFIX}/share/licenses")
  endif()
  install(CODE "
    set(PULSEWAKE_SITE_INSTALL ON)
    set(site_source \"${PROJECT_SOURCE_DIR}\")
    set(site_build \"$<TARGET_FILE_DIR:pulsewake>\")
    set(site_licenses \"${site_licenses}\")
    set(site_url \"${PULSEWAKE_SITE_URL}\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/WebSite.cmake\")
  ")
  return()
endif()

set(site_out "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${site_out}")

# Copies `from` into the site as stem.<hash>.ext; sets `var` to the new name.
function(site_file var from stem ext)
  file(SHA256 "${from}" sha)
  string(SUBSTRING "${sha}" 0 10 short)
  set(name "${stem}.${short}.${ext}")
  configure_file("${from}" "${site_out}/${name}" COPYONLY)
  message(STATUS "Installing: ${site_out}/${name}")
  set(${var} "${name}" PARENT_SCOPE)
  set(site_written ${site_written} "${name}" PARENT_SCOPE)
endfunction()

foreach(part js wasm data)
  if(NOT EXISTS "${site_build}/pulsewake.${part}")
    message(FATAL_ERROR "no ${site_build}/pulsewake.${part}: build the browser version first")
  endif()
endforeach()
# The folder may be a shared web root: of the files there, only those the last install wrote (its
# list, below) are the site's, and those the new build does not write again are removed at the end.
set(site_list "${site_out}/.pulsewake-site-files")
set(site_written "")
set(site_earlier "")
if(EXISTS "${site_list}")
  file(STRINGS "${site_list}" site_earlier REGEX "^[A-Za-z0-9_-]+\\.[0-9a-f]+\\.[A-Za-z0-9]+$")
endif()

# The data's loader in the script carries a random "package_uuid" from each packaging (read only
# by a preload cache, which this build does not use): named from the data's own hash instead, an
# unchanged game builds to the same script, so a rebuild is not a new version to players.
file(READ "${site_build}/pulsewake.js" site_script)
file(SHA256 "${site_build}/pulsewake.data" site_data_sha)
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${site_data_sha}\""
       site_script "${site_script}")
file(WRITE "${site_build}/pulsewake.site.js" "${site_script}")
site_file(JS "${site_build}/pulsewake.site.js" pulsewake js)
site_file(WASM "${site_build}/pulsewake.wasm" pulsewake wasm)
site_file(DATA "${site_build}/pulsewake.data" pulsewake data)
# The page's script, one file by concern in web/page/, joined in this order into the one script the
# page loads: the door to the game's program first, the start last. Shared runs join it too: they
# need the game's program as the rest of the page does, and one script is one request.
set(site_page_parts game cover address layout fullscreen paused sound offline loading
                    share-proof share-offer share today runs start)
string(CONCAT site_page "// Pulsewake's page: web/page/*.js, joined by the site's install rule.\n"
       "'use strict';\n(function () {\nvar page = {};  // what the page's parts share\n")
# A part left out of the list would be missing from the site without a word.
file(GLOB site_parts_there RELATIVE "${site_source}/web/page" "${site_source}/web/page/*.js")
foreach(there ${site_parts_there})
  string(REGEX REPLACE "\\.js$" "" there "${there}")
  list(FIND site_page_parts "${there}" listed)
  if(listed LESS 0)
    message(FATAL_ERROR "web/page/${there}.js is not joined into the page: add it to site_page_parts")
  endif()
endforeach()
foreach(part ${site_page_parts})
  file(READ "${site_source}/web/page/${part}.js" site_part)
  string(APPEND site_page "\n// --- web/page/${part}.js\n${site_part}")
endforeach()
string(APPEND site_page "})();\n")
file(WRITE "${site_build}/page.site.js" "${site_page}")
site_file(PAGE "${site_build}/page.site.js" page js)
site_file(STYLE "${site_source}/web/page.css" page css)
# A shared run is proved before it is offered, in a worker the page starts for a #run= link.
if(NOT EXISTS "${site_build}/pulsewake-prove.js")
  message(FATAL_ERROR "no ${site_build}/pulsewake-prove.js: build the browser version first")
endif()
site_file(PROVE "${site_build}/pulsewake-prove.js" prove js)
# A link to the page previews with the game's own picture (made by tools/take-screenshots.sh).
# Link previews want the picture's whole address: PULSEWAKE_SITE_URL (the folder the site is served
# from) gives it; otherwise it is relative to the page, which most previews resolve.
site_file(PREVIEW "${site_source}/docs/screenshots/mission.png" preview png)
set(SITE_URL "${site_url}")
if(SITE_URL AND NOT SITE_URL MATCHES "/$")
  string(APPEND SITE_URL "/")
endif()
# The start cover shows the game's title screen (made by tools/web-cover.sh) until the game starts.
site_file(COVER "${site_source}/web/cover.webp" cover webp)
site_file(ICON "${site_source}/web/icon.svg" icon svg)
# The installed page's icons (made by tools/web-icons.sh) and its manifest, which names them.
site_file(ICON192 "${site_source}/web/icon-192.png" icon png)
site_file(ICON512 "${site_source}/web/icon-512.png" icon png)
configure_file("${site_source}/web/manifest.webmanifest" "${site_build}/site.webmanifest" @ONLY)
site_file(MANIFEST "${site_build}/site.webmanifest" manifest webmanifest)
# Home screens that read no manifest take the 192-pixel icon.
set(HOME_ICON "${ICON192}")
# The worker keeps exactly these files; its cache is named by them, so each build has its own. The
# build's id is written once, into the page: the page registers the worker with it in its address
# (service-worker.js?build=<id>), by which the worker knows its own build's page.
set(site_kept "")
set(FILES "")
foreach(name ${JS} ${WASM} ${DATA} ${PAGE} ${STYLE} ${PROVE} ${PREVIEW} ${COVER} ${ICON} ${ICON192}
             ${ICON512} ${MANIFEST})
  string(APPEND site_kept "${name}\n")
  if(FILES)
    string(APPEND FILES ", ")
  endif()
  string(APPEND FILES "'${name}'")
endforeach()
string(SHA256 BUILD "${site_kept}")
string(SUBSTRING "${BUILD}" 0 10 BUILD)
file(SIZE "${site_build}/pulsewake.wasm" WASM_BYTES)
file(SIZE "${site_build}/pulsewake.data" DATA_BYTES)
file(SHA256 "${site_build}/pulsewake.data" DATA_SHA256)
configure_file("${site_source}/web/index.html" "${site_out}/index.html" @ONLY)
message(STATUS "Installing: ${site_out}/index.html")

configure_file("${site_source}/web/service-worker.js" "${site_out}/service-worker.js" @ONLY)
message(STATUS "Installing: ${site_out}/service-worker.js")

# The game's own licence is MIT; the libraries' come from their prefix.
file(MAKE_DIRECTORY "${site_out}/licenses")
configure_file("${site_source}/LICENSE" "${site_out}/licenses/pulsewake.txt" COPYONLY)
foreach(dir ${site_licenses})
  file(COPY "${dir}/" DESTINATION "${site_out}/licenses")
endforeach()

# The earlier build's files go once the new one's are all written; the list is then this install's.
if(site_earlier)
  list(REMOVE_ITEM site_earlier ${site_written})
endif()
foreach(name ${site_earlier})
  file(REMOVE "${site_out}/${name}")
endforeach()
list(JOIN site_written "\n" site_written)
file(WRITE "${site_list}" "${site_written}\n")
