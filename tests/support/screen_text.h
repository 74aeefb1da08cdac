// Reading text dumps in tests: rows, and paths as the screens show them.
#pragma once

#include <cctype>
#include <string>
#include <vector>

namespace huemill::testing {

// Splits a dump into its rows.
inline std::vector<std::string> Rows(const std::string& dump) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t end; (end = dump.find('\n', start)) != std::string::npos; start = end + 1) {
    rows.push_back(dump.substr(start, end - start));
  }
  return rows;
}

// The row (1-based) of a dump.
inline std::string RowOf(const std::string& dump, int row) {
  return Rows(dump).at(row - 1);
}

// Text in capitals, as the chooser and the set-up screen show paths.
inline std::string Capitals(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace huemill::testing
