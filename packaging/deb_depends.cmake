# Run by cpack (CPACK_PROJECT_CONFIG_FILE) before it makes the Debian
# package: the Depends field, computed by dpkg-shlibdeps from the binaries the
# package holds. CPack's own computation (CPACK_DEBIAN_PACKAGE_SHLIBDEPS) is
# not used: it takes NVIEWLIB.DLL, a library the programs load by path from
# /usr/lib/zelforge/, for a system library and adds ldconfig calls to
# maintainer scripts, which the package then needs for nothing.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(ZEL_DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
# dpkg-shlibdeps reads the package's name from a debian/control of its own.
set(work ${CPACK_PACKAGE_DIRECTORY}/shlibdeps)
file(REMOVE_RECURSE ${work})
file(WRITE ${work}/debian/control
     "Source: ${CPACK_PACKAGE_NAME}\n\nPackage: ${CPACK_PACKAGE_NAME}\nArchitecture: any\n")
set(executables)
foreach(binary IN LISTS CPACK_ZEL_PACKAGED_BINARIES)
  list(APPEND executables -e${binary})
endforeach()
execute_process(COMMAND ${ZEL_DPKG_SHLIBDEPS} -O ${executables}
                WORKING_DIRECTORY ${work}
                RESULT_VARIABLE status OUTPUT_VARIABLE substvars ERROR_VARIABLE complaints)
file(REMOVE_RECURSE ${work})
if(NOT status EQUAL 0 OR NOT substvars MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies of ${CPACK_ZEL_PACKAGED_BINARIES}:\n${complaints}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
