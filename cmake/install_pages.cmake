# Run by `cmake --install` and cpack: the manual pages and the package's copyright file, made for
# the prefix being installed to. The pages are written for /usr/local, the default prefix; a
# package installs under /usr, so its pages must name /usr/share/... where its files are.
# Given: SOURCE_DIR, BINARY_DIR, MANDIR, DOCDIR (relative to the prefix).
file(GLOB pages "${SOURCE_DIR}/docs/man/*.1")
# One directory per destination: installs to two places at once (a test run's prefix and a
# package's staging) must not write each other's pages.
string(MD5 destination "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(made "${BINARY_DIR}/installed-pages/${destination}")
file(MAKE_DIRECTORY "${made}")
set(made_pages "")
foreach(page IN LISTS pages)
  get_filename_component(name "${page}" NAME)
  file(READ "${page}" text)
  # Only the installed places: a PATH of /usr/local/bin:... stays as it is.
  string(REPLACE "/usr/local/share/" "${CMAKE_INSTALL_PREFIX}/share/" text "${text}")
  string(REPLACE "/usr/local/bin/quill" "${CMAKE_INSTALL_PREFIX}/bin/quill" text "${text}")
  string(REPLACE "/usr/local/bin/upgrade" "${CMAKE_INSTALL_PREFIX}/bin/upgrade" text "${text}")
  file(WRITE "${made}/${name}" "${text}")
  list(APPEND made_pages "${made}/${name}")
endforeach()
file(INSTALL ${made_pages} DESTINATION "${CMAKE_INSTALL_PREFIX}/${MANDIR}/man1")

# Debian's machine-readable copyright file, its license text the LICENSE file's after the title
# and the copyright line: one blank before each line, " ." for an empty one.
file(READ "${SOURCE_DIR}/LICENSE" license)
string(REGEX REPLACE "^MIT License\n\nCopyright[^\n]*\n\n" "" license "${license}")
string(REGEX REPLACE "\n+$" "" license "${license}")
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license "${license}")
file(WRITE "${made}/copyright"
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: quillard\n\nFiles: *\n"
     "Copyright: 2026-2027 The Quillard developers\nLicense: Expat\n ${license}\n")
file(INSTALL "${made}/copyright" DESTINATION "${CMAKE_INSTALL_PREFIX}/${DOCDIR}")
