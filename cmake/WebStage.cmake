# cmake -P: the content folder the web build packs, and the page's own files.
#   STAGE/content: the data files of content/ (scenes, templates, levels,
#   settings) and the pictures with text as drawn, packed into scrubbly.data;
#   OUT/content: the pictures (SVG) and sounds (MP3) the page downloads per
#   scene and level (tools/content/web_content.py); SITE: the server's files
#   the game fetches over http.
file(REMOVE_RECURSE ${STAGE}/content)
file(MAKE_DIRECTORY ${STAGE}/content ${SITE})
file(COPY ${SOURCE}/ DESTINATION ${STAGE}/content
  PATTERN "*.svg" EXCLUDE PATTERN "*.md" EXCLUDE)
# The pictures (SVG) and sounds (MP3) the page downloads per scene and level,
# with their list, into OUT/content: published (hashed) with the code.
execute_process(COMMAND ${PYTHON} ${TOOLS}/web_content.py --content ${SOURCE} --generated ${GENERATED}
                        --site ${OUT} --stage ${STAGE}/content --lame ${LAME} --pngquant=${PNGQUANT}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the web content (pictures and sounds) could not be staged")
endif()
# Fetched over http by the page (the web section of services.json names them).
# The web game plays without network (its service worker keeps it), so the
# web's parameters turn the no-internet panel off.
file(READ ${SOURCE}/remoteconfig/template.json _template)
string(REGEX REPLACE "(\"internetConnectivity\": { \"defaultValue\": { \"value\": )\"true\"" "\\1\"false\""
       _web_template "${_template}")
if(_web_template STREQUAL _template)
  message(FATAL_ERROR "remoteconfig/template.json has no internetConnectivity entry of the known shape")
endif()
file(WRITE ${SITE}/remoteconfig/template.json "${_web_template}")
# A data file from the network names its pictures on the network too: the
# server puts its own address where the copy says {origin}.
file(READ ${SOURCE}/crosspromotion/house_ads.json _house)
string(REPLACE "file://{content}/pictures/" "{origin}pictures/" _house "${_house}")
file(WRITE ${SITE}/crosspromotion/house_ads.json "${_house}")
file(GLOB _house_pictures ${GENERATED}/pictures/house_*.png)
file(MAKE_DIRECTORY ${SITE}/pictures)
foreach(png ${_house_pictures})
  get_filename_component(name ${png} NAME)
  execute_process(COMMAND ${PYTHON} ${TOOLS}/web_content.py --shrink-png ${png} ${SITE}/pictures/${name}
                          --pngquant=${PNGQUANT}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${png} could not be staged")
  endif()
endforeach()
# The page itself, its manifest and worker: web/publish.py, after the link.
file(TOUCH ${STAGE}/stamp)
