# Builds the game's pictures and sounds from our own sources:
#   content/pictures/*.svg  -> ${SCRUB_GENERATED_CONTENT_DIR}/pictures/<name>.png  (rsvg-convert, png_repack)
#   scripts/make-sounds     -> ${SCRUB_GENERATED_CONTENT_DIR}/sounds/*.wav         (bash + sox)
# Generated files stay in the build tree; the game looks in content/ first and then here.

find_program(SCRUB_RSVG_CONVERT rsvg-convert)
if(NOT SCRUB_RSVG_CONVERT)
  message(FATAL_ERROR
    "rsvg-convert was not found; it turns content/pictures/*.svg into PNGs. "
    "Install the Debian package librsvg2-bin (scripts/setup does this).")
endif()

find_program(SCRUB_SOX sox)
if(NOT SCRUB_SOX)
  message(FATAL_ERROR
    "sox was not found; scripts/make-sounds synthesizes the game's sounds with it. "
    "Install the Debian package sox (scripts/setup does this).")
endif()

find_program(SCRUB_BASH bash REQUIRED)

set(_scrub_picture_dir ${SCRUB_GENERATED_CONTENT_DIR}/pictures)
set(_scrub_sound_dir ${SCRUB_GENERATED_CONTENT_DIR}/sounds)

file(GLOB _scrub_svgs CONFIGURE_DEPENDS ${SCRUB_CONTENT_DIR}/pictures/*.svg)
list(SORT _scrub_svgs)

# The drawn pictures are stored again as unfiltered 8-bit RGBA (tools/content/PngRepack.cpp):
# same pixels, a third of the decoding work at start-up and level start. A
# cross build has no host tool to run and keeps the drawn files.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(PNG REQUIRED)
  add_executable(png_repack ${CMAKE_SOURCE_DIR}/tools/content/PngRepack.cpp)
  target_link_libraries(png_repack PRIVATE PNG::PNG)
endif()

set(_scrub_pngs)
foreach(svg ${_scrub_svgs})
  get_filename_component(name ${svg} NAME_WE)
  set(png ${_scrub_picture_dir}/${name}.png)
  # A picture may draw others of the folder in (<image href="other.svg">); it is redrawn when they change.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${svg})
  file(STRINGS ${svg} _scrub_refs REGEX "href=\"[A-Za-z0-9_]+\\.svg\"")
  set(_scrub_deps ${svg})
  foreach(line ${_scrub_refs})
    string(REGEX MATCHALL "href=\"[A-Za-z0-9_]+\\.svg\"" hrefs "${line}")
    foreach(href ${hrefs})
      string(REGEX REPLACE "href=\"([A-Za-z0-9_]+\\.svg)\"" "\\1" ref "${href}")
      list(APPEND _scrub_deps ${SCRUB_CONTENT_DIR}/pictures/${ref})
    endforeach()
  endforeach()
  # The picture's own width and height attributes give its pixel size.
  if(TARGET png_repack)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_scrub_picture_dir}
      COMMAND ${SCRUB_RSVG_CONVERT} --format=png --output=${png}.drawn ${svg}
      COMMAND png_repack ${png}.drawn ${png}
      COMMAND ${CMAKE_COMMAND} -E remove ${png}.drawn
      DEPENDS ${_scrub_deps} png_repack
      COMMENT "Picture ${name}.png"
      VERBATIM)
  else()
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_scrub_picture_dir}
      COMMAND ${SCRUB_RSVG_CONVERT} --format=png --output=${png} ${svg}
      DEPENDS ${_scrub_deps}
      COMMENT "Picture ${name}.png"
      VERBATIM)
  endif()
  list(APPEND _scrub_pngs ${png})
endforeach()

# A picture whose SVG is gone goes from the build tree too, so an old build
# folder finds the same pictures as a clean one (the globbed SVG folder
# re-runs this when a file leaves it).
file(GLOB _scrub_built_pngs ${_scrub_picture_dir}/*.png)
foreach(png ${_scrub_built_pngs})
  if(NOT png IN_LIST _scrub_pngs)
    message(STATUS "Content: removing ${png}, its SVG is gone")
    file(REMOVE ${png})
  endif()
endforeach()

# The script writes all sounds in one run; keep this list in step with it.
set(_scrub_sound_names music_loop click scrub rub pop pick whoosh success unlock)
set(_scrub_wavs)
foreach(name ${_scrub_sound_names})
  list(APPEND _scrub_wavs ${_scrub_sound_dir}/${name}.wav)
endforeach()
add_custom_command(
  OUTPUT ${_scrub_wavs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_scrub_sound_dir}
  COMMAND ${CMAKE_COMMAND} -E env SOX=${SCRUB_SOX}
          ${SCRUB_BASH} ${CMAKE_SOURCE_DIR}/scripts/make-sounds ${_scrub_sound_dir}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/make-sounds
  COMMENT "Sounds (scripts/make-sounds)"
  VERBATIM)

add_custom_target(content ALL DEPENDS ${_scrub_pngs} ${_scrub_wavs})
