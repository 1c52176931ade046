# Run while installing (documents.cmake): writes the copyright file, our
# notice followed by the Debian copyright file of every library built into
# the installed programs, and installs it. The Windows programs count only
# when the installation holds them (they were built before installing).
#
# In: ZEL_OWN_NOTICE, ZEL_IMAGE_LIBRARY_NOTICES (debian/copyright files of
# the image libraries' sources), ZEL_WINDOWS_RUNTIME_PACKAGES (Debian packages
# whose static libraries the Windows programs link), ZEL_WINDOWS_LIBRARY (the
# Windows NVIEWLIB.DLL relative to the prefix), ZEL_COPYRIGHT_WORK (where the
# file is put together), ZEL_COPYRIGHT_DESTINATION (relative to the prefix).
set(rule "\n-----------------------------------------------------------------------------\n")
file(READ ${ZEL_OWN_NOTICE} text)
foreach(notice IN LISTS ZEL_IMAGE_LIBRARY_NOTICES)
  get_filename_component(source_dir ${notice} DIRECTORY)
  get_filename_component(source_dir ${source_dir} DIRECTORY)
  get_filename_component(source_name ${source_dir} NAME)
  file(READ ${notice} notice_text)
  string(APPEND text "${rule}NVIEWLIB.DLL contains ${source_name}, built from its Debian source package.\n"
         "That package's copyright file follows.\n\n${notice_text}")
endforeach()

if(EXISTS "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${ZEL_WINDOWS_LIBRARY}")
  foreach(package IN LISTS ZEL_WINDOWS_RUNTIME_PACKAGES)
    set(notice /usr/share/doc/${package}/copyright)
    if(NOT EXISTS ${notice})
      message(FATAL_ERROR "The Windows programs are installed, but ${notice} is missing: "
                          "install ${package} (scripts/setup.sh) or remove build/dist/windows/.")
    endif()
    file(READ ${notice} notice_text)
    string(APPEND text "${rule}The Windows programs in windows/ are linked with the static libraries of the\n"
           "Debian package ${package}. Its copyright file follows.\n\n${notice_text}")
  endforeach()
endif()

file(WRITE ${ZEL_COPYRIGHT_WORK} "${text}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${ZEL_COPYRIGHT_DESTINATION}" TYPE FILE FILES ${ZEL_COPYRIGHT_WORK})
