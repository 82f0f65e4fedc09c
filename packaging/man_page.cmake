# Makes one manual page from a program's own --help and --version with help2man, plus the
# sections of its include file, compressed as Debian keeps them:
#   cmake -DPROGRAM=... -DINCLUDE=....h2m -DOUTPUT=....1.gz -DEPOCH=... -P man_page.cmake
# The page's date is EPOCH's (SOURCE_DATE_EPOCH); names are never hyphenated.
get_filename_component(page ${OUTPUT} NAME_WLE)
set(roff ${OUTPUT}.tmp)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${EPOCH} QT_QPA_PLATFORM=offscreen
    help2man --no-info --section=1 "--manual=User Commands" --include=${INCLUDE} --output=${roff}
    ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed for ${PROGRAM}")
endif()
file(READ ${roff} text)
string(REGEX REPLACE "(\n\\.TH [^\n]*\n)" "\\1.nh\n.ad l\n" text "${text}")
file(WRITE ${roff} "${text}")
execute_process(COMMAND gzip -9n -c ${roff} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
file(REMOVE ${roff})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${page}")
endif()
