add_library(keydeck_warnings INTERFACE)
if(MSVC)
    target_compile_options(keydeck_warnings INTERFACE /W4)
else()
    target_compile_options(keydeck_warnings INTERFACE -Wall -Wextra -Wpedantic)
endif()
# GCC 12 sees overlapping copies inside std::string's own code once it is
# optimised (GCC bug 105329), which -Werror would make fatal.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(keydeck_warnings INTERFACE -Wno-restrict)
endif()
# In a batched build every source is an included file to gcc, which then takes
# a class of one file with members of that file's own unnamed namespace for a
# header's fault.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND (CMAKE_UNITY_BUILD OR KEYDECK_UNITY_TESTS))
    target_compile_options(keydeck_warnings INTERFACE -Wno-subobject-linkage)
endif()
option(KEYDECK_WERROR "Treat warnings as errors" OFF)
if(KEYDECK_WERROR AND NOT MSVC)
    target_compile_options(keydeck_warnings INTERFACE -Werror)
endif()

set(KEYDECK_SANITIZE "" CACHE STRING "Sanitizers: address,undefined or thread")
if(KEYDECK_SANITIZE)
    add_compile_options(-fsanitize=${KEYDECK_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${KEYDECK_SANITIZE})
endif()
