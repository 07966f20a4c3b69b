// fake_forecourt_sim: the forecourt-controller simulator as a program. It serves either the JSON protocol on
// one port or the binary protocol on a pair of ports (APC 1 on the port given, APC 2 on the next), and takes
// control commands on standard input, one per line, to drive its pumps and faults. Every request it
// receives is printed: JSON as "<- NAME RAW", binary as "<- APC n NAME HEX" (the access code masked, and a
// logon's bytes withheld since they carry it).
//
// Usage: fake_forecourt_sim [--protocol jpl|binary] [--address A] [--port N] [--access-code CODE]
//                           [--tls-cert FILE --tls-key FILE] [--fixture FILE]
//   --protocol     "jpl" (default) or "binary"
//   --address      listening address (default 127.0.0.1; binary: IPv4 only)
//   --port         listening port (default 8888; binary: APC 1, with APC 2 on the port after it)
//   --access-code  the exact code a logon must carry (default: FORECOURT_PASSWORD, or the factory password,
//                  followed by the client's default JSON options)
//   --tls-cert, --tls-key  PEM files: serve JSON under TLS with this certificate and key
//   --fixture      a file of commands (as below, "#" starts a comment line) run before those on stdin,
//                  to set the station up
//
// Commands (those marked "JSON" only for --protocol jpl, "binary" only for --protocol binary):
//   pump ID                          add an idle, online pump ("01")
//   state ID CODE                    set a pump's main state ("01H" closed, "02H" idle, "09H" fuelling, ...)
//   substates ID N                   set a pump's sub-state bits (4 online, 16 free buffer, 32 in error, ...)
//   fuel ID GRADE VOLUME MONEY       start a fuelling, or update the running one (raw digit texts)
//   finish ID PRICE [error]          end the fuelling; it lands in the pump's buffer
//   seq ID N                         the pump's next sequence number (1..9999, wraps to 1)
//   pumperror ID CODE NAME [PUMPCODE]  set a pump error; "pumperror ID none" clears it
//   tankerror TG CODE NAME [TEXT]    set a tank-gauge error; "tankerror TG none" clears it
//   totals ID VOLUME MONEY           a pump's grand totals
//   decimals PRICE VOLUME MONEY      the decimals the controller reports
//   currency CODE                    the currency it reports ("EUR")
//   grades ID=NAME ...               replace the grades
//   heartbeat MS                     heartbeat period (JSON: for new connections; 0: none)
//   echo on|off                      JSON: echo correlation ids in replies
//   solicited on|off                 JSON: mark replies "solicited": true
//   silent NAME on|off               JSON: withhold replies to a request
//   delay NAME MS                    JSON: delay replies to a request (0: no delay)
//   truncate NAME on|off             JSON: cut replies to a request short
//   unread on|off                    JSON: accept new connections but never read them
//   logon APC accept|refuse|silent   binary: answer the logon on APC 1 or 2, refuse it (03H) or ignore it
//   drop                             close every open connection
//   stall on|off [APC]               stop answering new connection attempts (binary: on APC 1, or the one given)
//   status                           print the pumps
//   quit                             stop (also at the end of input)
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testing/fake_forecourt/binary_listener.h"
#include "testing/fake_forecourt/jpl_listener.h"
#include "testing/fake_forecourt/station.h"

namespace {

using fake_forecourt::BinaryListener;
using fake_forecourt::JPLFaults;
using fake_forecourt::JPLListener;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    std::exit(2);
  }
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string defaultAccessCode() {
  const char* pw = std::getenv("FORECOURT_PASSWORD");
  const std::string password = pw && *pw ? pw : "XJQ";
  return password + ",RI,UNSO_FPSTA_3:MFDR=01,UNSO_TRBUFSTA_3,UNSO_INSTSTA_1,UNSO_PRISTA_1";
}

std::string masked(const std::string& raw) {
  static const std::regex code(R"re("FcAccessCode"\s*:\s*"(?:[^"\\]|\\.)*")re");
  return std::regex_replace(raw, code, R"("FcAccessCode":"***")");
}

bool onOff(const std::string& word, bool& out) {
  if (word == "on") out = true;
  else if (word == "off") out = false;
  else return false;
  return true;
}

// Runs one command line; false for "quit". Exactly one of the listeners is given.
bool run(const std::vector<std::string>& w, fake_forecourt::Station& station, JPLListener* jpl, BinaryListener* bin) {
  auto arg = [&](std::size_t i) { return i < w.size() ? w[i] : std::string(); };
  auto number = [&](std::size_t i, int& out) {
    try {
      std::size_t used = 0;
      out = std::stoi(arg(i), &used);
      return used == arg(i).size();
    } catch (const std::exception&) {
      return false;
    }
  };
  // JSON-only fault commands are refused under the binary protocol.
  auto faults = [&](auto change) {
    if (!jpl) {
      std::cerr << w[0] << ": only for --protocol jpl\n";
      return;
    }
    JPLFaults f = jpl->Faults();
    change(f);
    jpl->SetFaults(f);
  };
  const std::string& cmd = w[0];
  int n = 0, m = 0, k = 0;
  bool flag = false;
  if (cmd == "quit") return false;
  if (cmd == "pump" && w.size() == 2) {
    station.AddPump(w[1]);
  } else if (cmd == "state" && w.size() == 3) {
    station.SetMainState(w[1], w[2]);
  } else if (cmd == "substates" && w.size() == 3 && number(2, n)) {
    station.SetSubStates(w[1], n);
  } else if (cmd == "fuel" && w.size() == 5) {
    station.StartFuelling(w[1], w[2], w[3], w[4]);
  } else if (cmd == "finish" && (w.size() == 3 || (w.size() == 4 && w[3] == "error"))) {
    station.FinishFuelling(w[1], w[2], w.size() == 4);
  } else if (cmd == "seq" && w.size() == 3 && number(2, n) && n >= 1 && n <= 9999) {
    station.SetNextSeqNo(w[1], n);
  } else if (cmd == "pumperror" && w.size() == 3 && w[2] == "none") {
    station.SetPumpError(w[1], std::nullopt);
  } else if (cmd == "pumperror" && (w.size() == 4 || w.size() == 5)) {
    station.SetPumpError(w[1], fake_forecourt::PumpError{w[2], w[3], "", arg(4)});
  } else if (cmd == "tankerror" && w.size() == 3 && w[2] == "none") {
    station.SetTankError(w[1], std::nullopt);
  } else if (cmd == "tankerror" && w.size() >= 4) {
    std::string text;
    for (std::size_t i = 4; i < w.size(); ++i) text += (i > 4 ? " " : "") + w[i];
    station.SetTankError(w[1], fake_forecourt::TankError{w[2], w[3], "", text});
  } else if (cmd == "totals" && w.size() == 4) {
    station.SetTotals(w[1], w[2], w[3], {});
  } else if (cmd == "decimals" && w.size() == 4 && number(1, n) && number(2, m) && number(3, k)) {
    station.SetDecimals(n, m, k);
  } else if (cmd == "currency" && w.size() == 2) {
    station.SetCurrency(w[1]);
  } else if (cmd == "grades" && w.size() >= 2) {
    std::vector<fake_forecourt::Grade> grades;
    for (std::size_t i = 1; i < w.size(); ++i) {
      const auto eq = w[i].find('=');
      if (eq == std::string::npos) {
        std::cerr << "grades: ID=NAME expected\n";
        return true;
      }
      grades.push_back({w[i].substr(0, eq), w[i].substr(eq + 1)});
    }
    station.SetGrades(grades);
  } else if (cmd == "heartbeat" && w.size() == 2 && number(1, n) && n >= 0) {
    if (bin) bin->SetHeartbeat(std::chrono::milliseconds(n));
    else faults([&](JPLFaults& f) { f.Heartbeat = std::chrono::milliseconds(n); });
  } else if (cmd == "echo" && w.size() == 2 && onOff(w[1], flag)) {
    faults([&](JPLFaults& f) { f.EchoCorrelation = flag; });
  } else if (cmd == "solicited" && w.size() == 2 && onOff(w[1], flag)) {
    faults([&](JPLFaults& f) { f.MarkSolicited = flag; });
  } else if ((cmd == "silent" || cmd == "truncate") && w.size() == 3 && onOff(w[2], flag)) {
    faults([&](JPLFaults& f) {
      auto& names = cmd == "silent" ? f.Silent : f.Truncate;
      if (flag) names.insert(w[1]);
      else names.erase(w[1]);
    });
  } else if (cmd == "delay" && w.size() == 3 && number(2, n) && n >= 0) {
    faults([&](JPLFaults& f) {
      if (n == 0) f.Delay.erase(w[1]);
      else f.Delay[w[1]] = std::chrono::milliseconds(n);
    });
  } else if (cmd == "logon" && w.size() == 3 && number(1, n) && (n == 1 || n == 2) &&
             (w[2] == "accept" || w[2] == "refuse" || w[2] == "silent")) {
    if (!bin) {
      std::cerr << "logon: only for --protocol binary\n";
      return true;
    }
    bin->SetLogon(n, w[2] == "accept"   ? BinaryListener::Logon::Accept
                     : w[2] == "refuse" ? BinaryListener::Logon::Refuse
                                        : BinaryListener::Logon::Silent);
  } else if (cmd == "drop" && w.size() == 1) {
    if (bin) bin->DropConnections();
    else jpl->DropAll();
  } else if (cmd == "stall" && (w.size() == 2 || (w.size() == 3 && number(2, n) && (n == 1 || n == 2))) &&
             onOff(w[1], flag)) {
    if (bin) bin->SetStallDial(w.size() == 3 ? n : 1, flag);
    else faults([&](JPLFaults& f) { f.StallDial = flag; });
  } else if (cmd == "unread" && w.size() == 2 && onOff(w[1], flag)) {
    faults([&](JPLFaults& f) { f.NeverRead = flag; });
  } else if (cmd == "status" && w.size() == 1) {
    for (const auto& p : station.Pumps()) std::cout << boost::json::serialize(fake_forecourt::Station::StatusBody(p)) << "\n";
  } else {
    std::cerr << "unknown or malformed command: " << cmd << " (see the program's opening comment)\n";
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  fake_forecourt::JPLListenerOptions options;
  options.Port = 8888;
  std::string accessCode = defaultAccessCode();
  std::string certFile, keyFile;
  std::string protocol = "jpl";
  std::string fixtureFile;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) {
      std::cerr << flag << ": value missing\n";
      return 2;
    }
    const std::string value = argv[++i];
    if (flag == "--protocol") protocol = value;
    else if (flag == "--fixture") fixtureFile = value;
    else if (flag == "--address") options.Address = value;
    else if (flag == "--port") {
      try {
        options.Port = std::stoi(value);
      } catch (const std::exception&) {
        options.Port = -1;
      }
      if (options.Port < 0 || options.Port > 65535) {
        std::cerr << "--port: not a port number: " << value << "\n";
        return 2;
      }
    }
    else if (flag == "--access-code") accessCode = value;
    else if (flag == "--tls-cert") certFile = value;
    else if (flag == "--tls-key") keyFile = value;
    else {
      std::cerr << "unknown option " << flag << "\n";
      return 2;
    }
  }
  if (certFile.empty() != keyFile.empty()) {
    std::cerr << "--tls-cert and --tls-key go together\n";
    return 2;
  }
  if (protocol != "jpl" && protocol != "binary") {
    std::cerr << "--protocol: \"jpl\" or \"binary\", not " << protocol << "\n";
    return 2;
  }
  if (protocol == "binary" && !certFile.empty()) {
    std::cerr << "--tls-cert and --tls-key are for --protocol jpl\n";
    return 2;
  }
  if (protocol == "binary" && options.Port == 65535) {
    std::cerr << "--port: the binary protocol needs the port after it too\n";
    return 2;
  }
  if (!certFile.empty()) options.TLS = fake_forecourt::TLSIdentity{readFile(certFile), readFile(keyFile)};
  const std::string fixtureText = fixtureFile.empty() ? std::string() : readFile(fixtureFile);
  options.OnRequest = [](const fake_forecourt::Received& r) {
    std::cout << "<- " << r.Name << " " << masked(r.Raw) << std::endl;
  };
  auto station = std::make_shared<fake_forecourt::Station>();
  station->SetAccessCode(accessCode);
  std::unique_ptr<JPLListener> jpl;
  std::unique_ptr<BinaryListener> bin;
  try {
    if (protocol == "binary") {
      BinaryListener::Options binOptions;
      binOptions.Address = options.Address;
      binOptions.Port = options.Port;
      binOptions.OnRequest = [](const BinaryListener::LoggedRequest& r) {
        std::cout << "<- APC " << r.Apc << " " << r.Name << " " << (r.Name == "FcLogon_req" ? "***" : r.Bytes)
                  << std::endl;
      };
      bin = std::make_unique<BinaryListener>(*station, binOptions);
    } else {
      jpl = std::make_unique<JPLListener>(station, options);
    }
  } catch (const std::exception& e) {
    std::cerr << "cannot listen: " << e.what() << "\n";
    return 1;
  }
  if (bin) {
    std::cout << "listening on " << options.Address << ":" << bin->Port() << " (APC 1) and " << bin->Port() + 1
              << " (APC 2)" << std::endl;
  } else {
    std::cout << "listening on " << options.Address << ":" << jpl->Port() << (options.TLS ? " (TLS)" : "")
              << std::endl;
  }
  // Runs the command lines of `in` until its end or "quit"; false for "quit".
  auto runAll = [&](std::istream& in) {
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string word; words >> word;) w.push_back(word);
      if (w.empty() || w[0].starts_with("#")) continue;
      if (!run(w, *station, jpl.get(), bin.get())) return false;
    }
    return true;
  };
  std::istringstream fixture(fixtureText);
  if (runAll(fixture)) runAll(std::cin);
  if (bin) bin->Stop();
  else jpl->Stop();
  return 0;
}
