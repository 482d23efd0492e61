# Installation layout and the Debian package (`make package`).
#   /usr/bin                          the program and the tools for support staff
#   /usr/lib/<triplet>/ordivo         the project's shared libraries (private: found through RUNPATH)
#   /usr/share/ordivo                 the assets a new data folder is filled from
# The programs find the assets as ../share/ordivo beside their bin/ folder, as in the build tree.
include(GNUInstallDirs)
# The package installs under /usr whatever prefix this tree was configured with.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(ORDIVO_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/ordivo)
set(ORDIVO_APP_ID it.ordivo.Ordivo)

# Executables reach the private folder relative to themselves, so an unpacked tree runs too.
file(RELATIVE_PATH _bin_to_lib /${CMAKE_INSTALL_BINDIR} /${ORDIVO_PRIVATE_LIBDIR})
foreach(prog ordivo ordivo-cab ordivo-demo ordivo-mdb2sqlite)
  if(TARGET ${prog})
    set_target_properties(${prog} PROPERTIES INSTALL_RPATH "$ORIGIN/${_bin_to_lib}")
    install(TARGETS ${prog} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# Cabinet loads cabread and cabwrite from its own folder; none of them needs a search path.
foreach(lib veneer cabinet cabread cabwrite)
  if(TARGET ${lib})
    set_target_properties(${lib} PROPERTIES INSTALL_RPATH "")
    install(TARGETS ${lib} LIBRARY DESTINATION ${ORDIVO_PRIVATE_LIBDIR} NAMELINK_SKIP)
  endif()
endforeach()

install(DIRECTORY ${ORDIVO_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ordivo)
# ordivo-demo reads the schemas it fills beside the assets once installed.
install(FILES ${PROJECT_SOURCE_DIR}/assets/anagrafica.sql ${PROJECT_SOURCE_DIR}/assets/ordini.sql
        DESTINATION ${CMAKE_INSTALL_DATADIR}/ordivo/sql)

set(_pkg ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${_pkg}/${ORDIVO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_pkg}/${ORDIVO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_pkg}/${ORDIVO_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Debian wants manual pages and the changelog compressed with gzip -9n (no name, no time stamp).
set(_gz ${CMAKE_BINARY_DIR}/packaging)
set(_gz_outputs)
function(ordivo_gzip source target)
  add_custom_command(OUTPUT ${_gz}/${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_gz}
    COMMAND gzip -9nc ${source} > ${_gz}/${target}
    DEPENDS ${source} VERBATIM)
  set(_gz_outputs ${_gz_outputs} ${_gz}/${target} PARENT_SCOPE)
endfunction()
foreach(page ordivo ordivo-cab ordivo-demo ordivo-mdb2sqlite)
  ordivo_gzip(${_pkg}/man/${page}.1 ${page}.1.gz)
  install(FILES ${_gz}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
ordivo_gzip(${_pkg}/changelog changelog.gz)
install(FILES ${_gz}/changelog.gz ${_pkg}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ordivo)
install(FILES ${_pkg}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ordivo)
add_custom_target(ordivo_packaging_files ALL DEPENDS ${_gz_outputs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ordivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Ordivo developers <sviluppo@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://ordivo.example.org")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "order entry for travelling sales agents")
# CPack puts the summary first and indents these lines; an empty line separates paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Ordivo is the program a clothing maker's travelling sales agents carry on
their laptops. An agent picks a customer, types an order of articles,
colours and quantities per size, prints it for the customer to sign, keeps
the archive of orders with their sending state, looks at sales statistics
and exchanges data with the head office over FTP.

It speaks Italian and English. The package also holds ordivo-cab, which
looks into and makes the cabinet files the program exchanges, and the
demo data generator used for training.")
# Dependencies come from the libraries the programs link (dpkg-shlibdeps), private ones excluded.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS /usr/${ORDIVO_PRIVATE_LIBDIR})
# Not linked, only called: the mail program for "PDF", and Qt's own translations of its dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
