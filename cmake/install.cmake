# What `cmake --install` puts where: the four programs, their manual pages, the sysop's guide,
# the sample data directory and the loopback telnet service for trying the door. The prefix is
# CMAKE_INSTALL_PREFIX (/usr/local), or `cmake --install <build> --prefix <dir>`.
include(GNUInstallDirs)

foreach(program quillard quillkit upgrade2 upgrade1)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The manual pages name the places of the prefix installed to, so they are made at install time.
install(CODE "set(SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
  set(BINARY_DIR \"${CMAKE_BINARY_DIR}\")
  set(MANDIR \"${CMAKE_INSTALL_MANDIR}\")
  set(DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/install_pages.cmake)
install(FILES ${CMAKE_SOURCE_DIR}/docs/sysop-guide.md ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The sample data directory: the listing, the transfer definitions and the screens. The
# scripts that generate them stay in the source tree.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/sample/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quillard/sample
        PATTERN "*.py" EXCLUDE
        PATTERN "*.txt" EXCLUDE
        PATTERN "__pycache__" EXCLUDE)

# Found by the script beside the installed programs: <prefix>/share/quillard/serve-telnet.
install(PROGRAMS ${CMAKE_SOURCE_DIR}/serve-telnet DESTINATION ${CMAKE_INSTALL_DATADIR}/quillard)
