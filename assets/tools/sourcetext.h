// Reading the asset sources: text files whose faults are reported as
// "file:line: what is wrong", so a broken source fails the build with its place.
#pragma once

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void failAt(const std::string& path, int line, const std::string& message);

// The lines of a text file without their line ends; a missing file is a SourceError.
std::vector<std::string> readLines(const std::string& path);

// True for a line that holds nothing but blanks or a comment starting with '#'.
bool isBlankOrComment(const std::string& line);

// The blank-separated words of a line, up to a '#' that starts a comment.
std::vector<std::string> splitWords(const std::string& line);

// Runs a tool's work; any failure is printed as its message and gives exit code 1.
template <typename Work>
int reportFailures(Work&& work) {
  try {
    work();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
