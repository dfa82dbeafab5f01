# The web build (emscripten; `cmake --preset web`): the engine, the services,
# the SDK stand-ins and the game as one WebAssembly program, scrubbly.js +
# scrubbly.wasm, with the content packed into scrubbly.data, in ${CMAKE_BINARY_DIR}/site.
#
# Replaced for the browser, behind the same engine interfaces: the SDL2
# backend (engine/backend/web), libpng (stb_image), libcurl (fetch) and the
# worker threads (jobs run on the main loop). No tests, benchmarks or fuzz
# targets here; those are the default build's.

# Emscripten's sysroot must not see glibc's headers, so the header-only
# libraries come from a folder that links to just them.
set(SCRUB_WEB_INCLUDE ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${SCRUB_WEB_INCLUDE})
foreach(lib nlohmann stb)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} is missing (scripts/setup installs nlohmann-json3-dev and libstb-dev)")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${SCRUB_WEB_INCLUDE}/${lib} SYMBOLIC)
endforeach()

set(SCRUB_WEB_DIRS
  engine/core engine/time engine/tween engine/data engine/device engine/async
  engine/ui engine/render engine/input engine/physics engine/audio engine/erase engine/haptics engine/overlay
  engine/backend/web sdk gamesetting/Runtime analytics/Runtime remoteconfig/Runtime adsmanager/Runtime
  Assets/Script app/web)
# Desktop-only: libpng, libcurl, the on-demand library loader, xdg-open.
set(SCRUB_WEB_EXCLUDE
  engine/device/Png.cpp engine/device/LazyLibrary.cpp engine/device/SystemOpener.cpp
  engine/async/Http.cpp engine/async/CurlOnDemand.cpp)
# What the desktop front-end shares with the web one.
set(SCRUB_WEB_SHARED_APP app/StartUp.cpp)

set(SCRUB_WEB_SOURCES)
foreach(d ${SCRUB_WEB_DIRS})
  file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
  list(APPEND SCRUB_WEB_SOURCES ${s})
endforeach()
foreach(f ${SCRUB_WEB_EXCLUDE})
  list(REMOVE_ITEM SCRUB_WEB_SOURCES ${CMAKE_SOURCE_DIR}/${f})
endforeach()
foreach(f ${SCRUB_WEB_SHARED_APP})
  list(APPEND SCRUB_WEB_SOURCES ${CMAKE_SOURCE_DIR}/${f})
endforeach()

# The packed content as the page sees it: /content, pictures and sounds included.
set(SCRUB_WEB_CONTENT_MOUNT /content)
set(SCRUB_CONTENT_DIR ${CMAKE_SOURCE_DIR}/content)
set(SCRUB_GENERATED_CONTENT_DIR ${CMAKE_BINARY_DIR}/content)
include(cmake/Content.cmake)

# The page downloads pictures as SVG and sounds as MP3 (every browser's Web Audio decodes it).
find_program(SCRUB_LAME lame)
if(NOT SCRUB_LAME)
  message(FATAL_ERROR "lame was not found; it encodes the web build's sounds. "
                      "Install the Debian package lame (scripts/setup --web does this).")
endif()
find_program(SCRUB_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(SCRUB_PYTHON python3 REQUIRED)

set(SCRUB_SITE ${CMAKE_BINARY_DIR}/site)
set(SCRUB_WEB_STAGE ${CMAKE_BINARY_DIR}/stage)
file(GLOB_RECURSE _scrub_web_content CONFIGURE_DEPENDS ${SCRUB_CONTENT_DIR}/* ${CMAKE_SOURCE_DIR}/web/*)
add_custom_command(
  OUTPUT ${SCRUB_WEB_STAGE}/stamp
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${SCRUB_CONTENT_DIR} -DGENERATED=${SCRUB_GENERATED_CONTENT_DIR}
          -DSTAGE=${SCRUB_WEB_STAGE} -DSITE=${SCRUB_SITE} -DLAME=${SCRUB_LAME} -DPYTHON=${SCRUB_PYTHON}
          -DTOOLS=${CMAKE_SOURCE_DIR}/tools/content
          -DSHELL=${CMAKE_SOURCE_DIR}/web/shell.html
          -P ${CMAKE_SOURCE_DIR}/cmake/WebStage.cmake
  DEPENDS content ${_scrub_web_content} ${CMAKE_SOURCE_DIR}/cmake/WebStage.cmake
          ${CMAKE_SOURCE_DIR}/tools/content/web_content.py
  COMMENT "Web content (stage and site)"
  VERBATIM)
add_custom_target(web_content DEPENDS ${SCRUB_WEB_STAGE}/stamp)

add_executable(scrubbly ${SCRUB_WEB_SOURCES})
add_dependencies(scrubbly web_content)
set_target_properties(scrubbly PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${SCRUB_SITE}
  SUFFIX ".js")
target_include_directories(scrubbly PRIVATE ${CMAKE_SOURCE_DIR})
target_include_directories(scrubbly SYSTEM PRIVATE ${SCRUB_WEB_INCLUDE})
target_compile_definitions(scrubbly PRIVATE
  SCRUB_CONTENT_DIR="${SCRUB_WEB_CONTENT_MOUNT}"
  SCRUB_GENERATED_CONTENT_DIR="${SCRUB_WEB_CONTENT_MOUNT}")
# Routines resume their caller by a tail call (symmetric transfer): wasm's
# tail-call feature (Chrome 112, Firefox 121, Safari 18.2). The coroutine
# header is <experimental/coroutine> in this libc++ (engine/core/Coroutine.h).
target_compile_options(scrubbly PRIVATE -fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
# Size over speed: the page's time to the first frame is the wasm's download
# on a phone link; a frame's time is mostly the canvas's. -Oz also runs
# binaryen's wasm-opt on the output.
target_link_options(scrubbly PRIVATE
  -Oz
  -sMALLOC=emmalloc
  -fexceptions
  -mtail-call
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=FS,ccall,UTF8ToString,allocateUTF8
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -lidbfs.js
  --closure 0
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/engine/backend/web/content.js"
  "SHELL:--preload-file ${SCRUB_WEB_STAGE}/content@${SCRUB_WEB_CONTENT_MOUNT}")
set_property(TARGET scrubbly APPEND PROPERTY LINK_DEPENDS ${SCRUB_WEB_STAGE}/stamp
             ${CMAKE_SOURCE_DIR}/engine/backend/web/content.js)

# Precompressed copies: the page's server (web/serve.py) sends X.gz for X
# with Content-Encoding: gzip, so the transfer is the compressed size.
find_program(SCRUB_GZIP gzip REQUIRED)
add_custom_command(TARGET scrubbly POST_BUILD
  COMMAND ${SCRUB_GZIP} -9 -k -f -n ${SCRUB_SITE}/scrubbly.wasm ${SCRUB_SITE}/scrubbly.js ${SCRUB_SITE}/scrubbly.data
  COMMAND ${SCRUB_PYTHON} ${CMAKE_SOURCE_DIR}/tools/content/web_content.py --compress ${SCRUB_SITE}/content
  COMMENT "Compressed copies of scrubbly.wasm, .js, .data and the content's text files"
  VERBATIM)
