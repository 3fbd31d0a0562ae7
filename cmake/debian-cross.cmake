# Cross-building for another Debian architecture against a folder of that architecture's packages,
# with the programs the build runs (the asset generator, the unit tests) run under qemu-user.
# scripts/build-debian-arch.sh names it in CMAKE_TOOLCHAIN_FILE and sets TAPSPRINT_SYSROOT and
# TAPSPRINT_EMULATOR (a command that runs a program of the target); debhelper gives the compilers
# and the system.
if(NOT DEFINED ENV{TAPSPRINT_SYSROOT} OR NOT DEFINED ENV{TAPSPRINT_EMULATOR})
  message(FATAL_ERROR "TAPSPRINT_SYSROOT and TAPSPRINT_EMULATOR must be set: build with scripts/build-debian-arch.sh")
endif()
set(CMAKE_SYSROOT $ENV{TAPSPRINT_SYSROOT})
set(CMAKE_CROSSCOMPILING_EMULATOR $ENV{TAPSPRINT_EMULATOR})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The host's pkg-config, reading the folder's .pc files (PKG_CONFIG_LIBDIR and
# PKG_CONFIG_SYSROOT_DIR, set by the script), in place of a cross wrapper the host may lack.
set(PKG_CONFIG_EXECUTABLE pkg-config CACHE FILEPATH "pkg-config" FORCE)
