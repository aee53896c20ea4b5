# Install rules: the layer libraries, their headers under include/zervacube
# (in the source tree's folders, so includes read as they do in the tree)
# and the package that another CMake project finds with
# find_package(ZervaCube) and links as ZervaCube::<layer>, e.g.
# ZervaCube::zerva_cube. Install from a build without ZERVA_SANITIZE.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZERVA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZervaCube)

get_property(zerva_layer_map GLOBAL PROPERTY ZERVA_LAYER_MAP)
set(zerva_layer_targets)
foreach(entry IN LISTS zerva_layer_map)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 1 layer_target)
  list(APPEND zerva_layer_targets ${layer_target})
  # The headers need C++20 in the programs that include them too.
  target_compile_features(${layer_target} INTERFACE cxx_std_20)
endforeach()
install(TARGETS ${zerva_layer_targets} EXPORT ZervaCubeTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

# Each top folder of a layer, with every header under it.
set(zerva_header_folders)
foreach(layer IN LISTS ZERVA_LAYERS)
  string(REGEX REPLACE "/.*" "" top ${layer})
  list(APPEND zerva_header_folders ${top})
endforeach()
list(REMOVE_DUPLICATES zerva_header_folders)
foreach(folder IN LISTS zerva_header_folders)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zervacube/${folder}
          FILES_MATCHING PATTERN "*.h")
endforeach()

install(EXPORT ZervaCubeTargets NAMESPACE ZervaCube:: DESTINATION ${ZERVA_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZervaCubeConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/ZervaCubeConfig.cmake
                              INSTALL_DESTINATION ${ZERVA_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZervaCubeConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZervaCubeConfig.cmake ${PROJECT_BINARY_DIR}/ZervaCubeConfigVersion.cmake
        DESTINATION ${ZERVA_INSTALL_CMAKEDIR})
