// Small files the program keeps for itself, such as its settings: read whole, replaced whole.
#pragma once

#include <string>
#include <string_view>

namespace tarnel {

// Far above any such file; a larger one is not read into memory.
inline constexpr std::size_t kMaxSmallFileSize = std::size_t{1} << 20;

enum class SmallFileRead { Missing, Read, Unusable };

// The whole of a regular file of at most kMaxSmallFileSize bytes into text. Unusable when it
// exists but cannot be read, is no regular file or is larger; text is then unspecified.
SmallFileRead readSmallFile(const std::string& path, std::string& text);

// The first bytes of a regular file, at most n of them, into text; false when it cannot be read.
bool readFileHead(const std::string& path, std::size_t n, std::string& text);

// Replaces the file whole with content: a temporary file beside it, then a rename, so a failed
// write leaves the old file as it was; an existing file keeps its permissions. What is not this
// user's own writable regular file is left as it is: a symbolic link, a FIFO or device, a file of
// another user, a file its owner made read-only. False when nothing was written.
bool replaceFile(const std::string& path, std::string_view content);

// The user's home folder: $HOME when it is an absolute path, else the user database's; empty
// when neither is known.
std::string homeFolder();

// Creates, with rights for the user alone, every missing folder on the way to the file.
void createFoldersTo(const std::string& file);

}  // namespace tarnel
