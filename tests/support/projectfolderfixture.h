// A test with a project folder of its own, named as the store names them, in a fresh
// temporary folder, and the project that points at it.
#pragma once

#include "engine/project.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace zp::test {

class ProjectFolderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = temp.path / "documents" / "0123456789abcdef0123";
        std::filesystem::create_directories(folder);
        project = std::make_shared<Project>();
        project->path = folder.string();
    }

    TempFolder temp;
    std::filesystem::path folder;
    std::shared_ptr<Project> project;
};

}  // namespace zp::test
