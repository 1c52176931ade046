# The documentation of an installation, in the forms a Debian system reads:
# gzip -9n for the manual page and the change logs (no name or time in the
# header, so that two builds give the same bytes), the copyright notices of
# this project and of every library built into its programs.
find_program(ZEL_GZIP gzip REQUIRED)
set(docs_out ${CMAKE_CURRENT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${docs_out})

# Maintainer of the Debian package: by default whoever made the tree's last
# commit.
execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%an\ <%ae>
                OUTPUT_VARIABLE last_committer OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT last_committer)
  set(last_committer "The zelpatch maintainers <maintainers@zelpatch.invalid>")
endif()
set(ZEL_DEB_MAINTAINER "${last_committer}" CACHE STRING "Maintainer named in the Debian package")
set(ZEL_DEB_REVISION 1 CACHE STRING "Debian revision of the package")
set(ZEL_DEB_VERSION ${PROJECT_VERSION}-${ZEL_DEB_REVISION})
string(TIMESTAMP ZEL_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/changelog.Debian.in ${docs_out}/changelog.Debian @ONLY)

set(gzipped)
function(zel_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "\"$0\" -9n < \"$1\" > \"$2\"" ${ZEL_GZIP} ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
  set(gzipped ${gzipped} ${output} PARENT_SCOPE)
endfunction()
zel_gzip(${CMAKE_CURRENT_SOURCE_DIR}/zelforge.1 ${docs_out}/zelforge.1.gz)
zel_gzip(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${docs_out}/changelog.gz)
zel_gzip(${docs_out}/changelog.Debian ${docs_out}/changelog.Debian.gz)
add_custom_target(zelforge_documents ALL DEPENDS ${gzipped})

# The copyright file is put together when installing (copyright.cmake): our
# notice, then the Debian copyright file of each library built into the
# programs, as their licences ask. NVIEWLIB.DLL carries the image libraries
# whose Debian sources scripts/image-libraries.sh fetched beside the prefix;
# the Windows programs, when installed, also carry MinGW's runtime and zlib.
set(image_library_notices)
if(ZEL_IMAGE_PREFIX)
  file(GLOB image_library_notices CONFIGURE_DEPENDS ${ZEL_IMAGE_PREFIX}/../src/*/debian/copyright)
  list(SORT image_library_notices)
endif()
set(windows_runtime_packages mingw-w64-x86-64-dev gcc-mingw-w64-x86-64-posix-runtime libz-mingw-w64-dev)
install(CODE "
  set(ZEL_OWN_NOTICE \"${CMAKE_CURRENT_SOURCE_DIR}/copyright\")
  set(ZEL_IMAGE_LIBRARY_NOTICES \"${image_library_notices}\")
  set(ZEL_WINDOWS_RUNTIME_PACKAGES \"${windows_runtime_packages}\")
  set(ZEL_WINDOWS_LIBRARY \"${ZEL_INSTALL_TOOL_DIR}/windows/NVIEWLIB.DLL\")
  set(ZEL_COPYRIGHT_WORK \"${docs_out}/copyright\")
  set(ZEL_COPYRIGHT_DESTINATION \"${ZEL_DOC_DIR}\")
  include(\"${CMAKE_CURRENT_SOURCE_DIR}/copyright.cmake\")
")

install(FILES ${docs_out}/zelforge.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${docs_out}/changelog.gz ${docs_out}/changelog.Debian.gz
              ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${ZEL_DOC_DIR})
# The README links into docs/: the pages keep that place beside it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${ZEL_DOC_DIR}/docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
