#include "tests/support/recordingbridge.h"

#include <sstream>

namespace zp::test {

namespace {
std::string ids(const std::vector<ZephanId>& list) {
    std::string s;
    for (const auto& id : list) s += " " + id.toStorageKey();
    return s;
}
std::string optionalText(const std::optional<std::string>& t) { return t ? "\"" + *t + "\"" : "none"; }
}  // namespace

std::vector<std::string> RecordingBridge::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

void RecordingBridge::setProjectionMatrix(float4x4 const&, float4x4 const&, float4x4 const&, bool animate) {
    calls.push_back(std::string("setProjectionMatrix ") + (animate ? "animated" : "at once"));
}

void RecordingBridge::selectElements(std::vector<ZephanId> const& list) { calls.push_back("selectElements" + ids(list)); }

void RecordingBridge::highlightElements(std::vector<ZephanId> const& list) {
    calls.push_back("highlightElements" + ids(list));
}

void RecordingBridge::showInputPanel(InputPanel const& panel) {
    calls.push_back("showInputPanel " + std::to_string(panel.uniqueID) + " fields " + std::to_string(panel.fields.size()));
}

void RecordingBridge::showOptionsIcons(std::vector<OptionIcon> const& icons) {
    calls.push_back("showOptionsIcons " + std::to_string(icons.size()));
}

void RecordingBridge::setUIErrorMessage(std::optional<std::string> const& message) {
    calls.push_back("setUIErrorMessage " + optionalText(message));
}

void RecordingBridge::setUIMessage(std::optional<std::string> const& title, std::optional<std::string> const& message) {
    calls.push_back("setUIMessage " + optionalText(title) + " " + optionalText(message));
}

void RecordingBridge::gridSize(double step) {
    lastGridSize = step;
    std::ostringstream s;
    s << "gridSize " << step;
    calls.push_back(s.str());
}

}  // namespace zp::test
