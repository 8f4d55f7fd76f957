find_package(Threads REQUIRED)

# pugixml: Debian's package natively; for Windows it is compiled from Debian's
# source package, which tools/fetch-mingw-deps.sh unpacks into the build tree.
if(CMAKE_CROSSCOMPILING AND WIN32)
    set(KEYDECK_PUGIXML_SOURCE_DIR "" CACHE PATH "pugixml source tree for the Windows build")
    if(NOT EXISTS "${KEYDECK_PUGIXML_SOURCE_DIR}/src/pugixml.cpp")
        message(FATAL_ERROR "KEYDECK_PUGIXML_SOURCE_DIR must point at pugixml's sources "
                            "(tools/fetch-mingw-deps.sh prepares them)")
    endif()
    add_library(pugixml_static STATIC ${KEYDECK_PUGIXML_SOURCE_DIR}/src/pugixml.cpp)
    target_include_directories(pugixml_static SYSTEM PUBLIC ${KEYDECK_PUGIXML_SOURCE_DIR}/src)
    add_library(pugixml::pugixml ALIAS pugixml_static)
else()
    find_package(pugixml REQUIRED)
endif()

if(KEYDECK_PLATFORM STREQUAL "linux")
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(UDEV REQUIRED IMPORTED_TARGET libudev)
    pkg_check_modules(EVDEV REQUIRED IMPORTED_TARGET libevdev)
    # The X11 watcher of the window in front keeps its own connection.
    pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
endif()

if(KEYDECK_BUILD_TESTS)
    if(CMAKE_CROSSCOMPILING AND WIN32)
        # Debian ships GoogleTest's sources; build them with the cross compiler.
        set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
        set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
        add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    else()
        find_package(GTest REQUIRED)
    endif()
    include(GoogleTest)
endif()
if(KEYDECK_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()

# The GUI needs Qt 6 Widgets (uic compiles the layouts); the tests add QtTest.
# For Windows, Qt comes from tools/build-qt-mingw.sh, which prints the prefix
# to give as KEYDECK_QT_MINGW_PREFIX.
set(KEYDECK_GUI OFF)
if(CMAKE_CROSSCOMPILING AND WIN32)
    set(KEYDECK_QT_MINGW_PREFIX "" CACHE PATH "Qt for MinGW-w64 (tools/build-qt-mingw.sh)")
    if(KEYDECK_QT_MINGW_PREFIX)
        list(APPEND CMAKE_FIND_ROOT_PATH ${KEYDECK_QT_MINGW_PREFIX})
        list(APPEND CMAKE_PREFIX_PATH ${KEYDECK_QT_MINGW_PREFIX})
        # The build runs Debian's own moc, uic and rcc.
        file(GLOB host_info /usr/lib/*/cmake/Qt6HostInfo)
        list(GET host_info 0 host_info)
        get_filename_component(host_cmake ${host_info} DIRECTORY)
        set(QT_HOST_PATH /usr CACHE PATH "")
        set(QT_HOST_PATH_CMAKE_DIR ${host_cmake} CACHE PATH "")
    endif()
endif()
if(NOT KEYDECK_BUILD_GUI STREQUAL "OFF")
    find_package(Qt6 6.2 QUIET COMPONENTS Widgets OPTIONAL_COMPONENTS Test)
    if(Qt6_FOUND AND TARGET Qt6::uic)
        set(KEYDECK_GUI ON)
    elseif(KEYDECK_BUILD_GUI STREQUAL "ON")
        message(FATAL_ERROR "KEYDECK_BUILD_GUI=ON but Qt 6 (Widgets, uic) was not found")
    else()
        message(STATUS "Qt 6 not found: building the core without the GUI")
    endif()
endif()
