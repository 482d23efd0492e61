# The delivered master data: the demo enterprise's agents, customers and articles.
set(_anagrafica ${ORDIVO_ASSET_DIR}/Anagrafica.mdb)
add_custom_command(OUTPUT ${_anagrafica}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORDIVO_ASSET_DIR}
  COMMAND ordivo-demo --out ${_anagrafica} --schema ${CMAKE_CURRENT_SOURCE_DIR}/anagrafica.sql
  DEPENDS ordivo-demo ${CMAKE_CURRENT_SOURCE_DIR}/anagrafica.sql
  COMMENT "Building the delivered Anagrafica.mdb")
list(APPEND ORDIVO_ASSET_OUTPUTS ${_anagrafica})
