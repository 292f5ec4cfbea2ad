// Shared steps of body operations: live inputs, result checks, publication.
#include "kernel/bodyops.h"

#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/edit.h"

#include <BRepCheck_Analyzer.hxx>

#include <algorithm>

namespace mk {

RecordPtr liveBody(int tag, const char* argument, int number) { return requireBody(tag, argument, number).top; }

std::vector<RecordPtr> liveBodies(int n, const int* tags, const char* argument, int number, int exclude) {
    if (n < 0 || (n > 0 && !tags)) fail(pkx::err::bad_argument, argument, number);
    std::vector<RecordPtr> bodies;
    for (int i = 0; i < n; ++i) {
        RecordPtr body = liveBody(tags[i], argument, number);
        bool repeated = std::any_of(bodies.begin(), bodies.end(), [&](const RecordPtr& b) { return b->tag == tags[i]; });
        if (tags[i] == exclude || repeated) fail(pkx::err::bad_argument, argument, number, tags[i]);
        bodies.push_back(std::move(body));
    }
    return bodies;
}

bool isValidShape(const TopoDS_Shape& shape) {
    if (shape.IsNull()) return false;
    BRepCheck_Analyzer analyzer(shape, Standard_True);
    return analyzer.IsValid() == Standard_True;
}

std::vector<int> publishTransferred(const Transferred& transferred) {
    Edit edit;
    for (int tag : transferred.consumed) edit.erase(tag);
    std::vector<int> tags;
    for (const auto& body : transferred.bodies) {
        edit.put(body);
        tags.push_back(body->tag);
    }
    edit.commit();
    return tags;
}

}  // namespace mk
