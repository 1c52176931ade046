# The Debian package of the installation (cpack -G DEB, run by
# scripts/package-deb.sh): stripped programs, dependencies computed from the
# binaries by dpkg-shlibdeps (deb_depends.cmake), files owned by root with the
# modes Debian expects, no maintainer scripts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelforge)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZEL_DEB_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZEL_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/deb_depends.cmake)
set(CPACK_ZEL_PACKAGED_BINARIES ${ZEL_DIST_DIR}/zelforge ${ZEL_DIST_DIR}/zelfin.exx ${ZEL_DIST_DIR}/NVIEWLIB.DLL)
# Without a font with Japanese glyphs every label of the windows is boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipaexfont-gothic | fonts-vlgothic | fonts-noto-cjk")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make correction patches for published JPEG pictures")
# CPack puts the summary on the first line itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "zelforge records the rectangles changed in JPEG pictures that were already
published and packs them as a small patch instead of the whole files. The
recipient runs the applier that comes with the package: it checks every
picture before changing any, applies all corrections or none, and can keep
backups. The authoring windows are in Japanese; a batch command makes a
package from two folders of pictures with no display.")
# Under their default names these files would make CPack claim the target
# name "package", which the package library holds.
set(CPACK_OUTPUT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackDebConfig.cmake)
set(CPACK_SOURCE_OUTPUT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackDebSourceConfig.cmake)
include(CPack)
