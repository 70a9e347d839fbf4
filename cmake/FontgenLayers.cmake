# The layers of the product, from the bottom: one static library each, its folders and the layers
# right below it that it links. A library's include directories are its own folders and, through
# the libraries it links, those of the layers below it; files include each other by name
# ("glyphpass.h"), so a file that includes one of a higher layer does not build. The build
# (CMakeLists.txt) and the include check (tests/include_layers.cmake) read this table.
#
#   glyph        coverage functions, drawing one character, sampling and packing its pixels, the
#                pixel size of a font at a DPI
#   charsource   characters from files and the built-in character sets, texts for messages
#   output       files written whole, the source saved with its image, same-file checks, the
#                depfile, the icons' header
#   sourcefonts  the extra source fonts, their source texts, font files and glyph names
#   conversion   the request, the glyph pass, the font model, the missing report, the text sink
#   writers      the type table, the frame every file shares, one folder per type, the request
#                check and the driver
#   preview      the preview's picture and the flash-size pass
#   settings     the settings record and the request it makes
#   forms        the main form and the dialogs
#   cli          the command line (main() apart)
#   app          the main window (main() apart)
set(FONTGEN_LAYERS glyph charsource output sourcefonts conversion writers preview settings
    forms cli app)
# The layers of the core, which the sanitized copy builds too.
set(FONTGEN_CORE_LAYERS glyph charsource output sourcefonts conversion writers preview settings)

set(FONTGEN_LAYER_glyph_DIRS glyph)
set(FONTGEN_LAYER_glyph_LINKS)
set(FONTGEN_LAYER_charsource_DIRS charsource)
set(FONTGEN_LAYER_charsource_LINKS)
set(FONTGEN_LAYER_output_DIRS output)
set(FONTGEN_LAYER_output_LINKS charsource)
set(FONTGEN_LAYER_sourcefonts_DIRS sourcefonts)
set(FONTGEN_LAYER_sourcefonts_LINKS glyph charsource)
set(FONTGEN_LAYER_conversion_DIRS conversion)
set(FONTGEN_LAYER_conversion_LINKS sourcefonts output)
set(FONTGEN_LAYER_writers_DIRS writers writers/internal writers/compact writers/external
    writers/compressed)
set(FONTGEN_LAYER_writers_LINKS conversion)
set(FONTGEN_LAYER_preview_DIRS preview)
set(FONTGEN_LAYER_preview_LINKS writers)
set(FONTGEN_LAYER_settings_DIRS settings)
set(FONTGEN_LAYER_settings_LINKS writers)
set(FONTGEN_LAYER_forms_DIRS forms)
set(FONTGEN_LAYER_forms_LINKS settings preview)
set(FONTGEN_LAYER_cli_DIRS cli)
set(FONTGEN_LAYER_cli_LINKS settings preview)
set(FONTGEN_LAYER_app_DIRS app)
set(FONTGEN_LAYER_app_LINKS forms)

# fontgen_layers_below(<layer> <result>) sets result to every layer below layer: those it links
# and, in turn, theirs.
function(fontgen_layers_below layer result)
    set(below)
    set(todo ${FONTGEN_LAYER_${layer}_LINKS})
    while(todo)
        list(POP_FRONT todo next)
        if(NOT next IN_LIST below)
            list(APPEND below ${next})
            list(APPEND todo ${FONTGEN_LAYER_${next}_LINKS})
        endif()
    endwhile()
    set(${result} ${below} PARENT_SCOPE)
endfunction()
