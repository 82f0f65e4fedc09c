# Read by cpack for each generator: the installer carries the programs only, the .zip the
# programs and the portable marker.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_COMPONENTS_ALL programs)
  set(CPACK_COMPONENT_PROGRAMS_REQUIRED ON)
  set(CPACK_COMPONENT_PROGRAMS_DISPLAY_NAME "kestrow, zintra")
endif()
