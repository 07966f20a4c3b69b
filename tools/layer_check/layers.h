// The layer check: a file of ours may include only headers of its own target and of the targets that
// target declares itself (its DEPS; a test's and a test support's are its library, the library's DEPS and
// the TEST_DEPS). A declared target's headers are held in turn to that target's declarations, so a unit
// reaches further down only through headers of what it declares, never by including them itself: HTTP_API
// declares the logic, which declares the store; a route may include the logic's headers, which include the
// store's, but not the store's headers.
//
// Three inputs, written by the build or read from the tree:
// - the target table, one line per target of ours written at configure time:
//       <target> TAB <source folder> TAB <declared dependencies, separated by spaces>
//   (names that are no target of ours, such as Boost::json, are ignored);
// - the dependency listing of `ninja -t deps`: per object file, the files the compiler read for it;
// - the text of those files: their `#include` lines say which file includes which, and on which line (the
//   listing alone does not).
//
// An include names a file the unit read: the one beside the including file, else the one whose path ends
// in the included name. A file's owner folder is the deepest target folder holding it. The unit's source is
// held to the unit's target, and so is each file of that target's folder it includes: a unity batch's
// members are checked one by one, each fault naming the member and its line. A file of another folder is
// held to the targets of that folder the including file's target declares (a library, or its test
// support); where it declared none, the include is a fault and the file is held to that folder's library.
// Test code (a test or test support target) holds what it reaches in another folder to that folder's tests
// as well, so a fixture header that only tests include may use what the tests declare; the library's own
// units still hold its headers to the library alone.
//
// Files under the generated root belong to the target whose folder there holds them (the protocol
// libraries); other files of the build tree (embedded sources) and files outside the repository (the
// system's and the libraries' headers) are not ours: no fault, and their includes are not followed. A
// file of the repository that no target's folder holds is a fault of its own, so that every header has a
// floor.
//
// The declared dependencies must not go round: a cycle (a lower floor declaring a higher one) is a fault
// naming every target on it. (The configure step refuses one first; the check repeats it for a table
// written another way.)
//
// A unit's target is read from its object's path (`.../CMakeFiles/<target>.dir/...`), the way CMake
// lays objects out. Paths in the listing may be absolute or relative to the build folder.
//
// Thread safety: plain functions over values; safe from any thread (Check calls its file reader from the
// calling thread only).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/platform/errors/error.h"

namespace LayerCheck {

struct Target {
  std::string name;
  std::filesystem::path folder;
  std::vector<std::string> deps;
};

// The targets by name, as the build declared them.
using TargetTable = std::map<std::string, Target, std::less<>>;

// Reads the table the build writes; a line without a name or an absolute folder is an error.
platform::Result<TargetTable> ParseTargetTable(std::string_view text);

// Cycles of declarations among the table's targets, none when there is none: one for each declaration that
// closes a cycle on a depth-first walk, as the targets along it (the first declares the second, ..., the last
// declares the first), starting at its smallest name, each once.
std::vector<std::vector<std::string>> FindCycles(const TargetTable& table);

// One line that names the cycle, the files that declare it (relative to `source`) and what to do about it.
std::string DescribeCycle(const std::vector<std::string>& cycle, const TargetTable& table,
                          const std::filesystem::path& source);

// One compiled unit: its object file and the files read for it, the unit's own source first.
struct Unit {
  std::string object;
  std::vector<std::string> files;
};

// Reads the listing `ninja -t deps` prints.
std::vector<Unit> ParseNinjaDeps(std::string_view text);

// One `#include` line of a file: its line number (from 1), the name between the quotes or angle brackets.
struct Include {
  int line = 0;
  std::string name;
  bool angled = false;
};

// The include lines of a file's text, in order. Conditions (#if) are not evaluated: an include in a
// disabled branch counts only if the unit read the file it names for another reason.
std::vector<Include> ScanIncludes(std::string_view text);

// Where the files of the listing live.
struct Roots {
  std::filesystem::path source;     // the repository
  std::filesystem::path build;      // the build folder; relative paths of the listing start here
  std::filesystem::path generated;  // generated sources that belong to targets (inside the build folder)
};

// The text of a file of the listing (an absolute, normal path), or nothing when it cannot be read.
using ReadFile = std::function<std::optional<std::string>(const std::filesystem::path&)>;

enum class Fault {
  Undeclared,     // the included file's target is not one the including file's target declares
  NoOwner,        // no target's folder holds the file
  UnknownTarget,  // the unit is compiled for a target the table does not list
};

struct Violation {
  Fault fault;
  std::string includer;        // the file holding the include, relative to the repository where it lies there
  int line = 0;                // the include's line in it (0: not known)
  std::string file;            // the included file, the same way (nothing for UnknownTarget)
  std::string fileTarget;      // the target owning the file (Undeclared)
  std::string includerTarget;  // the target whose declarations the including file is held to
  std::string buildFile;       // the CMakeLists.txt that declares that target's dependencies
  bool fromTests = false;      // a header of a library reached from test code, held to the library and its tests
};

// Every fault of the listing, each (including file, included file, target held to) once, in the listing's
// order.
std::vector<Violation> Check(const TargetTable& table, const std::vector<Unit>& units, const Roots& roots,
                             const ReadFile& readFile);

// One line that says what is wrong and what to do about it.
std::string Describe(const Violation& violation);

}  // namespace LayerCheck
