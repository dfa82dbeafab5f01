# The web build (emscripten; `cmake --preset web`): the engine, the services,
# the SDK stand-ins and the game as one WebAssembly program, scrubbly.js +
# scrubbly.wasm, with the data files packed into scrubbly.data and the
# pictures (SVG) and sounds (MP3) beside them in content/, linked into
# ${CMAKE_BINARY_DIR}/out and published (web/publish.py) into ${CMAKE_BINARY_DIR}/site.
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
# What the desktop front-end shares with the web one: start-up, and the
# built-in player (the page's "?autoplay"; the browser test plays every level with it).
set(SCRUB_WEB_SHARED_APP app/StartUp.cpp app/Autoplay.cpp app/SandboxController.cpp)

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
# The PNGs the page still downloads (house ads, pictures with text) go with a
# palette of their own colours (lossy, a third of the bytes); without it, as drawn.
find_program(SCRUB_PNGQUANT pngquant)
if(NOT SCRUB_PNGQUANT)
  message(STATUS "pngquant was not found; the web build's PNGs stay as drawn (scripts/setup --web installs it)")
  set(SCRUB_PNGQUANT "")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(SCRUB_SITE ${CMAKE_BINARY_DIR}/site)
set(SCRUB_WEB_OUT ${CMAKE_BINARY_DIR}/out)
set(SCRUB_WEB_STAGE ${CMAKE_BINARY_DIR}/stage)
file(GLOB_RECURSE _scrub_web_content CONFIGURE_DEPENDS ${SCRUB_CONTENT_DIR}/*)
add_custom_command(
  OUTPUT ${SCRUB_WEB_STAGE}/stamp
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${SCRUB_CONTENT_DIR} -DGENERATED=${SCRUB_GENERATED_CONTENT_DIR}
          -DSTAGE=${SCRUB_WEB_STAGE} -DSITE=${SCRUB_SITE} -DOUT=${SCRUB_WEB_OUT} -DLAME=${SCRUB_LAME}
          -DPNGQUANT=${SCRUB_PNGQUANT} -DPYTHON=${Python3_EXECUTABLE} -DTOOLS=${CMAKE_SOURCE_DIR}/tools/content
          -P ${CMAKE_SOURCE_DIR}/cmake/WebStage.cmake
  DEPENDS content ${_scrub_web_content} ${CMAKE_SOURCE_DIR}/cmake/WebStage.cmake
          ${CMAKE_SOURCE_DIR}/tools/content/web_content.py
  COMMENT "Web content (stage and site)"
  VERBATIM)
add_custom_target(web_content DEPENDS ${SCRUB_WEB_STAGE}/stamp)

add_executable(scrubbly ${SCRUB_WEB_SOURCES})
add_dependencies(scrubbly web_content)
set_target_properties(scrubbly PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${SCRUB_WEB_OUT}
  SUFFIX ".js")
target_include_directories(scrubbly PRIVATE ${CMAKE_SOURCE_DIR})
target_include_directories(scrubbly SYSTEM PRIVATE ${SCRUB_WEB_INCLUDE})
target_compile_definitions(scrubbly PRIVATE
  SCRUB_CONTENT_DIR="${SCRUB_WEB_CONTENT_MOUNT}"
  SCRUB_GENERATED_CONTENT_DIR="${SCRUB_WEB_CONTENT_MOUNT}")
# Routines resume their caller by a tail call (symmetric transfer): wasm's
# tail-call feature (Chrome 112, Firefox 121, Safari 18.2). The coroutine
# header is <experimental/coroutine> in this libc++ (engine/core/Coroutine.h).
# Exceptions are wasm's own (Chrome 95, Firefox 100, Safari 15.2): no JS
# call wrapper around every call that may throw, a tenth less code. Link-time
# optimisation drops what the web build never calls.
target_compile_options(scrubbly PRIVATE -fwasm-exceptions -flto -mtail-call -Wno-deprecated-experimental-coroutine)
# Size over speed: the page's time to the first frame is the wasm's download
# on a phone link; a frame's time is mostly the canvas's. -Oz also runs
# binaryen's wasm-opt on the output.
target_link_options(scrubbly PRIVATE
  -Oz
  -flto
  -sMALLOC=emmalloc
  -fwasm-exceptions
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

# The served site: content-hashed copies of what the linker wrote (with gzip
# copies that web/serve.py sends as Content-Encoding: gzip), index.html from
# web/shell.html, the manifest, the icons and the service worker.
file(GLOB _scrub_web_page CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
add_custom_command(
  OUTPUT ${SCRUB_SITE}/index.html ${SCRUB_SITE}/sw.js
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/web/publish.py --out ${SCRUB_WEB_OUT} --site ${SCRUB_SITE}
          --web ${CMAKE_SOURCE_DIR}/web --content ${SCRUB_CONTENT_DIR} --rsvg ${SCRUB_RSVG_CONVERT}
  DEPENDS scrubbly ${_scrub_web_page} ${SCRUB_WEB_STAGE}/stamp
          ${SCRUB_CONTENT_DIR}/scenes/splash.json ${SCRUB_CONTENT_DIR}/services.json
  COMMENT "Web site (hashed names, page, manifest, icons, service worker)"
  VERBATIM)
add_custom_target(web_site ALL DEPENDS ${SCRUB_SITE}/index.html ${SCRUB_SITE}/sw.js)
