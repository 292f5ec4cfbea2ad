// Binary glTF through tinygltf's writer; the model is built with no images, so
// nothing but geometry and materials ends up in the file.
#include "glbwriter.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace gizmomeshes {

namespace {

// Copies the value in the machine's own byte order, which on x86 and ARM desktops is the
// little-endian order glTF asks for.
template <class T> void appendBytes(std::vector<unsigned char>& out, T const& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// An odd number of triangles with 16-bit indices ends off a four-byte boundary: 3 indices take 6
// bytes and are filled up to 8. The next part's floats must start on a multiple of four.
void pad4(std::vector<unsigned char>& data) {
    while (data.size() % 4 != 0) data.push_back(0);
}

// Returns the new view's index, which accessors store. Buffer 0 is the one buffer that writeGlb
// adds to the model.
int addView(tinygltf::Model& model, std::size_t offset, std::size_t length, int target) {
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = offset;
    view.byteLength = length;
    view.target = target;
    model.bufferViews.push_back(view);
    return int(model.bufferViews.size() - 1);
}

}  // namespace

bool writeGlb(std::string const& path, std::vector<ColoredPart> const& parts) {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "morvel gizmo meshes";
    tinygltf::Buffer buffer;
    tinygltf::Mesh mesh;

    for (auto const& part : parts) {
        auto& data = buffer.data;
        // Positions, tightly packed, with their bounds as glTF requires.
        const std::size_t positionOffset = data.size();
        // Started inside out, so the first vertex replaces both bounds.
        std::vector<double> low(3, std::numeric_limits<double>::max()), high(3, -std::numeric_limits<double>::max());
        for (auto const& p : part.mesh.positions) {
            const double c[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                // The bounds are taken from the rounded float, not the double, so they match the
                // stored values exactly.
                const float f = float(c[k]);
                appendBytes(data, f);
                low[std::size_t(k)] = std::min(low[std::size_t(k)], double(f));
                high[std::size_t(k)] = std::max(high[std::size_t(k)], double(f));
            }
        }
        const int positionView = addView(model, positionOffset, data.size() - positionOffset, TINYGLTF_TARGET_ARRAY_BUFFER);

        // With 65535 vertices the highest index is 65534. Index 65535 must not appear in 16-bit
        // data, because glTF reserves it for primitive restart, so one more vertex switches the
        // part to 32 bits.
        const bool small = part.mesh.positions.size() <= 65535;
        const std::size_t indexOffset = data.size();
        for (auto i : part.mesh.indices) {
            if (small) appendBytes(data, uint16_t(i));
            else appendBytes(data, uint32_t(i));
        }
        // The view is made before padding, so its length covers the indices and not the filler
        // bytes.
        const int indexView = addView(model, indexOffset, data.size() - indexOffset, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        pad4(data);

        tinygltf::Accessor positions;
        positions.bufferView = positionView;
        positions.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        positions.type = TINYGLTF_TYPE_VEC3;
        positions.count = part.mesh.positions.size();
        positions.minValues = low;
        positions.maxValues = high;
        model.accessors.push_back(positions);
        const int positionAccessor = int(model.accessors.size() - 1);

        tinygltf::Accessor indices;
        indices.bufferView = indexView;
        // Has to follow the same choice as the loop that wrote the indices, or readers would split
        // the bytes wrongly.
        indices.componentType = small ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT : TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        indices.type = TINYGLTF_TYPE_SCALAR;
        indices.count = part.mesh.indices.size();
        model.accessors.push_back(indices);
        const int indexAccessor = int(model.accessors.size() - 1);

        tinygltf::Material material;
        material.pbrMetallicRoughness.baseColorFactor = {part.color[0], part.color[1], part.color[2], part.color[3]};
        // glTF takes a missing metallic factor as 1, fully metal, so the plain colour needs an
        // explicit 0.
        material.pbrMetallicRoughness.metallicFactor = 0;
        // Back faces may be culled, so the parts rely on the counter-clockwise winding the shape
        // builders give them.
        material.doubleSided = false;
        model.materials.push_back(material);

        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        primitive.attributes["POSITION"] = positionAccessor;
        primitive.indices = indexAccessor;
        primitive.material = int(model.materials.size() - 1);
        mesh.primitives.push_back(primitive);
    }
    // Moved only now, since every part appends to the same buffer; the views already refer to it
    // by index 0.
    model.buffers.push_back(std::move(buffer));
    model.meshes.push_back(std::move(mesh));

    // The mesh is displayed only through a node in a scene, hence one of each, all at index 0.
    tinygltf::Node node;
    node.mesh = 0;
    model.nodes.push_back(node);
    tinygltf::Scene scene;
    scene.nodes.push_back(0);
    model.scenes.push_back(scene);
    model.defaultScene = 0;

    tinygltf::TinyGLTF writer;
    return writer.WriteGltfSceneToFile(&model, path, /*embedImages*/ false, /*embedBuffers*/ true,
                                       /*prettyPrint*/ false, /*writeBinary*/ true);
}

}  // namespace gizmomeshes
