# The order-package template: an empty package database made from SQL, packed into VazUzorov.cab.
set(_vaz_dir ${CMAKE_CURRENT_BINARY_DIR}/vazuzorov)
set(_vaz_mdb ${_vaz_dir}/VazUzorov.mdb)
set(_vaz_cab ${ORDIVO_ASSET_DIR}/VazUzorov.cab)
add_custom_command(OUTPUT ${_vaz_cab}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_vaz_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_vaz_dir} ${ORDIVO_ASSET_DIR}
  COMMAND ordivo-mkdb ${_vaz_mdb} ${CMAKE_CURRENT_SOURCE_DIR}/vazuzorov.sql
  COMMAND ordivo-cab create ${_vaz_cab} ${_vaz_mdb}
  DEPENDS ordivo-mkdb ordivo-cab cabread cabwrite ${CMAKE_CURRENT_SOURCE_DIR}/vazuzorov.sql
  COMMENT "Building the order-package template VazUzorov.cab")
list(APPEND ORDIVO_ASSET_OUTPUTS ${_vaz_cab})
