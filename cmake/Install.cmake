# Installing like a desktop program (both programs, the menu entry, the icon, the man pages and the
# CMake module for firmware builds) and packaging the result as a .deb with CPack.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Where find_package(QuorvaFontgen) looks: <prefix>/lib/cmake/QuorvaFontgen. The module only runs a
# host program, so it is the same for every architecture and not put in a multiarch folder.
set(FONTGEN_CMAKE_DIR lib/cmake/QuorvaFontgen)

set_target_properties(quorva-fontgen-cli PROPERTIES EXPORT_NAME cli)
install(TARGETS quorva-fontgen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quorva-fontgen-cli EXPORT QuorvaFontgenTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The menu entry, and the logo as its icon in the size folder of the hicolor theme that the
# picture's own size names (read from the PNG header, so a redrawn logo lands in the right place).
install(FILES resources/linux/quorva-fontgen.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
file(READ resources/pic/logo.png FONTGEN_LOGO_HEADER OFFSET 16 LIMIT 8 HEX)
string(SUBSTRING "${FONTGEN_LOGO_HEADER}" 0 8 FONTGEN_LOGO_WIDTH)
string(SUBSTRING "${FONTGEN_LOGO_HEADER}" 8 8 FONTGEN_LOGO_HEIGHT)
math(EXPR FONTGEN_LOGO_WIDTH "0x${FONTGEN_LOGO_WIDTH}")
math(EXPR FONTGEN_LOGO_HEIGHT "0x${FONTGEN_LOGO_HEIGHT}")
install(FILES resources/pic/logo.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${FONTGEN_LOGO_WIDTH}x${FONTGEN_LOGO_HEIGHT}/apps
    RENAME quorva-fontgen.png)

# The command line's man page is made from its --help at build time, so it lists every option the
# program has; the window's page is written by hand, its version filled in here. Both are
# installed compressed, as Debian's policy wants man pages.
set(FONTGEN_CLI_MANPAGE ${CMAKE_CURRENT_BINARY_DIR}/quorva-fontgen-cli.1)
set(FONTGEN_MANPAGE ${CMAKE_CURRENT_BINARY_DIR}/quorva-fontgen.1)
configure_file(resources/linux/quorva-fontgen.1 ${FONTGEN_MANPAGE} @ONLY)
add_custom_command(OUTPUT ${FONTGEN_CLI_MANPAGE}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:quorva-fontgen-cli>
        -DOUTPUT=${FONTGEN_CLI_MANPAGE}
        "-DSUMMARY=write the C source of a bitmap font for the Quorva embedded GUI library"
        -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/HelpToMan.cmake
    DEPENDS quorva-fontgen-cli ${CMAKE_CURRENT_SOURCE_DIR}/cmake/HelpToMan.cmake
    COMMENT "Writing the man page of quorva-fontgen-cli from its --help"
    VERBATIM)

# The package's changelog, at the package's version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_CONTACT "Quorva font generator developers <maintainers@users.noreply.c-seed-0ca147c5.example>")
set(FONTGEN_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian)
configure_file(resources/linux/changelog.Debian.in ${FONTGEN_CHANGELOG} @ONLY)

set(FONTGEN_COMPRESSED "")
foreach(file ${FONTGEN_CLI_MANPAGE} ${FONTGEN_MANPAGE} ${FONTGEN_CHANGELOG})
    add_custom_command(OUTPUT ${file}.gz
        COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${file}.gz
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/Gzip.cmake
        DEPENDS ${file} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/Gzip.cmake
        VERBATIM)
    list(APPEND FONTGEN_COMPRESSED ${file}.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${FONTGEN_COMPRESSED})
install(FILES ${FONTGEN_CLI_MANPAGE}.gz ${FONTGEN_MANPAGE}.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# What Debian wants in /usr/share/doc/<package>: the copyright with the licence (LICENSE, whole)
# and the changelog.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE FONTGEN_LICENSE_TEXT)
string(STRIP "${FONTGEN_LICENSE_TEXT}" FONTGEN_LICENSE_TEXT)
set(FONTGEN_COPYRIGHT ${CMAKE_CURRENT_BINARY_DIR}/copyright)
configure_file(resources/linux/copyright ${FONTGEN_COPYRIGHT} @ONLY)
install(FILES ${FONTGEN_COPYRIGHT} ${FONTGEN_CHANGELOG}.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES resources/linux/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quorva-fontgen)

# The CMake module: the imported program QuorvaFontgen::cli and quorva_add_font().
configure_package_config_file(cmake/QuorvaFontgenConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/QuorvaFontgenConfig.cmake
    INSTALL_DESTINATION ${FONTGEN_CMAKE_DIR})
# ARCH_INDEPENDENT: a firmware project for a 32-bit target uses the same 64-bit host program.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/QuorvaFontgenConfigVersion.cmake
    COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(EXPORT QuorvaFontgenTargets NAMESPACE QuorvaFontgen:: DESTINATION ${FONTGEN_CMAKE_DIR})
install(FILES
    ${CMAKE_CURRENT_BINARY_DIR}/QuorvaFontgenConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/QuorvaFontgenConfigVersion.cmake
    cmake/QuorvaFontgenFunctions.cmake
    cmake/QuorvaFontgenInputs.cmake
    DESTINATION ${FONTGEN_CMAKE_DIR})

# cpack -G DEB (from the build folder). Debian's dpkg-shlibdeps computes the dependencies; the
# converter draws with the desktop's fonts, so a CJK font is recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorva-fontgen)
set(CPACK_PACKAGE_VENDOR "Quorva font generator developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "bitmap font generator for the Quorva embedded GUI library")
set(CPACK_PACKAGE_DESCRIPTION "Firmware developers use this tool to give the screen of an embedded device
the text it shows: it draws the characters the firmware needs with a desktop
font, packs the pixels at 1, 2 or 4 bits per pixel and writes the complete C
source of a proportional bitmap font for the Quorva GUI library, kept in the
microcontroller's flash or in an image for an external flash chip.

The package holds the window (quorva-fontgen), the command line
(quorva-fontgen-cli) and a CMake module whose quorva_add_font() makes the
fonts again inside a firmware build, from the firmware's own strings.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wqy-microhei)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
