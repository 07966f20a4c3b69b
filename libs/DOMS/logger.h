// Logger: where the forecourt client writes its diagnostics. A record is a level, a fixed message text
// ("doms: reconnect failed") and key-value attributes whose values are already text ("retryIn" = "2s").
//
// The client never writes a password or an access code into a record.
//
// Thread safety: a Logger is called from every task of the client at once; implementations must allow
// that. DiscardLogger is stateless.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace DOMS {

enum class LogLevel { Info, Warn, Error };

struct LogAttr {
  std::string Key;
  std::string Value;
};

class Logger {
 public:
  virtual ~Logger() = default;
  virtual void Log(LogLevel level, std::string_view msg, const std::vector<LogAttr>& attrs) = 0;

  void Info(std::string_view msg, const std::vector<LogAttr>& attrs = {}) { Log(LogLevel::Info, msg, attrs); }
  void Warn(std::string_view msg, const std::vector<LogAttr>& attrs = {}) { Log(LogLevel::Warn, msg, attrs); }
  void Error(std::string_view msg, const std::vector<LogAttr>& attrs = {}) { Log(LogLevel::Error, msg, attrs); }
};

// A logger that drops every record: the default when the settings name none.
std::shared_ptr<Logger> DiscardLogger();

}  // namespace DOMS
