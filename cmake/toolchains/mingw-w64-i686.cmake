# 32-bit Windows programs, the ones that can load a 32-bit OrvFilter.dll (see mingw-w64.cmake).
set(ORV_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
