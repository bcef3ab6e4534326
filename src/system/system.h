// The system the game runs on, behind one header: the game's and the player's files and
// folders, the program's folder, documents and waits. Each function has one form per
// system, side by side in this folder: posix.cpp (the files of Linux and of a browser
// page), linux.cpp and browser.cpp (the rest of each), windows.cpp; common.cpp holds what
// is the same on every system. No SDL, so the tests and the runner can use all of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The folder of the running program's executable file; "." when the system cannot say.
// A browser page's is the root of its file system, the runner's under node its script's.
std::string programFolder();

// The folder (ending in the separator) that holds pix, snd and docs: the program's own
// folder, as in the build tree, else ../share/vexmarch from an installed bin/, so that a
// moved installation still finds them. The program's folder when neither has pix/, so
// a missing file is reported where it was first looked for.
std::string dataFolder(const std::string& programFolder);
// The line that names both places dataFolder looks in when neither holds pix/; empty
// when one does.
std::string missingDataReport(const std::string& programFolder);
// dataFolder of this program, found once; the kit's gamePath (kit/platform.h) names the
// game's files in it, written once in common.cpp.
const std::string& gameFolder();
// False, after missingDataReport's line on standard error, when the game has no data.
bool gameDataFound();

// dataFolder's forms on each system: the program's folder ending in the system's
// separator, the installed data folder beside it, and whether a folder holds pix/.
std::string besideFolder(const std::string& programFolder);
std::string installedFolder(const std::string& programFolder);
bool hasPictures(const std::string& folder);

// Shows a document (a file of the game's) to the player the system's way: the desktop's
// program for it, or a tab beside the page. Returns after a short hand-over, not waiting
// for the program; a failure is one line on standard error naming the file.
void showDocument(const char* path, bool maximised);

// Sleeps for about `ms` milliseconds. A browser page gets its turn back only inside this
// wait, even one of 0 ms; its callers are plain calls all the way from main.
void pauseFor(uint32_t ms);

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
// The same for a file of the game's own (a picture, a sound, a score), up to a size no
// file of ours comes near.
bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string& reason);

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

// The system's forms beneath readWholeFile and lockFile, which common.cpp writes once.
struct SystemFile {
  std::intptr_t handle = -1;
};
// Opens a regular file to read, giving its size; else false with the problem and reason.
bool openToRead(const std::string& path, SystemFile& file, std::uint64_t& size,
                ReadProblem& problem, std::string& reason);
// The bytes read, up to `size`; 0 at the end of the file, -1 with the reason on failure.
long long readFromFile(SystemFile& file, char* bytes, size_t size, std::string& reason);
void closeFile(SystemFile& file);
// Opens the lock file, created if need be, to lock it, or only to read when not writable.
bool openLockFile(const std::string& lockPath, bool writable, FileLock& lock,
                  std::string& reason);
// One try, without waiting: Busy when another holder has it.
LockResult tryLockFile(FileLock& lock, const std::string& lockPath, std::string& reason);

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
