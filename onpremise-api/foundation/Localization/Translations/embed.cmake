# Writes OUTPUT, a C++ source that defines Translations::Languages() over the bytes of FILES (names relative
# to INPUT_DIR), each file as one array so that no text escaping is involved.
set(body "")
set(entries "")
set(index 0)
foreach(name IN LISTS FILES)
  file(READ ${INPUT_DIR}/${name} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "const char file${index}[] = {${bytes}};\n")
  string(APPEND entries "      {\"${name}\", std::string_view(file${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated at build time from the message files; not kept in the tree.
#include \"onpremise-api/foundation/Localization/Translations/translations.h\"

namespace Translations {
namespace {

${body}
}  // namespace

const std::map<std::string, std::string_view, std::less<>>& Languages() {
  static const std::map<std::string, std::string_view, std::less<>> files = {
${entries}  };
  return files;
}

}  // namespace Translations
")
# Only a changed text makes the library build again.
configure_file(${OUTPUT}.tmp ${OUTPUT} COPYONLY)
