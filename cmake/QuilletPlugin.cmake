# The plug-in: one static library of shared code ("Quillet") that every
# format, the tests and the benchmarks link.

set(QUILLET_LV2_URI "https://voth6.example/plugins/quillet")

set(QUILLET_FORMATS VST3 LV2 Standalone)
if(APPLE)
    set(QUILLET_FORMATS AU VST3)
endif()

juce_add_plugin(Quillet
    PRODUCT_NAME "VOTH6 Quillet"
    COMPANY_NAME "VOTH6"
    BUNDLE_ID "com.voth6.quillet"
    PLUGIN_MANUFACTURER_CODE Vth6
    PLUGIN_CODE Qlt1
    FORMATS ${QUILLET_FORMATS}
    AU_EXPORT_PREFIX VOTH6_QuilletAU
    LV2URI "${QUILLET_LV2_URI}"
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    NEEDS_WEB_BROWSER FALSE
    NEEDS_CURL FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_compile_definitions(Quillet
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JucePlugin_LV2URI="${QUILLET_LV2_URI}")

target_link_libraries(Quillet
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_gui_basics
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

target_include_directories(Quillet PUBLIC ${CMAKE_SOURCE_DIR})

# Links a tool or test against the plug-in's shared code with the same
# include paths and definitions the plug-in itself compiles with.
function(quillet_link_shared_code target)
    target_link_libraries(${target} PRIVATE Quillet)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Quillet,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:Quillet,COMPILE_DEFINITIONS>)
endfunction()
