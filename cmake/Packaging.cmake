# SPDX-License-Identifier: GPL-3.0-or-later
# "cpack -G DEB" in the build tree makes trimlet_VERSION_ARCH.deb from what
# "cmake --install" puts under /usr (the package preset builds it as a
# distribution would: CMakePresets.json). Its Depends are the shared
# libraries the program links, as dpkg-shlibdeps finds them (Qt's SVG
# library among them, which also brings the SVG icon engine; Qt's D-Bus
# library too), and what it only loads at run time, named here: Qt's
# image-format plugins (TIFF, WebP) and libheif's codecs. Up to libheif
# 1.15 (Debian 12) the library holds its codecs; from 1.16 (Debian 13,
# Ubuntu 24.04) they are plugins of their own, which libheif1 only
# recommends: the HEVC decoder to read HEIC and the encoder to write it.
# Each is named with the older library as its alternative, so one package
# fits both.
set(CPACK_PACKAGE_NAME trimlet)
set(CPACK_PACKAGE_VENDOR "Trimlet developers")
set(CPACK_PACKAGE_CONTACT "Trimlet developers <trimlet@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines of the description's body are kept under 80 characters, as
# package managers show it.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Trimlet trims the empty margins off images, in a window that shows what\n"
    "goes and on the command line (trimlet --trim). It reads and writes PNG,\n"
    "JPEG, TIFF, BMP, GIF, HEIC, HEIF and WebP, keeps each file's own format,\n"
    "and never leaves a half-written file behind.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TRIMLET_WEB_BASE_URL}trimlet.html")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(CONCAT CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-image-formats-plugins, "
    "libheif-plugin-libde265 | libheif1 (<< 1.16), libheif-plugin-x265 | libheif1 (<< 1.16)")
# Qt's own texts (the file dialog's, the standard buttons') in the user's
# language, the program's own being built in; and the window native in a
# Wayland session, where without it Qt falls back to X11 through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
include(CPack)
