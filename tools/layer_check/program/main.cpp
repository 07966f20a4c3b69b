// check_layers: the layer check over a finished build, run by CTest.
//
//   check_layers --generator <CMake generator> --ninja <ninja> --build <build folder> --source <repository>
//                --generated <generated root> --table <target table>
//
// Reads the target table the build wrote at configure time, what the compiler recorded for every object
// (`ninja -t deps`) and the include lines of the files it names, prints each fault (a cycle of declarations,
// an include its target does not declare) with what to do about it, and exits 1 when there is one, 0 when
// there is none, 77 (skipped) when the build is not Ninja's, 2 when an input cannot be read.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "tools/layer_check/layers.h"

namespace {

constexpr int kSkipped = 77;
constexpr int kBroken = 2;

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

bool runCommand(const std::string& command, std::string& output) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[1 << 16];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  return ::pclose(pipe) == 0;
}

std::optional<std::string> readText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  return std::move(text).str();
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i + 1 < argc; i += 2) args[argv[i]] = argv[i + 1];
  for (const char* name : {"--generator", "--ninja", "--build", "--source", "--generated", "--table"}) {
    if (!args.contains(name)) {
      std::cerr << "check_layers: missing " << name << "\n";
      return kBroken;
    }
  }
  if (args["--generator"] != "Ninja") {
    std::cout << "The layer check reads Ninja's record of what each unit includes; this build uses "
              << args["--generator"] << ", so it is skipped. Configure with -G Ninja to run it.\n";
    return kSkipped;
  }

  std::ifstream tableFile(args["--table"]);
  std::stringstream tableText;
  tableText << tableFile.rdbuf();
  if (!tableFile) {
    std::cerr << "check_layers: cannot read the target table " << args["--table"] << "\n";
    return kBroken;
  }
  const auto table = LayerCheck::ParseTargetTable(tableText.str());
  if (!table) {
    std::cerr << "check_layers: " << table.error().Message() << "\n";
    return kBroken;
  }

  std::string listing;
  if (!runCommand(shellQuoted(args["--ninja"]) + " -C " + shellQuoted(args["--build"]) + " -t deps", listing)) {
    std::cerr << "check_layers: `ninja -t deps` failed in " << args["--build"] << "\n";
    return kBroken;
  }
  const auto cycles = LayerCheck::FindCycles(*table);
  for (const auto& cycle : cycles) std::cout << LayerCheck::DescribeCycle(cycle, *table, args["--source"]) << "\n";
  const auto units = LayerCheck::ParseNinjaDeps(listing);
  const auto violations =
      LayerCheck::Check(*table, units, {args["--source"], args["--build"], args["--generated"]}, readText);
  for (const auto& violation : violations) std::cout << LayerCheck::Describe(violation) << "\n";
  const auto faults = cycles.size() + violations.size();
  std::cout << units.size() << " units of " << table->size() << " targets checked, " << faults
            << (faults == 1 ? " fault\n" : " faults\n");
  return faults == 0 ? 0 : 1;
}
