# The Windows program as a user gets it: resources in the executables, a folder
# that runs anywhere (target keydeck_deploy, build/<preset>/deploy/KeyDeck), its
# zip (keydeck_zip) and a per-user installer built with NSIS (keydeck_installer).
set(windows_dist ${PROJECT_SOURCE_DIR}/dist/windows)

# Icon, manifest (per-monitor DPI, supported versions, no elevation) and version.
foreach(target keydeck keydeck-demo)
    set(KEYDECK_RC_NAME ${target})
    if(target STREQUAL "keydeck")
        set(KEYDECK_RC_DESCRIPTION "KeyDeck keyboard configuration")
    else()
        set(KEYDECK_RC_DESCRIPTION "KeyDeck on a simulated keyboard")
    endif()
    set(KEYDECK_ICON ${windows_dist}/keydeck.ico)
    set(KEYDECK_MANIFEST ${windows_dist}/keydeck.manifest)
    configure_file(${windows_dist}/keydeck.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES
        OBJECT_DEPENDS "${windows_dist}/keydeck.ico;${windows_dist}/keydeck.manifest")
endforeach()
# No console window for the program itself; the demo keeps its console, where
# it writes the reports that reach the simulated keyboard.
set_target_properties(keydeck PROPERTIES WIN32_EXECUTABLE ON)

install(TARGETS keydeck keydeck-demo RUNTIME DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/uires DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/dist/config.xml DESTINATION .)
# Qt: the libraries, the Windows platform plugin and the native style. The
# platform plugin links Qt's OpenGL library (OpenGL itself is loaded only for a
# window that asks for it, which none of KeyDeck's do). PNG, the only image
# format in uires/, is built into Qt's Gui library.
find_package(Qt6 REQUIRED COMPONENTS OpenGL)
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
              $<TARGET_FILE:Qt6::OpenGL>
        DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
# The MinGW runtime that Qt's libraries use, stripped, beside Qt's own DLLs.
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    if(NOT EXISTS "${KEYDECK_QT_MINGW_PREFIX}/bin/${dll}")
        message(FATAL_ERROR "the MinGW runtime ${dll} is missing in ${KEYDECK_QT_MINGW_PREFIX}/bin")
    endif()
    install(FILES ${KEYDECK_QT_MINGW_PREFIX}/bin/${dll} DESTINATION .)
endforeach()

set(KEYDECK_DEPLOY_DIR ${CMAKE_BINARY_DIR}/deploy/KeyDeck)
set(KEYDECK_ZIP ${CMAKE_BINARY_DIR}/deploy/keydeck-${PROJECT_VERSION}-windows-x64.zip)
set(KEYDECK_INSTALLER ${CMAKE_BINARY_DIR}/deploy/keydeck-setup-${PROJECT_VERSION}.exe CACHE INTERNAL "the Windows installer")
add_custom_target(keydeck_deploy
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${KEYDECK_DEPLOY_DIR}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${KEYDECK_DEPLOY_DIR} --strip
            > ${CMAKE_BINARY_DIR}/deploy-install.log
    DEPENDS keydeck keydeck-demo keydeck_resources
    COMMENT "Deploying the Windows program into ${KEYDECK_DEPLOY_DIR}"
    VERBATIM)
add_custom_target(keydeck_zip
    COMMAND ${CMAKE_COMMAND} -E rm -f ${KEYDECK_ZIP}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${KEYDECK_ZIP} --format=zip KeyDeck
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/deploy
    COMMENT "Packing ${KEYDECK_ZIP}"
    VERBATIM)
add_dependencies(keydeck_zip keydeck_deploy)
find_program(KEYDECK_MAKENSIS makensis)
if(KEYDECK_MAKENSIS)
    add_custom_target(keydeck_installer
        COMMAND ${CMAKE_COMMAND} -DDEPLOY_DIR=${KEYDECK_DEPLOY_DIR}
                -DNSI=${windows_dist}/keydeck.nsi -DMAKENSIS=${KEYDECK_MAKENSIS}
                -DVERSION=${PROJECT_VERSION} -DOUTFILE=${KEYDECK_INSTALLER}
                -DWORK_DIR=${CMAKE_BINARY_DIR}/deploy/nsis
                -P ${PROJECT_SOURCE_DIR}/cmake/MakeInstaller.cmake
        COMMENT "Building ${KEYDECK_INSTALLER}"
        VERBATIM)
    add_dependencies(keydeck_installer keydeck_deploy)
endif()
add_custom_target(keydeck_windows_packages)
add_dependencies(keydeck_windows_packages keydeck_zip)
if(TARGET keydeck_installer)
    add_dependencies(keydeck_windows_packages keydeck_installer)
endif()
