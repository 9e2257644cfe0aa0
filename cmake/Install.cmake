# Installation: the two programs, the sample library each user's own library is seeded from, and
# what a desktop needs to offer the program (entry, icons, AppStream data, manual pages); then a
# Debian package of the same through CPack. Tests, benchmarks and tools are not installed.

set(ORNALUME_APP_ID example.ornalume.VeltOrnalume)
set(ORNALUME_LINUX_DATA ${CMAKE_SOURCE_DIR}/data/linux)
set(ORNALUME_GENERATED ${CMAKE_BINARY_DIR}/install-data)

# The entry's MIME types come from the reader's own table of picture types.
add_custom_command(OUTPUT ${ORNALUME_GENERATED}/${ORNALUME_APP_ID}.desktop
  COMMAND make_desktop_entry ${ORNALUME_LINUX_DATA}/${ORNALUME_APP_ID}.desktop.in
          ${ORNALUME_GENERATED}/${ORNALUME_APP_ID}.desktop
  DEPENDS make_desktop_entry ${ORNALUME_LINUX_DATA}/${ORNALUME_APP_ID}.desktop.in
  COMMENT "Writing the desktop entry")
configure_file(${ORNALUME_LINUX_DATA}/${ORNALUME_APP_ID}.metainfo.xml.in
  ${ORNALUME_GENERATED}/${ORNALUME_APP_ID}.metainfo.xml @ONLY)
set(ORNALUME_MAN_PAGES)
foreach(page ornalume.1 ornalume-cli.1)
  configure_file(${ORNALUME_LINUX_DATA}/${page} ${ORNALUME_GENERATED}/man/${page} @ONLY)
  add_custom_command(OUTPUT ${ORNALUME_GENERATED}/man/${page}.gz
    COMMAND gzip -9nkf ${ORNALUME_GENERATED}/man/${page}
    DEPENDS ${ORNALUME_GENERATED}/man/${page} ${ORNALUME_LINUX_DATA}/${page}
    COMMENT "Compressing the manual page ${page}")
  list(APPEND ORNALUME_MAN_PAGES ${ORNALUME_GENERATED}/man/${page}.gz)
endforeach()
add_custom_target(ornalume_install_data ALL
  DEPENDS ${ORNALUME_GENERATED}/${ORNALUME_APP_ID}.desktop ${ORNALUME_MAN_PAGES})

install(TARGETS ornalume ornalume-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The modules the engine loads on demand (metafile renderer, HEIF reader, AVIF and JPEG XL
# encoders, wastebasket helper), where it looks for them: beside the programs.
foreach(module ornalume_metafile ornalume_heif ornalume_avif ornalume_jxl ornalume_trash)
  if(TARGET ${module})
    install(TARGETS ${module} LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/Skin ${CMAKE_SOURCE_DIR}/data/Logo
  DESTINATION ${CMAKE_INSTALL_DATADIR}/veltornalume PATTERN ".gitkeep" EXCLUDE)
# The windows' translations, where an installed program looks for them: in its data folder.
install(FILES ${ORNALUME_QM_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/veltornalume/translations)
install(FILES ${ORNALUME_GENERATED}/${ORNALUME_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ORNALUME_GENERATED}/${ORNALUME_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${ORNALUME_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltornalume)
set(CPACK_PACKAGE_VENDOR "The VeltOrnalume developers")
set(CPACK_PACKAGE_CONTACT "The VeltOrnalume developers <maintainers@ornalume.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "decorate photos in batches with frames and logos")
set(CPACK_PACKAGE_DESCRIPTION "VeltOrnalume gives digital photographs a frame from a frame library,
a logo and a rotation, shows the result in a live preview and exports the
whole list in one run as JPEG, BMP, PNG, WebP, AVIF, TIFF or JPEG XL files.
ornalume-cli drives the same engine without a display.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://ornalume.example/)
# The shared libraries the binaries link, with the versions they need, as dpkg-shlibdeps finds
# them; the fonts are what the Chinese windows and the metafile renderer draw with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-zenhei | fonts-noto-cjk, fonts-urw-base35")
include(CPack)
