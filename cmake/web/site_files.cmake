# Run with cmake -P after the site's files are in place: writes site-files.js (each file's size, for
# the loading bar) and sw.js (the service worker, its cache named by the version and a hash of every
# file's content, with the list of files it keeps).
# usage: cmake -DSITE=folder -DVERSION=x.y.z -DWORKER=sw.js.in -P site_files.cmake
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
  "// Tap Sprint's site as the build wrote it: its version and the size of each file, in bytes.\n"
  "// takes nothing; gives site\n"
  "(window.tapsprint_parts = window.tapsprint_parts || {}).site = {\n  version: '${VERSION}',\n  sizes: {${sizes}\n  },\n};\n")

list(APPEND files site-files.js)
list(SORT files)
set(listing "")
set(quoted "")
foreach(name ${files})
  file(SHA256 "${SITE}/${name}" hash)
  string(APPEND listing "${name} ${hash}\n")
  string(APPEND quoted "\n  '${name}',")
endforeach()
string(SHA256 site_hash "${listing}")
string(SUBSTRING "${site_hash}" 0 16 site_hash)

file(READ "${WORKER}" worker)
string(REPLACE "@CACHE_NAME@" "tapsprint-${VERSION}-${site_hash}" worker "${worker}")
string(REPLACE "@SITE_FILES@" "[${quoted}\n]" worker "${worker}")
file(WRITE "${SITE}/sw.js" "${worker}")
message(STATUS "Site ${VERSION}-${site_hash}: ${SITE}")
