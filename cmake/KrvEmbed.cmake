# Turns a file of bytes into a C++ source at build time: the bytes become
#   std::span<const uint8_t> <function>()
# so that a resource of the build ships inside the code that uses it.
# Run as a script: cmake -DINPUT=... -DOUTPUT=... -DFUNCTION=... -DHEADER=... -P KrvEmbed.cmake
file(READ ${INPUT} _hex HEX)
string(LENGTH "${_hex}" _len)
math(EXPR _bytes "${_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _list "${_hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " _list "${_list}")
file(WRITE ${OUTPUT}.tmp
"// Generated from ${INPUT} by cmake/KrvEmbed.cmake; do not edit.
#include \"${HEADER}\"

namespace {
const uint8_t kBytes[${_bytes}] = {
    ${_list}
};
}  // namespace

std::span<const uint8_t> ${FUNCTION}() { return std::span<const uint8_t>(kBytes, ${_bytes}); }
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
