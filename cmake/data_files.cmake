# The game's data files and picture sizes for everything that is not C++, read from the headers
# that define them: src/formats/data_files.h (the five paths) and src/formats/layout.h (the 80x60
# picture and its enlargement onto the display).
# Sets each path's name as a variable (INTRO_PICTURE_PATH, ..., MUSIC_PATH), TAPSPRINT_DATA_FILES
# (all five, in the header's order), BUFFER_WIDTH, BUFFER_HEIGHT, DISPLAY_SCALE, DISPLAY_WIDTH and
# DISPLAY_HEIGHT.
set(data_files_header ${PROJECT_SOURCE_DIR}/src/formats/data_files.h)
set(layout_header ${PROJECT_SOURCE_DIR}/src/formats/layout.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${data_files_header} ${layout_header})

file(STRINGS ${data_files_header} lines REGEX "^constexpr const char\\* [A-Z_]+_PATH = \"[^\"]+\";")
set(TAPSPRINT_DATA_FILES "")
foreach(line ${lines})
  string(REGEX MATCH "^constexpr const char\\* ([A-Z_]+) = \"([^\"]+)\"" matched "${line}")
  set(${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  list(APPEND TAPSPRINT_DATA_FILES ${CMAKE_MATCH_2})
endforeach()
list(LENGTH TAPSPRINT_DATA_FILES count)
if(NOT count EQUAL 5)
  message(FATAL_ERROR "src/formats/data_files.h names ${count} data files, not 5: keep its lines as they are written")
endif()

foreach(name BUFFER_WIDTH BUFFER_HEIGHT DISPLAY_SCALE)
  file(STRINGS ${layout_header} line REGEX "^constexpr int ${name} = [0-9]+;")
  if(NOT line MATCHES "^constexpr int ${name} = ([0-9]+)")
    message(FATAL_ERROR "src/formats/layout.h has no line 'constexpr int ${name} = N;'")
  endif()
  set(${name} ${CMAKE_MATCH_1})
endforeach()
math(EXPR DISPLAY_WIDTH "${BUFFER_WIDTH} * ${DISPLAY_SCALE}")
math(EXPR DISPLAY_HEIGHT "${BUFFER_HEIGHT} * ${DISPLAY_SCALE}")
