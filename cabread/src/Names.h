// Stored file names: character set conversion and confinement below the destination.
#pragma once

#include <string>

namespace cabread {

// Windows-1252 bytes to UTF-8.
std::string cp1252ToUtf8(const std::string &bytes);

// True when the bytes are well-formed UTF-8.
bool isValidUtf8(const std::string &bytes);

// The stored name as UTF-8: as it is when the cabinet marks it UTF-8 (and it is valid),
// otherwise read as Windows-1252.
std::string storedNameToUtf8(const std::string &bytes, bool flaggedUtf8);

// A relative '/'-separated path that stays below the destination folder: '\' and '/'
// separate folders, a drive prefix and leading separators are dropped, "." steps vanish
// and ".." steps never climb above the destination. Empty when nothing is left.
std::string confinedPath(const std::string &utf8Name);

} // namespace cabread
