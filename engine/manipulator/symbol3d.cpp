// Reading manipulator meshes from binary glTF: triangle primitives only, every
// accessor checked against its buffer before a byte is read, one read per file.
#include "engine/manipulator/symbol3d.h"

#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/manipulator/gizmomeshmanager.h"

#include <fmt/format.h>
#include <tiny_gltf.h>

#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>

namespace zp {

namespace {

// A fault that makes the whole file unusable, as opposed to one bad primitive.
struct UnusableMesh : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The bytes of one accessor, after checking that all of them lie inside its buffer view.
struct AccessorView {
    // Points into the model's buffer without owning it, so a view must not outlive the model.
    unsigned char const* data = nullptr;
    std::size_t count = 0;
    // Bytes from one element's start to the next; viewOf ensures it is no smaller than an element.
    std::size_t stride = 0;
    int componentType = 0;
    int components = 0;
};

// On failure returns nothing and fills fault; on success leaves fault untouched, which matters
// because callers test whether it is empty.
std::optional<AccessorView> viewOf(tinygltf::Model const& model, int accessorIndex, std::string& fault) {
    if (accessorIndex < 0 || std::size_t(accessorIndex) >= model.accessors.size()) {
        fault = "accessor index out of range";
        return std::nullopt;
    }
    auto const& accessor = model.accessors[std::size_t(accessorIndex)];
    // A sparse accessor keeps replacement values in separate buffers, which one pointer and a
    // stride cannot describe.
    if (accessor.sparse.isSparse) {
        fault = "sparse accessor";
        return std::nullopt;
    }
    if (accessor.bufferView < 0 || std::size_t(accessor.bufferView) >= model.bufferViews.size()) {
        fault = "accessor without buffer view";
        return std::nullopt;
    }
    auto const& bufferView = model.bufferViews[std::size_t(accessor.bufferView)];
    if (bufferView.buffer < 0 || std::size_t(bufferView.buffer) >= model.buffers.size()) {
        fault = "buffer view without buffer";
        return std::nullopt;
    }
    auto const& buffer = model.buffers[std::size_t(bufferView.buffer)].data;
    const int componentSize = tinygltf::GetComponentSizeInBytes(uint32_t(accessor.componentType));
    const int components = tinygltf::GetNumComponentsInType(uint32_t(accessor.type));
    if (componentSize <= 0 || components <= 0) {
        fault = "unknown accessor type";
        return std::nullopt;
    }
    const std::size_t elementSize = std::size_t(componentSize) * std::size_t(components);
    // In glTF a stride of 0 means tightly packed elements: a float triple then has a stride of 3 *
    // 4 = 12 bytes.
    const std::size_t stride = bufferView.byteStride == 0 ? elementSize : bufferView.byteStride;
    const std::size_t viewEnd = bufferView.byteOffset + bufferView.byteLength;
    const std::size_t start = bufferView.byteOffset + accessor.byteOffset;
    // The comparisons with byteOffset catch sums that wrapped around; start <= viewEnd keeps the
    // subtraction below from wrapping.
    if (stride < elementSize || viewEnd > buffer.size() || viewEnd < bufferView.byteOffset ||
        start < bufferView.byteOffset || start > viewEnd) {
        fault = "accessor outside its buffer";
        return std::nullopt;
    }
    // The last element must end within the view. Dividing instead of multiplying count by stride
    // avoids overflow, and count > 0 keeps count - 1 from wrapping. With 36 bytes and both element
    // and stride 12, (36 - 12) / 12 = 2, so 3 elements pass and 4 do not.
    if (accessor.count > 0 && (viewEnd - start < elementSize || (viewEnd - start - elementSize) / stride < accessor.count - 1)) {
        fault = "accessor outside its buffer";
        return std::nullopt;
    }
    return AccessorView{buffer.data() + start, accessor.count, stride, accessor.componentType, components};
}

template <class T> T readAt(unsigned char const* p) {
    T value;
    // Copies the bytes because the address need not be aligned for T, and a direct cast would be
    // undefined behaviour.
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// Treats whatever is not float as an unsigned byte, so callers must rule out other types first. A
// byte of 255 gives 1.0 and 51 gives 0.2.
float component(AccessorView const& view, std::size_t element, int index) {
    unsigned char const* p = view.data + element * view.stride;
    if (view.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) return readAt<float>(p + 4 * index);
    return float(p[index]) / 255.0f;  // unsigned byte
}

// An empty result can mean a failure or an accessor with no elements; only fault tells them apart.
std::vector<float3> readPositions(tinygltf::Model const& model, int accessorIndex, std::string& fault) {
    auto view = viewOf(model, accessorIndex, fault);
    if (!view) return {};
    if (view->componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || view->components != 3) {
        fault = "POSITION is not a float triple";
        return {};
    }
    std::vector<float3> positions(view->count);
    for (std::size_t i = 0; i < view->count; ++i)
        positions[i] = {component(*view, i, 0), component(*view, i, 1), component(*view, i, 2)};
    return positions;
}

// Without COLOR_0 every vertex gets the material's base colour, or white if there is no usable
// material. With it, the result has exactly vertexCount entries and surplus colours are ignored.
std::optional<std::vector<float4>> readColors(tinygltf::Model const& model, tinygltf::Primitive const& primitive,
                                              std::size_t vertexCount, std::string& fault) {
    const auto attribute = primitive.attributes.find("COLOR_0");
    if (attribute == primitive.attributes.end()) {
        float4 color{1, 1, 1, 1};
        if (primitive.material >= 0 && std::size_t(primitive.material) < model.materials.size()) {
            auto const& factor = model.materials[std::size_t(primitive.material)].pbrMetallicRoughness.baseColorFactor;
            if (factor.size() == 4) color = {float(factor[0]), float(factor[1]), float(factor[2]), float(factor[3])};
        }
        return std::vector<float4>(vertexCount, color);
    }
    auto view = viewOf(model, attribute->second, fault);
    if (!view) return std::nullopt;
    if (view->components != 3 && view->components != 4) {
        fault = "COLOR_0 is neither a triple nor a quadruple";
        return std::nullopt;
    }
    if (view->count < vertexCount) {
        fault = "fewer colours than positions";
        return std::nullopt;
    }
    // Starting from ones leaves alpha at 1 when the file gives only triples.
    std::vector<float4> colors(vertexCount, float4{1, 1, 1, 1});
    // Other component types are not decoded: the vertices stay white and the primitive is kept.
    if (view->componentType != TINYGLTF_COMPONENT_TYPE_FLOAT && view->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE)
        return colors;
    for (std::size_t i = 0; i < vertexCount; ++i)
        for (int c = 0; c < view->components; ++c) colors[i][std::size_t(c)] = component(*view, i, c);
    return colors;
}

std::vector<uint32_t> readIndices(tinygltf::Model const& model, int accessorIndex, std::string& fault) {
    if (accessorIndex < 0) {
        fault = "primitive without indices";
        return {};
    }
    // Runs before viewOf so that an unsupported index type throws and gives up the whole file,
    // while an index outside the accessor list falls through to viewOf and costs only this
    // primitive.
    if (std::size_t(accessorIndex) < model.accessors.size()) {
        const int type = model.accessors[std::size_t(accessorIndex)].componentType;
        if (type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
            throw UnusableMesh("Unsupported index type");
    }
    auto view = viewOf(model, accessorIndex, fault);
    if (!view) return {};
    if (view->components != 1) {
        fault = "indices are not scalars";
        return {};
    }
    std::vector<uint32_t> indices(view->count);
    for (std::size_t i = 0; i < view->count; ++i) {
        unsigned char const* p = view->data + i * view->stride;
        switch (view->componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: indices[i] = p[0]; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: indices[i] = readAt<uint16_t>(p); break;
        // Only unsigned int gets here, since the check above threw for every other type.
        default: indices[i] = readAt<uint32_t>(p); break;
        }
    }
    return indices;
}

// Appends the primitive's triangles; false with a fault when it cannot be read safely.
bool appendPrimitive(tinygltf::Model const& model, tinygltf::Primitive const& primitive, float2 offset,
                     std::vector<OverlappedMeshTriangle>& triangles, std::string& fault) {
    const auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end()) throw UnusableMesh("triangle primitive without POSITION");
    auto positions = readPositions(model, position->second, fault);
    // Tests fault and not the vector, which is also empty for a primitive without vertices. This
    // works only if the caller passes in an empty fault.
    if (!fault.empty()) return false;
    auto colors = readColors(model, primitive, positions.size(), fault);
    if (!colors) return false;
    auto indices = readIndices(model, primitive.indices, fault);
    if (!fault.empty()) return false;
    // Checks every index before the first triangle is appended, so a rejected primitive leaves
    // triangles as it was.
    for (auto index : indices)
        if (index >= positions.size()) {
            fault = "index out of range";
            return false;
        }
    for (auto& p : positions) {
        p.x += offset.x;
        // The offset's second component moves the mesh along z, not y.
        p.z += offset.y;
    }
    // One or two leftover indices are dropped: 7 indices give the triangles starting at 0 and 3.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const float3 p0 = positions[indices[i]], p1 = positions[indices[i + 1]], p2 = positions[indices[i + 2]];
        // One flat normal serves all three corners, its side set by the winding: edges (0, 0, 1)
        // and (1, 0, 0) give (0, 1, 0).
        const float3 n = simd::normalize(simd::cross(p1 - p0, p2 - p0));
        // The first corner colours the whole triangle, with no blending, and its alpha is forced
        // to 1.
        float4 color = (*colors)[indices[i]];
        color.w = 1;
        triangles.push_back(OverlappedMeshTriangle{p0, n, p1, n, p2, n, color, kGizmoZephanId});
    }
    return true;
}

std::map<std::string, std::shared_ptr<Symbol3D>>& gizmoSymbolCache() {
    static std::map<std::string, std::shared_ptr<Symbol3D>> cache;
    return cache;
}

}  // namespace

// Returns a symbol, never null; after a failure it holds no triangles and is not cached. A
// successful load is shared by all later callers with the same key, so changing its triangles
// would change them for everyone.
std::shared_ptr<Symbol3D> loadGizmoSymbol3D(std::string const& name, float2 offset) {
    // The offset belongs in the key because it is baked into the vertex positions. Offsets that
    // print alike to ten decimals share one entry.
    const std::string key = fmt::format("{}{}", name, fmt::format("[ {: .10f}, {: .10f} ]", offset.x, offset.y));
    auto& cache = gizmoSymbolCache();
    if (auto found = cache.find(key); found != cache.end()) return found->second;

    auto symbol = std::make_shared<Symbol3D>();
    const std::string path = Engine::shared().resourcePath + "/" + name + ".glb";
    try {
        tinygltf::Model model;
        tinygltf::TinyGLTF loader;
        std::string error, warning;
        const bool loaded = loader.LoadBinaryFromFile(&model, &error, &warning, path);
        if (!warning.empty()) ::zp::logLine(::zp::LogLayer::engine, "Warn: " + warning);
        if (!error.empty()) ::zp::logLine(::zp::LogLayer::engine, "Err: " + error);
        if (!loaded) {
            ::zp::logLine(::zp::LogLayer::engine, "Failed to load .glb file");
            return symbol;
        }
        // Collected apart from the symbol, so an exception midway discards the primitives already
        // read instead of leaving a partial mesh.
        std::vector<OverlappedMeshTriangle> triangles;
        for (auto const& mesh : model.meshes)
            for (auto const& primitive : mesh.primitives) {
                // Points, lines, strips and fans are passed over without a log line.
                if (primitive.mode != TINYGLTF_MODE_TRIANGLES) continue;
                // Fresh for each primitive; a message left from an earlier one would make
                // appendPrimitive reject the next.
                std::string fault;
                if (!appendPrimitive(model, primitive, offset, triangles, fault))
                    ::zp::logLine(::zp::LogLayer::engine, path + ": skipped a primitive: " + fault);
            }
        // Nothing usable counts as a failed load: the next request reads the file again.
        if (triangles.empty()) {
            ::zp::logLine(::zp::LogLayer::engine, path + ": no triangles");
            return symbol;
        }
        *symbol->triangles = std::move(triangles);
    } catch (std::exception const& e) {
        ::zp::logLine(::zp::LogLayer::engine, path + ": " + e.what());
        return std::make_shared<Symbol3D>();
    } catch (...) {
        ::zp::logLine(::zp::LogLayer::engine, path + ": unreadable mesh");
        return std::make_shared<Symbol3D>();
    }
    // Reached only with at least one triangle, so the cache holds no empty symbols.
    cache.emplace(key, symbol);
    return symbol;
}

}  // namespace zp
