// What every body operation shares: reading live bodies, checking a result before it
// is published, and publishing the records that identity transfer built.
#pragma once

#include "kernel/tagtransfer.h"

#include <TopTools_ListOfShape.hxx>

#include <vector>

namespace mk {

// The record of a live body; fails with the argument's name and number otherwise.
RecordPtr liveBody(int tag, const char* argument, int number);
// Distinct live bodies, none equal to `exclude`.
std::vector<RecordPtr> liveBodies(int n, const int* tags, const char* argument, int number, int exclude);
// True when OCCT's checker finds no fault.
bool isValidShape(const TopoDS_Shape& shape);
// Replaces the inputs by the transferred bodies in one published change; returns the body tags.
std::vector<int> publishTransferred(const Transferred& transferred);

}  // namespace mk
