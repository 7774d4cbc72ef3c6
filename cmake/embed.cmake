# Embeds data files in the program as constant text, for every build including the cross build:
# only CMake itself runs, at build time, so no extra tool is needed on the build machine.
#
# tolvane_embed(<target> <file> <symbol> [NAMESPACE <namespace>])
#   Adds to <target> a generated source that defines
#     extern const std::string_view <namespace>::<symbol>;
#   holding the bytes of <file> (relative to the current source folder), constant-initialised so it
#   may be read at any time, even from other objects' start-up code. The source is made again
#   whenever the file changes. Users declare the same line themselves.
#
# Run as a script (cmake -DINPUT=… -DOUTPUT=… -DSYMBOL=… [-DNAMESPACE=…] -P embed.cmake) it writes
# one such source.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  # 64 bytes per source line, split with whole-string operations only: a loop over pieces of a
  # font-sized string takes minutes in CMake.
  string(REPEAT "[0-9a-f]" 128 line_pattern)
  string(REGEX REPLACE "(${line_pattern})" "\\1\n" lines "${hex}")
  string(REGEX REPLACE "\n$" "" lines "${lines}")
  # One escape per byte: "\x41\x42" can never merge a following digit into an escape.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${lines}")
  string(REPLACE "\n" "\"\n    \"" body "${escaped}")
  set(body "    \"${body}\"\n")
  get_filename_component(input_name "${INPUT}" NAME)
  set(open "")
  set(close "")
  if(NAMESPACE)
    set(open "namespace ${NAMESPACE} {\n")
    set(close "}  // namespace ${NAMESPACE}\n")
  endif()
  file(WRITE "${OUTPUT}.tmp"
    "// Generated at build time from ${input_name}; edit that file instead.\n"
    "#include <string_view>\n\n"
    "${open}"
    "extern const std::string_view ${SYMBOL};\n"
    "const std::string_view ${SYMBOL}{\n${body}    , ${size}};\n"
    "${close}")
  file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
  return()
endif()

include_guard(GLOBAL)

function(tolvane_embed target file symbol)
  cmake_parse_arguments(ARG "" "NAMESPACE" "" ${ARGN})
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
  get_filename_component(input ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "${ARG_NAMESPACE}_${symbol}" stem)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${stem}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -DNAMESPACE=${ARG_NAMESPACE} -P ${script}
    DEPENDS ${input} ${script}
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
