# cmake -DUI=in.ui -DOUT_UI=form.ui -DOUT_THEME=theme.h -DNAME=kMainTheme -P SplitLayoutTheme.cmake
#
# Takes the style sheet of a layout's top widget (its theme) out of the .ui
# file: uic compiles the rest, and the window wears the theme, from the header
# written here, before any widget of the layout is made.
foreach(var UI OUT_UI OUT_THEME NAME)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "SplitLayoutTheme.cmake needs -D${var}=...")
    endif()
endforeach()

file(READ "${UI}" text)
string(FIND "${text}" "<widget " top)
if(top LESS 0)
    message(FATAL_ERROR "${UI}: no top widget")
endif()
string(SUBSTRING "${text}" ${top} -1 rest)
# The top widget's own properties come before its first child or layout.
string(SUBSTRING "${rest}" 1 -1 after_top)
string(LENGTH "${after_top}" own_length)
foreach(child "<widget " "<layout ")
    string(FIND "${after_top}" "${child}" at)
    if(at GREATER_EQUAL 0 AND at LESS own_length)
        set(own_length ${at})
    endif()
endforeach()
string(SUBSTRING "${after_top}" 0 ${own_length} own)
set(sheet "")
string(FIND "${own}" "<property name=\"styleSheet\">" start)
if(start GREATER_EQUAL 0)
    string(SUBSTRING "${own}" ${start} -1 property)
    string(FIND "${property}" "</property>" end)
    math(EXPR end "${end} + 11")
    string(SUBSTRING "${property}" 0 ${end} property)
    string(REGEX REPLACE "^<property name=\"styleSheet\"><string[^>]*>(.*)</string></property>$"
           "\\1" sheet "${property}")
    string(REPLACE "${property}" "" text "${text}")
    string(REPLACE "&lt;" "<" sheet "${sheet}")
    string(REPLACE "&gt;" ">" sheet "${sheet}")
    string(REPLACE "&quot;" "\"" sheet "${sheet}")
    string(REPLACE "&apos;" "'" sheet "${sheet}")
    string(REPLACE "&amp;" "&" sheet "${sheet}")
endif()
string(FIND "${sheet}" ")qss\"" clash)
if(clash GREATER_EQUAL 0)
    message(FATAL_ERROR "${UI}: the style sheet holds )qss\"")
endif()

file(WRITE "${OUT_UI}.tmp" "${text}")
file(COPY_FILE "${OUT_UI}.tmp" "${OUT_UI}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT_UI}.tmp")
get_filename_component(source_name "${UI}" NAME)
file(WRITE "${OUT_THEME}.tmp"
"// Generated from ${source_name}: the style sheet of its top widget.
#pragma once

namespace keydeck::layout_themes {
inline constexpr char16_t ${NAME}[] = uR\"qss(${sheet})qss\";
}  // namespace keydeck::layout_themes
")
file(COPY_FILE "${OUT_THEME}.tmp" "${OUT_THEME}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT_THEME}.tmp")
