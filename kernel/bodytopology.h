// Body records: a shape with tags for its faces, edges and vertices, and the
// look-ups from tags to sub-shapes.
#pragma once

#include "kernel/records.h"
#include "kernel/session.h"

#include <TopoDS_Face.hxx>
#include <TopoDS_Edge.hxx>

#include <vector>

namespace mk {

// Tags every face, edge and vertex of the shape, in TopExp::MapShapes order.
std::shared_ptr<BodyTopology> makeTopology(const TopoDS_Shape& shape, int bodyTag);
// Adds the shape's faces, loops, edges and vertices to the topology's maps, each kind in
// the order TopExp::MapShapes gives it.
void mapSubShapes(const TopoDS_Shape& shape, BodyTopology& topo);
// A new body record owning a new tag.
std::shared_ptr<Record> makeBody(const TopoDS_Shape& shape, bool facet = false);

// Live entity look-ups; each fails with the argument's name and number.
const Resolved& requireKind(const std::optional<Resolved>& r, Kind kind, const char* argument, int number, int tag);
// The answer points into the optional: a temporary one would leave it dangling.
const Resolved& requireKind(std::optional<Resolved>&& r, Kind kind, const char* argument, int number, int tag) = delete;
Resolved requireBody(int tag, const char* argument, int number);
// A live face, edge, vertex ... of the kind, named as the call's first argument.
Resolved requireSub(int tag, Kind kind, const char* argument);
// Hands the tags out as a kernel array; the argument number names a missing output.
void outTags(const std::vector<int>& tags, int* n, int** out, int number);
TopoDS_Face faceShape(const Resolved& face);
TopoDS_Edge edgeShape(const Resolved& edge);
// Class token of a live entity, attached surfaces included.
int entityClass(const Resolved& r);

}  // namespace mk
