/*
 * Completes a partly filled Config and derives the logon access code from it. withDefaults settles
 * the protocol first, because the port and the option list depend on it, and takes a missing
 * password from the environment or the built-in constant. buildAccessCode expects that completed
 * copy and joins password and options with commas, unless a ready-made code overrides them.
 */
#include "libs/DOMS/config.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace DOMS {
namespace {

using namespace std::chrono_literals;

class discardLogger final : public Logger {
 public:
  void Log(LogLevel, std::string_view, const std::vector<LogAttr>&) override {}
};

}  // namespace

std::shared_ptr<Logger> DiscardLogger() {
  // The static is initialised once, even under concurrent first calls, so callers share one
  // logger.
  static const std::shared_ptr<Logger> discard = std::make_shared<discardLogger>();
  return discard;
}

std::string DefaultPassword() {
  const char* set = std::getenv("FORECOURT_PASSWORD");
  return set && *set ? std::string(set) : std::string(kFactoryPassword);
}

std::string fpStatusUnsoTag(Duration interval) {
  const double seconds = std::chrono::duration<double>(interval).count();
  auto whole = static_cast<long long>(std::round(seconds));  // half away from zero
  // 400 ms rounds to 0 and is raised to 1, as are negative intervals; 1500 ms becomes 2.
  if (whole <= 0) whole = 1;
  char text[48];
  std::snprintf(text, sizeof text, "UNSO_FPSTA_3:MFDR=%02lld", whole);
  return text;
}

Config withDefaults(Config cfg) {
  if (cfg.Protocol.empty()) cfg.Protocol = std::string(ProtocolJPL);
  const bool binary = cfg.Protocol == ProtocolBinary;
  if (cfg.Port == 0) cfg.Port = binary ? 5001 : 8888;
  if (cfg.PosID.empty()) cfg.PosID = std::string("1");
  if (cfg.Password.empty()) cfg.Password = DefaultPassword();
  if (cfg.CountryCode.empty()) cfg.CountryCode = std::string("0");
  if (cfg.PosVersionID.empty()) cfg.PosVersionID = std::string(kPosVersionID);
  if (cfg.FuellingDataInterval == Duration::zero()) cfg.FuellingDataInterval = 1s;
  // Tests presence, not emptiness, so an explicitly empty list survives. The interval must already
  // have its default here, since the tag is built from it.
  if (!cfg.AccessCodeOptions) {
    std::vector<std::string> options{"RI", fpStatusUnsoTag(cfg.FuellingDataInterval), "UNSO_TRBUFSTA_3",
                                     "UNSO_INSTSTA_1"};
    if (!binary) options.push_back("UNSO_PRISTA_1");
    cfg.AccessCodeOptions = std::move(options);
  }
  auto orDefault = [](Duration& d, Duration fallback) {
    // Only an exact zero counts as unset; a negative duration passes through unchanged.
    if (d == Duration::zero()) d = fallback;
  };
  orDefault(cfg.HeartbeatInterval, 10s);
  orDefault(cfg.ReceiveTimeout, 30s);
  orDefault(cfg.RequestTimeout, 10s);
  orDefault(cfg.DialTimeout, 10s);
  orDefault(cfg.ReconnectBackoff, 1s);
  orDefault(cfg.ReconnectMaxBackoff, 30s);
  // Replaced only as a whole: {0, 0, 1} differs from the default value and is kept.
  if (cfg.DefaultDecimals == Decimals{}) cfg.DefaultDecimals = Decimals{3, 2, 2};
  if (!cfg.Logger) cfg.Logger = DiscardLogger();
  return cfg;
}

std::string buildAccessCode(const Config& cfg) {
  if (!cfg.AccessCode.empty()) return cfg.AccessCode;
  std::vector<std::string> parts{cfg.Password};
  if (cfg.AccessCodeOptions) parts.insert(parts.end(), cfg.AccessCodeOptions->begin(), cfg.AccessCodeOptions->end());
  if (cfg.Protocol == ProtocolBinary) {
    bool named = false;
    for (const auto& p : parts) named = named || p.starts_with("APPL_ID");
    if (!named) parts.push_back("APPL_ID=" + cfg.PosID);
  }
  std::string code;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) code += ',';
    code += parts[i];
  }
  return code;
}

}  // namespace DOMS
