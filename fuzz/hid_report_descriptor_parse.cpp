#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/hid_report_descriptor.h"

// Parses the input and a prefix of it. Collections only ever grow as the
// parser reads on, so the prefix must give a prefix of the collections, each
// with the same usage, report lengths no longer and report IDs a prefix of
// the whole one's. Report IDs are listed once each and are never 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace keydeck;
    const std::span<const uint8_t> whole(data, size);
    const auto all = ParseHidReportDescriptor(whole);
    for (const HidTopLevelCollection& c : all) {
        for (size_t i = 0; i < c.reportIds.size(); ++i) {
            if (c.reportIds[i] == 0) __builtin_trap();
            if (std::find(c.reportIds.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                          c.reportIds.end(), c.reportIds[i]) != c.reportIds.end()) {
                __builtin_trap();
            }
        }
    }
    if (size == 0) return 0;
    const size_t cut = data[0] % size;
    const auto part = ParseHidReportDescriptor(whole.first(cut));
    if (part.size() > all.size()) __builtin_trap();
    for (size_t i = 0; i < part.size(); ++i) {
        const HidCapabilities& p = part[i].caps;
        const HidCapabilities& a = all[i].caps;
        if (p.usage != a.usage || p.usagePage != a.usagePage ||
            p.inputReportByteLength > a.inputReportByteLength ||
            p.outputReportByteLength > a.outputReportByteLength ||
            p.featureReportByteLength > a.featureReportByteLength) {
            __builtin_trap();
        }
        const auto& pi = part[i].reportIds;
        const auto& ai = all[i].reportIds;
        if (pi.size() > ai.size() || !std::equal(pi.begin(), pi.end(), ai.begin())) {
            __builtin_trap();
        }
    }
    return 0;
}
