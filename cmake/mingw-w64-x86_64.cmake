# Cross-builds vostel.exe for 64-bit Windows with Debian's mingw-w64
# (apt-get install g++-mingw-w64-x86-64):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# Every program is linked statically: it needs no DLL beyond the system's. The
# compilers of the POSIX thread model are taken, since GoogleTest needs
# std::mutex; its thread library is linked in statically too.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VOSTEL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VOSTEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VOSTEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VOSTEL_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VOSTEL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
