# Run by cpack before it packs: the files' dates in the archive are the changelog's (or the
# builder's SOURCE_DATE_EPOCH), and a package without a maintainer is refused with the remedy.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_ORV_SOURCE_DATE_EPOCH}")
endif()
if("${CPACK_PACKAGE_CONTACT}" STREQUAL "")
  message(FATAL_ERROR "The Debian package needs a maintainer: configure with "
    "-DORV_DEB_MAINTAINER=\"Your Name <you@your.domain>\", or set DEBFULLNAME and DEBEMAIL before "
    "configuring.")
endif()
