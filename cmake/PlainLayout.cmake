# cmake -DUI=form.ui -DOUT_UI=plain.ui -P PlainLayout.cmake
#
# The same layout with each of the program's widget kinds made as the Qt class
# it extends, for a yardstick program that has none of them.
foreach(var UI OUT_UI)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "PlainLayout.cmake needs -D${var}=...")
    endif()
endforeach()
file(READ "${UI}" text)
string(REGEX MATCHALL "<customwidget><class>[^<]*</class><extends>[^<]*</extends>" kinds "${text}")
foreach(kind IN LISTS kinds)
    string(REGEX REPLACE "^<customwidget><class>([^<]*)</class>.*$" "\\1" class "${kind}")
    string(REGEX REPLACE "^.*<extends>([^<]*)</extends>$" "\\1" base "${kind}")
    string(REPLACE "class=\"${class}\"" "class=\"${base}\"" text "${text}")
endforeach()
string(REGEX REPLACE "<customwidgets>.*</customwidgets>" "" text "${text}")
file(WRITE "${OUT_UI}.tmp" "${text}")
file(COPY_FILE "${OUT_UI}.tmp" "${OUT_UI}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT_UI}.tmp")
