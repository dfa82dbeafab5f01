# cmake -P: the content folder the web build packs, and the page's own files.
#   STAGE/content: content/ without the picture sources, plus the generated
#   pictures and sounds; SITE: the server's files the game fetches over http.
file(REMOVE_RECURSE ${STAGE}/content)
file(MAKE_DIRECTORY ${STAGE}/content ${SITE})
file(COPY ${SOURCE}/ DESTINATION ${STAGE}/content
  PATTERN "*.svg" EXCLUDE PATTERN "*.md" EXCLUDE)
file(COPY ${GENERATED}/pictures DESTINATION ${STAGE}/content)
# Sounds at half the desktop's rate: a phone's speaker loses nothing, the page
# downloads half the bytes.
file(MAKE_DIRECTORY ${STAGE}/content/sounds)
file(GLOB _sounds ${GENERATED}/sounds/*.wav)
foreach(wav ${_sounds})
  get_filename_component(name ${wav} NAME)
  execute_process(COMMAND ${SOX} ${wav} -r 22050 ${STAGE}/content/sounds/${name} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "sox could not resample ${wav}")
  endif()
endforeach()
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
file(COPY ${_house_pictures} DESTINATION ${SITE}/pictures)
# The page itself, its manifest and worker: web/publish.py, after the link.
file(TOUCH ${STAGE}/stamp)
