# Makes one manual page from a program's own --help and --version with help2man, plus the
# sections of its include file, compressed as Debian keeps them:
#   cmake -DPROGRAM=... -DINCLUDE=....h2m -DOUTPUT=....1.gz -DEPOCH=... [-DEMULATOR=...] -P man_page.cmake
# The page's date is EPOCH's (SOURCE_DATE_EPOCH); names are never hyphenated. A cross build's
# program runs through its emulator, behind a wrapper of the program's own name, since help2man
# takes one program name and names the page after it.
get_filename_component(page ${OUTPUT} NAME_WLE)
set(roff ${OUTPUT}.tmp)
if(EMULATOR)
  get_filename_component(name ${PROGRAM} NAME)
  set(wrapper_dir ${OUTPUT}.run)
  file(MAKE_DIRECTORY ${wrapper_dir})
  string(REPLACE ";" " " emulator "${EMULATOR}")
  file(WRITE ${wrapper_dir}/${name} "#!/bin/sh\nexec ${emulator} ${PROGRAM} \"$@\"\n")
  file(CHMOD ${wrapper_dir}/${name} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(PROGRAM ${wrapper_dir}/${name})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${EPOCH} QT_QPA_PLATFORM=offscreen
    help2man --no-info --section=1 "--manual=User Commands" --include=${INCLUDE} --output=${roff}
    ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed for ${PROGRAM}")
endif()
if(EMULATOR)
  file(REMOVE_RECURSE ${wrapper_dir})
endif()
file(READ ${roff} text)
string(REGEX REPLACE "(\n\\.TH [^\n]*\n)" "\\1.nh\n.ad l\n" text "${text}")
file(WRITE ${roff} "${text}")
execute_process(COMMAND gzip -9n -c ${roff} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
file(REMOVE ${roff})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${page}")
endif()
