// Drive scripts against hostile bytes: the reader never crashes, a refused script keeps no
// steps and says which line, and every step it accepts is described as a line it reads back
// as the same step.
// fuzz-link: engine_core
// fuzz-source: engine/app/drive_script.cpp
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/app/drive_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const DriveScript::Result r = DriveScript::parse(input);
    if (!r.ok()) {
        if (!r.steps.empty() || r.error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    for (const DriveScript::Step& step : r.steps) {
        const DriveScript::Result again = DriveScript::parse(DriveScript::describe(step));
        if (!again.ok() || again.steps.size() != 1) std::abort();
        const DriveScript::Step& b = again.steps[0];
        if (b.kind != step.kind || b.target != step.target || b.by_name != step.by_name ||
            b.at != step.at || b.point != step.point || b.offset != step.offset ||
            b.to.target != step.to.target || b.to.point != step.to.point ||
            b.to.offset != step.to.offset || b.key != step.key || b.mods != step.mods)
            std::abort();
    }
    return 0;
}
