# A static library holding JUCE's modules, so that they are compiled once and every
# target links the same objects. The modules' include paths and definitions are
# re-exported to the library's users; the module sources themselves are not.

set(ZELV_JUCE_MODULES
    juce::juce_core juce::juce_events juce::juce_data_structures
    juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
    juce::juce_audio_basics juce::juce_audio_devices juce::juce_audio_formats
    juce::juce_audio_processors juce::juce_audio_utils juce::juce_dsp)

# Settings shared by every build of the modules.
set(ZELV_JUCE_DEFINITIONS
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_JACK=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_MODAL_LOOPS_PERMITTED=0
    JucePlugin_Name="Zelvane"
    JucePlugin_Build_Standalone=1)

# zelv_add_juce_modules_library(name [DEFINITIONS extra...])
function(zelv_add_juce_modules_library name)
    cmake_parse_arguments(ARG "" "" "DEFINITIONS" ${ARGN})
    add_library(${name} STATIC)
    target_link_libraries(${name}
        PRIVATE ${ZELV_JUCE_MODULES} juce::juce_recommended_config_flags
        PUBLIC juce::pkgconfig_JUCE_CURL_LINUX_DEPS juce::pkgconfig_JUCE_IMG_LINUX_DEPS
               PkgConfig::ZELV_CODECS)
    target_compile_definitions(${name} PRIVATE ${ZELV_JUCE_DEFINITIONS} ${ARG_DEFINITIONS})
    target_include_directories(${name} SYSTEM INTERFACE
        $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} INTERFACE
        $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    set_target_properties(${name} PROPERTIES
        JUCE_NEEDS_CURL TRUE
        JUCE_PRODUCT_NAME "Zelvane")
endfunction()
