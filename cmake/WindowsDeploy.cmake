# Puts beside finnwick.exe what it needs to run on a Windows machine that has none of it, as
# windeployqt does: the Qt plugins the program loads (platform, image formats, style) and
# every DLL that the program and those plugins import, followed through the DLLs' own imports,
# from the folders given. What none of them holds is Windows' own (kernel32 and the like).
# Script mode:
#   cmake -DEXE=<finnwick.exe> -DQT_PLUGINS=<Qt's plugins folder> -DSEARCH="<dir>|<dir>"
#         -DOBJDUMP=<x86_64-w64-mingw32-objdump> -P WindowsDeploy.cmake
cmake_minimum_required(VERSION 3.25)
foreach(v EXE QT_PLUGINS SEARCH OBJDUMP)
    if(NOT ${v})
        message(FATAL_ERROR "WindowsDeploy.cmake needs -D${v}=...")
    endif()
endforeach()
get_filename_component(dest ${EXE} DIRECTORY)

# Plugins by folder, as Qt looks for them beside the program.
set(plugins
    platforms/qwindows.dll
    imageformats/qjpeg.dll imageformats/qgif.dll imageformats/qico.dll
    styles/qwindowsvistastyle.dll)
set(modules)
foreach(plugin ${plugins})
    if(NOT EXISTS ${QT_PLUGINS}/${plugin})
        message(FATAL_ERROR "Qt plugin missing: ${QT_PLUGINS}/${plugin}")
    endif()
    get_filename_component(folder ${plugin} DIRECTORY)
    file(COPY ${QT_PLUGINS}/${plugin} DESTINATION ${dest}/${folder})
    list(APPEND modules ${dest}/${plugin})
endforeach()

# The DLLs the search folders hold, by lower-case name: PE imports name them in any case,
# and this file system is case-sensitive.
string(REPLACE "|" ";" SEARCH "${SEARCH}")
foreach(dir ${SEARCH})
    file(GLOB dlls ${dir}/*.dll)
    foreach(dll ${dlls})
        get_filename_component(name ${dll} NAME)
        string(TOLOWER ${name} key)
        if(NOT DEFINED at_${key})
            set(at_${key} ${dll})
        endif()
    endforeach()
endforeach()

# Breadth first through the imports of the program, the plugins and every DLL copied.
set(queue ${EXE} ${modules})
set(copied)
set(system)
while(queue)
    list(POP_FRONT queue file)
    execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "objdump could not read ${file}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
    foreach(import ${imports})
        string(REGEX REPLACE "^DLL Name: " "" name "${import}")
        string(STRIP "${name}" name)
        string(TOLOWER "${name}" key)
        if(DEFINED at_${key})
            if(NOT key IN_LIST copied)
                list(APPEND copied ${key})
                file(COPY ${at_${key}} DESTINATION ${dest})
                list(APPEND queue ${at_${key}})
            endif()
        elseif(NOT key IN_LIST system)
            list(APPEND system ${key})
        endif()
    endforeach()
endwhile()
list(LENGTH copied count)
list(SORT copied)
list(SORT system)
string(REPLACE ";" " " copied "${copied}")
string(REPLACE ";" " " system "${system}")
message(STATUS "Deployed ${count} DLLs: ${copied}; from Windows: ${system}")
