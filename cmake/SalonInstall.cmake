# Install rules: the libraries of the installed layers, their headers under include/salon/, and the
# package files that let another project write find_package(Salon) and link Salon::framework_net.
include(CMakePackageConfigHelpers)

set(SALON_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Salon)
get_property(salon_targets GLOBAL PROPERTY SALON_INSTALLED_TARGETS)
get_property(salon_folders GLOBAL PROPERTY SALON_INSTALLED_FOLDERS)
list(REMOVE_DUPLICATES salon_folders)

install(TARGETS ${salon_targets} EXPORT SalonTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# A library's headers are those of its folder (a folder may hold several libraries). Headers that
# include Asio are the socket layers' own: Asio is not part of the installed interface.
foreach(folder ${salon_folders})
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    set(public)
    foreach(header ${headers})
        file(STRINGS ${header} asio REGEX "^#include <asio")
        if(NOT asio)
            list(APPEND public ${header})
        endif()
    endforeach()
    install(FILES ${public} DESTINATION ${SALON_INSTALL_INCLUDEDIR}/${folder})
endforeach()
install(EXPORT SalonTargets NAMESPACE Salon:: DESTINATION ${SALON_INSTALL_CMAKEDIR})

# The optional parts the config must find again for a project that links them.
set(SALON_WITH_GL OFF)
if(TARGET platform_gl)
    set(SALON_WITH_GL ON)
endif()
set(SALON_WITH_SDL2 OFF)
if(TARGET platform_audio_sdl)
    set(SALON_WITH_SDL2 ON)
endif()
set(SALON_WITH_MPG123 OFF)
if(MPG123_FOUND)
    set(SALON_WITH_MPG123 ON)
endif()
set(SALON_WITH_FREETYPE OFF)
if(TARGET Freetype::Freetype)
    set(SALON_WITH_FREETYPE ON)
endif()
set(SALON_COMPONENTS ${salon_targets})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/SalonConfig.cmake.in
    ${PROJECT_BINARY_DIR}/SalonConfig.cmake
    INSTALL_DESTINATION ${SALON_INSTALL_CMAKEDIR})
# 0.x: a minor version may change the interfaces, so only the same minor version is compatible.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/SalonConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/SalonConfig.cmake ${PROJECT_BINARY_DIR}/SalonConfigVersion.cmake
    DESTINATION ${SALON_INSTALL_CMAKEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
