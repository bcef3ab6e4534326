/*
 * Files are read whole, blank lines included, so a line's number is its index plus one.
 */
#include "sourcetext.h"

#include <fstream>
#include <sstream>

[[noreturn]] void failAt(const std::string& path, int line, const std::string& message) {
  throw SourceError(path + ":" + std::to_string(line) + ": " + message);
}

std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw SourceError(path + ": cannot open the file");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // getline drops only the '\n', so a file with CRLF ends would leave a '\r' here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool isBlankOrComment(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos || line[first] == '#';
}

std::vector<std::string> splitWords(const std::string& line) {
  // With no '#', find gives npos and substr keeps the whole line.
  std::istringstream in(line.substr(0, line.find('#')));
  std::vector<std::string> words;
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}
