# Fails when a header of the plain libraries includes a POSIX or Linux header or hands out a raw
# descriptor: those headers must compile unchanged for Windows. Headers named for their system
# (*_linux.h, *_posix.h, *_win32.h) are exempt, and so is the one type that carries a descriptor
# or a handle across them (platform/waitable.h). Run with cmake -DROOT=<source dir> -P <this>.
if(NOT ROOT)
  message(FATAL_ERROR "ROOT not set")
endif()
set(system_headers
  "unistd|poll|termios|termio|fcntl|pthread|dlfcn|libudev|dirent|pwd|grp|pty|utmp|sched|semaphore"
  "|spawn|glob|fnmatch|syslog|mqueue|netdb|strings|(sys|linux|asm|netinet|arpa)/[^>]*")
string(JOIN "" system_headers ${system_headers})
set(include_re "#[ \t]*include[ \t]*<(${system_headers})\\.h>")
# A descriptor in an interface: "int Fd()", "int NotifyFd() const", "int fd_" stays private.
set(descriptor_re "[ \t]int[ \t]+[A-Za-z]*Fd[ \t]*\\(")

set(offences "")
foreach(dir platform wave filter ui pulse wireless kestrow zintra)
  file(GLOB_RECURSE headers "${ROOT}/${dir}/*.h")
  foreach(header ${headers})
    if(header MATCHES "_(linux|posix|win32)\\.h$" OR header MATCHES "/platform/waitable\\.h$")
      continue()
    endif()
    file(READ "${header}" content)
    # One list item per line: semicolons and brackets in the code would split or join items.
    string(REGEX REPLACE "[][;]" " " content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    foreach(line ${lines})
      if(line MATCHES "${include_re}" OR line MATCHES "${descriptor_re}")
        file(RELATIVE_PATH rel "${ROOT}" "${header}")
        string(APPEND offences "  ${rel}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(offences)
  message(FATAL_ERROR "plain-library headers that are tied to POSIX or Linux:\n${offences}")
endif()
message(STATUS "no plain-library header includes a POSIX or Linux header")
