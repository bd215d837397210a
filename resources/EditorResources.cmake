# The editor's pictures and typefaces, compiled into the program: the target
# zelvane_editor_resources (header ZelvEditorData.h, namespace ZelvEditorData), read through
# ui/ZelvArt and ui/ZelvLookAndFeel.
#  - Pictures: each line "name scales" of images/art/art.txt renders images/art/<name>.svg with
#    rsvg-convert to <name>.png at its own size and, with "2x", to <name>.2x.png at twice it.
#    Text in the pictures is set in the program's own typefaces (a fontconfig file that knows
#    only them), never in whatever fonts the machine has.
#  - Typefaces: the TrueType files of the npm font packages (installed into the build tree by
#    tools/setup.sh) and Debian's Open Sans for the clean face.

find_program(ZELV_RSVG_CONVERT rsvg-convert REQUIRED)

set(ZELVANE_NPM_DIR ${PROJECT_BINARY_DIR}/npm CACHE PATH "Where tools/setup.sh installed the npm packages")
if(NOT EXISTS ${ZELVANE_NPM_DIR}/node_modules AND EXISTS ${PROJECT_SOURCE_DIR}/build/npm/node_modules)
    set(ZELVANE_NPM_DIR ${PROJECT_SOURCE_DIR}/build/npm)
endif()
set(ZELV_NPM_FONTS ${ZELVANE_NPM_DIR}/node_modules/@expo-google-fonts)

set(ZELV_EDITOR_DIR ${CMAKE_CURRENT_BINARY_DIR}/editor)
set(ZELV_ART_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/images/art)
file(MAKE_DIRECTORY ${ZELV_EDITOR_DIR})

# The typefaces, under the names the program knows them by.
set(ZELV_TYPEFACES
    "typeface_voltaire.ttf|${ZELV_NPM_FONTS}/voltaire/Voltaire_400Regular.ttf"
    "typeface_cuprum.ttf|${ZELV_NPM_FONTS}/cuprum/400Regular/Cuprum_400Regular.ttf"
    "typeface_vt323.ttf|${ZELV_NPM_FONTS}/vt323/400Regular/VT323_400Regular.ttf"
    "typeface_roboto_slab_bold.ttf|${ZELV_NPM_FONTS}/roboto-slab/700Bold/RobotoSlab_700Bold.ttf"
    "typeface_clean.ttf|/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf")

set(ZELV_EDITOR_FILES ${ZELV_ART_SOURCE}/art.txt)
set(ZELV_FONT_DIRS)
foreach(entry IN LISTS ZELV_TYPEFACES)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 source)
    if(NOT EXISTS ${source})
        message(FATAL_ERROR "The typeface ${source} is missing: run tools/setup.sh first.")
    endif()
    get_filename_component(dir ${source} DIRECTORY)
    list(APPEND ZELV_FONT_DIRS "<dir>${dir}</dir>")
    add_custom_command(OUTPUT ${ZELV_EDITOR_DIR}/${name}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${ZELV_EDITOR_DIR}/${name}
        DEPENDS ${source}
        VERBATIM)
    list(APPEND ZELV_EDITOR_FILES ${ZELV_EDITOR_DIR}/${name})
endforeach()

# Only the program's typefaces, for the text inside the pictures.
list(JOIN ZELV_FONT_DIRS "\n    " ZELV_FONT_DIR_LINES)
set(ZELV_ART_FONTCONFIG ${ZELV_EDITOR_DIR}/fonts.conf)
file(CONFIGURE OUTPUT ${ZELV_ART_FONTCONFIG} CONTENT
"<?xml version=\"1.0\"?>
<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">
<fontconfig>
    ${ZELV_FONT_DIR_LINES}
    <cachedir>${ZELV_EDITOR_DIR}/fontcache</cachedir>
</fontconfig>
" @ONLY)

file(STRINGS ${ZELV_ART_SOURCE}/art.txt art_lines REGEX "^[a-z0-9_]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZELV_ART_SOURCE}/art.txt)
foreach(line IN LISTS art_lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(GET fields 0 name)
    set(svg ${ZELV_ART_SOURCE}/${name}.svg)
    if(NOT EXISTS ${svg})
        message(FATAL_ERROR "images/art/art.txt lists ${name}, but there is no ${svg}")
    endif()
    set(outputs ${ZELV_EDITOR_DIR}/${name}.png)
    set(commands COMMAND ${CMAKE_COMMAND} -E env FONTCONFIG_FILE=${ZELV_ART_FONTCONFIG}
        ${ZELV_RSVG_CONVERT} --format=png -o ${ZELV_EDITOR_DIR}/${name}.png ${svg})
    if("2x" IN_LIST fields)
        list(APPEND outputs ${ZELV_EDITOR_DIR}/${name}.2x.png)
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E env FONTCONFIG_FILE=${ZELV_ART_FONTCONFIG}
            ${ZELV_RSVG_CONVERT} --format=png --zoom=2 -o ${ZELV_EDITOR_DIR}/${name}.2x.png ${svg})
    endif()
    add_custom_command(OUTPUT ${outputs} ${commands}
        DEPENDS ${svg} ${ZELV_ART_FONTCONFIG} ${ZELV_EDITOR_DIR}/typeface_voltaire.ttf
        COMMENT "Rendering ${name}"
        VERBATIM)
    list(APPEND ZELV_EDITOR_FILES ${outputs})
endforeach()

# juce_add_binary_data wants its inputs to exist when the build is configured: empty
# stand-ins until the first build writes them.
foreach(f IN LISTS ZELV_EDITOR_FILES)
    if(NOT EXISTS ${f})
        file(WRITE ${f} "")
    endif()
endforeach()

juce_add_binary_data(zelvane_editor_resources
    NAMESPACE ZelvEditorData
    HEADER_NAME ZelvEditorData.h
    SOURCES ${ZELV_EDITOR_FILES})

# JUCE's binary-data step only watches its list of inputs; make it follow their contents too.
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_zelvane_editor_resources/JuceLibraryCode/BinaryData1.cpp
    APPEND DEPENDS ${ZELV_EDITOR_FILES})
