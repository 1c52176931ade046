# What a package carries from this system's build: NVIEWLIB.DLL needs no
# image library of the recipient's (they are inside it), and neither it nor
# the applier template carries debug information. Variables: OBJDUMP,
# LIBRARY, APPLIER.
foreach(file IN ITEMS ${LIBRARY} ${APPLIER})
  execute_process(COMMAND ${OBJDUMP} -h ${file} OUTPUT_VARIABLE sections RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${file}")
  endif()
  if(sections MATCHES "\\.debug_info")
    message(FATAL_ERROR "${file} carries debug information")
  endif()
  if(NOT sections MATCHES "\\.gnu_debuglink")
    message(FATAL_ERROR "${file} has no link to its debug information")
  endif()
endforeach()
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${dump}")
foreach(entry IN LISTS needed)
  if(entry MATCHES "libjpeg|libpng|libgif")
    message(FATAL_ERROR "NVIEWLIB.DLL needs the recipient's ${entry}")
  endif()
endforeach()
message(STATUS "NVIEWLIB.DLL needs: ${needed}")
