// Helpers the file decoders share: reading a whole file and reporting a broken one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads every byte of the file; on failure bytes is empty and reason says why.
bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string& reason);

// The one line on standard error for a file that could not be used.
void reportLoadError(const char* path, const std::string& reason);

// The folder (ending in "/") that holds pix, snd and docs: the executable's own folder,
// as in the build tree, else ../share/vexmarch from an installed bin/, so that a moved
// installation still finds them. The executable's folder when neither has pix/, so a
// missing file is reported where it was first looked for.
std::string dataFolder(const std::string& executableFolder);

// The line that names both places dataFolder looks in when neither holds pix/; empty when
// one does.
std::string missingDataReport(const std::string& executableFolder);

// The folder of the running program's executable file; "." when the system cannot say.
std::string programFolder();

// The system's forms beneath dataFolder: the executable's folder ending in the system's
// separator, the installed data folder beside it, and whether a folder holds pix/.
std::string besideFolder(const std::string& executableFolder);
std::string installedFolder(const std::string& executableFolder);
bool hasPictures(const std::string& folder);
