# cpack -G DEB (from a build folder): one package with both programs and the
# desktop files; its dependencies come from the shared libraries they link
# (dpkg-shlibdeps), plus what is used without being linked: Qt's platform
# plugins, loaded at run time, and the hicolor theme's index, without which
# the installed icons are not found.
set(CPACK_PACKAGE_NAME zelvaran)
set(CPACK_PACKAGE_VENDOR "Zelvaran")
set(CPACK_PACKAGE_CONTACT "${ZELVARAN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "\
Zelvaran pairs the files of two folders by name and sorts them into five
lists: only in folder 1, only in folder 2, newer in either, and identical.
Selected files are copied, moved or removed (into the desktop trash, by
deleting or by wiping). zelvaran-compare runs the same comparison for
scripts and prints it as text or JSON.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ZELVARAN_HOMEPAGE}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, hicolor-icon-theme")
set(CPACK_GENERATOR DEB)
include(CPack)
