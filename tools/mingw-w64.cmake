# Cross-building for 64-bit Windows with the distribution's mingw-w64 compilers of the
# posix thread model (the win32 model has no std::mutex or std::thread). Libraries and
# packages come only from CMAKE_FIND_ROOT_PATH, which tools/windows.sh sets to its own
# prefix, so nothing of the build machine's or the compilers' own folders (wine's
# zlib1.dll among them) is picked up by a search.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
