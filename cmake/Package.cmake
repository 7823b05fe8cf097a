# What an installation holds besides the program (desktop entry, icons, AppStream metadata, the
# man page, the licences of Veldra and of what it ships) and the Debian package that `make
# package` builds from it with CPack.
set(pkg_src ${PROJECT_SOURCE_DIR}/packaging)
set(pkg_out ${PROJECT_BINARY_DIR}/packaging)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/veldra)

# The version and the MuPDF source the program was built from are written into the texts.
file(STRINGS ${mupdf_version_file} MUPDF_DEBIAN REGEX "^debian=")
string(REPLACE "debian=" "" MUPDF_DEBIAN "${MUPDF_DEBIAN}")
set(MUPDF_VERSION ${mupdf_upstream})
foreach(text app.veldra.metainfo.xml veldra.1 copyright)
  configure_file(${pkg_src}/${text} ${pkg_out}/${text} @ONLY)
endforeach()

# Debian keeps man pages compressed, without a timestamp, so the package is reproducible.
add_custom_command(
  OUTPUT ${pkg_out}/veldra.1.gz
  COMMAND gzip -9nf -k ${pkg_out}/veldra.1
  DEPENDS ${pkg_out}/veldra.1
  COMMENT "Compressing the man page")
set(pkg_outputs ${pkg_out}/veldra.1.gz)

# PNG icons for desktops that do not draw SVG, when a converter is at hand; the SVG alone is
# enough for the others.
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  foreach(size 16 24 32 48 64 128 256)
    set(png ${pkg_out}/icons/${size}x${size}/app.veldra.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg_out}/icons/${size}x${size}
      COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${pkg_src}/app.veldra.svg -o ${png}
      DEPENDS ${pkg_src}/app.veldra.svg
      COMMENT "Drawing the ${size}px icon")
    list(APPEND pkg_outputs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

# The licences of the npm packages bundled into the interface, when the interface is built.
find_program(NODE node)
if(NODE AND EXISTS ${PROJECT_SOURCE_DIR}/ui/node_modules AND EXISTS ${PROJECT_SOURCE_DIR}/ui/dist)
  add_custom_command(
    OUTPUT ${pkg_out}/interface-packages
    COMMAND ${NODE} ${PROJECT_SOURCE_DIR}/tools/interface_licences.mjs ${PROJECT_SOURCE_DIR}/ui
            ${pkg_out}/interface-packages
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/interface_licences.mjs
            ${PROJECT_SOURCE_DIR}/ui/package-lock.json
    COMMENT "Collecting the interface packages' licences")
  list(APPEND pkg_outputs ${pkg_out}/interface-packages)
  install(FILES ${pkg_out}/interface-packages DESTINATION ${doc_dir}/licenses)
endif()
add_custom_target(desktop_files ALL DEPENDS ${pkg_outputs})

install(FILES ${pkg_src}/app.veldra.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${pkg_src}/app.veldra.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${pkg_out}/app.veldra.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${pkg_out}/veldra.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${pkg_out}/copyright DESTINATION ${doc_dir})
install(FILES ${mupdf_dir}/COPYING DESTINATION ${doc_dir}/licenses RENAME MuPDF-COPYING)
install(FILES ${pkg_src}/licenses/onnxruntime-LICENSE DESTINATION ${doc_dir}/licenses)
set(urw_copyright /usr/share/doc/fonts-urw-base35/copyright)
if(EXISTS ${urw_copyright})
  install(FILES ${urw_copyright} DESTINATION ${doc_dir}/licenses
          RENAME urw-base35-fonts-copyright)
endif()

# The Debian package. Its library dependencies are read from the installed ELF files by
# dpkg-shlibdeps; what the program opens by name at run time (Tesseract's language data) is
# declared by hand. The PDF engine's standard fonts are compiled into the program.
set(VELDRA_PACKAGE_MAINTAINER "Veldra developers <veldra@localhost>"
    CACHE STRING "The Debian package's Maintainer field")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veldra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VELDRA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "find personal data in PDF and DOCX files and write redacted copies")
set(CPACK_PACKAGE_DESCRIPTION
    "Veldra finds personal data in PDF and DOCX contracts (names, companies, addresses,\n\
identifiers and more), lets one person review every finding, and writes a clean\n\
copy from which the approved text is removed and which is checked before it is\n\
kept. Everything runs on this computer.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tesseract-ocr-eng, tesseract-ocr-por, tesseract-ocr-spa")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/package)
include(CPack)
