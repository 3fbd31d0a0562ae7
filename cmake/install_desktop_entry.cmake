# Installs the desktop entry with an Exec line that starts the game under the prefix being installed to.
# Under /usr the launcher's folder (/usr/games) is on every desktop's PATH, so the entry names the
# command; anywhere else it gives the launcher's absolute path, quoted and escaped as desktop entries
# require (reserved characters such as spaces, quotes and $ inside double quotes, then the key file's
# own backslash escapes; % doubled). Run at install time, when CMAKE_INSTALL_PREFIX is the real prefix.
# Expects TAPSPRINT_DESKTOP_SOURCE, TAPSPRINT_DESKTOP_STAGING (a folder to write into),
# TAPSPRINT_INSTALL_LAUNCHERDIR and TAPSPRINT_DESKTOP_DIR (both relative to the prefix).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(exec_line "tapsprint")
else()
  set(launcher "${CMAKE_INSTALL_PREFIX}/${TAPSPRINT_INSTALL_LAUNCHERDIR}/tapsprint")
  string(REPLACE "\\" "\\\\" quoted "${launcher}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(exec_line "\"${quoted}\"")
endif()
file(READ "${TAPSPRINT_DESKTOP_SOURCE}" entry)
string(FIND "${entry}" "\nExec=tapsprint\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${TAPSPRINT_DESKTOP_SOURCE} has no line Exec=tapsprint to give the launcher's path")
endif()
string(REPLACE "\nExec=tapsprint\n" "\nExec=${exec_line}\n" entry "${entry}")
file(WRITE "${TAPSPRINT_DESKTOP_STAGING}/tapsprint.desktop" "${entry}")
file(INSTALL "${TAPSPRINT_DESKTOP_STAGING}/tapsprint.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/${TAPSPRINT_DESKTOP_DIR}")
