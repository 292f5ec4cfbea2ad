// What every file import ends with: the kernel parts it received become bodies
// (assemblies flattened into placed, independent bodies), and the bodies become
// visible elements of the document with one push of render geometry.
#pragma once

#include <vector>

namespace zp::parasolid {

// Bodies of the parts in order; assemblies are flattened and deleted. The caller
// holds the kernel.
std::vector<int> bodiesOfReceivedParts(int n, const int* parts);
// Adds one visible element per body under the document lock and pushes once.
void addImportedBodies(std::vector<int> const& bodies);

}  // namespace zp::parasolid

namespace zp::parasolidstep {

// The bodies placed by the assembly, depth first, each moved by its instances'
// transforms (innermost first) and then by `transf` (0: none). With `deleteParts`
// set, parts that only this assembly uses are taken over and the assembly structure
// is deleted; otherwise bodies are copied and named after their instances.
std::vector<int> flattenAssembly(int assembly, int transf, bool deleteParts);

}  // namespace zp::parasolidstep
