# The Windows packages: an installer (NSIS) that puts both programs and the filter library in
# one folder with Start-menu entries and an uninstaller, and a portable .zip whose orv-portable
# marker keeps settings and the debug file beside the programs. Installed (no marker), the
# programs keep their settings in %APPDATA%\orv.
# Start-menu entries: program file name, then the entry's text.
set(CPACK_PACKAGE_EXECUTABLES)
foreach(program kestrow zintra)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION . COMPONENT programs)
    string(SUBSTRING ${program} 0 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${program} 1 -1 rest)
    list(APPEND CPACK_PACKAGE_EXECUTABLES ${program} ${first}${rest})
  endif()
endforeach()
if(TARGET OrvFilter)
  install(TARGETS OrvFilter RUNTIME DESTINATION . COMPONENT programs)
endif()
# The English catalogue the programs read beside themselves.
if(ORV_WIN32_CATALOGUE)
  install(FILES ${ORV_WIN32_CATALOGUE} DESTINATION . COMPONENT programs)
endif()
install(FILES ${ORV_BIN_DIR}/orv-portable DESTINATION . COMPONENT portable)

set(CPACK_PACKAGE_NAME orv)
set(CPACK_PACKAGE_VENDOR orv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pulse sensor and wireless sensor demo programs")
set(CPACK_PACKAGE_INSTALL_DIRECTORY orv)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY orv)
set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_COMPONENTS_ALL programs portable)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_NSIS_MUI_ICON ${CMAKE_BINARY_DIR}/ui/win32/res/kestrow.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_BINARY_DIR}/ui/win32/res/kestrow.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME kestrow.exe)
# The programs sit in the install folder itself; CPack's shortcuts otherwise point into "bin".
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
    "kestrow (wired pulse sensor) and zintra (wireless receiver), with their wave filter library")
# CPack keeps its key under the vendor's and removes only that one; the vendor's own key goes too
# when nothing else is in it. The start-menu folder was read from the key before these run.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "DeleteRegKey SHCTX \"Software\\orv\\orv\"
  DeleteRegKey /ifempty SHCTX \"Software\\orv\"")
# The NSIS lines reach cpack as written, backslashes and quotes included.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# A 64-bit installer needs NSIS' 64-bit stub: the default 32-bit one cannot run on a 64-bit
# system without 32-bit support (Wine without its i386 part, for one). CPack 3.25 has no setting
# for it (a makensis -X argument is split at its space), so the line rides on the compressor's,
# in the script's header before anything that adds data.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_NSIS_COMPRESSOR "lzma\n  Target amd64-unicode")
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_NSIS_COMPRESSOR "lzma\n  Target x86-unicode")
  set(CPACK_SYSTEM_NAME win32)
endif()
# Per generator: the installer leaves the portable marker out.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/windows_cpack_config.cmake)
include(CPack)
