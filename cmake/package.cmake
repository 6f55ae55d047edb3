# The Debian package of what `cmake --install` puts in place, built by `cpack -G DEB` in a build
# directory: quillard_<version>_<arch>.deb, installed under /usr. Nothing of it is a data
# directory or a conffile, so removing it leaves nothing behind.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillard)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Quillard developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "BBS listing door with its sysop tool and converters")
set(CPACK_PACKAGE_DESCRIPTION
    "quillard is a BBS door: callers page through, add, edit, view, search, nuke
and download a shared listing of BBSes. quillkit is the sysop's offline tool
(text listings, search files, renumbering, imports, colours); upgrade2 and
upgrade1 convert the listings of the 2.0 and 1.x doors.

The package holds the programs, their manual pages, the sysop's guide, a
sample data directory in /usr/share/quillard/sample and serve-telnet, which
serves the door on a loopback port to try it with a telnet client.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C and C++ run-time libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The door's downloads: Zmodem by sz and archives by zip, as the sample's QUILLARD.XFR names them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "lrzsz, zip")
# serve-telnet is a Python script, used only to try the door.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3")
set(CPACK_STRIP_FILES ON)
include(CPack)
