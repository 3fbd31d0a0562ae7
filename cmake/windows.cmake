# The Windows build (cross-compiled, see scripts/build-windows.sh): static Allegro and DUMB from a
# prefix, the pictures, music and icons of a Linux build, a GUI program with icon and version, and its .zip.
set(TAPSPRINT_WINDOWS_LIBRARIES "" CACHE PATH "Prefix holding the cross-built Allegro 4.4 and DUMB")
set(TAPSPRINT_HOST_BUILD "" CACHE PATH "A Linux build folder that has generated bmp/, xm/ and icons/")
set(TAPSPRINT_PACKAGE_DIR "${PROJECT_BINARY_DIR}" CACHE PATH "Where the .zip is written")
foreach(file include/allegro.h include/aldumb.h lib/liballeg.a lib/libdumb.a lib/libaldmb.a)
  if(NOT EXISTS "${TAPSPRINT_WINDOWS_LIBRARIES}/${file}")
    message(FATAL_ERROR "TAPSPRINT_WINDOWS_LIBRARIES has no ${file}: build with scripts/build-windows.sh")
  endif()
endforeach()
foreach(file ${TAPSPRINT_DATA_FILES} icons/hicolor)
  if(NOT EXISTS "${TAPSPRINT_HOST_BUILD}/${file}")
    message(FATAL_ERROR "TAPSPRINT_HOST_BUILD has no ${file}: build the Linux game there first")
  endif()
endforeach()

add_library(game_libraries INTERFACE)
target_include_directories(game_libraries SYSTEM INTERFACE ${TAPSPRINT_WINDOWS_LIBRARIES}/include)
target_compile_definitions(game_libraries INTERFACE ALLEGRO_STATICLINK)
target_link_libraries(game_libraries INTERFACE
  ${TAPSPRINT_WINDOWS_LIBRARIES}/lib/libaldmb.a ${TAPSPRINT_WINDOWS_LIBRARIES}/lib/libdumb.a
  ${TAPSPRINT_WINDOWS_LIBRARIES}/lib/liballeg.a
  kernel32 user32 gdi32 comdlg32 ole32 dinput ddraw dxguid winmm dsound)
# The pictures and music are not made here: windows_program takes the Linux build's.
add_custom_target(assets)

# windows_program(TARGET): TARGET becomes TapSprint.exe, a GUI program that needs only system DLLs,
# with the game's icon and version; the target windows_zip packs it with its data.
function(windows_program target)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME TapSprint WIN32_EXECUTABLE ON)
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -s)

  file(GLOB icon_folders LIST_DIRECTORIES true ${TAPSPRINT_HOST_BUILD}/icons/hicolor/*x*)
  set(icon_images)
  set(icon_files)
  foreach(folder ${icon_folders})
    get_filename_component(size ${folder} NAME)
    string(REGEX REPLACE "x.*" "" size ${size})
    if(size LESS_EQUAL 256 AND EXISTS ${folder}/apps/tapsprint.png)
      list(APPEND icon_images "${size}=${folder}/apps/tapsprint.png")
      list(APPEND icon_files ${folder}/apps/tapsprint.png)
    endif()
  endforeach()
  set(TAPSPRINT_ICO ${PROJECT_BINARY_DIR}/tapsprint.ico)
  add_custom_command(OUTPUT ${TAPSPRINT_ICO}
    COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/windows/make-ico.sh ${TAPSPRINT_ICO} ${icon_images}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/windows/make-ico.sh ${icon_files}
    COMMENT "Packing the icon"
    VERBATIM)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/tapsprint.rc.in ${PROJECT_BINARY_DIR}/tapsprint.rc @ONLY)
  set_source_files_properties(${PROJECT_BINARY_DIR}/tapsprint.rc PROPERTIES OBJECT_DEPENDS ${TAPSPRINT_ICO})
  target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/tapsprint.rc)

  set(name TapSprint-${PROJECT_VERSION}-win64)
  set(stage ${PROJECT_BINARY_DIR}/${name})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/README.txt.in ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt COPYONLY)
  add_custom_target(windows_zip ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${PROJECT_BINARY_DIR}/README.txt
            ${PROJECT_BINARY_DIR}/LICENSE.txt ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TAPSPRINT_HOST_BUILD}/bmp ${stage}/bmp
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TAPSPRINT_HOST_BUILD}/xm ${stage}/xm
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TAPSPRINT_WINDOWS_LIBRARIES}/share/licences ${stage}/licences
    COMMAND ${CMAKE_COMMAND} -E rm -f ${TAPSPRINT_PACKAGE_DIR}/${name}.zip
    COMMAND ${CMAKE_COMMAND} -E tar cf ${TAPSPRINT_PACKAGE_DIR}/${name}.zip --format=zip ${name}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    DEPENDS ${target}
    COMMENT "Packing ${TAPSPRINT_PACKAGE_DIR}/${name}.zip"
    VERBATIM)
endfunction()
