#include "tools/layer_check/layers.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <set>
#include <tuple>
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

bool isTestTarget(std::string_view name) { return name.ends_with("_test") || name.ends_with("_test_support"); }

std::string joined(const std::vector<const Target*>& targets, std::string_view separator) {
  std::string out;
  for (const auto* target : targets) {
    if (!out.empty()) out += separator;
    out += target->name;
  }
  return out;
}

// The files of every unit, each once (by its normal path), with what the check learns about it.
class Files {
 public:
  enum class Kind { Ignored, Owned, NoOwner };

  struct File {
    fs::path path;
    std::string name;  // as shown in faults
    Kind kind = Kind::Ignored;
    int folder = -1;  // the owner folder (Owned)
    bool scanned = false;
    std::vector<Include> includes;
  };

  Files(const Roots& roots, const std::vector<fs::path>& folders) : roots_(roots) {
    for (size_t i = 0; i < folders.size(); ++i) folderIds_.emplace(folders[i].generic_string(), int(i));
  }

  // The id of a file as the listing names it (relative to the build folder or absolute).
  int idOf(const std::string& listed) {
    auto found = listed_.find(listed);
    if (found != listed_.end()) return found->second;
    const int id = idOfPath(normal(roots_.build / listed));
    listed_.emplace(listed, id);
    return id;
  }

  File& operator[](int id) { return files_[size_t(id)]; }

  const std::vector<Include>& includesOf(int id, const ReadFile& readFile) {
    auto& file = files_[size_t(id)];
    if (!file.scanned) {
      file.scanned = true;
      if (const auto text = readFile(file.path)) file.includes = ScanIncludes(*text);
    }
    return file.includes;
  }

  // The file `include` of file `from` names among the files `read` marks: the one beside `from`, else one
  // whose path ends in the name, one of the repository first. -1 when the unit read none (a system header
  // reached another way, or an include in a disabled branch).
  int resolve(int from, const Include& include, const std::vector<bool>& read) const {
    const auto name = fs::path(include.name).lexically_normal();
    if (!include.angled) {
      const auto beside = byPath_.find((files_[size_t(from)].path.parent_path() / name).lexically_normal().generic_string());
      if (beside != byPath_.end() && read[size_t(beside->second)]) return beside->second;
    }
    const auto candidates = byBase_.find(name.filename().generic_string());
    if (candidates == byBase_.end()) return -1;
    // Built up rather than "/" + name: GCC 12 takes that concatenation for an overlapping copy.
    std::string suffix(1, '/');
    suffix += name.generic_string();
    int best = -1;
    for (const int id : candidates->second) {
      const auto& file = files_[size_t(id)];
      if (!read[size_t(id)] || !file.path.generic_string().ends_with(suffix)) continue;
      if (best < 0 || (file.kind == Kind::Owned && files_[size_t(best)].kind != Kind::Owned)) best = id;
    }
    return best;
  }

  size_t size() const { return files_.size(); }

 private:
  int idOfPath(const fs::path& path) {
    const auto key = path.generic_string();
    auto found = byPath_.find(key);
    if (found != byPath_.end()) return found->second;
    const int id = int(files_.size());
    File file;
    file.path = path;
    file.name = shown(path, roots_);
    classify(file);
    files_.push_back(std::move(file));
    byPath_.emplace(key, id);
    byBase_[path.filename().generic_string()].push_back(id);
    return id;
  }

  void classify(File& file) const {
    const fs::path* floor = nullptr;
    if (isUnder(file.path, roots_.generated)) {
      floor = &roots_.generated;
    } else if (isUnder(file.path, roots_.build) || !isUnder(file.path, roots_.source)) {
      return;
    } else {
      floor = &roots_.source;
    }
    for (auto folder = file.path.parent_path(); isUnder(folder, *floor); folder = folder.parent_path()) {
      const auto found = folderIds_.find(folder.generic_string());
      if (found != folderIds_.end()) {
        file.kind = Kind::Owned;
        file.folder = found->second;
        return;
      }
      if (folder == *floor || folder == folder.parent_path()) break;
    }
    file.kind = Kind::NoOwner;
  }

  const Roots& roots_;
  std::unordered_map<std::string, int> folderIds_;
  std::vector<File> files_;
  std::unordered_map<std::string, int> listed_;
  std::unordered_map<std::string, int> byPath_;
  std::unordered_map<std::string, std::vector<int>> byBase_;
};

// The targets a file is held to (a view), all of one folder: usually one; more when the including target
// declares both a folder's library and its test support, or when test code reaches a library (with its tests).
class Views {
 public:
  struct View {
    std::vector<const Target*> targets;
    int folder = -1;
    std::map<int, std::vector<const Target*>> declared;  // declared targets of ours by folder
    bool test = false;   // a test or test support among the targets
    bool mixed = false;  // a library with its tests: a header of the library reached from test code
    std::string name;    // as faults name it: the library where there is one
  };

  // Where a file of `folder` included by a file held to `view` is held: whether the include is allowed,
  // and the view for what that file includes in turn.
  struct Step {
    bool allowed = false;
    int view = -1;
  };

  Views(const TargetTable& table, const std::vector<fs::path>& folders) : table_(table) {
    std::map<fs::path, int> folderIds;
    for (size_t i = 0; i < folders.size(); ++i) folderIds.emplace(folders[i], int(i));
    for (const auto& [name, target] : table) {
      const int folder = folderIds.at(normal(target.folder));
      folderOf_.emplace(&target, folder);
      byFolder_[folder].push_back(&target);
    }
  }

  int viewOf(std::vector<const Target*> targets) {
    std::ranges::sort(targets, {}, &Target::name);
    const auto key = joined(targets, " ");
    auto found = ids_.find(key);
    if (found != ids_.end()) return found->second;
    View view{targets, folderOf_.at(targets.front()), {}, false, false, {}};
    std::vector<const Target*> libraries;
    for (const auto* target : targets) {
      if (!isTestTarget(target->name)) libraries.push_back(target);
      for (const auto& dep : target->deps) {
        const auto it = table_.find(dep);
        if (it == table_.end()) continue;
        auto& list = view.declared[folderOf_.at(&it->second)];
        if (std::ranges::find(list, &it->second) == list.end()) list.push_back(&it->second);
      }
    }
    view.test = libraries.size() != targets.size();
    view.mixed = view.test && !libraries.empty();
    view.name = joined(libraries.empty() ? targets : libraries, " and ");
    const int id = int(views_.size());
    views_.push_back(std::move(view));
    ids_.emplace(key, id);
    return id;
  }

  const View& operator[](int id) const { return views_[size_t(id)]; }

  Step step(int viewId, int folder) {
    const auto key = (std::uint64_t(std::uint32_t(viewId)) << 32) | std::uint32_t(folder);
    auto found = steps_.find(key);
    if (found != steps_.end()) return found->second;
    Step out;
    const auto& view = views_[size_t(viewId)];
    if (view.folder == folder) {
      out = {true, viewId};
    } else if (const auto declared = view.declared.find(folder); declared != view.declared.end()) {
      out = {true, view.test ? testsOf(folder, declared->second) : viewOf(declared->second)};
    } else {
      out = {false, view.test ? testsOf(folder, {}) : libraryOf(folder)};
    }
    steps_.emplace(key, out);
    return out;
  }

  // The folder's targets, its tests left out when what they test lives there too.
  std::string namesOf(int folder) const {
    std::vector<const Target*> shownTargets;
    for (const auto* target : byFolder_.at(folder)) {
      if (!isTestTarget(target->name)) shownTargets.push_back(target);
    }
    return joined(shownTargets.empty() ? byFolder_.at(folder) : shownTargets, " or ");
  }

 private:
  // What test code reaches in another folder is held to that folder's tests as well: a header only tests
  // include there (a fixture) may use what they declare.
  int testsOf(int folder, std::vector<const Target*> targets) {
    for (const auto* target : byFolder_.at(folder)) {
      if (isTestTarget(target->name) && std::ranges::find(targets, target) == targets.end()) targets.push_back(target);
    }
    return targets.empty() ? libraryOf(folder) : viewOf(std::move(targets));
  }

  int libraryOf(int folder) {
    std::vector<const Target*> libraries;
    for (const auto* target : byFolder_.at(folder)) {
      if (!isTestTarget(target->name)) libraries.push_back(target);
    }
    return viewOf(libraries.empty() ? byFolder_.at(folder) : libraries);
  }

  const TargetTable& table_;
  std::map<const Target*, int> folderOf_;
  std::map<int, std::vector<const Target*>> byFolder_;
  std::deque<View> views_;  // a deque: a view stays where it is while others are added
  std::unordered_map<std::string, int> ids_;
  std::unordered_map<std::uint64_t, Step> steps_;
};

std::vector<fs::path> folderList(const TargetTable& table) {
  std::set<fs::path> folders;
  for (const auto& [name, target] : table) folders.insert(normal(target.folder));
  return {folders.begin(), folders.end()};
}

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

std::vector<std::vector<std::string>> FindCycles(const TargetTable& table) {
  enum class State { Unseen, OnPath, Done };
  std::map<std::string_view, State> state;
  std::vector<std::string_view> path;
  std::set<std::vector<std::string>> cycles;

  // Depth first over the declarations; a declaration of a target still on the path closes a cycle.
  const auto visit = [&](const auto& self, const Target& target) -> void {
    state[target.name] = State::OnPath;
    path.push_back(target.name);
    for (const auto& dep : target.deps) {
      const auto it = table.find(dep);
      if (it == table.end()) continue;
      const auto seen = state[it->first];
      if (seen == State::Unseen) {
        self(self, it->second);
      } else if (seen == State::OnPath) {
        std::vector<std::string> cycle(std::ranges::find(path, it->first), path.end());
        std::ranges::rotate(cycle, std::ranges::min_element(cycle));
        cycles.insert(std::move(cycle));
      }
    }
    path.pop_back();
    state[target.name] = State::Done;
  };
  for (const auto& [name, target] : table) {
    if (state[name] == State::Unseen) visit(visit, target);
  }
  return {cycles.begin(), cycles.end()};
}

std::string DescribeCycle(const std::vector<std::string>& cycle, const TargetTable& table, const fs::path& source) {
  std::string round;
  std::vector<std::string> files;
  for (const auto& name : cycle) {
    round += name + " -> ";
    const auto target = table.find(name);
    if (target == table.end()) continue;
    auto file = (normal(target->second.folder) / "CMakeLists.txt").lexically_relative(normal(source)).generic_string();
    if (std::ranges::find(files, file) == files.end()) files.push_back(std::move(file));
  }
  round += cycle.empty() ? std::string() : cycle.front();
  std::string declaredIn;
  for (const auto& file : files) declaredIn += (declaredIn.empty() ? "" : ", ") + file;
  return "The declared dependencies go round: " + round +
         ". A target declares only targets on floors below its own: drop the declaration that points up (a "
         "lower floor declaring a higher one), or move what both use down to a floor below them. Declared in: " +
         declaredIn + ".";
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

std::vector<Include> ScanIncludes(std::string_view text) {
  std::vector<Include> out;
  int number = 0;
  for (const auto line : splitLines(text)) {
    ++number;
    auto rest = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
    if (!rest.starts_with('#')) continue;
    rest.remove_prefix(1);
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    if (!rest.starts_with("include")) continue;
    rest.remove_prefix(std::string_view("include").size());
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    if (rest.empty() || (rest.front() != '"' && rest.front() != '<')) continue;
    const bool angled = rest.front() == '<';
    const auto end = rest.find(angled ? '>' : '"', 1);
    if (end == std::string_view::npos || end == 1) continue;
    out.push_back({number, std::string(rest.substr(1, end - 1)), angled});
  }
  return out;
}

std::vector<Violation> Check(const TargetTable& table, const std::vector<Unit>& units, const Roots& given,
                             const ReadFile& readFile) {
  const Roots roots{normal(given.source), normal(given.build), normal(given.generated)};
  const auto folders = folderList(table);
  Files files(roots, folders);
  Views views(table, folders);
  std::vector<Violation> out;
  std::set<std::tuple<int, int, int>> reported;  // (including file, included file, view)
  std::set<std::pair<int, int>> reportedOwnerless;

  for (const auto& unit : units) {
    if (unit.files.empty()) continue;
    std::vector<int> ids;
    ids.reserve(unit.files.size());
    for (const auto& file : unit.files) ids.push_back(files.idOf(file));
    std::vector<bool> read(files.size());
    for (const int id : ids) read[size_t(id)] = true;

    const auto unitTarget = targetOfObject(unit.object);
    const auto target = table.find(unitTarget);
    if (target == table.end()) {
      out.push_back({Fault::UnknownTarget, files[ids.front()].name, 0, {}, {}, unitTarget, {}});
      continue;
    }

    // Every file reached from the unit's source, held to the targets of its view; a file reached under two
    // views is checked under each.
    std::set<std::pair<int, int>> seen;
    std::vector<std::pair<int, int>> next{{ids.front(), views.viewOf({&target->second})}};
    std::vector<bool> reached(files.size());
    reached[size_t(ids.front())] = true;
    while (!next.empty()) {
      const auto [from, viewId] = next.back();
      next.pop_back();
      if (!seen.emplace(from, viewId).second) continue;
      for (const auto& include : files.includesOf(from, readFile)) {
        const int to = files.resolve(from, include, read);
        if (to < 0) continue;
        reached[size_t(to)] = true;
        auto& file = files[to];
        if (file.kind == Files::Kind::Ignored) continue;
        const auto& view = views[viewId];
        if (file.kind == Files::Kind::NoOwner) {
          if (reportedOwnerless.emplace(from, to).second) {
            out.push_back({Fault::NoOwner, files[from].name, include.line, file.name, {}, view.name, {}});
          }
          continue;
        }
        const auto step = views.step(viewId, file.folder);
        if (!step.allowed && reported.emplace(from, to, viewId).second) {
          out.push_back({Fault::Undeclared, files[from].name, include.line, file.name, views.namesOf(file.folder),
                         view.name, shown(normal(view.targets.front()->folder) / "CMakeLists.txt", roots),
                         view.mixed});
        }
        next.emplace_back(to, step.view);
      }
    }
    // A file of ours that no target holds is a fault even where no include of ours leads to it.
    for (const int id : ids) {
      if (files[id].kind != Files::Kind::NoOwner || reached[size_t(id)]) continue;
      if (reportedOwnerless.emplace(ids.front(), id).second) {
        out.push_back({Fault::NoOwner, files[ids.front()].name, 0, files[id].name, {}, unitTarget, {}});
      }
    }
  }
  // A library's header that its library already answers for is not reported again as reached from tests.
  std::set<std::pair<std::string, std::string>> byLibrary;
  for (const auto& v : out) {
    if (v.fault == Fault::Undeclared && !v.fromTests) byLibrary.emplace(v.includer, v.file);
  }
  std::erase_if(out, [&](const Violation& v) { return v.fromTests && byLibrary.contains({v.includer, v.file}); });
  return out;
}

std::string Describe(const Violation& v) {
  const auto where = v.line > 0 ? v.includer + ":" + std::to_string(v.line) : v.includer;
  switch (v.fault) {
    case Fault::Undeclared: {
      const auto& target = v.includerTarget;
      const auto declaredBy = v.fromTests ? "neither " + target + " nor its tests declare" : target + " does not declare";
      const auto whereTo = v.fromTests ? "the dependencies (the TEST_DEPS where only tests include this header)"
                            : isTestTarget(target) ? "the TEST_DEPS"
                                                   : "the dependencies";
      return where + " (target " + target + (v.fromTests ? ", reached from tests" : "") + ") includes " + v.file +
             " of target " + v.fileTarget + ", which " + declaredBy + ". If " + target + " may use " + v.fileTarget +
             " (no cycle), add it to " + whereTo + " in " + v.buildFile +
             "; if not, move the shared piece down to a floor both reach, or drop the include.";
    }
    case Fault::NoOwner:
      return where + " (target " + v.includerTarget + ") includes " + v.file +
             ", which no target's folder holds: give its folder a target (a header-only folder is an "
             "INTERFACE library) or move it into the folder of the target it belongs to.";
    case Fault::UnknownTarget:
      return v.includer + " is compiled for target " + (v.includerTarget.empty() ? "(none)" : v.includerTarget) +
             ", which the layer table does not list: make it with onprem_library or onprem_executable so "
             "that its dependencies are declared.";
  }
  return {};
}

}  // namespace LayerCheck
