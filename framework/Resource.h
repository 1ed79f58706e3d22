#pragma once

// Resource lookup: every picture, font, sound and several data files are found
// by a bare file name. Loose files in registered directories come first (so a
// file next to the program overrides an archive member), then SLB2 archives.
//
// Archives stay open for the whole run and share one file position each: read a
// resource from an archive completely before asking for the next one from it.
//
// Failures return -1, false or null and leave a code for ResourceError():
//   -1 out of memory loading a resource      -9  out of memory creating the registry
//   -2 read error / short read               -10 the archive file cannot be opened
//   -3 resource not found                    -11 not an SLB2 archive
//   -4 seek error                            -12 out of memory reading a directory
//   -5 current directory unknown             -13 bad archive slot on close
//   -6 no free archive slot                  -14 archive already open
//   -7 no free directory slot                -15 directory already registered
//   -8 a registered directory lists no files

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

// Creates (or re-creates, closing everything) the registry with fixed slot counts.
bool InitResources(int maxArchives, int maxDirectories);
// Closes every archive and directory and frees the registry.
void ShutdownResources();

int AddCurrentDirectory();
int AddDirectory(std::string_view path);
bool CloseDirectory(int index);
// Reads a registered directory's listing again (files appear and vanish during a run).
bool RescanDirectory(int index);

int OpenArchive(std::string_view path);
bool CloseArchive(int index);

// An open file positioned at the resource, and its size; null when not found.
std::FILE* OpenResource(std::string_view name, uint32_t* size);
// Closes the file unless it belongs to an open archive.
void CloseResource(std::FILE* file);
// The whole resource in a new buffer, or nothing; *size is written in every case.
std::optional<std::vector<uint8_t>> LoadResource(std::string_view name, uint32_t* size = nullptr);

int ResourceError();

} // namespace vt2
