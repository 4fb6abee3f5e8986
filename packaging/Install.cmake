# Installation and the Debian package: the program to bin/, its schema pack
# and the example workbook to share/tarvel-excel-utility/, the manual page to
# share/man/man1/ and the bash completion to share/bash-completion/completions/
# (where bash-completion looks under /usr, and under /usr/local through
# XDG_DATA_DIRS). Every destination is relative to the prefix, so that
# `cmake --install build --prefix <folder>` and the package lay out the same tree.
include(GNUInstallDirs)
set(TARVEL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})

# The program finds the installed pack from its own folder, whatever the
# prefix chosen at installation time.
file(RELATIVE_PATH tarvel_pack_from_program ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/${PROJECT_NAME}/schemas)
target_compile_definitions(tarvel_app PRIVATE TARVEL_PACK_FROM_PROGRAM="${tarvel_pack_from_program}")

install(TARGETS tarvel-excel-utility RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/schemas/ DESTINATION ${TARVEL_DATA_DIR}/schemas)
install(FILES ${PROJECT_SOURCE_DIR}/examples/plant.xlsx DESTINATION ${TARVEL_DATA_DIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/docs/tarvel-excel-utility.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tarvel-excel-utility.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tarvel-excel-utility)

# `make package`: a Debian package installing under /usr. dpkg-shlibdeps
# declares the runtime dependencies from the libraries the program links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "tarvel-excel-utility maintainers <maintainers@users.noreply.c-seed-b4497bc9.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converts gateway engineering workbooks into configuration files")
set(CPACK_PACKAGE_DESCRIPTION "Reads the engineering workbook (XLSX) of an industrial communication gateway\n\
and writes the gateway's configuration: one JSON document per protocol instance,\n\
built from that protocol's JSON schema and validated against it, the events logs,\n\
the tag engine document, a UCI configuration file and a copy of the workbook.\n\
Ships with a schema pack and an example plant workbook.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
set(CPACK_STRIP_FILES ON)
include(CPack)
