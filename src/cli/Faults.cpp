/*
 * Renders a song's read faults as text in two forms: a JSON array for machine output and one
 * standard-error line per fault. Both forms take their English wording from describeFault.
 */
#include "Faults.h"

#include "Json.h"

#include <cstdio>

namespace versilla::cli {

std::string faultsJson(const core::ReadFaults& faults)
{
    // The array is built by hand. A comma goes before every element but the first, so an empty
    // list gives "[]".
    std::string out = "[";
    for (std::size_t i = 0; i < faults.size(); ++i) {
        const core::ReadFault& f = faults[i];
        if (i > 0)
            out += ',';
        out += "{\"track\":" + std::to_string(f.track);
        out += ",\"offset\":" + std::to_string(f.offset);
        // The kind name and the description both pass through jsonString, so quotes or control
        // bytes in them stay valid JSON.
        out += ",\"kind\":" + jsonString(core::faultKindName(f.kind));
        out += ",\"eventsKept\":" + std::to_string(f.eventsKept);
        out += ",\"detail\":" + std::to_string(f.detail);
        out += ",\"text\":" + jsonString(core::describeFault(f));
        out += '}';
    }
    out += ']';
    return out;
}

void printFaults(const char* command, const std::string& file, const core::ReadFaults& faults)
{
    for (const core::ReadFault& f : faults)
        std::fprintf(stderr, "versilla-cli %s: %s is damaged: %s\n", command, file.c_str(),
                     core::describeFault(f).c_str());
}

} // namespace versilla::cli
