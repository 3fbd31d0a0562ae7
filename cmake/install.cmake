# Installation in the layout of a Debian game; debian/ packages exactly this with --prefix /usr.
#   <prefix>/games/tapsprint                 launcher (a sh script) that cd's into the data and starts the program
#   <prefix>/lib/games/tapsprint/tapsprint   the program
#   <prefix>/share/games/tapsprint/          bmp/ and xm/, which the program reads from its working directory
# plus the desktop entry, the icons, the AppStream metadata, the man page and the copyright.
include(GNUInstallDirs)

set(TAPSPRINT_INSTALL_LAUNCHERDIR games CACHE STRING "Folder of the tapsprint launcher, relative to the prefix")
set(TAPSPRINT_INSTALL_PROGRAMDIR lib/games/tapsprint CACHE STRING "Folder of the program, relative to the prefix")
set(TAPSPRINT_INSTALL_GAMEDATADIR ${CMAKE_INSTALL_DATADIR}/games/tapsprint CACHE STRING
    "Folder of the pictures and music, relative to the prefix")
foreach(dir TAPSPRINT_INSTALL_LAUNCHERDIR TAPSPRINT_INSTALL_PROGRAMDIR TAPSPRINT_INSTALL_GAMEDATADIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the prefix, so the launcher works under any prefix")
  endif()
endforeach()

# Directories that install creates get the usual modes, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The launcher knows the program and the data only relative to its own folder.
file(RELATIVE_PATH TAPSPRINT_LAUNCHER_TO_DATA
     /prefix/${TAPSPRINT_INSTALL_LAUNCHERDIR} /prefix/${TAPSPRINT_INSTALL_GAMEDATADIR})
file(RELATIVE_PATH TAPSPRINT_LAUNCHER_TO_PROGRAM
     /prefix/${TAPSPRINT_INSTALL_LAUNCHERDIR} /prefix/${TAPSPRINT_INSTALL_PROGRAMDIR}/tapsprint)
configure_file(${PROJECT_SOURCE_DIR}/packaging/tapsprint.sh.in ${PROJECT_BINARY_DIR}/packaging/tapsprint @ONLY)
# The man page and the AppStream metadata name the project's version, written in here.
configure_file(${PROJECT_SOURCE_DIR}/packaging/tapsprint.6.in ${PROJECT_BINARY_DIR}/packaging/tapsprint.6 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/io.github.tapsprint.TapSprint.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/io.github.tapsprint.TapSprint.metainfo.xml @ONLY)

# The man page and the changelog (Debian's, as the package is native), compressed the way Debian
# wants them: no file name, no time stamp.
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/packaging/tapsprint.6.gz
  COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/packaging/tapsprint.6 > ${PROJECT_BINARY_DIR}/packaging/tapsprint.6.gz
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/tapsprint.6
  COMMENT "Compressing the man page")
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/debian/changelog > ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog
  COMMENT "Compressing the changelog")
add_custom_target(packaging_files ALL
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/tapsprint.6.gz ${PROJECT_BINARY_DIR}/packaging/changelog.gz)

install(PROGRAMS ${PROJECT_BINARY_DIR}/packaging/tapsprint DESTINATION ${TAPSPRINT_INSTALL_LAUNCHERDIR})
install(TARGETS tapsprint RUNTIME DESTINATION ${TAPSPRINT_INSTALL_PROGRAMDIR})
# Each generated picture and tune goes to the data folder under the name of its own folder (bmp/, xm/).
foreach(asset ${GENERATED_ASSETS})
  get_filename_component(asset_dir ${asset} DIRECTORY)
  get_filename_component(asset_dir ${asset_dir} NAME)
  install(FILES ${asset} DESTINATION ${TAPSPRINT_INSTALL_GAMEDATADIR}/${asset_dir})
endforeach()
# The icons come from assetgen, drawn from the sprite sheet: a scalable SVG and PNGs of fixed sizes.
install(DIRECTORY ${PROJECT_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
# The desktop entry's Exec line depends on the prefix, which `cmake --install --prefix` may change.
install(CODE "
  set(TAPSPRINT_DESKTOP_SOURCE \"${PROJECT_SOURCE_DIR}/packaging/tapsprint.desktop\")
  set(TAPSPRINT_DESKTOP_STAGING \"${PROJECT_BINARY_DIR}/packaging\")
  set(TAPSPRINT_INSTALL_LAUNCHERDIR \"${TAPSPRINT_INSTALL_LAUNCHERDIR}\")
  set(TAPSPRINT_DESKTOP_DIR \"${CMAKE_INSTALL_DATADIR}/applications\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/install_desktop_entry.cmake\")")
install(FILES ${PROJECT_BINARY_DIR}/packaging/io.github.tapsprint.TapSprint.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/packaging/tapsprint.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

