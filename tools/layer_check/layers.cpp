#include "tools/layer_check/layers.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

namespace LayerCheck {
namespace {

namespace fs = std::filesystem;

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    const auto start = text.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    const auto end = std::min(text.find_first_of(" \t", start), text.size());
    words.emplace_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

// A normal absolute form without a trailing separator, so that folders compare as strings do.
fs::path normal(const fs::path& path) {
  auto out = path.lexically_normal();
  if (!out.has_filename() && out.has_parent_path() && out != out.root_path()) out = out.parent_path();
  return out;
}

bool isUnder(const fs::path& path, const fs::path& root) {
  return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

std::string shown(const fs::path& path, const Roots& roots) {
  if (isUnder(path, roots.source) && !isUnder(path, roots.build)) {
    return path.lexically_relative(roots.source).generic_string();
  }
  return path.generic_string();
}

// `.../CMakeFiles/<target>.dir/...` names the target an object is compiled for.
std::string targetOfObject(std::string_view object) {
  constexpr std::string_view marker = "CMakeFiles/";
  size_t at = 0;
  while ((at = object.find(marker, at)) != std::string_view::npos) {
    if (at == 0 || object[at - 1] == '/') {
      const auto name = object.substr(at + marker.size());
      const auto end = name.find(".dir/");
      if (end != std::string_view::npos && end > 0) return std::string(name.substr(0, end));
    }
    at += marker.size();
  }
  return {};
}

class Layers {
 public:
  Layers(const TargetTable& table, const Roots& roots) : table_(table), roots_(roots) {
    for (const auto& [name, target] : table) folders_[normal(target.folder)].push_back(name);
  }

  // The folders whose files `target` may read: its own and those of everything it declares, transitively.
  const std::set<fs::path>& reachable(const std::string& target) {
    auto found = reachable_.find(target);
    if (found != reachable_.end()) return found->second;
    std::set<fs::path> out;
    std::set<std::string, std::less<>> seen{target};
    std::vector<std::string> next{target};
    while (!next.empty()) {
      const auto name = std::move(next.back());
      next.pop_back();
      const auto it = table_.find(name);
      if (it == table_.end()) continue;
      out.insert(normal(it->second.folder));
      for (const auto& dep : it->second.deps) {
        if (seen.insert(dep).second) next.push_back(dep);
      }
    }
    return reachable_.emplace(target, std::move(out)).first->second;
  }

  enum class Kind { Ignored, Owned, NoOwner };
  struct Owner {
    Kind kind = Kind::Ignored;
    fs::path folder;
  };

  const Owner& owner(const fs::path& file) {
    const auto key = file.generic_string();
    auto found = owners_.find(key);
    if (found != owners_.end()) return found->second;
    return owners_.emplace(key, findOwner(file)).first->second;
  }

  // The folder's targets, its tests left out when what they test lives there too.
  std::string namesOf(const fs::path& folder) const {
    const auto& names = folders_.at(folder);
    std::string out;
    for (const auto& name : names) {
      const bool testOfNeighbour =
          name.ends_with("_test") &&
          std::ranges::find(names, name.substr(0, name.size() - 5)) != names.end();
      if (testOfNeighbour) continue;
      if (!out.empty()) out += " or ";
      out += name;
    }
    return out;
  }

 private:
  Owner findOwner(const fs::path& file) const {
    const fs::path* floor = nullptr;
    if (isUnder(file, roots_.generated)) {
      floor = &roots_.generated;
    } else if (isUnder(file, roots_.build) || !isUnder(file, roots_.source)) {
      return {};
    } else {
      floor = &roots_.source;
    }
    for (auto folder = file.parent_path(); isUnder(folder, *floor); folder = folder.parent_path()) {
      if (folders_.contains(folder)) return {Kind::Owned, folder};
      if (folder == *floor || folder == folder.parent_path()) break;
    }
    return {Kind::NoOwner, {}};
  }

  const TargetTable& table_;
  const Roots& roots_;
  std::map<fs::path, std::vector<std::string>> folders_;
  std::unordered_map<std::string, std::set<fs::path>> reachable_;
  std::unordered_map<std::string, Owner> owners_;
};

}  // namespace

platform::Result<TargetTable> ParseTargetTable(std::string_view text) {
  TargetTable table;
  int number = 0;
  for (const auto line : splitLines(text)) {
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const auto nameEnd = line.find('\t');
    const auto folderEnd = nameEnd == std::string_view::npos ? nameEnd : line.find('\t', nameEnd + 1);
    Target target;
    target.name = std::string(line.substr(0, nameEnd));
    if (nameEnd != std::string_view::npos) {
      target.folder = normal(fs::path(line.substr(nameEnd + 1, folderEnd - nameEnd - 1)));
    }
    if (folderEnd != std::string_view::npos) target.deps = splitWords(line.substr(folderEnd + 1));
    if (target.name.empty() || !target.folder.is_absolute()) {
      return platform::Fail("target table, line " + std::to_string(number) +
                            ": wants a target name, a tab and the target's absolute folder");
    }
    auto name = target.name;
    table.insert_or_assign(std::move(name), std::move(target));
  }
  return table;
}

std::vector<Unit> ParseNinjaDeps(std::string_view text) {
  std::vector<Unit> units;
  for (const auto line : splitLines(text)) {
    if (line.empty()) continue;
    if (line.front() == ' ' || line.front() == '\t') {
      const auto start = line.find_first_not_of(" \t");
      if (!units.empty() && start != std::string_view::npos) units.back().files.emplace_back(line.substr(start));
      continue;
    }
    // "<object>: #deps <n>, deps mtime <t> (VALID)"
    const auto colon = line.rfind(": #deps ");
    units.push_back({std::string(line.substr(0, colon)), {}});
  }
  return units;
}

std::vector<Violation> Check(const TargetTable& table, const std::vector<Unit>& units, const Roots& given) {
  const Roots roots{normal(given.source), normal(given.build), normal(given.generated)};
  Layers layers(table, roots);
  std::vector<Violation> out;
  std::set<std::pair<std::string, std::string>> reported;

  for (const auto& unit : units) {
    if (unit.files.empty()) continue;
    const auto absolute = [&](const std::string& file) { return normal(roots.build / file); };
    const auto unitName = shown(absolute(unit.files.front()), roots);
    const auto unitTarget = targetOfObject(unit.object);
    const auto target = table.find(unitTarget);
    if (target == table.end()) {
      out.push_back({Fault::UnknownTarget, unitName, {}, {}, unitTarget, {}});
      continue;
    }
    const auto buildFile = shown(normal(target->second.folder) / "CMakeLists.txt", roots);
    const auto& allowed = layers.reachable(unitTarget);
    for (const auto& file : unit.files) {
      const auto path = absolute(file);
      const auto& owner = layers.owner(path);
      if (owner.kind == Layers::Kind::Ignored) continue;
      if (owner.kind == Layers::Kind::Owned && allowed.contains(owner.folder)) continue;
      const auto fileName = shown(path, roots);
      if (!reported.emplace(unitName, fileName).second) continue;
      if (owner.kind == Layers::Kind::NoOwner) {
        out.push_back({Fault::NoOwner, unitName, fileName, {}, unitTarget, buildFile});
      } else {
        out.push_back({Fault::Undeclared, unitName, fileName, layers.namesOf(owner.folder), unitTarget, buildFile});
      }
    }
  }
  return out;
}

std::string Describe(const Violation& v) {
  switch (v.fault) {
    case Fault::Undeclared:
      return v.unit + " (target " + v.unitTarget + ") includes " + v.file + " of target " + v.fileTarget +
             ", which " + v.unitTarget + " does not declare. If " + v.unitTarget + " may use " + v.fileTarget +
             " (no cycle), add it to " + (v.unitTarget.ends_with("_test") ? "the TEST_DEPS" : "the dependencies") +
             " in " + v.buildFile +
             "; if not, move the shared piece down to a floor both reach, or drop the include.";
    case Fault::NoOwner:
      return v.unit + " (target " + v.unitTarget + ") includes " + v.file +
             ", which no target's folder holds: give its folder a target (a header-only folder is an "
             "INTERFACE library) or move it into the folder of the target it belongs to.";
    case Fault::UnknownTarget:
      return v.unit + " is compiled for target " + (v.unitTarget.empty() ? "(none)" : v.unitTarget) +
             ", which the layer table does not list: make it with onprem_library or onprem_executable so "
             "that its dependencies are declared.";
  }
  return {};
}

}  // namespace LayerCheck
