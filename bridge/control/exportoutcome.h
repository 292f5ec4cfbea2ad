// What an export step gives: the written document, or why no file was written.
// It reads as the document does: true and dereferenced when one was written.
#pragma once

#include "bridge/control/exportableproject.h"
#include "engine/exportrefusal.h"

#include <optional>
#include <utility>

struct ExportOutcome {
    ExportOutcome(ExportableProject written) : project(std::move(written)) {}
    ExportOutcome(zp::ExportRefusal why) : refusal(std::move(why)) {}

    explicit operator bool() const { return project.has_value(); }
    ExportableProject const& operator*() const { return *project; }
    ExportableProject const* operator->() const { return &*project; }

    std::optional<ExportableProject> project;
    // Set when no file was written.
    std::optional<zp::ExportRefusal> refusal;
};
