#pragma once
#include "core/ReadFault.h"

#include <string>

namespace versilla::app {

class Localizer;

/// The faults of a damaged song file as the lines appended to message 1/100:
/// one line per fault, each from the message of its kind (1/102 to 1/108) in
/// the current language with its track number (counted from 1), byte offset,
/// events kept and detail put in. Windows-1252, each line preceded by a line
/// break. Empty for no faults. Never fails (a missing message gives an empty
/// line).
std::string readFaultLines(const Localizer& localizer, const core::ReadFaults& faults);

} // namespace versilla::app
