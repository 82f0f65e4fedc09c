# Debian's hardening flags (fortify, stack protector, format checks, relro, bind now) for every
# target, as dpkg-buildflags gives them to a package build; optimisation and debug flags stay
# the build type's. Paths of the source and build folders are mapped away so that two builds of
# one commit in different folders give the same binaries.
if(ORV_HARDENING)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  # A cross build asks for the flags of the machine its programs run on.
  set(host_arch)
  if(CMAKE_CROSSCOMPILING)
    execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
      OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
    set(host_arch DEB_HOST_ARCH=${arch})
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${host_arch}
      ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-O[0-9s]?|-g|-ffile-prefix-map=.*)$")
    set(ORV_HARDENING_${kind} ${flags})
  endforeach()
  # Fortified headers mark more calls' results as must-use; tests built this way (the arm64
  # build) may ignore one on purpose, which stays a warning.
  add_compile_options(${ORV_HARDENING_CPPFLAGS} ${ORV_HARDENING_CXXFLAGS} -Wno-error=unused-result
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
  add_link_options(${ORV_HARDENING_LDFLAGS})
endif()
