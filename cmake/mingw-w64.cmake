# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread
# model, which std::thread needs):
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DZELVARAN_CORE_ONLY=ON
# The programs are linked statically, so they run without MinGW's DLLs
# beside them (under Wine as on Windows).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZELVARAN_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${ZELVARAN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELVARAN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELVARAN_MINGW_TRIPLET}-windres)

# Appended, so that a -DCMAKE_FIND_ROOT_PATH (Qt built for Windows) stays.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ZELVARAN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests and checks run the programs through Wine where it is installed.
find_program(ZELVARAN_WINE NAMES wine wine64)
if(ZELVARAN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZELVARAN_WINE})
endif()
