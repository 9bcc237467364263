#pragma once
// How versilla-cli tells the faults of a damaged song file.
#include "core/ReadFault.h"

#include <string>

namespace versilla::cli {

/// The faults as a JSON array: one object per fault with "track" (index from 0,
/// -1 outside any track), "offset" (byte in the file), "kind" (its machine
/// name), "eventsKept", "detail" and "text" (an English description). "[]" for
/// none. Never fails.
std::string faultsJson(const core::ReadFaults& faults);

/// One line per fault on standard error: "versilla-cli COMMAND: FILE is
/// damaged: DESCRIPTION". Nothing for none.
void printFaults(const char* command, const std::string& file, const core::ReadFaults& faults);

} // namespace versilla::cli
