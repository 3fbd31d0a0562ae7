# Cross-compiling for 64-bit Windows with Debian's mingw-w64 compilers (g++-mingw-w64-x86-64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
# The Win32-threads variant: the game needs no std::thread, and so no winpthread library either.
find_program(CMAKE_C_COMPILER NAMES ${MINGW_TRIPLET}-gcc-win32 ${MINGW_TRIPLET}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${MINGW_TRIPLET}-g++-win32 ${MINGW_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${MINGW_TRIPLET}-windres REQUIRED)
find_program(CMAKE_AR NAMES ${MINGW_TRIPLET}-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES ${MINGW_TRIPLET}-ranlib REQUIRED)

# Headers and libraries come from the cross sysroot beside the compiler (PREFIX/MINGW_TRIPLET), programs from the host.
get_filename_component(MINGW_PREFIX "${CMAKE_C_COMPILER}" DIRECTORY)
get_filename_component(MINGW_PREFIX "${MINGW_PREFIX}" DIRECTORY)
set(CMAKE_FIND_ROOT_PATH ${MINGW_PREFIX}/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
