// The file work behind the player's own files (the record of finished games, the
// remembered display, the input recording) and the runner's output: plain functions with
// one form per system, user_files_posix.cpp and user_files_windows.cpp side by side. No
// SDL, so the tests can use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The game's folder under an XDG base folder: $VARIABLE/vexmarch when VARIABLE is an
// absolute path, else $HOME/FALLBACK/vexmarch (FALLBACK such as ".config"). False with
// the reason in one phrase when neither gives an absolute path. Nothing is created.
bool userFolder(const char* variable, const char* fallback, std::string& folder,
                std::string& reason);

// FILE in that folder; when there is none, whatever userFolder left in its folder.
std::string userFilePath(const char* variable, const char* fallback, const char* file);

// That folder as the usage names it to the player, for the display choice.
const char* userFolderShown();

// Creates the folder and its missing parents (mode 0700 for new ones).
bool makeFolders(const std::string& folder, std::string& reason);

// Why a file was not read.
enum class ReadProblem { None, Missing, TooLarge, Other };

// Reads a small file whole; false with a reason when it is missing, not a regular file,
// larger than maxBytes or unreadable, and `problem` telling the missing and the large one.
bool readWholeFile(const std::string& path, size_t maxBytes, std::string& text,
                   ReadProblem& problem, std::string& reason);

// Replaces the file with `text` so that a crash, a full disk or the file-size limit leaves
// either the old file or the new one, never a mix: a new file beside the real one (a
// symlink is followed to its target's folder), written, flushed, given the old file's
// mode and renamed over it. A file its owner made read-only is left alone. Our own
// temporary files that an earlier run left there are removed first, so the caller holds
// the file's lock. On failure the old file is untouched and nothing new is left.
bool replaceFile(const std::string& path, const std::string& text, std::string& reason);

// True when the file (a symlink's target) exists and its owner took away its write
// permission: the player's sign that it stays as it is.
bool fileIsReadOnly(const std::string& path);

// Moves the file to the first free name PATH.garbled, PATH.garbled-2, ..., never over an
// earlier one; `aside` names where it went. A symlink stays: its target is moved, beside
// the target.
bool keepAside(const std::string& path, std::string& aside, std::string& reason);

// The lock of one of the player's files: a lock file beside it (PATH.lock), held from
// lockFile to unlockFile, so that games finishing together take turns.
struct FileLock {
  std::intptr_t handle = -1;
};
enum class LockResult { Locked, Busy, Failed };
// Waits up to `waitMilliseconds` for the lock; Busy when another holder kept it that long.
// A lock file that cannot be written is opened to read: it locks as well. Failed when
// the lock file can be neither created nor opened.
LockResult lockFile(const std::string& path, int waitMilliseconds, FileLock& lock,
                    std::string& reason);
void unlockFile(FileLock& lock);

// Today's date on the player's clock as YYYY-MM-DD; empty if the clock cannot say.
std::string todaysDate();

// A file written as it goes (the input recording): created or emptied, written in whole
// pieces, cut back to a length, closed.
struct OutputFile {
  std::intptr_t handle = -1;
};
bool createOutputFile(const std::string& path, OutputFile& file, std::string& reason);
// Writes every byte; false with the reason when the system takes fewer.
bool writeOutputFile(OutputFile& file, const char* bytes, size_t size, std::string& reason);
bool cutOutputFile(OutputFile& file, std::uint64_t length);
bool closeOutputFile(OutputFile& file, std::string& reason);

// A write past the file-size limit fails like any other write instead of ending the
// process. Called once at start-up by the game and the runner.
void treatFileSizeLimitAsWriteError();

// Standard input, output or error that the program was started without is opened on the
// null device, so that the first file or connection the program opens cannot take its
// number and receive its messages. The very first call of the game and the runner.
void openClosedStandardFiles();

// Writes one line (its newline included) to standard output whole: a stopping signal
// that arrives meanwhile takes effect at the line's end, and a write that fails part way
// is cut back to the line's start where the output can be cut. Into a pipe the line goes
// only once it fits whole; a stopping signal while it waits for room ends the program
// at once, the line dropped whole.
bool writeWholeLine(std::string_view line, std::string& reason);

// The text with every byte that is not printable ASCII written as \xHH, for messages
// that quote a file's or a user's bytes.
std::string printableBytes(std::string_view text);
