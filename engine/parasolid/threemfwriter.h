// A 3MF package written one object at a time: the parts go into a private work
// folder, which is packed into the target file by finish() and removed on every path.
#pragma once

#include "engine/base/simd.h"
#include "engine/parasolid/xmlwriter.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zp {

// A coordinate with six decimals, trailing zeros and a trailing point removed.
std::string formatCoordinate(float value);

// Packs every regular file under the folder into a ZIP (stored entries, ZIP64).
bool zipFolder(std::filesystem::path const& folder, std::filesystem::path const& zipPath);

class ThreeMFWriter {
public:
    // Unit codes 2 to 5 as given, anything else millimetres (1).
    ThreeMFWriter(std::string targetPath, int unit);
    ~ThreeMFWriter();
    ThreeMFWriter(ThreeMFWriter const&) = delete;
    ThreeMFWriter& operator=(ThreeMFWriter const&) = delete;

    bool createPackage();
    bool beginObject(std::string const& name);
    bool addTriangle(float3 p0, float3 p1, float3 p2);
    bool endObject();
    // Closes the model, packs the package into the target and removes the work folder;
    // true when the target was written. A second call does nothing and answers false.
    bool finish();

private:
    uint32_t vertexIndex(float3 p);
    void removeFolder();

    std::string target;
    std::filesystem::path folder;
    int unit;
    std::unique_ptr<XmlWriter> model;
    uint16_t objectCounter = 0;
    std::string objectName;
    std::unordered_map<std::string, uint32_t> vertexMap;
    std::vector<float3> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;
};

}  // namespace zp
