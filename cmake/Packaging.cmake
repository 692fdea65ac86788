# SPDX-License-Identifier: GPL-3.0-or-later
# "cpack -G DEB" in the build tree makes trimlet_VERSION_ARCH.deb from what
# "cmake --install" puts under /usr. Its Depends are the shared libraries
# the program links, as dpkg-shlibdeps finds them (Qt's SVG library among
# them, which also brings the SVG icon engine), and what it only loads at
# run time, named here: the image-format plugins (TIFF, WebP) and D-Bus.
set(CPACK_PACKAGE_NAME trimlet)
set(CPACK_PACKAGE_VENDOR "Trimlet developers")
set(CPACK_PACKAGE_CONTACT "Trimlet developers <trimlet@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Trimlet trims the empty margins off images, in a window that shows what goes and on the "
    "command line (trimlet --trim). It reads and writes PNG, JPEG, TIFF, BMP, GIF, HEIC, HEIF "
    "and WebP, keeps each file's own format, and never leaves a half-written file behind.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TRIMLET_WEB_BASE_URL}trimlet.html")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins, libqt6dbus6")
# Qt's own texts (the file dialog's, the standard buttons') in the user's
# language; the program's own are built in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
