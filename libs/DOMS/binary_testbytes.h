// Byte strings written as spaced hexadecimal ("01 FF 15"), for the tests of the binary wire form.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace DOMS::testbytes {

// "01 FF" gives the two bytes 0x01 0xFF.
inline std::string hex(std::string_view hexText) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hexText.size(); i += 3) {
    out.push_back(static_cast<char>(std::stoi(std::string(hexText.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// The reverse: upper-case pairs joined by single spaces.
inline std::string toHex(std::string_view b) {
  std::string out;
  char buf[4];
  for (char c : b) {
    std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", static_cast<unsigned char>(c));
    out += buf;
  }
  return out;
}

}  // namespace DOMS::testbytes
