# Run with cmake -P after the site's files are in place: fills in index.html's data files and canvas
# size, writes site-files.js (the data files, the picture's sizes, and each file's size for the
# loading bar) and sw.js (the service worker, its cache named by the version and a hash of every
# file's content, with the list of files it keeps).
# usage: cmake -DSITE=folder -DVERSION=x.y.z -DWORKER=sw.js.in -DDATA_FILES=a,b,...
#              -DBUFFER_WIDTH=80 -DBUFFER_HEIGHT=60 -DDISPLAY_SCALE=8 -P site_files.cmake
#   (the values of cmake/data_files.cmake)
# The policies of the project's CMake: "@NAME@" in a quoted argument is the text, not a variable.
cmake_minimum_required(VERSION 3.16)
string(REPLACE "," ";" DATA_FILES "${DATA_FILES}")
math(EXPR DISPLAY_WIDTH "${BUFFER_WIDTH} * ${DISPLAY_SCALE}")
math(EXPR DISPLAY_HEIGHT "${BUFFER_HEIGHT} * ${DISPLAY_SCALE}")

# The page fetches the data files with itself (a preload line each) and shows the picture enlarged.
set(preloads "")
set(listed "")
foreach(name ${DATA_FILES})
  string(APPEND preloads "<link rel=\"preload\" href=\"${name}\" as=\"fetch\" crossorigin>\n")
  string(APPEND listed "'${name}', ")
endforeach()
string(REGEX REPLACE "\n$" "" preloads "${preloads}")
string(REGEX REPLACE ", $" "" listed "${listed}")
file(READ "${SITE}/index.html" page)
string(REPLACE "<!-- @DATA_PRELOADS@ -->" "${preloads}" page "${page}")
string(REPLACE "@DISPLAY_WIDTH@" "${DISPLAY_WIDTH}" page "${page}")
string(REPLACE "@DISPLAY_HEIGHT@" "${DISPLAY_HEIGHT}" page "${page}")
file(WRITE "${SITE}/index.html" "${page}")

file(GLOB_RECURSE files RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM files sw.js site-files.js)
list(SORT files)

set(sizes "")
foreach(name ${files})
  file(SIZE "${SITE}/${name}" size)
  string(APPEND sizes "\n    \"${name}\": ${size},")
endforeach()
string(REGEX REPLACE ",$" "" sizes "${sizes}")
file(WRITE "${SITE}/site-files.js"
  "// Tap Sprint's site as the build wrote it: its version, the game's data files, the picture's size\n"
  "// (the game draws width x height pixels, each shown as a scale x scale block) and the size of each\n"
  "// file, in bytes.\n"
  "// takes nothing; gives site\n"
  "(window.tapsprint_parts = window.tapsprint_parts || {}).site = {\n  version: '${VERSION}',\n"
  "  data_files: [${listed}],\n"
  "  picture: { width: ${BUFFER_WIDTH}, height: ${BUFFER_HEIGHT}, scale: ${DISPLAY_SCALE} },\n"
  "  sizes: {${sizes}\n  },\n};\n")

list(APPEND files site-files.js)
list(SORT files)
set(listing "")
set(quoted "")
foreach(name ${files})
  file(SHA256 "${SITE}/${name}" hash)
  string(APPEND listing "${name} ${hash}\n")
  string(APPEND quoted "\n  '${name}': '${hash}',")
endforeach()
string(SHA256 site_hash "${listing}")
string(SUBSTRING "${site_hash}" 0 16 site_hash)

file(READ "${WORKER}" worker)
string(REPLACE "@CACHE_NAME@" "tapsprint-${VERSION}-${site_hash}" worker "${worker}")
string(REPLACE "@SITE_FILES@" "{${quoted}\n}" worker "${worker}")
file(WRITE "${SITE}/sw.js" "${worker}")
message(STATUS "Site ${VERSION}-${site_hash}: ${SITE}")
