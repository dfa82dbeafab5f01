# cmake -P: the content folder the web build packs, and the page's own files.
#   STAGE/content: the data files of content/ (scenes, templates, levels,
#   settings), packed into scrubbly.data; SITE: index.html and the files
#   fetched over http, the pictures (SVG) and sounds (MP3) among them, which
#   the page downloads per scene and level (tools/content/web_content.py).
file(REMOVE_RECURSE ${STAGE}/content)
file(MAKE_DIRECTORY ${STAGE}/content ${SITE})
file(COPY ${SOURCE}/ DESTINATION ${STAGE}/content
  PATTERN "*.svg" EXCLUDE PATTERN "*.md" EXCLUDE)
execute_process(COMMAND ${PYTHON} ${TOOLS}/web_content.py --content ${SOURCE} --generated ${GENERATED}
                        --site ${SITE} --stage ${STAGE}/content --lame ${LAME}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the web content (pictures and sounds) could not be staged")
endif()
# Fetched over http by the page (the web section of services.json names them).
file(COPY ${SOURCE}/remoteconfig/template.json DESTINATION ${SITE}/remoteconfig)
# A data file from the network names its pictures on the network too: the
# server puts its own address where the copy says {origin}.
file(READ ${SOURCE}/crosspromotion/house_ads.json _house)
string(REPLACE "file://{content}/pictures/" "{origin}pictures/" _house "${_house}")
file(WRITE ${SITE}/crosspromotion/house_ads.json "${_house}")
file(GLOB _house_pictures ${GENERATED}/pictures/house_*.png)
file(COPY ${_house_pictures} DESTINATION ${SITE}/pictures)
# The page: web/shell.html; until that exists, a bare canvas page.
if(EXISTS ${SHELL})
  configure_file(${SHELL} ${SITE}/index.html COPYONLY)
else()
  file(WRITE ${SITE}/index.html [=[<!doctype html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>Scrubbly</title>
<style>html,body{margin:0;height:100%;background:#000;overflow:hidden}
body{display:flex;align-items:center;justify-content:center}
#canvas{display:block;touch-action:none;width:min(100vw,56.25vh);height:min(100vh,calc(100vw*16/9))}</style>
</head><body><canvas id="canvas"></canvas>
<script>
window.scrubbly = {state: 'loading', error: '', log: [], frameMs: []};
var Module = {
  canvas: document.getElementById('canvas'),
  print: function (t) { console.log(t); scrubbly.log.push(t); },
  printErr: function (t) { console.error(t); scrubbly.log.push(t); },
  setStatus: function () {}, monitorRunDependencies: function () {},
  onAbort: function (what) { scrubbly.state = 'error'; scrubbly.error = String(what); }
};
</script><script src="scrubbly.js"></script></body></html>
]=])
endif()
file(TOUCH ${STAGE}/stamp)
