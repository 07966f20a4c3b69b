// The layer check: every file a unit is compiled from belongs to the unit's own target or to a target it
// declares, directly or through the declared dependencies of those.
//
// Two inputs, both written by the build itself:
// - the target table, one line per target of ours written at configure time:
//       <target> TAB <source folder> TAB <declared dependencies, separated by spaces>
//   (a test executable `<t>_test` has t's folder and declares t and its test dependencies; names that
//   are no target of ours, such as Boost::json, are ignored);
// - the dependency listing of `ninja -t deps`: per object file, the files the compiler read for it.
//
// A file's owner is the target whose folder is the deepest one holding it. Files under the generated
// root belong to the target whose folder there holds them (the protocol libraries); other files of the
// build tree (embedded sources, precompiled headers) and files outside the repository (the system's and
// the libraries' headers) are not ours and are ignored. A file of the repository that no target's folder
// holds is a fault of its own, so that every header has a floor.
//
// A unit's target is read from its object's path (`.../CMakeFiles/<target>.dir/...`), the way CMake
// lays objects out. Paths in the listing may be absolute or relative to the build folder.
//
// Thread safety: plain functions over values; safe from any thread.
#pragma once

#include <filesystem>
#include <map>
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

// One compiled unit: its object file and the files read for it, the unit's own source first.
struct Unit {
  std::string object;
  std::vector<std::string> files;
};

// Reads the listing `ninja -t deps` prints.
std::vector<Unit> ParseNinjaDeps(std::string_view text);

// Where the files of the listing live.
struct Roots {
  std::filesystem::path source;     // the repository
  std::filesystem::path build;      // the build folder; relative paths of the listing start here
  std::filesystem::path generated;  // generated sources that belong to targets (inside the build folder)
};

enum class Fault {
  Undeclared,     // the file's target is not among what the unit's target may use
  NoOwner,        // no target's folder holds the file
  UnknownTarget,  // the unit is compiled for a target the table does not list
};

struct Violation {
  Fault fault;
  std::string unit;        // the unit's source, relative to the repository where it lies there
  std::string file;        // the offending file, the same way
  std::string fileTarget;  // the target owning the file (Undeclared)
  std::string unitTarget;  // the unit's target
  std::string buildFile;   // the CMakeLists.txt that declares the unit's target's dependencies
};

// Every fault of the listing, each (unit, file) once, in the listing's order.
std::vector<Violation> Check(const TargetTable& table, const std::vector<Unit>& units, const Roots& roots);

// One line that says what is wrong and what to do about it.
std::string Describe(const Violation& violation);

}  // namespace LayerCheck
