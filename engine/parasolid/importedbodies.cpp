/*
 * Turns received kernel parts into document elements in two steps. bodiesOfReceivedParts keeps
 * plain bodies and sends assemblies through flattenAssembly, which calls itself for nested
 * assemblies and hands the accumulated transform down. addImportedBodies then wraps the resulting
 * tags in elements. The tags stay valid between the steps because a body is either taken over or
 * copied before the structure around it is deleted.
 */
#include "engine/parasolid/importedbodies.h"

#include "engine/atomicdatabase.h"
#include "engine/base/scopeguard.h"
#include "engine/engine.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/parasolidnames.h"
#include "kernel/pkexchange.h"

namespace zp {

namespace {

// An error is logged and gives 0, which bodiesOfReceivedParts matches with neither class, so it
// skips that part.
int classOf(int entity) {
    int entityClass = 0;
    if (PK_ENTITY_ask_class(entity, &entityClass) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return 0;
    }
    return entityClass;
}

// A failed query counts as still referred to, which makes the caller copy the parts instead of
// taking them over.
bool referredByNoInstance(int part) {
    int n = 0;
    int* instances = nullptr;
    if (PK_PART_ask_ref_instances(part, &n, &instances) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return false;
    }
    PK_MEMORY_free(instances);
    return n == 0;
}

void deleteEntity(int tag) {
    if (tag != 0 && PK_ENTITY_delete(1, &tag) != 0) parasolid::logError(__FILE__, __LINE__);
}

}  // namespace

namespace parasolidstep {

std::vector<int> flattenAssembly(int assembly, int transf, bool deleteParts) {
    std::vector<int> bodies;
    int n = 0;
    int* listed = nullptr;
    if (PK_ASSEMBLY_ask_instances(assembly, &n, &listed) != 0) return bodies;
    // Copied so the kernel's array can be released at once; the loop below has several early exits
    // and deletes instances as it goes.
    const std::vector<int> instances(listed, listed + n);
    PK_MEMORY_free(listed);
    std::vector<int> madeTransforms;
    // Runs when the function returns, after nested calls have finished using the combined
    // transforms.
    ScopeGuard dropTransforms([&] {
        if (!madeTransforms.empty()) PK_ENTITY_delete(int(madeTransforms.size()), madeTransforms.data());
    });
    for (int instance : instances) {
        pkx::InstanceSf sf;
        if (PK_INSTANCE_ask(instance, &sf) != 0) {
            parasolid::logError(__FILE__, __LINE__);
            continue;
        }
        // With only one of the two transforms present, that one is used directly; with neither,
        // placement stays 0 and the body is not moved. Only a product made here goes into
        // madeTransforms, since the instance's own transform and the caller's are not this call's
        // to delete. Example: a body placed by A inside a subassembly placed by B gets A then B.
        int placement = sf.transf == 0 ? transf : sf.transf;
        if (sf.transf != 0 && transf != 0) {
            if (PK_TRANSF_transform(sf.transf, transf, &placement) != 0) {
                parasolid::logError(__FILE__, __LINE__);
                continue;
            }
            madeTransforms.push_back(placement);
        }
        // Removing this instance's reference first: the part is ours alone when no other remains.
        int others = 0;
        int* refs = nullptr;
        bool exclusive = false;
        // Asked afresh for each instance because the count falls as instances are deleted. A part
        // placed twice shows 2 references at its first instance and is copied; once that instance
        // is gone it shows 1 and the original is taken over.
        if (deleteParts && PK_PART_ask_ref_instances(sf.part, &others, &refs) == 0) {
            exclusive = others == 1 && refs[0] == instance;
            PK_MEMORY_free(refs);
        }
        if (classOf(sf.part) == pkx::cls::body) {
            int body = sf.part;
            if (!exclusive) {
                if (PK_ENTITY_copy(sf.part, &body) != 0) {
                    parasolid::logError(__FILE__, __LINE__);
                    continue;
                }
                // The instance's name replaces the body's; an unnamed instance leaves the body's
                // name as it is.
                const std::string name = parasolid::entityName(instance);
                if (!name.empty()) parasolid::setEntityName(body, name);
            } else {
                const std::string name = parasolid::entityName(instance);
                if (!name.empty()) parasolid::setEntityName(body, name);
            }
            if (placement != 0) {
                pkx::BodyTransformOptions options;
                if (PK_BODY_transform_2(body, placement, 1e-8, &options) != 0) parasolid::logError(__FILE__, __LINE__);
            }
            bodies.push_back(body);
            if (deleteParts) deleteEntity(instance);
        } else {
            // Passing exclusive on means a subassembly used elsewhere keeps its structure, and its
            // bodies are copied.
            auto inner = flattenAssembly(sf.part, placement, exclusive);
            bodies.insert(bodies.end(), inner.begin(), inner.end());
            if (deleteParts) {
                // The instance goes first, so nothing refers to the subassembly when it is
                // deleted.
                deleteEntity(instance);
                if (exclusive) deleteEntity(sf.part);
            }
        }
    }
    return bodies;
}

}  // namespace parasolidstep

namespace parasolid {

std::vector<int> bodiesOfReceivedParts(int n, const int* parts) {
    std::vector<int> bodies;
    for (int i = 0; i < n; ++i) {
        const int part = parts[i];
        const int partClass = classOf(part);
        if (partClass == pkx::cls::body) {
            bodies.push_back(part);
        } else if (partClass == pkx::cls::assembly) {
            auto placed = parasolidstep::flattenAssembly(part, 0, referredByNoInstance(part));
            bodies.insert(bodies.end(), placed.begin(), placed.end());
            deleteEntity(part);
        }
    }
    return bodies;
}

void addImportedBodies(std::vector<int> const& bodies) {
    auto database = Engine::shared().database;
    if (!database) return;
    database->perform([&](std::shared_ptr<Database> const& document) {
        for (int body : bodies) {
            auto element = std::make_shared<ParasolidBodyElement>(body);
            element->generateVertexBuffers(false);
            element->visibility = Element::Visible;
            document->append(element);
        }
        // Once after the loop, so a hundred bodies cost one rebuild and not a hundred.
        document->rebuildGPUVertexBuffer();
    });
}

}  // namespace parasolid
}  // namespace zp
