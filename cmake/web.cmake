# The web build (compiled with emscripten, see scripts/build-web.sh): Allegro 4.4 and DUMB from a
# prefix, the game's browser port of Allegro, the pictures and music of a Linux build, and the site
# (a page, its scripts, the program, its data, its icons, a manifest and a service worker) with its .zip.
set(TAPSPRINT_WEB_LIBRARIES "" CACHE PATH "Prefix holding Allegro 4.4 and DUMB built with emscripten")
set(TAPSPRINT_HOST_BUILD "" CACHE PATH "A Linux build folder that has generated bmp/ and xm/")
set(TAPSPRINT_PACKAGE_DIR "${PROJECT_BINARY_DIR}" CACHE PATH "Where site/ and the .zip are written")
foreach(file include/allegro.h include/aldumb.h lib/liballeg.a lib/libdumb.a lib/libaldmb.a)
  if(NOT EXISTS "${TAPSPRINT_WEB_LIBRARIES}/${file}")
    message(FATAL_ERROR "TAPSPRINT_WEB_LIBRARIES has no ${file}: build with scripts/build-web.sh")
  endif()
endforeach()
foreach(file ${TAPSPRINT_DATA_FILES} icons/web/tapsprint-512.png)
  if(NOT EXISTS "${TAPSPRINT_HOST_BUILD}/${file}")
    message(FATAL_ERROR "TAPSPRINT_HOST_BUILD has no ${file}: build the Linux game there first")
  endif()
endforeach()

set(WEB_PORT_DIR ${PROJECT_SOURCE_DIR}/src/platform/web/allegro)
set(WEB_PAGE_DIR ${PROJECT_SOURCE_DIR}/src/platform/web/page)
# Allegro's drivers for the browser, written for this game.
file(GLOB WEB_PORT_SOURCES CONFIGURE_DEPENDS ${WEB_PORT_DIR}/*.c)
add_library(allegro_web_port STATIC ${WEB_PORT_SOURCES})
target_include_directories(allegro_web_port SYSTEM PUBLIC ${TAPSPRINT_WEB_LIBRARIES}/include)
# Bulk memory: a memcpy is one instruction, which halves the frame's work (the enlargement copies rows).
target_compile_options(allegro_web_port PRIVATE -Wno-pedantic -Wno-unused-parameter -mbulk-memory)

add_library(game_libraries INTERFACE)
target_include_directories(game_libraries SYSTEM INTERFACE ${TAPSPRINT_WEB_LIBRARIES}/include)
# dumb.h declares names clang's C++ takes for user-defined literals. The whole program is sent before
# the first frame, so the game is compiled small rather than fast (its frame's work is a few blits).
target_compile_options(game_libraries INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-reserved-user-defined-literal> -Oz)
target_link_libraries(game_libraries INTERFACE allegro_web_port
  ${TAPSPRINT_WEB_LIBRARIES}/lib/libaldmb.a ${TAPSPRINT_WEB_LIBRARIES}/lib/libdumb.a
  ${TAPSPRINT_WEB_LIBRARIES}/lib/liballeg.a)
# The pictures and music are not made here: web_site takes the Linux build's.
add_custom_target(assets)

# web_site(TARGET): TARGET becomes tapsprint.js and tapsprint.wasm, a program that sleeps only
# where it waits for the browser's next frame; the target web_site puts it in site/ with the page
# and the data, and packs the same files into the .zip.
function(web_site target)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME tapsprint SUFFIX .js)
  set(library ${WEB_PORT_DIR}/web_library.js)
  set_target_properties(${target} PROPERTIES LINK_DEPENDS ${library})
  target_link_options(${target} PRIVATE
    --js-library ${library}
    -sASYNCIFY -sASYNCIFY_IMPORTS=[web_page_wait_for_frame] -sASYNCIFY_IGNORE_INDIRECT
    -Oz -sMALLOC=emmalloc -mbulk-memory  # small: everything is sent before the first frame
    -sEXIT_RUNTIME -sALLOW_MEMORY_GROWTH -sFORCE_FILESYSTEM -sENVIRONMENT=web
    -sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency])

  set(site ${TAPSPRINT_PACKAGE_DIR}/site)
  set(zip ${TAPSPRINT_PACKAGE_DIR}/tapsprint-${PROJECT_VERSION}-web.zip)
  # The page's scripts, in the order index.html runs them.
  set(page_scripts layout.js contract.js sound.js game.js away.js host.js sound-controls.js input.js gamepad.js
    frames.js messages.js
    loading.js offline.js page.js)
  # The build joins them but the first (the layout, which lays out the loading screen) into one.
  set(bundled_scripts ${page_scripts})
  list(REMOVE_ITEM bundled_scripts layout.js)
  string(REPLACE ";" "," bundled_scripts "${bundled_scripts}")
  list(TRANSFORM page_scripts PREPEND ${WEB_PAGE_DIR}/)
  set(page_files ${WEB_PAGE_DIR}/index.html ${page_scripts} ${WEB_PAGE_DIR}/page.css
    ${WEB_PAGE_DIR}/sound-worklet.js ${WEB_PAGE_DIR}/manifest.webmanifest)
  set(site_script ${PROJECT_SOURCE_DIR}/cmake/web/site_files.cmake)
  string(JOIN "," data_files ${TAPSPRINT_DATA_FILES})
  add_custom_target(web_site ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${site}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${site}/licences
    COMMAND ${CMAKE_COMMAND} -E copy ${page_files} $<TARGET_FILE_DIR:${target}>/tapsprint.js
            $<TARGET_FILE_DIR:${target}>/tapsprint.wasm ${site}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TAPSPRINT_HOST_BUILD}/bmp ${site}/bmp
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TAPSPRINT_HOST_BUILD}/xm ${site}/xm
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TAPSPRINT_WEB_LIBRARIES}/share/licences ${site}/licences
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${site}/licences/TapSprint.txt
    # The icons are the desktop's, drawn by assetgen from the sprite sheet, at the sizes phones ask for.
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TAPSPRINT_HOST_BUILD}/icons/web ${site}/icons
    COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DSCRIPTS=${bundled_scripts}
            -P ${PROJECT_SOURCE_DIR}/cmake/web/bundle_page.cmake
    COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DVERSION=${PROJECT_VERSION} -DWORKER=${WEB_PAGE_DIR}/sw.js.in
            -DDATA_FILES=${data_files} -DBUFFER_WIDTH=${BUFFER_WIDTH} -DBUFFER_HEIGHT=${BUFFER_HEIGHT}
            -DDISPLAY_SCALE=${DISPLAY_SCALE} -P ${site_script}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
    COMMAND ${CMAKE_COMMAND} -E chdir ${site} ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip --mtime=2000-01-01 .
    DEPENDS ${target} ${page_files} ${WEB_PAGE_DIR}/sw.js.in ${site_script} ${PROJECT_SOURCE_DIR}/cmake/data_files.cmake
            ${PROJECT_SOURCE_DIR}/cmake/web/bundle_page.cmake
    COMMENT "Writing ${site} and ${zip}"
    VERBATIM)
endfunction()
