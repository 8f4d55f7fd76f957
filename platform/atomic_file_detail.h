#pragma once

#include <string>

// Shared by the atomic-file backends; not part of the platform interface.
namespace keydeck::atomic_file_detail {

// Name stem of a save's temporary file, without the unique suffix.
std::string TemporaryStem(const std::string& target_name, long pid);

// Implemented per backend: false only when `pid` certainly runs no more.
bool ProcessMayRun(long pid);
long CurrentProcessId();

}  // namespace keydeck::atomic_file_detail
