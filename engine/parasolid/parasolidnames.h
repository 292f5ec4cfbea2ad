// Body names kept in the kernel's name attributes, and diagnostics printed about
// kernel entities and the kernel's last error.
#pragma once

#include <string>

namespace zp::parasolid {

void setEntityName(int entity, const std::string& name);
// Empty when the entity has no name.
std::string entityName(int entity);
void deleteEntityNames(int entity);

void dumpEntity(int tag);
// Prints only failures.
void checkFaceBoxes(int count, const int* faces);
// Prints the last error and the entities it names.
void logErrorWithEntities();

}  // namespace zp::parasolid
