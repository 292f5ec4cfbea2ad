// Hand-made binary glTF files for reader tests: one triangle primitive whose
// JSON a test may spoil before the container is written.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zp::test {

class GlbBuilder {
public:
    nlohmann::json gltf = {{"asset", {{"version", "2.0"}}}, {"buffers", nlohmann::json::array()},
                           {"bufferViews", nlohmann::json::array()}, {"accessors", nlohmann::json::array()},
                           {"meshes", nlohmann::json::array()}};
    std::string bin;

    // Appends raw values as a buffer view with one accessor over them; returns the accessor index.
    template <class T>
    int addAccessor(std::vector<T> const& values, int componentType, std::string const& type, std::size_t count) {
        while (bin.size() % 4 != 0) bin.push_back('\0');
        const std::size_t offset = bin.size();
        bin.append(reinterpret_cast<char const*>(values.data()), values.size() * sizeof(T));
        gltf["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(T)}});
        gltf["accessors"].push_back({{"bufferView", gltf["bufferViews"].size() - 1},
                                     {"componentType", componentType},
                                     {"type", type},
                                     {"count", count}});
        return int(gltf["accessors"].size() - 1);
    }

    // One mesh with one triangle primitive over the given float positions (x, y, z each) and indices.
    static GlbBuilder triangles(std::vector<float> const& positions, std::vector<uint16_t> const& indices) {
        GlbBuilder b;
        const int p = b.addAccessor(positions, 5126, "VEC3", positions.size() / 3);
        const int i = b.addAccessor(indices, 5123, "SCALAR", indices.size());
        b.gltf["meshes"].push_back({{"primitives", {{{"attributes", {{"POSITION", p}}}, {"indices", i}, {"mode", 4}}}}});
        return b;
    }

    nlohmann::json& primitive() { return gltf["meshes"][0]["primitives"][0]; }

    // The container; cutBinaryBy drops bytes from the end of the binary chunk's data.
    std::string container(std::size_t cutBinaryBy = 0) const {
        nlohmann::json document = gltf;
        std::string padded = bin;
        while (padded.size() % 4 != 0) padded.push_back('\0');
        document["buffers"] = {{{"byteLength", padded.size()}}};
        std::string json = document.dump();
        while (json.size() % 4 != 0) json.push_back(' ');
        std::string out;
        const auto u32 = [&out](uint32_t v) {
            char bytes[4];
            std::memcpy(bytes, &v, 4);
            out.append(bytes, 4);
        };
        u32(0x46546C67);
        u32(2);
        u32(uint32_t(12 + 8 + json.size() + 8 + padded.size()));
        u32(uint32_t(json.size()));
        u32(0x4E4F534A);
        out += json;
        u32(uint32_t(padded.size()));
        u32(0x004E4942);
        out += padded;
        out.resize(out.size() - cutBinaryBy);
        return out;
    }

    void write(std::filesystem::path const& path, std::size_t cutBinaryBy = 0) const {
        std::ofstream(path, std::ios::binary) << container(cutBinaryBy);
    }
};

}  // namespace zp::test
