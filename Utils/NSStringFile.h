#pragma once
// The user's folders, as texts.

#include <string>

// The user's documents and caches directories.
std::string documentFolder();
std::string cachesFolder();

// The path "folder/name", created (with missing parents) unless a directory stands there; a failed
// creation is ignored and the path returned all the same.
std::string createSubFolder(const std::string& folder, const std::string& name);
