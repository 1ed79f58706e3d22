// Feeds arbitrary bytes to the datagram probe as received datagrams: the input
// is cut into datagrams at every newline, against a few open requests.

#include "net/DatagramProbe.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

class CountingReporter : public vt2::ProbeReporter {
public:
    void ReportProbeResult(const std::string& name, int received, long, long) override {
        total += name.size() + static_cast<size_t>(received);
    }
    size_t total = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CountingReporter reporter;
    vt2::DatagramProbe probe(&reporter);
    probe.Request("a", 1, 0, 100000);
    probe.Request("b", 3, 0, 100000);
    probe.Request("c", -1, 0, 0);
    size_t start = 0;
    while (start <= size) {
        const void* newline = size > start ? std::memchr(data + start, '\n', size - start) : nullptr;
        const size_t end =
            newline != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(newline) - data) : size;
        probe.OnDatagram(data + start, end - start);
        probe.Update();
        start = end + 1;
    }
    return 0;
}
