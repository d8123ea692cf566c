# `make deb`: a Debian package made with CPack from the install rules of PaktonInstall.
# Its dependencies are computed from the programs (dpkg-shlibdeps); its postinst makes the
# themes folder all users share.

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "velmora-pakton")
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "Velmora Pakton maintainers <pakton@velmora.example>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "password-protected self-extracting packages")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Velmora Pakton turns files and a few texts into one password-protected,
self-extracting package: a small extractor program followed by the encrypted
files. The recipient needs nothing but the package and one of its passwords.
Packages can have any number of passwords, come in series with one password
each, and can be answered with a reply package under the same passwords.
.
This package holds the programs that make packages and design their themes,
the extractor as Pakton_Viewer, which opens packages in the viewer form
(.qlvp), and the shipped themes.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.velmora.example/pakton")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opening folders and mail, and the user's documents folder.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, xdg-user-dirs")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_BINARY_DIR}/debian/postinst")
# Takes the file managers' menu entry out when the package is removed.
list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_BINARY_DIR}/debian/prerm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
